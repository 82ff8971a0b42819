// The folder pickers as a user on a machine with an English locale sees them: every text of Qt's
// dialog comes from Qt's German catalogue, which the application object loads; the wizard's picker is
// a pure folder picker with German dates and columns wide enough for them; the folder chosen in it
// reaches the engine exactly as the dialog gives it.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>

#include "Installation.h"
#include "ModalAnswerer.h"
#include "QtTestApp.h"
#include "foundation/UBrandingInfo.h"
#include "foundation/UFileHelper.h"
#include "wizard/qt/UMain.h"

class TFrmMainTestAccess {
 public:
  static TBackupHelper* Engine(TFrmMain& AForm) { return AForm.FBehaviour.BackupHelper(); }
};

namespace {

// What a picker shows while it is open, read from its widgets; lists sorted.
struct TPickerLook {
  QString Title;
  QStringList Labels;
  QStringList Buttons;
  QStringList Combos;  // object names: the items of the folder combo are paths
  QStringList ToolTips;
  QStringList Headers;
  QStringList Actions;  // context menus
  bool SideBar = false;
  bool FileTypeRow = false;
};

bool Shown(const QWidget* AWidget) { return AWidget && AWidget->isVisible(); }

template <typename TWidget>
QStringList Visible(const QFileDialog& ADialog, const std::function<QString(const TWidget&)>& AText) {
  QStringList texts;
  for (const TWidget* widget : ADialog.findChildren<TWidget*>()) {
    if (widget->isVisible()) texts << AText(*widget);
  }
  texts.sort();
  return texts;
}

TPickerLook LookAt(const QFileDialog& ADialog) {
  TPickerLook look;
  look.Title = ADialog.windowTitle();
  look.Labels = Visible<QLabel>(ADialog, [](const QLabel& ALabel) { return ALabel.text(); });
  look.Buttons = Visible<QPushButton>(ADialog, [](const QPushButton& AButton) { return AButton.text(); });
  look.Combos = Visible<QComboBox>(ADialog, [](const QComboBox& ACombo) { return ACombo.objectName(); });
  look.ToolTips = Visible<QToolButton>(ADialog, [](const QToolButton& AButton) { return AButton.toolTip(); });
  if (auto* details = ADialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    for (int column = 0; column < details->model()->columnCount(); ++column)
      look.Headers << details->model()->headerData(column, Qt::Horizontal).toString();
  }
  for (const QAction* action : ADialog.findChildren<QAction*>()) {
    if (!action->text().isEmpty()) look.Actions << action->text();
  }
  look.Actions.sort();
  look.SideBar = Shown(ADialog.findChild<QWidget*>(QStringLiteral("sidebar")));
  look.FileTypeRow = Shown(ADialog.findChild<QWidget*>(QStringLiteral("fileTypeCombo"))) ||
                     Shown(ADialog.findChild<QWidget*>(QStringLiteral("fileTypeLabel")));
  return look;
}

QStringList Sorted(QStringList ATexts) {
  ATexts.sort();
  return ATexts;
}

QPushButton* ButtonOf(const QFileDialog& ADialog, const QString& ACaption) {
  for (QPushButton* button : ADialog.findChildren<QPushButton*>()) {
    if (button->isVisible() && button->text() == ACaption) return button;
  }
  return nullptr;
}

// The row of AName in the picker's list of folders, once the file system model has delivered it.
QModelIndex RowOf(const QFileDialog& ADialog, const QString& AName) {
  QModelIndex found;
  auto* details = ADialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!details) return found;
  WaitUntil([&] {
    const QModelIndex root = details->rootIndex();
    for (int row = 0; row < details->model()->rowCount(root); ++row) {
      const QModelIndex name = details->model()->index(row, 0, root);
      if (name.data().toString() == AName) found = name;
    }
    return found.isValid();
  });
  return found;
}

class FolderPickerTest : public ::testing::Test {
 protected:
  FolderPickerTest() {
    GetBrandingInfo().SetTyp(2);
    GetBrandingInfo().SetValues();
  }

  void TearDown() override {
    FForm.reset();
    EXPECT_EQ(FAnswers.Unexpected(), 0) << "a modal window nobody expected";
    EXPECT_TRUE(FAnswers.AllAnswered()) << "an expected folder picker never came";
  }

  TFrmMain& Show() {
    FForm = std::make_unique<TFrmMain>(FInstallation.Host());
    FAnswers.Watch(FForm.get());
    FForm->show();
    return *FForm;
  }

  // An English machine, whatever the machine running the tests says: set before Qt reads the locale.
  static bool EnglishMachine() {
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("LANGUAGE", "en");
    return true;
  }

  bool FEnglish = EnglishMachine();
  QApplication& FApplication = TestApplication();
  TTestInstallation FInstallation;
  TModalAnswerer FAnswers;
  std::unique_ptr<TFrmMain> FForm;
};

// Qt's controls both pickers share, with their German texts.
const QStringList kToolTips = Sorted(QStringList{"Zurück", "Vorwärts", "Übergeordnetes Verzeichnis",
                                                 "Neuen Ordner erstellen", "Liste", "Details"});
const QStringList kHeaders{"Name", "Größe", "Typ", "Änderungsdatum"};
const QStringList kActions =
    Sorted(QStringList{"&Umbenennen", "&Löschen", "&Versteckte Dateien anzeigen", "&Neues Verzeichnis",
                       "Anzeigen Größe", "Anzeigen Typ", "Anzeigen Änderungsdatum"});

struct TPickerCase {
  const char* Name;
  std::function<void()> Open;  // shows the picker modally and returns once it is closed
  const char* Title;
  QStringList Labels;
  bool SideBar;
};

TEST_F(FolderPickerTest, EveryTextIsGermanAndTheWizardsPickerShowsFoldersOnly) {
  TFrmMain& form = Show();
  auto clickTheFolderButton = [&form] { form.button(QWizard::CustomButton1)->click(); };
  const TPickerCase cases[] = {
      // No title of the wizard's own: Qt's German one for a folder search.
      {"the wizard's picker",
       clickTheFolderButton,
       "Verzeichnis suchen",
       {"Suchen in:", "Verzeichnis:"},
       false},
      {"the wizard's picker opened again",
       clickTheFolderButton,
       "Verzeichnis suchen",
       {"Suchen in:", "Verzeichnis:"},
       false},
      // The file helper's picker has a title of its own and hides its name row as well.
      {"the file helper's picker",
       [this] {
         std::string folder = FInstallation.Root;
         EXPECT_FALSE(TFileHelper::SelectDirectory("Ordner wählen", folder));
       },
       "Ordner wählen",
       {"Suchen in:"},
       true},
  };
  for (const TPickerCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPickerLook look;
    bool cancelled = false;
    FAnswers.OnPicker([&](QFileDialog& APicker) {
      look = LookAt(APicker);
      QPushButton* cancel = ButtonOf(APicker, QStringLiteral("Abbrechen"));
      cancelled = cancel != nullptr;
      if (cancel)
        cancel->click();
      else
        APicker.reject();
    });
    c.Open();
    ASSERT_TRUE(FAnswers.AllAnswered()) << "no picker was shown";
    EXPECT_TRUE(cancelled) << "no button \"Abbrechen\"";
    EXPECT_EQ(look.Title, QString::fromUtf8(c.Title));
    EXPECT_EQ(look.Labels, Sorted(c.Labels));
    EXPECT_EQ(look.Buttons, Sorted({"&Auswählen", "Abbrechen"}));
    EXPECT_EQ(look.Combos, QStringList{"lookInCombo"});
    EXPECT_EQ(look.ToolTips, kToolTips);
    EXPECT_EQ(look.Headers, kHeaders);
    EXPECT_EQ(look.Actions, kActions);
    EXPECT_EQ(look.SideBar, c.SideBar);
    EXPECT_FALSE(look.FileTypeRow);
  }
}

TEST_F(FolderPickerTest, WizardsPickerWritesDatesInGermanAndCutsNoTextOff) {
  const std::string parent = FInstallation.Root + "/Sicherungen";
  const std::string folder = parent + "/Sicherung März";
  std::filesystem::create_directories(TTestInstallation::PathOf(folder));
  // 12.10.2023 14:05 on this machine's clock.
  const auto changed = std::chrono::sys_seconds(
      std::chrono::seconds(QDateTime(QDate(2023, 10, 12), QTime(14, 5)).toSecsSinceEpoch()));
  std::filesystem::last_write_time(TTestInstallation::PathOf(folder),
                                   std::chrono::file_clock::from_sys(changed));
  TFrmMain& form = Show();
  FAnswers.OnPicker([&](QFileDialog& APicker) {
    APicker.setDirectory(QString::fromStdString(parent));
    const QModelIndex name = RowOf(APicker, QStringLiteral("Sicherung März"));
    auto* details = APicker.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (name.isValid() && details) {
      EXPECT_EQ(name.siblingAtColumn(2).data().toString(), QStringLiteral("Verzeichnis"));
      EXPECT_EQ(name.siblingAtColumn(3).data().toString(), QStringLiteral("12.10.23 14:05"));
      EXPECT_TRUE(details->isVisible()) << "the list shows its columns";
      QCoreApplication::processEvents();
      for (int column = 0; column < details->model()->columnCount(); ++column) {
        const int room = details->header()->sectionSize(column);
        EXPECT_GE(room, static_cast<QAbstractItemView*>(details)->sizeHintForColumn(column))
            << "a cell of column " << column << " is cut off";
        EXPECT_GE(room, details->header()->sectionSizeHint(column)) << "header " << column << " is cut off";
      }
    } else {
      ADD_FAILURE() << "the picker never listed the folder";
    }
    APicker.reject();
  });
  form.button(QWizard::CustomButton1)->click();
}

// As a person does it: the folder's path typed into "Verzeichnis:" and confirmed with "&Auswählen";
// cancelling with "Abbrechen" keeps the folder chosen before.
TEST_F(FolderPickerTest, FolderTypedAndChosenReachesTheEngineUnchanged) {
  const std::string chosen = FInstallation.Root + "/Sicherung März 2024";
  const std::string other = FInstallation.Root + "/andere Sicherung";
  for (const std::string& folder : {chosen, other})
    std::filesystem::create_directories(TTestInstallation::PathOf(folder));
  TFrmMain& form = Show();
  TBackupHelper* engine = TFrmMainTestAccess::Engine(form);
  ASSERT_NE(engine, nullptr);

  const struct {
    std::string Typed;
    const char* Button;
    std::string Expected;
  } steps[] = {
      {chosen, "&Auswählen", chosen},
      {other, "Abbrechen", chosen},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Button);
    FAnswers.OnPicker([&](QFileDialog& APicker) {
      auto* name = APicker.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      QPushButton* button = ButtonOf(APicker, QString::fromUtf8(step.Button));
      if (!name || !button) {
        ADD_FAILURE() << "no name field or no button";
        APicker.reject();
        return;
      }
      name->setText(QString::fromStdString(step.Typed));
      button->click();
    });
    form.button(QWizard::CustomButton1)->click();
    EXPECT_TRUE(FAnswers.AllAnswered()) << "no picker was shown";
    EXPECT_EQ(engine->GetBackupPath(), step.Expected);
  }
}

}  // namespace
