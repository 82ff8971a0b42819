// Whole backup runs on the Windows target under Wine: Wine's real service control manager with the
// product's five services installed as test services, registry values written through the registry
// helper, stand-in tools as Firebird\Bin\gfix.exe and gbak.exe run as hidden child processes, and a
// stand-in database client (there is no Firebird server for Windows here).

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "RunTestSupport.h"
#include "backup/DatabaseClient.h"
#include "backup/UBackupHelper.h"
#include "backup/UServiceFunctions.h"
#include "foundation/Exceptions.h"
#include "foundation/UBrandingInfo.h"
#include "foundation/URegistryHelper.h"
#include "tests/services/TestServiceInstall.h"

namespace {

using namespace runtest;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::int32_t kRunning = 4;

const std::vector<std::string> kFirebirdServices = {"FirebirdServerFenKestrel Zeiterfassung V4",
                                                    "FirebirdGuardianFenKestrel Zeiterfassung V4"};
const std::vector<std::string> kProductServices = {"FKMobileServiceV4", "FKZEFServerV4", "FKZEFGuardianV4"};

std::vector<std::int32_t> States(const std::vector<std::string>& AServices) {
  std::vector<std::int32_t> states;
  for (const auto& name : AServices) states.push_back(QueryServiceState("", name));
  return states;
}

std::wstring Wide(const std::string& AText) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, AText.c_str(), -1, nullptr, 0);
  std::wstring result(static_cast<std::size_t>(size > 0 ? size - 1 : 0), L'\0');
  if (size > 1) MultiByteToWideChar(CP_UTF8, 0, AText.c_str(), -1, result.data(), size);
  return result;
}

std::string Utf8(const std::wstring& AText) {
  if (AText.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, AText.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<std::size_t>(size - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, AText.c_str(), -1, result.data(), size, nullptr, nullptr);
  return result;
}

std::string ReadText(const std::string& APath) {
  std::ifstream file(Wide(APath).c_str(), std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The monitoring table as the checks see it: per alias the foreign attachments of the administrator.
// A delete ends them all; AOnDelete may let a program attach again.
class TStandInAttachments : public IDatabaseClient {
 public:
  std::map<std::string, int> Foreign;
  std::set<std::string> Unreachable;
  std::vector<TConnectionSettings> Connections;

  std::unique_ptr<IDatabaseConnection> Connect(const TConnectionSettings& ASettings) override {
    Connections.push_back(ASettings);
    if (Unreachable.count(ASettings.Database))
      throw EDatabaseError("Verbindung zur Datenbank " + ASettings.Database + " fehlgeschlagen");
    return std::make_unique<TConnection>(*this, ASettings.Database);
  }

 private:
  class TRows : public IDatabaseQuery {
   public:
    explicit TRows(std::vector<std::map<std::string, std::string>> ARows) : FRows(std::move(ARows)) {}
    bool Next() override { return ++FAt < static_cast<int>(FRows.size()); }
    TFieldValue FieldByName(const std::string& AName) const override {
      if (FAt < 0 || FAt >= static_cast<int>(FRows.size())) throw EDatabaseError("keine Zeile");
      const auto found = FRows[static_cast<std::size_t>(FAt)].find(AName);
      if (found == FRows[static_cast<std::size_t>(FAt)].end()) throw EDatabaseError("kein Feld " + AName);
      return found->second;
    }

   private:
    std::vector<std::map<std::string, std::string>> FRows;
    int FAt = -1;
  };

  class TConnection : public IDatabaseConnection {
   public:
    TConnection(TStandInAttachments& AOwner, std::string AAlias)
        : FOwner(AOwner), FAlias(std::move(AAlias)) {}
    void ExecSQL(const std::string& ASql) override {
      if (ASql.rfind("DELETE FROM MON$ATTACHMENTS", 0) != 0) throw EDatabaseError("unerwartet: " + ASql);
      FOwner.Foreign[FAlias] = 0;
    }
    std::unique_ptr<IDatabaseQuery> Open(const std::string& ASql) override {
      const int foreign = FOwner.Foreign[FAlias];
      if (ASql.rfind("SELECT * from MON$ATTACHMENTS", 0) == 0)
        return std::make_unique<TRows>(std::vector<std::map<std::string, std::string>>(foreign));
      if (ASql.rfind("SELECT DISTINCT MON$REMOTE_ADDRESS", 0) == 0) {
        std::vector<std::map<std::string, std::string>> rows;
        if (foreign > 0)
          rows.push_back({{"MON$REMOTE_ADDRESS", "10.0.0.7/4711"},
                          {"MON$REMOTE_PROCESS", "C:\\Programme\\Fremd\\Fremd.exe"}});
        return std::make_unique<TRows>(rows);
      }
      throw EDatabaseError("unerwartet: " + ASql);
    }
    void Close() override {}

   private:
    TStandInAttachments& FOwner;
    std::string FAlias;
  };
};

class BackupRunOnWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    // Brand 1 has a registry key of its own, which no other test of the shared Wine prefix reads.
    GetBrandingInfo().SetTyp(1);
    GetBrandingInfo().SetValues();
    FProductKey = "SOFTWARE\\" + GetBrandingInfo().GetRegName() + GetBrandingInfo().GetProdukt();
    RemoveRegistryKeys();

    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    FRoot = Utf8(temp) + "brantmoor-run-" + std::to_string(GetCurrentProcessId()) + "\\";
    Install = FRoot + "FenKestrel Zeiterfassung\\";
    Data = FRoot + "Daten\\";
    CreateDirectoryW(Wide(FRoot).c_str(), nullptr);
    CreateDirectoryW(Wide(Install).c_str(), nullptr);
    CreateDirectoryW(Wide(Install + "Firebird").c_str(), nullptr);
    CreateDirectoryW(Wide(Bin()).c_str(), nullptr);
    CreateDirectoryW(Wide(Data).c_str(), nullptr);
    const std::wstring tool = Wide(ProgramFolder() + "brantmoor_fake_firebird_tool.exe");
    ASSERT_TRUE(CopyFileW(tool.c_str(), Wide(Bin() + "gfix.exe").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(tool.c_str(), Wide(Bin() + "gbak.exe").c_str(), FALSE));
    std::ofstream(Wide(Install + "Firebird\\aliases.conf").c_str(), std::ios::binary)
        << "# Datenbanken\r\nZeiterfassung=" << Database("Zeiterfassung") << "\r\nMobil=" << Database("Mobil")
        << "\r\n";

    TRegistryHelper::WriteKey(HKLM, FProductKey, "Path", Install);
    TRegistryHelper::WriteKey(HKLM, FProductKey, "DataFolder", Data);
    TRegistryHelper::WriteKey(HKCU, FProductKey, "DBPfad_Dunmere", "srv-zeit:Zeiterfassung");
    TRegistryHelper::WriteKey(HKCU, FProductKey, "DBPfad_Port", "3052");

    // The product's five services, running as on a machine where the product is in use.
    for (const auto* group : {&kFirebirdServices, &kProductServices})
      for (const auto& name : *group) {
        FServices.push_back(std::make_unique<TTestServiceInstall>(name, 1));
        ASSERT_TRUE(FServices.back()->Created()) << name;
        ASSERT_TRUE(StartServiceAndWait("", name)) << name;
      }

    Attachments = std::make_shared<TStandInAttachments>();
    Host.Dialogs = &Dialogs;
    Host.Sleep = Clock.Sleep();
    Host.Databases = Attachments;
  }

  void TearDown() override {
    FServices.clear();
    RemoveRegistryKeys();
    for (const char* file : {"Firebird\\Bin\\gfix.exe", "Firebird\\Bin\\gbak.exe", "Firebird\\Bin\\calls.log",
                             "Firebird\\aliases.conf"})
      DeleteFileW(Wide(Install + file).c_str());
    for (const char* alias : {"Zeiterfassung", "Mobil"}) DeleteFileW(Wide(BackupFile(alias)).c_str());
    for (const std::string& folder : {Bin(), Install + "Firebird", Install, Data + "V5_Backup", Data, FRoot})
      RemoveDirectoryW(Wide(folder).c_str());
  }

  void RemoveRegistryKeys() {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, Wide(FProductKey).c_str());
    RegDeleteTreeW(HKEY_CURRENT_USER, Wide(FProductKey).c_str());
  }

  static std::string ProgramFolder() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::string path = Utf8(self);
    return path.substr(0, path.find_last_of("\\/") + 1);
  }
  std::string Bin() const { return Install + "Firebird\\Bin\\"; }
  std::string Database(const std::string& AAlias) const { return Data + "Datenbanken\\" + AAlias + ".fdb"; }
  std::string BackupFile(const std::string& AAlias) const { return Data + "V5_Backup\\" + AAlias + ".fbk"; }

  TBackupHelper& Engine() {
    if (!FEngine) FEngine = std::make_unique<TBackupHelper>(&Memo, Host);
    return *FEngine;
  }

  void PathLines(TExpectedMemo& AMemo) const {
    AMemo.Line("Pfad zum Firebird-Server: " + Install + "Firebird\\")
        .Line("Sicherungspfad für Datenbanken: " + Data + "V5_Backup")
        .Line("");
  }

  std::string Install, Data;
  TMemo Memo;
  TScriptedDialogs Dialogs;
  TRecordedPauses Clock;
  TBackupHost Host;
  std::shared_ptr<TStandInAttachments> Attachments;

 private:
  std::string FRoot, FProductKey;
  std::vector<std::unique_ptr<TTestServiceInstall>> FServices;
  std::unique_ptr<TBackupHelper> FEngine;
};

TEST_F(BackupRunOnWindows, WholeRunWithServicesAndTools) {
  EXPECT_TRUE(Engine().SaveDatabases());

  EXPECT_THAT(Engine().GetErrorMessages(), IsEmpty());
  EXPECT_THAT(Dialogs.Asked, IsEmpty());
  TExpectedMemo expected;
  PathLines(expected);
  ProductStop(expected);
  Check(expected, "Zeiterfassung");
  Check(expected, "Mobil");
  FirebirdRestart(expected);
  for (const char* alias : {"Zeiterfassung", "Mobil"})
    DatabaseSteps(expected, Bin(), ".exe", Database(alias), BackupFile(alias));
  ProductStart(expected);
  expected.Line("Sicherung beendet.");
  EXPECT_EQ(expected.Mismatch(Memo.Lines), "");
  // The tools' console output reached the memo.
  EXPECT_THAT(Memo.Lines, ::testing::Contains(::testing::HasSubstr("gbak.exe: Aufruf mit 11 Argumenten")));

  // The tools got their arguments as the command lines show them, blanks in the paths included.
  const std::string account = "|-user|SYSDBA|-password|plumbcart\n";
  std::string calls;
  for (const char* alias : {"Zeiterfassung", "Mobil"}) {
    const std::string db = Database(alias);
    calls += "gfix.exe|-shut|-force|0|" + db + account;
    calls += "gfix.exe|-v|-full|" + db + account;
    calls += "gfix.exe|-mend|-full|" + db + account;
    calls += "gbak.exe|-B|-V|-IG|-Garbage|-limbo|" + db + "|" + BackupFile(alias) + account;
    calls += "gfix.exe|-online|" + db + account;
  }
  EXPECT_EQ(ReadText(Bin() + "calls.log"), calls);
  EXPECT_EQ(ReadText(BackupFile("Mobil")), "Sicherung von " + Database("Mobil") + "\n");

  // Each check connected with the registry's host and port and the installation's client library.
  ASSERT_EQ(Attachments->Connections.size(), 2u);
  for (const auto& settings : Attachments->Connections) {
    EXPECT_EQ(settings.Server, "srv-zeit");
    EXPECT_EQ(settings.Port, 3052);
    EXPECT_EQ(settings.ClientLibrary, Install + "fbclient.dll");
    EXPECT_EQ(settings.User, "SYSDBA");
    EXPECT_EQ(settings.Password, "plumbcart");
  }
  EXPECT_EQ(Attachments->Connections[1].Database, "Mobil");

  EXPECT_THAT(States(kProductServices), Each(kRunning));
  EXPECT_THAT(States(kFirebirdServices), Each(kRunning));
}

// "Zeiterfassung": Yes, still there, Yes: deleted, pause, nothing left, question 1 again, Yes, gone.
// "Mobil": Cancel. No Firebird restart, no tool, the product runs again.
TEST_F(BackupRunOnWindows, QuestionsAndACancel) {
  Attachments->Foreign = {{"Zeiterfassung", 2}, {"Mobil", 1}};
  Dialogs = TScriptedDialogs(
      {TModalResult::mrYes, TModalResult::mrYes, TModalResult::mrYes, TModalResult::mrCancel});

  EXPECT_FALSE(Engine().SaveDatabases());

  EXPECT_THAT(Engine().GetErrorMessages(), ElementsAre(kCancelled));
  ASSERT_EQ(Dialogs.Asked.size(), 4u);
  EXPECT_EQ(Dialogs.Asked[0].Text, Question1("Zeiterfassung"));
  EXPECT_EQ(Dialogs.Asked[1].Text, kQuestion2);
  EXPECT_EQ(Dialogs.Asked[2].Text, Question1("Zeiterfassung"));
  EXPECT_EQ(Dialogs.Asked[3].Text, Question1("Mobil"));
  EXPECT_THAT(Clock.Pauses, ElementsAre(3000u));

  TExpectedMemo expected;
  PathLines(expected);
  ProductStop(expected);
  Check(expected, "Zeiterfassung");
  Check(expected, "Zeiterfassung");
  expected.Line("Offene Verbindungen werden getrennt für Datenbank: Zeiterfassung");
  Check(expected, "Zeiterfassung");
  Check(expected, "Mobil");
  ProductStart(expected);
  expected.Line("Sicherung beendet.");
  EXPECT_EQ(expected.Mismatch(Memo.Lines), "");
  EXPECT_EQ(GetFileAttributesW(Wide(Bin() + "calls.log").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_THAT(States(kProductServices), Each(kRunning));
}

// A program that attaches again during the pause: message 3 lists it, then question 1 comes again.
TEST_F(BackupRunOnWindows, RemainingAttachmentIsListed) {
  Attachments->Foreign = {{"Mobil", 1}};
  Clock.OnPause = [this](std::size_t APause) {
    if (APause == 1) Attachments->Foreign["Mobil"] = 1;
  };
  Dialogs = TScriptedDialogs(
      {TModalResult::mrYes, TModalResult::mrYes, TModalResult::mrOk, TModalResult::mrCancel});

  EXPECT_FALSE(Engine().SaveDatabases());

  ASSERT_EQ(Dialogs.Asked.size(), 4u);
  EXPECT_EQ(Dialogs.Asked[2].Text, Message3("\n\r10.0.0.7/4711 : Fremd.exe"));
  EXPECT_EQ(Dialogs.Asked[2].Type, TMsgDlgType::mtInformation);
  EXPECT_EQ(Dialogs.Asked[2].Buttons, static_cast<TMsgDlgButtons>(mbOK));
  EXPECT_EQ(Dialogs.Asked[2].Default, mbOK);
  EXPECT_EQ(Dialogs.Asked[3].Text, Question1("Mobil"));
  EXPECT_THAT(Engine().GetErrorMessages(), ElementsAre(kCancelled));
}

TEST_F(BackupRunOnWindows, ConnectionThatCannotBeMadeStartsTheProductAgain) {
  Attachments->Unreachable = {"Mobil"};

  EXPECT_THROW(Engine().SaveDatabases(), EDatabaseError);

  TExpectedMemo expected;
  PathLines(expected);
  ProductStop(expected);
  Check(expected, "Zeiterfassung");
  Check(expected, "Mobil");
  ProductStart(expected);
  EXPECT_EQ(expected.Mismatch(Memo.Lines), "");
  EXPECT_THAT(States(kProductServices), Each(kRunning));
  EXPECT_THAT(States(kFirebirdServices), Each(kRunning));
}

}  // namespace
