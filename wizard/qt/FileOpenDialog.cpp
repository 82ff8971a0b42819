#include "wizard/qt/FileOpenDialog.h"

#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QTreeView>

#include "wizard/qt/Application.h"

namespace {

// Columns of Qt's file system model.
constexpr int kNameColumn = 0;
constexpr int kDateColumn = 3;

// Qt writes the dates of its file list in the machine's locale; the program's are German.
class TGermanDates : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& AIndex, int ARole) const override {
    if (ARole == Qt::DisplayRole && AIndex.column() == kDateColumn) {
      if (auto* files = qobject_cast<QFileSystemModel*>(sourceModel()))
        return TApplication::Language().toString(files->lastModified(mapToSource(AIndex)),
                                                 QLocale::ShortFormat);
    }
    return QIdentityProxyModel::data(AIndex, ARole);
  }
};

}  // namespace

TFileOpenDialog::TFileOpenDialog(QWidget* AParent) : QFileDialog(AParent) {
  // Qt's own dialog, so that its texts and controls are ours to set whatever the desktop.
  setOption(QFileDialog::DontUseNativeDialog, true);
  setFileMode(QFileDialog::Directory);
  setOption(QFileDialog::ShowDirsOnly, true);
  setSidebarUrls({});
  setProxyModel(new TGermanDates(this));
  // Folder mode still offers the one file type "Verzeichnisse", and an empty side bar still takes room.
  for (const char* name : {"sidebar", "fileTypeLabel", "fileTypeCombo"}) {
    if (QWidget* control = findChild<QWidget*>(QLatin1String(name))) control->hide();
  }
  // Qt sizes the columns for English texts; the German ones are longer. The names take the room the
  // other columns leave, so that the list needs no scrolling sideways.
  if (auto* details = findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView* header = details->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
    for (int column = kNameColumn + 1; column < header->count(); ++column)
      header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
}

bool TFileOpenDialog::Execute() { return exec() == QDialog::Accepted && !selectedFiles().isEmpty(); }

QString TFileOpenDialog::FileName() const { return selectedFiles().value(0); }
