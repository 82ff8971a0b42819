// The Linux hive files themselves: regedit's export read as it is, writes that keep every other line,
// broken files, the places the hives are looked for, and hives that cannot be written.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "foundation/URegistryHelper.h"
#include "platform/Registry.h"
#include "platform/posix/RegistryHive.h"

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& APath) {
  std::ifstream file(APath, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

void WriteBytes(const fs::path& APath, const std::string& ABytes) {
  std::ofstream file(APath, std::ios::binary | std::ios::trunc);
  file << ABytes;
  ASSERT_TRUE(file.good()) << APath;
}

// UTF-8 to UTF-16LE for the characters these tests use (below U+0800).
std::string Utf16Le(const std::string& AText) {
  std::string bytes;
  for (std::size_t i = 0; i < AText.size(); ++i) {
    unsigned code = static_cast<unsigned char>(AText[i]);
    if (code >= 0xC0) code = ((code & 0x1F) << 6) | (static_cast<unsigned char>(AText[++i]) & 0x3F);
    bytes += static_cast<char>(code & 0xFF);
    bytes += static_cast<char>(code >> 8);
  }
  return bytes;
}

std::string CrLf(const std::string& AText) {
  std::string text;
  for (char c : AText) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return text;
}

class HiveFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string folder = (fs::temp_directory_path() / "brantmoor-hive-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    FFolder = folder;
    FMachine = FFolder / "machine.reg";
    FUser = FFolder / "user.reg";
    setenv("BRANTMOOR_MACHINE_HIVE", FMachine.c_str(), 1);
    setenv("BRANTMOOR_USER_HIVE", FUser.c_str(), 1);
  }
  void TearDown() override {
    // A failed check may have left the test with an unprivileged user's rights.
    if (geteuid() != getuid()) {
      EXPECT_EQ(seteuid(getuid()), 0);
    }
    std::error_code ignored;
    fs::remove_all(FFolder, ignored);
  }

  std::vector<std::string> FilesInFolder() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(FFolder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path FFolder;
  fs::path FMachine;
  fs::path FUser;
};

// As regedit exports a key: UTF-16LE with byte-order mark, CRLF, long hex data wrapped.
const char* const kRegeditExport =
    "Windows Registry Editor Version 5.00\n"
    "\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\FenKestrel]\n"
    "\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\FenKestrel\\Zeiterfassung]\n"
    "@=\"Standardwert\"\n"
    "\"Path\"=\"C:\\\\Programme\\\\FenKestrel\\\\Zeiterfassung\\\\\"\n"
    "\"DataFolder\"=\"D:\\\\Daten für Größen\\\\\"\n"
    "\"Zitat\"=\"sagt \\\"hallo\\\"\"\n"
    "\"Port\"=dword:00000bec\n"
    "\"Lizenz\"=hex:01,02,03\n"
    "\"Vorlagen\"=hex(2):25,00,50,00,72,00,6f,00,67,00,72,00,61,00,6d,00,46,00,69,00,6c,\\\n"
    "  00,65,00,73,00,25,00,5c,00,46,00,4b,00,00,00\n"
    "\"Liste\"=hex(7):65,00,69,00,6e,00,73,00,00,00,7a,00,77,00,65,00,69,00,00,00,00,\\\n"
    "  00\n"
    "\n";

TEST_F(HiveFileTest, RegeditExportReadsAndStaysRegeditsAfterAWrite) {
  const std::string original = "\xFF\xFE" + Utf16Le(CrLf(kRegeditExport));
  WriteBytes(FMachine, original);
  const std::string key = "SOFTWARE\\FenKestrel\\Zeiterfassung";
  struct TCase {
    const char* Name;
    std::string Expected;
  };
  const TCase cases[] = {
      {"", "Standardwert"},
      {"Path", "C:\\Programme\\FenKestrel\\Zeiterfassung\\"},
      {"datafolder", "D:\\Daten für Größen\\"},
      {"Zitat", "sagt \"hallo\""},
      {"Vorlagen", "%ProgramFiles%\\FK"},
      {"Port", ""},
      {"Lizenz", ""},
      {"Liste", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(TRegistryHelper::ReadKey(HKLM, key, c.Name), c.Expected);
  }
  EXPECT_EQ(ReadRegIniString(HKLM, key, "Port", "3051"), "3051");

  TRegistryHelper::WriteKey(HKLM, key, "Neu", "eingefügt");
  std::string written = ReadBytes(FMachine);
  std::string expected = std::string(kRegeditExport);
  std::string liste = "  00\n";
  expected.insert(expected.find(liste) + liste.size(), "\"Neu\"=\"eingefügt\"\n");
  EXPECT_EQ(written, "\xFF\xFE" + Utf16Le(CrLf(expected))) << "same encoding, same line ends, one line more";
  EXPECT_EQ(TRegistryHelper::ReadKey(HKLM, key, "Neu"), "eingefügt");
  EXPECT_EQ(TRegistryHelper::ReadKey(HKLM, key, "Vorlagen"), "%ProgramFiles%\\FK");
}

TEST_F(HiveFileTest, WritesChangeOnlyTheirLines) {
  WriteBytes(FUser,
             "Windows Registry Editor Version 5.00\n"
             "\n"
             "; vom Administrator angelegt\n"
             "[HKEY_CURRENT_USER\\Software\\Firma\\Produkt]\n"
             "\"DBPfad_Port\"=dword:00000bea\n"
             "\"Alt\"=\"vorher\"\n"
             "\"Groß\"=hex(b):01,00,00,00,00,00,00,00\n"
             "\n"
             "[HKEY_CURRENT_USER\\Software\\Firma\\Produkt\\Unter]\n"
             "\"Bleibt\"=\"ja\"\n"
             "\n"
             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Fremd]\n"
             "\"Fremd\"=\"nicht in diesem Hive\"\n");
  TRegistryHelper::WriteKey(HKCU, "Software\\Firma\\Produkt", "DBPFAD_PORT", "3051");
  TRegistryHelper::WriteKey(HKCU, "software\\firma\\produkt", "alt", "nach \"dem\" C:\\Wechsel");
  TRegistryHelper::WriteKey(HKCU, "Software\\Firma\\Produkt", "", "Standard");
  TRegistryHelper::WriteKey(HKCU, "Software\\Firma\\Neu\\Tiefer", "Zwei Zeilen", "eins\r\nzwei");
  EXPECT_EQ(ReadBytes(FUser),
            "Windows Registry Editor Version 5.00\n"
            "\n"
            "; vom Administrator angelegt\n"
            "[HKEY_CURRENT_USER\\Software\\Firma\\Produkt]\n"
            "\"DBPfad_Port\"=\"3051\"\n"
            "\"Alt\"=\"nach \\\"dem\\\" C:\\\\Wechsel\"\n"
            "\"Groß\"=hex(b):01,00,00,00,00,00,00,00\n"
            "@=\"Standard\"\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Firma\\Produkt\\Unter]\n"
            "\"Bleibt\"=\"ja\"\n"
            "\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Fremd]\n"
            "\"Fremd\"=\"nicht in diesem Hive\"\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Firma\\Neu\\Tiefer]\n"
            "\"Zwei Zeilen\"=hex(1):65,00,69,00,6e,00,73,00,0d,00,0a,00,7a,00,77,00,65,00,69,\\\n"
            "  00,00,00\n"
            "\n");
  EXPECT_EQ(TRegistryHelper::ReadKey(HKCU, "Software\\Firma\\Neu\\Tiefer", "Zwei Zeilen"), "eins\r\nzwei");
  EXPECT_EQ(TRegistryHelper::ReadKey(HKCU, "Software\\Firma\\Produkt", "Alt"), "nach \"dem\" C:\\Wechsel");
  EXPECT_EQ(TRegistryHelper::ReadKey(HKLM, "SOFTWARE\\Fremd", "Fremd"), "")
      << "the machine hive is another file";
  EXPECT_EQ(FilesInFolder(), std::vector<std::string>{"user.reg"}) << "no temporary file stays behind";
}

TEST_F(HiveFileTest, NamesCompareWithoutCaseAndKeysMerge) {
  WriteBytes(FMachine,
             "Windows Registry Editor Version 5.00\n\n"
             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Übersicht\\Ärger]\n"
             "\"Wert\"=\"erster\"\n"
             "\"Öl\"=\"schwer\"\n\n"
             "[hkey_local_machine\\software\\übersicht\\ärger]\n"
             "\"WERT\"=\"zweiter\"\n\n"
             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Nur\\Tief\\Unten]\n"
             "\"X\"=\"y\"\n");
  EXPECT_EQ(TRegistryHelper::ReadKey(HKLM, "SOFTWARE\\ÜBERSICHT\\ÄRGER", "wert"), "zweiter");
  EXPECT_EQ(TRegistryHelper::ReadKey(HKLM, "Software\\übersicht\\ärger", "öL"), "schwer");

  // A key below gives its parents; they can be opened and take values.
  auto registry = CreatePlatformRegistry();
  TRegKey key = 0;
  ASSERT_EQ(registry->OpenKey(kRegHKeyLocalMachine, "SOFTWARE\\Nur\\Tief", kRegKeyRead, key), kRegSuccess);
  registry->CloseKey(key);
  EXPECT_EQ(registry->OpenKey(kRegHKeyLocalMachine, "SOFTWARE\\Nur\\Tie", kRegKeyRead, key),
            kRegFileNotFound);
  TRegistryHelper::WriteKey(HKLM, "SOFTWARE\\Nur\\Tief", "Mitte", "m");
  EXPECT_EQ(TRegistryHelper::ReadKey(HKLM, "SOFTWARE\\Nur\\Tief", "Mitte"), "m");

  // A write of a merged value leaves one copy, in the later section.
  TRegistryHelper::WriteKey(HKLM, "SOFTWARE\\Übersicht\\Ärger", "Wert", "dritter");
  EXPECT_EQ(TRegistryHelper::ReadKey(HKLM, "SOFTWARE\\Übersicht\\Ärger", "Wert"), "dritter");
  std::string text = ReadBytes(FMachine);
  EXPECT_EQ(text.find("erster"), std::string::npos);
  EXPECT_NE(text.find("[hkey_local_machine\\software\\übersicht\\ärger]\n\"WERT\"=\"dritter\""),
            std::string::npos);
}

TEST_F(HiveFileTest, BrokenHiveReadsWhatItHoldsAndAWriteKeepsIt) {
  const std::string broken =
      "Windows Registry Editor Version 5.00\n\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Heil]\n"
      "\"Vorher\"=\"gut\"\n"
      "\"Offen\"=\"kein Ende\n"
      "\"Escape\"=\"a\\qb\"\n"
      "\"Hex\"=hex:zz,01\n"
      "\"Dword\"=dword:123456789\n"
      "\"Kurz\"=hex(7):41,00,\\\n"
      "Unsinn ohne Gleichheitszeichen\n"
      "\x01\x02\xFF\xFE binär\n"
      "\"Nachher\"=\"auch gut\"\n\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kaputt\n"
      "\"Versteckt\"=\"unter kaputtem Kopf\"\n\n"
      "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Weg]\n\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Heil\\Unter]\n"
      "\"Tief\"=\"auch\"\n"
      "\"Abgerissen\"=hex:01,\\\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Danach]\n"
      "\"Da\"=\"ja\"\n";
  WriteBytes(FMachine, broken);
  struct TCase {
    const char* Path;
    const char* Name;
    std::string Expected;
  };
  const TCase cases[] = {
      {"SOFTWARE\\Heil", "Vorher", "gut"},
      {"SOFTWARE\\Heil", "Nachher", "auch gut"},
      {"SOFTWARE\\Heil", "Offen", ""},
      {"SOFTWARE\\Heil", "Escape", ""},
      {"SOFTWARE\\Heil", "Hex", ""},
      {"SOFTWARE\\Heil", "Dword", ""},
      {"SOFTWARE\\Heil", "Kurz", ""},
      {"SOFTWARE\\Kaputt", "Versteckt", ""},
      {"SOFTWARE\\Heil\\Unter", "Tief", "auch"},
      {"SOFTWARE\\Danach", "Da", "ja"},
  };
  auto readAll = [&] {
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.Path) + " " + c.Name);
      EXPECT_EQ(TRegistryHelper::ReadKey(HKLM, c.Path, c.Name), c.Expected);
    }
  };
  readAll();
  TRegistryHelper::WriteKey(HKLM, "SOFTWARE\\Heil", "Neu", "dazu");
  TRegistryHelper::WriteKey(HKLM, "SOFTWARE\\Anders", "Neu", "dazu");
  readAll();
  EXPECT_EQ(TRegistryHelper::ReadKey(HKLM, "SOFTWARE\\Heil", "Neu"), "dazu");
  EXPECT_EQ(TRegistryHelper::ReadKey(HKLM, "SOFTWARE\\Anders", "Neu"), "dazu");
  std::string text = ReadBytes(FMachine);
  std::istringstream lines(broken);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_NE(text.find(line + "\n"), std::string::npos) << "line lost: " << line;
  }
}

std::optional<std::string> TextOf(const std::optional<THiveValue>& AValue) {
  if (!AValue) return std::nullopt;
  return std::to_string(AValue->Type) + ":" + std::string(AValue->Data.begin(), AValue->Data.end());
}

// A write through the file changes its own value only, and reads back: every other value reads as it
// did, however the lines around the write end.
TEST(HiveWrite, ChangesOnlyItsOwnValue) {
  const std::string key = "HKEY_CURRENT_USER\\Software\\Firma\\Produkt";
  const std::string section = "[" + key + "]";
  struct TCase {
    const char* Label;
    std::string File;
    std::string WriteKey;
    std::string WriteName;
    std::vector<std::string> Names;  // values of the key that must read the same afterwards
  };
  const TCase cases[] = {
      {"open continuation at the end", "[H]\n\"\"=hex\\\n", "H", "Neu", {""}},
      {"open continuation before a key", "[H]\n\"a\"=hex:01,\\\n[I]\n\"b\"=\"x\"\n", "H", "Neu", {"a"}},
      {"open continuation, then a new key", "[H]\n\"a\"=hex:01,\\\n", "Neu\\Tiefer", "Neu", {"a"}},
      {"open continuation without line end", "[H]\n\"a\"=hex:01,\\", "H", "Neu", {"a"}},
      {"line ending in CR CR LF",
       "Windows Registry Editor Version 5.00\n\n" + section +
           "\n\"DBPfad_Port\"=\"3050\"\n\"DBPfad_Port\"=\"9999\"\r\r\n",
       key,
       "DBPfad_Dunmere",
       {"DBPfad_Port"}},
      {"CR CR LF in a CR LF file",
       "Windows Registry Editor Version 5.00\r\n\r\n" + section + "\r\n\"n\"=\"old\"\r\n\"n\"=\"new\"\r\r\n",
       key,
       "Neu",
       {"n"}},
      {"replacing the value before an open continuation",
       "[H]\n\"n\"=\"old\"\n\"m\"=hex(2):41,00,\\\n",
       "H",
       "n",
       {"m"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    const THive before = THive::Parse(c.File);
    const std::string probeKey = c.WriteKey == key ? key : "H";
    THive changed = before;
    if (!changed.KeyExists(c.WriteKey)) changed.AddKey(c.WriteKey);
    THiveValue value;
    value.Name = c.WriteName;
    value.Type = 1;
    value.Data = Utf16LeOf("geschrieben");
    value.Data.insert(value.Data.end(), {0, 0});
    changed.SetValue(c.WriteKey, value);
    const THive after = THive::Parse(changed.Serialize());
    EXPECT_EQ(TextOf(after.FindValue(c.WriteKey, c.WriteName)), TextOf(value));
    for (const std::string& name : c.Names) {
      if (name == c.WriteName) continue;
      EXPECT_EQ(TextOf(after.FindValue(probeKey, name)), TextOf(before.FindValue(probeKey, name))) << name;
    }
  }
  // The line that ends in CR CR LF is none the program reads: the earlier port stays in force.
  const std::optional<THiveValue> port = THive::Parse(cases[4].File).FindValue(key, "dbpfad_port");
  ASSERT_TRUE(port);
  EXPECT_EQ(Utf8OfUtf16Le(port->Data.data(), port->Data.size() - 2), "3050");
}

TEST_F(HiveFileTest, EmptyAndUnreadableHivesReadEmpty) {
  struct TCase {
    const char* Label;
    std::function<void()> Prepare;
  };
  const TCase cases[] = {
      {"missing", [] {}},
      {"empty", [&] { WriteBytes(FMachine, ""); }},
      {"only the header", [&] { WriteBytes(FMachine, "Windows Registry Editor Version 5.00\n"); }},
      {"UTF-16 byte-order mark only", [&] { WriteBytes(FMachine, "\xFF\xFE"); }},
      {"odd UTF-16", [&] { WriteBytes(FMachine, std::string("\xFF\xFE[\0H\0K", 7)); }},
      {"a folder", [&] { fs::create_directory(FMachine); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    std::error_code ignored;
    fs::remove_all(FMachine, ignored);
    c.Prepare();
    EXPECT_EQ(TRegistryHelper::ReadKey(HKLM, "SOFTWARE\\Firma", "Path"), "");
    EXPECT_EQ(TRegistryHelper::ReadKey(HKLM, "", ""), "");
    EXPECT_EQ(ReadRegIniString(HKLM, "SOFTWARE\\Firma", "Path", "v"), "v");
  }
}

TEST_F(HiveFileTest, HivesThatCannotBeWrittenRefuseWrites) {
  WriteBytes(FFolder / "eine-datei", "kein Ordner");
  struct TCase {
    const char* Label;
    fs::path Hive;
    std::function<void(const fs::path&)> Prepare;
  };
  const TCase cases[] = {
      {"folder missing", FFolder / "fehlt" / "machine.reg", [](const fs::path&) {}},
      {"folder is a file", FFolder / "eine-datei" / "machine.reg", [](const fs::path&) {}},
      {"hive is a folder", FFolder / "ordner.reg",
       [](const fs::path& AHive) { fs::create_directory(AHive); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    c.Prepare(c.Hive);
    setenv("BRANTMOOR_MACHINE_HIVE", c.Hive.c_str(), 1);
    std::vector<std::string> before = FilesInFolder();
    auto registry = CreatePlatformRegistry();
    TRegKey key = 0;
    EXPECT_EQ(registry->OpenKey(kRegHKeyLocalMachine, "", kRegKeyAllAccess, key), kRegAccessDenied);
    EXPECT_EQ(registry->OpenKey(kRegHKeyLocalMachine, "", kRegKeyRead, key), kRegSuccess);
    registry->CloseKey(key);
    EXPECT_EQ(registry->CreateKey(kRegHKeyLocalMachine, "SOFTWARE\\Firma", kRegKeyRead, key),
              kRegAccessDenied);
    TRegistryHelper::WriteKey(HKLM, "SOFTWARE\\Firma", "Path", "C:\\");
    EXPECT_EQ(TRegistryHelper::ReadKey(HKLM, "SOFTWARE\\Firma", "Path"), "");
    EXPECT_EQ(FilesInFolder(), before);
    EXPECT_FALSE(fs::is_regular_file(c.Hive));
  }
}

TEST_F(HiveFileTest, ReadOnlyHiveForAnUnprivilegedUser) {
  const std::string text =
      "Windows Registry Editor Version "
      "5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Firma]\n\"Path\"=\"C:\\\\FK\"\n";
  WriteBytes(FMachine, text);
  ASSERT_EQ(chmod(FMachine.c_str(), 0444), 0);
  ASSERT_EQ(chmod(FFolder.c_str(), 0755), 0);
  bool dropped = geteuid() == 0;
  if (dropped) {
    ASSERT_EQ(seteuid(65534), 0);
  }
  auto registry = CreatePlatformRegistry();
  TRegKey key = 0;
  EXPECT_EQ(registry->OpenKey(kRegHKeyLocalMachine, "SOFTWARE\\Firma", kRegKeyAllAccess, key),
            kRegAccessDenied);
  EXPECT_EQ(
      registry->OpenKey(kRegHKeyLocalMachine, "SOFTWARE\\Firma", kRegKeyQueryValue | kRegKeySetValue, key),
      kRegAccessDenied);
  ASSERT_EQ(registry->OpenKey(kRegHKeyLocalMachine, "SOFTWARE\\Firma", kRegKeyRead, key), kRegSuccess);
  EXPECT_EQ(registry->SetValue(key, "Path", kRegSz, "D:\\"), kRegAccessDenied)
      << "opened without the right to set";
  registry->CloseKey(key);
  EXPECT_EQ(TRegistryHelper::ReadKey(HKLM, "SOFTWARE\\Firma", "Path"), "C:\\FK");
  EXPECT_EQ(ReadRegIniString(HKLM, "SOFTWARE\\Firma", "Path", "v"), "v");
  TRegistryHelper::WriteKey(HKLM, "SOFTWARE\\Firma", "Path", "D:\\");
  if (dropped) {
    ASSERT_EQ(seteuid(0), 0);
  }
  EXPECT_EQ(ReadBytes(FMachine), text);
}

TEST_F(HiveFileTest, WriteKeepsModeAndLink) {
  fs::create_directory(FFolder / "echt");
  fs::path real = FFolder / "echt" / "user.reg";
  WriteBytes(real, "Windows Registry Editor Version 5.00\n\n");
  ASSERT_EQ(chmod(real.c_str(), 0640), 0);
  fs::create_symlink(real, FUser);
  TRegistryHelper::WriteKey(HKCU, "Software\\Firma", "Name", "Wert");
  EXPECT_TRUE(fs::is_symlink(FUser));
  EXPECT_EQ(fs::status(real).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(TRegistryHelper::ReadKey(HKCU, "Software\\Firma", "Name"), "Wert");
  EXPECT_NE(ReadBytes(real).find("\"Name\"=\"Wert\""), std::string::npos);
}

TEST_F(HiveFileTest, NewHiveIsAnExportFile) {
  TRegistryHelper::WriteKey(HKCU, "Software\\Firma\\Produkt", "DBPfad_Dunmere", "server:C:\\DB");
  EXPECT_EQ(ReadBytes(FUser),
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_CURRENT_USER\\Software\\Firma\\Produkt]\n"
            "\"DBPfad_Dunmere\"=\"server:C:\\\\DB\"\n\n");
  EXPECT_FALSE(fs::exists(FMachine)) << "each hive is its own file";
}

TEST_F(HiveFileTest, HiveLocations) {
  fs::path config = FFolder / "config";
  fs::path home = FFolder / "home";
  fs::create_directories(config / "brantmoor");
  fs::create_directories(home / ".config" / "brantmoor");
  auto hiveWith = [](const char* AValue) {
    return std::string(
               "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Ort]\n\"Wo\"=\"") +
           AValue + "\"\n";
  };
  WriteBytes(config / "brantmoor" / "user.reg", hiveWith("xdg"));
  WriteBytes(home / ".config" / "brantmoor" / "user.reg", hiveWith("home"));
  WriteBytes(FUser, hiveWith("variable"));

  EXPECT_EQ(TRegistryHelper::ReadKey(HKCU, "Software\\Ort", "Wo"), "variable");
  unsetenv("BRANTMOOR_USER_HIVE");
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  setenv("HOME", home.c_str(), 1);
  EXPECT_EQ(TRegistryHelper::ReadKey(HKCU, "Software\\Ort", "Wo"), "xdg");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(TRegistryHelper::ReadKey(HKCU, "Software\\Ort", "Wo"), "home");
  TRegistryHelper::WriteKey(HKCU, "Software\\Ort", "Neu", "n");
  EXPECT_NE(ReadBytes(home / ".config" / "brantmoor" / "user.reg").find("\"Neu\"=\"n\""), std::string::npos);
}

}  // namespace
