// The real V4Brantmoor.exe on the Windows test installation under Wine, walked from outside as a
// person walks it: Weiter, the questions answered, the run, Fertig. The program finds the installation
// through the registry, stops and starts its five services, checks the databases through the
// installation's fbclient.dll (which offers the classic API alone, as a Firebird 2.5 client) and runs
// its gfix.exe and gbak.exe.

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "InstalledWizard.h"
#include "RunTestSupport.h"
#include "WineInstallation.h"
#include "WineRunSupport.h"
#include "WizardDriver.h"
#include "tests/support/MonitoringSql.h"
#include "tests/support/RealInput.h"

namespace {

using namespace runtest;
using namespace wineruns;
using namespace std::chrono_literals;
using e2e::kRun;
using e2e::kStep;
using e2e::TDialog;
using e2e::TWizardProcess;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

const std::vector<std::string> kYesCancel = {"&Ja", "Abbrechen"};
const std::string kCancelQuestion = "Möchten Sie den Assistenten wirklich beenden?";
// A program of another account that attaches while the run pauses after forcing the others closed.
const std::string kLateAttachment = "PLANUNG|10.0.0.8/5000|D:\\Planung\\Planer.exe";

// The names of the files in a folder (with its closing backslash).
std::vector<std::string> FilesIn(const std::string& AFolder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(WideFromUtf8(AFolder + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      names.push_back(Utf8FromWide(found.cFileName, wcslen(found.cFileName)));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

class WizardEndToEnd : public e2e::InstalledWizard {
 protected:
  // The question as the user sees it: its title, text and buttons, modal to the wizard, whose locked
  // buttons are disabled while it is open.
  TDialog Expect(const std::string& ATitle, const std::string& AText,
                 const std::vector<std::string>& AButtons) {
    const TDialog dialog = Wizard->WaitForDialog(kStep);
    EXPECT_EQ(dialog.Title, ATitle);
    EXPECT_EQ(dialog.Text, AText);
    EXPECT_THAT(dialog.Buttons, ElementsAreArray(AButtons)) << AText;
    EXPECT_EQ(dialog.Owner, Wizard->MainWindow(kStep)) << AText;
    EXPECT_FALSE(IsWindowEnabled(Wizard->MainWindow(kStep))) << "the wizard takes input beside " << AText;
    RECT box{};
    GetWindowRect(dialog.Window, &box);
    EXPECT_NEAR((box.left + box.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 2) << AText;
    EXPECT_NEAR((box.top + box.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 2) << AText;
    return dialog;
  }

  // Answers the next dialog, which must be this one.
  void Answer(const std::string& ATitle, const std::string& AText, const std::vector<std::string>& AButtons,
              const std::string& AAnswer) {
    const TDialog dialog = Expect(ATitle, AText, AButtons);
    Wizard->Answer(dialog, AAnswer, kStep);
  }

  void ExpectLocked(bool ALocked) {
    for (const char* button : {"&Fertig", "&Zurück", "&Abbruch", "Backuppfad wählen"})
      EXPECT_EQ(Wizard->ButtonEnabled(button), !ALocked) << button;
  }

  std::string BackupFolder() const { return Installation->Data + "V5_Backup"; }

  // What gbak prints for the alias's database, converted from the OEM code page.
  std::vector<std::string> GbakOutput(const std::string& AAlias) const {
    const std::vector<std::pair<std::string, int>> tables =
        AAlias == "Mobil" ? std::vector<std::pair<std::string, int>>{{"BUCHUNGEN_MOBIL", 7}}
        : AAlias == "Archiv"
            ? std::vector<std::pair<std::string, int>>{{"ZEITBUCHUNGEN", 1840}, {"MITARBEITER", 9}}
            : std::vector<std::pair<std::string, int>>{{"ZEITBUCHUNGEN", 25}, {"MITARBEITER", 12}};
    std::vector<std::string> lines = {
        "gbak:Datenbank " + Installation->Entry(AAlias) + " für die Sicherung bereit",
        "gbak:Datei " + Installation->BackupFile(AAlias) + " wird angelegt",
        "gbak:Transaktion wird gestartet"};
    for (const auto& [table, rows] : tables) {
      lines.push_back("gbak:    schreibe Daten für Tabelle " + table);
      lines.push_back("gbak: Datensätze geschrieben: " + std::to_string(rows));
    }
    const auto backup = standin::ReadFileBytes(Installation->BackupFile(AAlias));
    lines.push_back("gbak:Datei wird geschlossen, Übertragung abgeschlossen. " +
                    std::to_string(backup ? backup->size() : 0) + " Bytes geschrieben");
    return lines;
  }

  void PathLines(TExpectedMemo& AMemo) const {
    AMemo.Line("Pfad zum Firebird-Server: " + Installation->Firebird)
        .Line("Sicherungspfad für Datenbanken: " + BackupFolder())
        .Line("");
  }
  void Failure(TExpectedMemo& AMemo, const std::vector<std::string>& AErrors) const {
    AMemo.Line(e2e::kFailureHeading).Line("");
    for (const std::string& error : AErrors) AMemo.Line(error);
  }

  // Whether the delete went through and its attachment is gone, so a new attachment outlives it.
  bool DeleteDone() const {
    std::string id;
    for (const std::string& line : Installation->ServerLog()) {
      const std::vector<std::string> fields = standin::SplitFields(line, '|');
      if (fields[0] == "sql" && fields[2] == monitoringsql::kDelete) id = fields[1];
      if (!id.empty() && fields[0] == "detach" && fields[1] == id) return true;
    }
    return false;
  }
};

// Started from a downloads folder, not the installation's: the installation's client library (which,
// like a Firebird 2.5 client, needs a DLL from its own folder) is loaded all the same. An
// administrator's program attached to Mobil: Ja, still there, Ja: forced closed; during the pause
// another account's program attaches and is listed (OK); question 1 again, Ja, and no administrator's
// attachment is left. Every database is backed up, the verdict names the folder, Fertig ends the
// program.
TEST_F(WizardEndToEnd, ForeignAttachmentForcedClosedAndEveryDatabaseBackedUp) {
  ASSERT_NO_FATAL_FAILURE(Install({"--foreign", "Mobil"}, true));
  TWizardProcess& wizard = Start();
  EXPECT_FALSE(wizard.ButtonVisible("&Hilfe"));

  wizard.Click("&Weiter", kStep);
  Answer("Informationen", Question1("Mobil"), kYesCancel, "&Ja");
  const TDialog question2 = Expect("Fehler", kQuestion2, kYesCancel);
  ExpectLocked(true);
  wizard.Answer(question2, "&Ja", kStep);
  wizard.WaitFor("the delete of Mobil's attachments in server.log", kStep, [this] { return DeleteDone(); });
  standin::AddAttachment(Installation->State, "Mobil", *standin::ParseAttachmentLine(kLateAttachment));
  Answer("Informationen", Message3("\n\r10.0.0.8/5000 : Planer.exe"), {"OK"}, "OK");
  Answer("Informationen", Question1("Mobil"), kYesCancel, "&Ja");
  wizard.WaitForRunEnd(1, kRun);
  ExpectLocked(false);

  TExpectedMemo expected;
  PathLines(expected);
  ProductStop(expected);
  Check(expected, "Zeiterfassung");
  Check(expected, "Mobil");
  Check(expected, "Mobil");
  expected.Line("Offene Verbindungen werden getrennt für Datenbank: Mobil");
  Check(expected, "Mobil");
  Check(expected, "Archiv");
  FirebirdRestart(expected);
  for (const std::string& alias : kAliases)
    DatabaseSteps(expected, Installation->Bin, ".exe", Installation->Entry(alias),
                  Installation->BackupFile(alias), GbakOutput(alias));
  ProductStart(expected);
  expected.Line("Sicherung beendet.");
  for (int i = 0; i < 5; ++i) expected.Line("");
  expected.Line(e2e::kSuccessHeading)
      .Line("Backups können unter folgendem Pfad gefunden werden: ")
      .Line("")
      .Line(Quoted(BackupFolder()));
  EXPECT_EQ(expected.Mismatch(wizard.MemoLines()), "") << wizard.MemoText();

  wizard.Click("&Fertig", kStep);
  EXPECT_EQ(wizard.WaitForExit(kStep), 0u);

  ExpectEveryDatabaseBackedUpAndOnline(*Installation);
  EXPECT_THAT(FilesIn(Installation->BackupFolder()),
              ::testing::UnorderedElementsAre("Mobil.fbk", "Zeiterfassung.fbk", "Zeiterfassung_2.fbk"));
  // The administrator's program was ended; the other account's came after the delete and was only listed.
  EXPECT_THAT(Installation->Attachments("Mobil"), ElementsAre(kLateAttachment));
  EXPECT_THAT(Installation->Statements("Mobil"),
              ElementsAre(monitoringsql::kCount, monitoringsql::kCount, monitoringsql::kCount,
                          monitoringsql::kDelete, monitoringsql::kList, monitoringsql::kCount));
  // Every attachment carried the program's own path, so the program never counted itself: the
  // databases without foreign attachments raised no question. One attachment per check: one each for
  // Zeiterfassung and Archiv, five for Mobil (three counts, the delete's, the list).
  std::vector<std::string> processes;
  for (const std::string& line : Installation->ServerLog()) {
    const std::vector<std::string> fields = standin::SplitFields(line, '|');
    if (fields[0] == "attach") processes.push_back(fields.back());
  }
  EXPECT_THAT(processes, ElementsAreArray(std::vector<std::string>(7, Program)));

  EXPECT_THAT(Installation->ServicesLog(), ElementsAreArray(WholeRunEvents()));
  EXPECT_THAT(States(kProductServices), Each(kRunning));
  EXPECT_THAT(States(kFirebirdServices), Each(kRunning));
}

// A client library of the other architecture in the installation folder: the run ends at its first
// check with the error box, which names the library and Windows' reason; the product runs again, no
// database was shut down, and the wizard stays usable.
TEST_F(WizardEndToEnd, ClientLibraryOfTheWrongKindEndsInTheErrorBox) {
  ASSERT_NO_FATAL_FAILURE(Install({}));
  ASSERT_TRUE(Installation->ReplaceClientLibrary(wineinstall::OtherArchitectureDll()));
  TWizardProcess& wizard = Start();

  wizard.Click("&Weiter", kStep);
  Answer("Fehler",
         "Verbindung zur Datenbank Zeiterfassung auf localhost:3051 fehlgeschlagen: Die Client-Bibliothek " +
             Installation->Program + "fbclient.dll konnte nicht geladen werden: " +
             wineinstall::BadExeFormatReason(Installation->Program + "fbclient.dll"),
         {"OK"}, "OK");
  wizard.WaitFor("the wizard free again after the error box", kStep,
                 [&] { return wizard.ButtonEnabled("&Fertig"); });
  ExpectLocked(false);

  TExpectedMemo expected;
  PathLines(expected);
  ProductStop(expected);
  Check(expected, "Zeiterfassung");
  ProductStart(expected);
  // No verdict follows: the memo's text ends with the line break before the group's empty last line.
  std::vector<std::string> memo = wizard.MemoLines();
  memo.push_back("");
  EXPECT_EQ(expected.Mismatch(memo), "") << wizard.MemoText();
  EXPECT_THAT(wizard.MemoText(), ::testing::EndsWith("Service gestartet\r\n"));
  EXPECT_THAT(Installation->ServerLog(), IsEmpty());
  EXPECT_THAT(Installation->ToolsLog(), IsEmpty());
  for (const std::string& alias : kAliases) EXPECT_EQ(Installation->ShutdownMode(alias), 0) << alias;
  EXPECT_THAT(States(kProductServices), Each(kRunning));
  EXPECT_THAT(States(kFirebirdServices), Each(kRunning));

  wizard.Click("&Fertig", kStep);
  EXPECT_EQ(wizard.WaitForExit(kStep), 0u);
}

// Abbrechen on question 1: no tool runs, the product runs again, and the verdict says why. Abbruch
// asks first; Nein keeps the wizard, Ja ends it.
TEST_F(WizardEndToEnd, CancelOnQuestion1RunsNoToolAndStartsTheProductAgain) {
  ASSERT_NO_FATAL_FAILURE(Install({"--foreign", "Zeiterfassung"}));
  TWizardProcess& wizard = Start();

  wizard.Click("&Weiter", kStep);
  Answer("Informationen", Question1("Zeiterfassung"), kYesCancel, "Abbrechen");
  wizard.WaitForRunEnd(1, kRun);

  TExpectedMemo expected;
  PathLines(expected);
  ProductStop(expected);
  for (const std::string& alias : kAliases) Check(expected, alias);
  ProductStart(expected);
  expected.Line("Sicherung beendet.");
  Failure(expected, {kCancelled});
  const std::vector<std::string> memo = wizard.MemoLines();
  EXPECT_EQ(expected.Mismatch(memo), "") << wizard.MemoText();

  EXPECT_THAT(Installation->ToolsLog(), IsEmpty());
  EXPECT_THAT(Installation->Attachments("Zeiterfassung"), ::testing::SizeIs(1));
  EXPECT_THAT(
      Installation->ServicesLog(),
      ElementsAreArray(Joined({Events("stop", kProductServices), Events("start", kProductServices)})));
  EXPECT_THAT(States(kProductServices), Each(kRunning));
  EXPECT_THAT(States(kFirebirdServices), Each(kRunning));

  wizard.Click("&Abbruch", kStep);
  Answer("Informationen", kCancelQuestion, {"&Ja", "&Nein"}, "&Nein");
  wizard.WaitFor("the wizard free again after Nein", kStep, [&] { return wizard.ButtonEnabled("&Abbruch"); });
  EXPECT_EQ(wizard.MemoLines(), memo);

  wizard.Click("&Abbruch", kStep);
  Answer("Informationen", kCancelQuestion, {"&Ja", "&Nein"}, "&Ja");
  EXPECT_EQ(wizard.WaitForExit(kStep), 0u);
}

// Weiter, and Return typed three times while the run stops the services, before any question is on the
// screen: the keys answer nothing. Return typed once the question is shown answers it.
TEST_F(WizardEndToEnd, KeysTypedBeforeAQuestionIsShownDoNotAnswerIt) {
  ASSERT_NO_FATAL_FAILURE(Install({"--foreign", "Zeiterfassung"}));
  TWizardProcess& wizard = Start();
  wizard.BringToFront(kStep);

  wizard.Click("&Weiter", kStep);
  wizard.WaitFor("the run to block in a step before the first question", kStep,
                 [&] { return !wizard.Answers(50ms); });
  ASSERT_FALSE(wizard.DialogOpen());
  realinput::Type({VK_RETURN, VK_RETURN, VK_RETURN});
  ASSERT_FALSE(wizard.DialogOpen()) << "the keys must come before the question";

  const TDialog question1 = Expect("Informationen", Question1("Zeiterfassung"), kYesCancel);
  std::this_thread::sleep_for(1s);
  ASSERT_TRUE(IsWindowVisible(question1.Window)) << "answered by keys typed before it was shown";
  realinput::Type({VK_RETURN});
  Answer("Fehler", kQuestion2, kYesCancel, "Abbrechen");
  wizard.WaitForRunEnd(1, kRun);

  EXPECT_EQ(wizard.MemoLines().back(), kCancelled);
  EXPECT_THAT(Installation->Attachments("Zeiterfassung"), ::testing::SizeIs(1))
      << "nothing was forced closed";
  EXPECT_THAT(Installation->Statements("Zeiterfassung"),
              ElementsAre(monitoringsql::kCount, monitoringsql::kCount));
  wizard.Click("&Fertig", kStep);
  EXPECT_EQ(wizard.WaitForExit(kStep), 0u);
}

// Eighty programs of another account attach while the run pauses after forcing the others closed: the
// list of the connections still open stays inside the screen, its OK button can be clicked.
TEST_F(WizardEndToEnd, LongListOfRemainingConnectionsStaysOnTheScreen) {
  ASSERT_NO_FATAL_FAILURE(Install({"--foreign", "Mobil"}));
  TWizardProcess& wizard = Start();

  wizard.Click("&Weiter", kStep);
  Answer("Informationen", Question1("Mobil"), kYesCancel, "&Ja");
  Answer("Fehler", kQuestion2, kYesCancel, "&Ja");
  wizard.WaitFor("the delete of Mobil's attachments in server.log", kStep, [this] { return DeleteDone(); });
  std::string list;
  for (int i = 100; i < 180; ++i) {
    const std::string n = std::to_string(i);
    standin::AddAttachment(
        Installation->State, "Mobil",
        *standin::ParseAttachmentLine("PLANUNG|10.0.1." + n + "/5000|D:\\Planung\\Planer" + n + ".exe"));
    list += "\n\r10.0.1." + n + "/5000 : Planer" + n + ".exe";
  }
  const TDialog message3 = Expect("Informationen", Message3(list), {"OK"});
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  RECT box{};
  GetWindowRect(message3.Window, &box);
  EXPECT_TRUE(box.left >= work.left && box.top >= work.top && box.right <= work.right &&
              box.bottom <= work.bottom)
      << box.left << "," << box.top << "," << box.right << "," << box.bottom;
  HWND ok = GetDlgItem(message3.Window, IDOK);
  RECT okFrame{};
  GetWindowRect(ok, &okFrame);
  ASSERT_EQ(WindowFromPoint(realinput::CentreOf(okFrame)), ok) << "OK is on the screen, nothing covers it";
  realinput::ClickAt(realinput::CentreOf(okFrame));
  wizard.WaitFor("message 3 to close after a click on OK", kStep, [&] { return !IsWindow(message3.Window); });

  Answer("Informationen", Question1("Mobil"), kYesCancel, "Abbrechen");
  wizard.WaitForRunEnd(1, kRun);
  EXPECT_EQ(wizard.MemoLines().back(), kCancelled);
  wizard.Click("&Fertig", kStep);
  EXPECT_EQ(wizard.WaitForExit(kStep), 0u);
}

// No alias file: the four lines after the failure heading, nothing touched. Zurück and Weiter run
// again, and the second verdict follows the first.
TEST_F(WizardEndToEnd, NoAliasFileGivesTheNoDatabaseLines) {
  ASSERT_NO_FATAL_FAILURE(Install({"--no-aliases"}));
  TWizardProcess& wizard = Start();

  wizard.Click("&Weiter", kStep);
  wizard.WaitForRunEnd(1, kRun);
  TExpectedMemo expected;
  Failure(expected, kNoDatabasesFound);
  EXPECT_EQ(expected.Mismatch(wizard.MemoLines()), "") << wizard.MemoText();

  wizard.Click("&Zurück", kStep);
  wizard.Click("&Weiter", kStep);
  wizard.WaitForRunEnd(2, kRun);
  Failure(expected, kNoDatabasesFound);
  EXPECT_EQ(expected.Mismatch(wizard.MemoLines()), "") << wizard.MemoText();

  EXPECT_THAT(Installation->ServicesLog(), IsEmpty());
  EXPECT_THAT(Installation->ServerLog(), IsEmpty());
  EXPECT_THAT(Installation->ToolsLog(), IsEmpty());
  EXPECT_THAT(States(kProductServices), Each(kRunning));

  wizard.Click("&Fertig", kStep);
  EXPECT_EQ(wizard.WaitForExit(kStep), 0u);
}

}  // namespace
