// The registry helper against the platform's real registry: the hive files on Linux, Wine's registry
// on Windows. The same cases run on both.

#include <gtest/gtest.h>

#include "foundation/URegistryHelper.h"
#include "platform/Registry.h"
#include "tests/foundation/registry/RegistryArea.h"

namespace {

constexpr const char* kDefault = "<vorgabe>";

class RegistryHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    FArea = TRegistryArea::Create(std::string(test->test_suite_name()) + "_" + test->name());
  }

  std::string Base(TRegistryRoot ARoot) const { return FArea->Base(ARoot); }

  std::unique_ptr<TRegistryArea> FArea;
};

const TRegistryRoot kRoots[] = {HKLM, HKCU};

std::string Upper(std::string AText) {
  for (char& c : AText) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return AText;
}

const char* RootName(TRegistryRoot ARoot) { return ARoot == HKLM ? "HKLM" : "HKCU"; }

struct TReadCase {
  const char* Name;  // value name as stored
  std::uint32_t Type;
  std::vector<std::uint8_t> Data;
  const char* Lookup;         // value name as asked for
  std::string ReadKeyResult;  // TRegistryHelper::ReadKey
  std::string IniResult;      // ReadRegIniString with kDefault
};

std::vector<TReadCase> ReadCases() {
  using std::string_literals::operator""s;
  return {
      {"Path", kRegSz, TextData(u"C:\\Programme\\FenKestrel\\"), "Path", "C:\\Programme\\FenKestrel\\",
       "C:\\Programme\\FenKestrel\\"},
      {"Umlaute", kRegSz, TextData(u"Größe Übersicht"), "Umlaute", "Größe Übersicht", "Größe Übersicht"},
      {"MixedCase", kRegSz, TextData(u"wert"), "mIXEDcASE", "wert", "wert"},
      {"Empty", kRegSz, TextData(u""), "Empty", "", ""},
      {"NoData", kRegSz, {}, "NoData", "", ""},
      {"ZeroInside", kRegSz, TextData(std::u16string(u"vorne\0hinten", 12)), "ZeroInside", "vorne", "vorne"},
      {"Expandable", kRegExpandSz, TextData(u"%ProgramFiles%\\FenKestrel"), "Expandable",
       "%ProgramFiles%\\FenKestrel", "%ProgramFiles%\\FenKestrel"},
      {"Number", kRegDword, DwordData(3051), "Number", "", kDefault},
      {"Bytes", kRegBinary, {0x33, 0x00, 0x35, 0x00}, "Bytes", "", kDefault},
      {"Lines", kRegMultiSz, TextData(std::u16string(u"eins\0zwei\0", 10)), "Lines", "", kDefault},
      {"", kRegSz, TextData(u"Standardwert"), "", "Standardwert", "Standardwert"},
      {"Other", kRegSz, TextData(u"x"), "Missing", "", kDefault},
  };
}

TEST_F(RegistryHelperTest, ReadsTextValuesAndNothingElse) {
  for (TRegistryRoot root : kRoots) {
    std::string path = Base(root) + "\\Values";
    for (const TReadCase& c : ReadCases()) FArea->PutValue(root, path, c.Name, c.Type, c.Data);
    for (const TReadCase& c : ReadCases()) {
      SCOPED_TRACE(std::string(RootName(root)) + " value '" + c.Lookup + "'");
      EXPECT_EQ(TRegistryHelper::ReadKey(root, path, c.Lookup), c.ReadKeyResult);
      EXPECT_EQ(ReadRegIniString(root, path, c.Lookup, kDefault), c.IniResult);
    }
  }
}

TEST_F(RegistryHelperTest, KeyPathForms) {
  for (TRegistryRoot root : kRoots) {
    std::string path = Base(root) + "\\Produkt";
    FArea->PutValue(root, path, "DataFolder", kRegSz, TextData(u"D:\\Daten"));
    struct TCase {
      std::string Path;
      std::string Expected;
    };
    const TCase cases[] = {
        {path, "D:\\Daten"},
        {"\\" + path, "D:\\Daten"},
        {Upper(path), "D:\\Daten"},
        {Base(root), ""},                       // the key above: no such value there
        {path + "\\Fehlt", ""},                 // a missing key
        {Base(root) + "\\Fehlt\\Produkt", ""},  // a missing level in between
    };
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(RootName(root)) + " " + c.Path);
      EXPECT_EQ(TRegistryHelper::ReadKey(root, c.Path, "DataFolder"), c.Expected);
      EXPECT_EQ(ReadRegIniString(root, c.Path, "DataFolder", ""), c.Expected);
    }
    EXPECT_FALSE(FArea->KeyExists(root, path + "\\Fehlt")) << "a read never creates the key";
    EXPECT_FALSE(FArea->KeyExists(root, Base(root) + "\\Fehlt"));
  }
}

// Names match as Windows matches them: each letter of the basic plane whose upper-case form leads back to
// it, whatever its script, and nothing else (no dotless i, final sigma, micro sign or title-case digraph,
// no sharp s to SS, nothing beyond the basic plane).
TEST_F(RegistryHelperTest, NamesMatchAsWindowsMatchesThem) {
  struct TCase {
    const char* Stored;
    const char* Asked;
    bool Found;
  };
  const TCase cases[] = {
      {"Ärger", "äRGER", true},
      {"ǎ", "Ǎ", true},                // Latin Extended-B
      {"άλφα", "ΆΛΦΑ", true},          // accented Greek
      {"ѣ", "Ѣ", true},                // historic Cyrillic
      {"ｗｅｒｔ", "ＷＥＲＴ", true},  // full-width Latin
      {"ı", "I", false},
      {"ς", "σ", false},
      {"µ", "μ", false},
      {"ǅ", "Ǆ", false},
      {"𐐨", "𐐀", false},
      {"ß", "SS", false},
  };
  for (TRegistryRoot root : kRoots) {
    const std::string key = Base(root) + "\\Namen";
    for (const TCase& c : cases) FArea->PutValue(root, key, c.Stored, kRegSz, TextData(u"gefunden"));
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(RootName(root)) + " '" + c.Stored + "' as '" + c.Asked + "'");
      EXPECT_EQ(TRegistryHelper::ReadKey(root, key, c.Asked), c.Found ? "gefunden" : "");
    }
    FArea->PutValue(root, Base(root) + "\\Ǎrger ά", "Wert", kRegSz, TextData(u"im Schlüssel"));
    EXPECT_EQ(TRegistryHelper::ReadKey(root, Base(root) + "\\ǎRGER Ά", "Wert"), "im Schlüssel");
  }
}

TEST_F(RegistryHelperTest, HivesAreApart) {
  FArea->PutValue(HKLM, Base(HKLM) + "\\Produkt", "Path", kRegSz, TextData(u"C:\\Maschine"));
  FArea->PutValue(HKCU, Base(HKCU) + "\\Produkt", "Path", kRegSz, TextData(u"C:\\Benutzer"));
  EXPECT_EQ(TRegistryHelper::ReadKey(HKLM, Base(HKLM) + "\\Produkt", "Path"), "C:\\Maschine");
  EXPECT_EQ(TRegistryHelper::ReadKey(HKCU, Base(HKCU) + "\\Produkt", "Path"), "C:\\Benutzer");
}

TEST_F(RegistryHelperTest, WritesTextValues) {
  for (TRegistryRoot root : kRoots) {
    std::string key = Base(root) + "\\Werte";
    FArea->PutValue(root, key, "Zahl", kRegDword, DwordData(7));
    FArea->PutValue(root, key, "Erweiterbar", kRegExpandSz, TextData(u"%TEMP%"));
    FArea->PutValue(root, key, "Zeilen", kRegMultiSz, TextData(std::u16string(u"a\0b\0", 4)));
    FArea->PutValue(root, key, "Bleibt", kRegSz, TextData(u"unberührt"));
    FArea->PutValue(root, key, "Bleibt auch", kRegDword, DwordData(42));
    struct TCase {
      std::string Path;
      std::string Name;
      std::string Value;
      std::string ReadPath;  // where the value shows afterwards
    };
    const TCase cases[] = {
        {key + "\\Eins\\Zwei\\Drei", "Neu", "Wert über drei Ebenen", key + "\\Eins\\Zwei\\Drei"},
        {key, "Zahl", "3052", key},              // over a DWORD
        {key, "Erweiterbar", "%TEMP%\\x", key},  // over a REG_EXPAND_SZ: stored as REG_SZ
        {key, "Zeilen", "eine Zeile", key},      // over a REG_MULTI_SZ
        {key, "", "Standard", key},              // the default value
        {key, "Leer", "", key},                  // an empty text is a value too
        {"\\" + key + "\\Mit Rückstrich", "Name", "x", key + "\\Mit Rückstrich"},
    };
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(RootName(root)) + " " + c.Path + " '" + c.Name + "'");
      TRegistryHelper::WriteKey(root, c.Path, c.Name, c.Value);
      TStoredValue stored = FArea->GetValue(root, c.ReadPath, c.Name);
      EXPECT_TRUE(stored.Exists);
      EXPECT_EQ(stored.Type, kRegSz);
      EXPECT_EQ(stored.Text, c.Value);
      EXPECT_EQ(TRegistryHelper::ReadKey(root, c.ReadPath, c.Name), c.Value);
      EXPECT_EQ(ReadRegIniString(root, c.ReadPath, c.Name, kDefault), c.Value);
    }
    EXPECT_TRUE(FArea->KeyExists(root, key + "\\Eins"));
    EXPECT_TRUE(FArea->KeyExists(root, key + "\\Eins\\Zwei"));
    EXPECT_EQ(FArea->GetValue(root, key, "Bleibt").Text, "unberührt") << "other values stay";
    TStoredValue number = FArea->GetValue(root, key, "Bleibt auch");
    EXPECT_TRUE(number.Exists);
    EXPECT_EQ(number.Type, kRegDword);
  }
}

TEST_F(RegistryHelperTest, ReplacesWithMatchingCase) {
  std::string key = Base(HKCU) + "\\Fall";
  FArea->PutValue(HKCU, key, "DBPfad_Port", kRegSz, TextData(u"3050"));
  TRegistryHelper::WriteKey(HKCU, key, "dbpfad_port", "3051");
  EXPECT_EQ(TRegistryHelper::ReadKey(HKCU, key, "DBPfad_Port"), "3051");
  EXPECT_EQ(FArea->GetValue(HKCU, key, "DBPFAD_PORT").Text, "3051");
}

TEST_F(RegistryHelperTest, RefusedKeyCreationWritesNothing) {
  for (TRegistryRoot root : kRoots) {
    SCOPED_TRACE(RootName(root));
    std::string refusing = Base(root) + "\\Verweigert";
    FArea->RefuseKeysBelow(root, refusing);
    std::string path = refusing + "\\Neu\\Tiefer";
    TRegistryHelper::WriteKey(root, path, "Name", "Wert");
    EXPECT_FALSE(FArea->KeyExists(root, refusing + "\\Neu"));
    EXPECT_FALSE(FArea->GetValue(root, path, "Name").Exists);
    EXPECT_EQ(TRegistryHelper::ReadKey(root, path, "Name"), "");
  }
}

// A key that may be queried but not opened with KEY_READ or full access: the read-only open asks for
// less until it gets in; the ini-style reader and the write do not. (Wine lets a key be created below
// such a key, so refused creation is the case above.)
TEST_F(RegistryHelperTest, KeyOpenableForQueryOnly) {
  TRegistryRoot root = HKCU;
  std::string key = Base(root) + "\\Locked";
  FArea->PutValue(root, key, "DBPfad_Dunmere", kRegSz, TextData(u"dbserver:3051"));
  FArea->LockToQueryOnly(root, key);

  EXPECT_EQ(TRegistryHelper::ReadKey(root, key, "DBPfad_Dunmere"), "dbserver:3051");
  EXPECT_EQ(ReadRegIniString(root, key, "DBPfad_Dunmere", kDefault), kDefault);
  TRegistryHelper::WriteKey(root, key, "DBPfad_Dunmere", "anders:1");
  EXPECT_EQ(FArea->GetValue(root, key, "DBPfad_Dunmere").Text, "dbserver:3051");
}

}  // namespace
