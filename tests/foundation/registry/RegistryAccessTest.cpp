// How the helper talks to the registry, seen through a registry that records every call and refuses
// or fails on demand: refusals of single access masks and exceptions that no real registry gives at will.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <new>
#include <stdexcept>

#include "foundation/URegistryHelper.h"
#include "platform/Registry.h"

namespace {

using ::testing::ElementsAre;

struct TScript {
  std::vector<std::uint32_t> Refused;  // OpenKey with one of these masks is refused
  bool RefuseCreate = false;
  bool ThrowOnQuery = false;
  bool ThrowOnSet = false;
  std::uint32_t Type = kRegSz;
  std::string Text = "wert";
};

struct TLog {
  std::vector<std::string> Calls;
  int OpenKeys = 0;
};

class TRecordingRegistry final : public IRegistry {
 public:
  TRecordingRegistry(const TScript& AScript, TLog& ALog) : FScript(AScript), FLog(ALog) {}

  std::int32_t OpenKey(TRegKey AParent, const std::string& ASubKey, std::uint32_t AAccess,
                       TRegKey& AKey) override {
    FLog.Calls.push_back("open " + Hex(AParent) + " " + ASubKey + " " + Hex(AAccess));
    for (std::uint32_t refused : FScript.Refused) {
      if (refused == AAccess) return kRegAccessDenied;
    }
    return Hand(AKey);
  }
  std::int32_t CreateKey(TRegKey AParent, const std::string& ASubKey, std::uint32_t AAccess,
                         TRegKey& AKey) override {
    FLog.Calls.push_back("create " + Hex(AParent) + " " + ASubKey + " " + Hex(AAccess));
    if (FScript.RefuseCreate) return kRegAccessDenied;
    return Hand(AKey);
  }
  std::int32_t QueryValue(TRegKey, const std::string& AName, std::uint32_t& AType,
                          std::string& AText) override {
    FLog.Calls.push_back("query " + AName);
    if (FScript.ThrowOnQuery) throw std::bad_alloc();
    AType = FScript.Type;
    AText = FScript.Text;
    return kRegSuccess;
  }
  std::int32_t SetValue(TRegKey, const std::string& AName, std::uint32_t AType,
                        const std::string& AText) override {
    FLog.Calls.push_back("set " + AName + " " + Hex(AType) + " " + AText);
    if (FScript.ThrowOnSet) throw std::runtime_error("registry gone");
    return kRegSuccess;
  }
  std::int32_t CloseKey(TRegKey) override {
    FLog.Calls.push_back("close");
    --FLog.OpenKeys;
    return kRegSuccess;
  }

 private:
  static std::string Hex(std::uintmax_t AValue) {
    char text[24];
    std::snprintf(text, sizeof text, "%jx", AValue);
    return text;
  }
  std::int32_t Hand(TRegKey& AKey) {
    ++FLog.OpenKeys;
    AKey = 0x1000 + static_cast<TRegKey>(FLog.Calls.size());
    return kRegSuccess;
  }

  TScript FScript;
  TLog& FLog;
};

class RegistryAccessTest : public ::testing::Test {
 protected:
  void Use(const TScript& AScript) {
    FRegistry = [this, AScript] { return std::make_unique<TRecordingRegistry>(AScript, FLog); };
  }
  void TearDown() override { EXPECT_EQ(FLog.OpenKeys, 0) << "every key opened is closed"; }
  TLog FLog;
  TRegistryFactory FRegistry;
};

constexpr const char* kKeyRead = "20019";
constexpr const char* kReadEnumQuery = "20009";
constexpr const char* kQueryValue = "1";

TEST_F(RegistryAccessTest, RootKeysAreThePredefinedOnes) {
  EXPECT_EQ(RootKeyOf(HKLM), 0x80000002u);
  EXPECT_EQ(RootKeyOf(HKCU), 0x80000001u);
}

TEST_F(RegistryAccessTest, ReadOnlyOpenAsksForLessEachTime) {
  struct TCase {
    std::vector<std::uint32_t> Refused;
    std::vector<std::string> Opens;
    std::string Result;
  };
  const std::uint32_t second = kRegStandardRightsRead | kRegKeyQueryValue | kRegKeyEnumerateSubKeys;
  const TCase cases[] = {
      {{}, {kKeyRead}, "wert"},
      {{kRegKeyRead}, {kKeyRead, kReadEnumQuery}, "wert"},
      {{kRegKeyRead, second}, {kKeyRead, kReadEnumQuery, kQueryValue}, "wert"},
      {{kRegKeyRead, second, kRegKeyQueryValue}, {kKeyRead, kReadEnumQuery, kQueryValue}, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Opens.size());
    FLog = TLog();
    TScript script;
    script.Refused = c.Refused;
    Use(script);
    EXPECT_EQ(TRegistryHelper::ReadKey(FRegistry, HKLM, "\\SOFTWARE\\Firma\\Produkt", "Path"), c.Result);
    std::vector<std::string> opens;
    for (const std::string& call : FLog.Calls) {
      if (call.rfind("open 80000002 SOFTWARE\\Firma\\Produkt ", 0) == 0)
        opens.push_back(call.substr(call.rfind(' ') + 1));
      EXPECT_NE(call.rfind("create", 0), 0u) << "a read never creates the key";
    }
    EXPECT_EQ(opens, c.Opens);
    EXPECT_EQ(FLog.OpenKeys, 0);
  }
}

TEST_F(RegistryAccessTest, IniReaderOpensWithFullAccessOnly) {
  TScript script;
  script.Refused = {kRegKeyAllAccess};
  Use(script);
  EXPECT_EQ(ReadRegIniString(FRegistry, HKCU, "SOFTWARE\\Firma\\Produkt", "DBPfad_Port", "vorgabe"),
            "vorgabe");
  EXPECT_THAT(FLog.Calls, ElementsAre("open 80000001 SOFTWARE\\Firma\\Produkt f003f"));
}

TEST_F(RegistryAccessTest, WriteCreatesThenOpensWithFullAccessAndSetsText) {
  Use(TScript());
  TRegistryHelper::WriteKey(FRegistry, HKCU, "\\SOFTWARE\\Firma\\Neu", "Name", "Wert");
  EXPECT_THAT(FLog.Calls,
              ElementsAre("create 80000001 SOFTWARE\\Firma\\Neu f003f", "close",
                          "open 80000001 SOFTWARE\\Firma\\Neu f003f", "set Name 1 Wert", "close"));
}

TEST_F(RegistryAccessTest, RefusalsEndTheWriteQuietly) {
  struct TCase {
    bool RefuseCreate;
    bool RefuseOpen;
    std::size_t Calls;
  };
  for (const TCase& c : {TCase{true, false, 1}, TCase{false, true, 3}}) {
    FLog = TLog();
    TScript script;
    script.RefuseCreate = c.RefuseCreate;
    if (c.RefuseOpen) script.Refused = {kRegKeyAllAccess};
    Use(script);
    TRegistryHelper::WriteKey(FRegistry, HKLM, "SOFTWARE\\Firma", "Name", "Wert");
    EXPECT_EQ(FLog.Calls.size(), c.Calls);
    for (const std::string& call : FLog.Calls) EXPECT_NE(call.rfind("set", 0), 0u);
    EXPECT_EQ(FLog.OpenKeys, 0);
  }
}

TEST_F(RegistryAccessTest, ExceptionsNeverLeaveTheHelperAndKeysAreClosed) {
  TScript query;
  query.ThrowOnQuery = true;
  Use(query);
  EXPECT_EQ(TRegistryHelper::ReadKey(FRegistry, HKLM, "SOFTWARE\\Firma", "Path"), "");
  EXPECT_EQ(FLog.OpenKeys, 0);
  EXPECT_EQ(ReadRegIniString(FRegistry, HKCU, "SOFTWARE\\Firma", "Path", "vorgabe"), "vorgabe");
  EXPECT_EQ(FLog.OpenKeys, 0);

  TScript set;
  set.ThrowOnSet = true;
  Use(set);
  EXPECT_NO_THROW(TRegistryHelper::WriteKey(FRegistry, HKLM, "SOFTWARE\\Firma", "Name", "Wert"));
  EXPECT_EQ(FLog.OpenKeys, 0);

  FRegistry = []() -> std::unique_ptr<IRegistry> { throw std::bad_alloc(); };
  EXPECT_EQ(TRegistryHelper::ReadKey(FRegistry, HKLM, "SOFTWARE\\Firma", "Path"), "");
  EXPECT_NO_THROW(TRegistryHelper::WriteKey(FRegistry, HKLM, "SOFTWARE\\Firma", "Name", "Wert"));
  EXPECT_EQ(ReadRegIniString(FRegistry, HKCU, "SOFTWARE\\Firma", "Path", "vorgabe"), "vorgabe");
}

}  // namespace
