#include "platform/OpenDialog.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QPointer>

#include "platform/Paths.h"

struct TOpenDialogAccess {
  static void SetHandle(TOpenDialog& ADialog, QWidget* AWidget) { ADialog.FHandle = AWidget; }
};

namespace {

constexpr std::uint32_t kCdmHideControl = 0x469;

// The Qt dialog's counterparts of the Windows dialog's controls.
const char* CounterpartName(std::uintptr_t AControl) {
  switch (AControl) {
    case 0x470:
      return "fileTypeCombo";  // cmb1
    case 0x441:
      return "fileTypeLabel";  // stc2
    case 0x47C:
      return "fileNameEdit";  // cmb13
    case 0x480:
      return "fileNameEdit";  // edt1
    case 0x442:
      return "fileNameLabel";  // stc3
    default:
      return nullptr;
  }
}

// Raises the show event once, when the dialog is first shown.
class TShowWatcher : public QObject {
 public:
  explicit TShowWatcher(std::function<void()> AOnShow) : FOnShow(std::move(AOnShow)) {}

 protected:
  bool eventFilter(QObject* AObject, QEvent* AEvent) override {
    if (AEvent->type() == QEvent::Show && !FDone) {
      FDone = true;
      if (FOnShow) FOnShow();
    }
    return QObject::eventFilter(AObject, AEvent);
  }

 private:
  std::function<void()> FOnShow;
  bool FDone = false;
};

// The pattern of the first description/pattern pair; a description alone stands for itself.
QString FirstPattern(const std::string& AFilter) {
  const QStringList parts = QString::fromStdString(AFilter).split(QLatin1Char('|'));
  return parts.size() >= 2 ? parts.at(1) : parts.value(0);
}

}  // namespace

TOpenDialog::TOpenDialog() = default;
TOpenDialog::~TOpenDialog() = default;

bool TOpenDialog::Execute() {
  QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(Title),
                     QString::fromStdString(InitialDir));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (!Filter.empty()) dialog.setNameFilter(FirstPattern(Filter));
  dialog.setSizeGripEnabled((Options & kOfnEnableSizing) != 0);

  // The counterpart of the hook's child window: what the show event and the window calls start from.
  QWidget hook(&dialog);
  hook.setObjectName(QStringLiteral("brantmoorHook"));
  hook.hide();
  TOpenDialogAccess::SetHandle(*this, &hook);
  TShowWatcher watcher([this] {
    if (OnShow) OnShow();
  });
  dialog.installEventFilter(&watcher);

  const bool confirmed = dialog.exec() == QDialog::Accepted;
  dialog.removeEventFilter(&watcher);
  FHandle = nullptr;
  if (!confirmed) return false;
  QString folder = dialog.selectedFiles().value(0);
  if (folder.isEmpty()) folder = dialog.directory().absolutePath();
  // As the Windows dialog answers: the chosen folder, its separator, the name the dialog was given.
  std::string name = folder.toStdString();
  if (name.empty() || name.back() != PathDelim()) name += PathDelim();
  FileName = name + FileName;
  return true;
}

TWindowHandle GetParentWindow(TWindowHandle AWindow) {
  auto* widget = static_cast<QWidget*>(AWindow);
  return widget ? widget->parentWidget() : nullptr;
}

std::intptr_t SendWindowMessage(TWindowHandle AWindow, std::uint32_t AMessage, std::uintptr_t AWParam,
                                std::intptr_t /*ALParam*/) {
  auto* dialog = qobject_cast<QFileDialog*>(static_cast<QWidget*>(AWindow));
  if (!dialog || AMessage != kCdmHideControl) return 0;
  const char* name = CounterpartName(AWParam);
  QWidget* control = name ? dialog->findChild<QWidget*>(QLatin1String(name)) : nullptr;
  if (!control) return 0;
  control->hide();
  return 1;
}
