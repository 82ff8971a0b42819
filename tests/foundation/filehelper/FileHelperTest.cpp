// The file helper on real files: the program's own name, existence tests with the path joining rules,
// folder listings, whole-file reading and line writing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "PlatformCases.h"
#include "TestFiles.h"
#include "foundation/Exceptions.h"
#include "foundation/UFileHelper.h"
#include "platform/Paths.h"

namespace {

const std::string S(1, PathDelim());

const std::string kOwnName = "filehelper_tests" + ExecutableSuffix();

TEST(ApplicationFile, NameAndFolderOfTheRunningProgram) {
  EXPECT_EQ(TFileHelper::ApplicationFileName(), kOwnName);
  const std::string folder = ApplicationPath();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), PathDelim());
  EXPECT_TRUE(std::filesystem::is_regular_file(PathFromUtf8(folder + kOwnName)));
}

TEST(ApplicationFile, FolderAndNameParts) {
  std::vector<TPathPartsCase> cases = PlatformPathPartsCases();
  cases.push_back({"prog", "", "prog"});
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.path), c.folder) << c.path;
    EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
  }
}

TEST_F(FileHelperFiles, FileExistsJoinsFolderAndName) {
  const std::string dir = FFolder.Text();
  struct Case {
    std::string name;
    std::string folder;
    bool exists;
  };
  std::vector<Case> cases = {
      {"a.txt", dir, true}, {"a.txt", dir + S, true},  // a final separator adds no second one
  };
  for (const std::string& end : OtherFolderEnds()) cases.push_back({"a.txt", dir + end, true});
  cases.insert(cases.end(),
               {
                   {"b.txt", dir, false},
                   {"sub.txt", dir, false},  // a folder is no file
                   {"", dir, false},         // an empty name is the folder itself
                   {"sub.txt" + S + "inner.txt", dir, true},
                   {FFolder.File("a.txt"), "/elsewhere/nothing", true},  // a rooted name replaces the folder
                   {kOwnName, "", true},  // an empty folder is the program's folder
                   {"a.txt", "", false},
               });
  for (const auto& c : cases) {
    EXPECT_EQ(TFileHelper::FileExists(c.name, c.folder), c.exists)
        << "'" << c.name << "' in '" << c.folder << "'";
  }
}

TEST_F(FileHelperFiles, FileExistsRaisesForCharactersNoPathMayHold) {
  for (const std::string& bad : NamesNoPathMayHold()) {
    EXPECT_THROW(TFileHelper::FileExists(bad, FFolder.Text()), EArgumentException);
    EXPECT_THROW(TFileHelper::FileExists("a.txt", FFolder.Text() + S + bad), EArgumentException);
    // An empty part is taken as it is, unchecked.
    EXPECT_FALSE(TFileHelper::FileExists("", bad));
  }
}

TEST_F(FileHelperFiles, GetFilesInDirListsFilesOnly) {
  WriteBytes(FFolder.Path() / "b.txt", "b");
  WriteBytes(FFolder.Path() / "c.log", "c");
  WriteBytes(FFolder.Path() / ".hidden.txt", "h");
  MakeHidden(FFolder.Path() / ".hidden.txt", false);
  WriteBytes(FFolder.Path() / "system.txt", "s");
  MakeHidden(FFolder.Path() / "system.txt", true);

  const std::string dir = FFolder.Text();
  for (const std::string& given : {dir, dir + S}) {
    SCOPED_TRACE(given);
    TStringList files = TFileHelper::GetFilesInDir(given, "*.txt");
    std::sort(files.begin(), files.end());
    const TStringList expected = {dir + S + ".hidden.txt", dir + S + "a.txt", dir + S + "b.txt",
                                  dir + S + "system.txt"};
    EXPECT_EQ(files, expected);
    TStringList all = TFileHelper::GetFilesInDir(given, "*");
    EXPECT_EQ(all.size(), 5u);  // no ".", "..", nor the folder
    EXPECT_EQ(TFileHelper::GetFilesInDir(given, "?.log"), TStringList{dir + S + "c.log"});
  }
}

TEST_F(FileHelperFiles, GetFilesInDirGivesAnEmptyListForNothingToList) {
  EXPECT_TRUE(TFileHelper::GetFilesInDir("", "*").empty());
  EXPECT_TRUE(TFileHelper::GetFilesInDir(FFolder.File("missing"), "*").empty());
  EXPECT_TRUE(TFileHelper::GetFilesInDir(FFolder.Text(), "*.none").empty());
  EXPECT_TRUE(TFileHelper::GetFilesInDir(FFolder.File("a.txt"), "*").empty());
}

TEST_F(FileHelperFiles, WriteAndAppendOneLineEach) {
  const std::string path = FFolder.File("out.txt");
  TFileHelper::WriteToFile(path, "abc");
  EXPECT_EQ(ReadBytes(PathFromUtf8(path)), "abc\r\n");
  TFileHelper::AppendFile(path, "d");
  EXPECT_EQ(ReadBytes(PathFromUtf8(path)), "abc\r\nd\r\n");
  TFileHelper::WriteToFile(path, "");  // empties the file first
  EXPECT_EQ(ReadBytes(PathFromUtf8(path)), "\r\n");
}

TEST_F(FileHelperFiles, WritingUsesTheAnsiCodePage) {
  const std::string path = FFolder.File("umlaut.txt");
  TFileHelper::WriteToFile(path, "Größe");
  EXPECT_EQ(ReadBytes(PathFromUtf8(path)), GroesseInAnsiCodePage() + "\r\n");
  EXPECT_EQ(TFileHelper::ReadFromFile("umlaut.txt", FFolder.Text()), "Größe\r\n");
}

TEST_F(FileHelperFiles, WriteAndAppendFailuresRaiseInOutErrorNamingThePath) {
  const std::string missing = FFolder.File("missing.txt");
  const std::string inMissingFolder = FFolder.File("nofolder") + S + "x.txt";
  const struct {
    std::string path;
    bool append;
  } cases[] = {
      {missing, true}, {inMissingFolder, false}, {inMissingFolder, true}, {FFolder.File("sub.txt"), false}};
  for (const auto& c : cases) {
    try {
      if (c.append)
        TFileHelper::AppendFile(c.path, "x");
      else
        TFileHelper::WriteToFile(c.path, "x");
      ADD_FAILURE() << "no EInOutError for " << c.path;
    } catch (const EInOutError& e) {
      EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos) << e.what();
    }
  }
  EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(missing)));  // append creates nothing
}

TEST_F(FileHelperFiles, ReadFromFileTakesTheEncodingFromTheByteOrderMark) {
  std::vector<TReadCase> cases = {
      {"utf8.txt",
       "\xEF\xBB\xBF"
       "Gr\xC3\xB6\xC3\x9F"
       "e",
       "Größe"},
      {"utf16le.txt",
       std::string("\xFF\xFE"
                   "a\0\xE4\0",
                   6),
       "aä"},
      {"utf16be.txt", std::string("\xFE\xFF\0a\0\xE4", 6), "aä"},
      {"bomonly.txt", "\xEF\xBB\xBF", ""},
      {"empty.txt", "", ""},
      {"plain.txt", "line 1\r\nline 2", "line 1\r\nline 2"},
  };
  for (TReadCase& c : AnsiReadCases()) cases.push_back(std::move(c));
  for (const auto& c : cases) {
    WriteBytes(FFolder.Path() / c.name, c.bytes);
    EXPECT_EQ(TFileHelper::ReadFromFile(c.name, FFolder.Text()), c.text) << c.name;
  }
}

TEST_F(FileHelperFiles, ReadFromFileErrorsNameThePath) {
  const std::string dir = FFolder.Text();
  ExpectReadError<EFileNotFoundException>("missing.txt", dir, dir + S + "missing.txt");
  ExpectReadError<EFileNotFoundException>("sub.txt", dir, dir + S + "sub.txt");
  ExpectReadError<EDirectoryNotFoundException>("x.txt", dir + S + "nofolder", dir + S + "nofolder");
  ExpectReadError<EPathTooLongException>(std::string(5000, 'n'), dir, std::string(200, 'n'));
  ExpectReadError<EArgumentException>("", "   ", "   ");
  ExpectPlatformReadErrors(FFolder);
}

TEST_F(FileHelperFiles, TryReadFileIsTrueAlsoForAMissingFile) {
  WriteBytes(FFolder.Path() / "content.txt", "content");
  std::string content = "kept";
  EXPECT_TRUE(TFileHelper::TryReadFile(FFolder.Text(), "missing.txt", content));
  EXPECT_EQ(content, "kept");
  EXPECT_TRUE(TFileHelper::TryReadFile(FFolder.Text(), "content.txt", content));
  EXPECT_EQ(content, "content");
  EXPECT_TRUE(TFileHelper::TryReadFile(FFolder.Text(), "sub.txt", content));  // a folder is no file
  EXPECT_EQ(content, "content");
}

TEST(FileHelperProgramFolder, EmptyFolderMeansTheProgramsFolder) {
  // A file of its own in the program's folder, found and read from another current folder.
  const std::string name = "tryread-" + std::to_string(ProcessNumber()) + ".txt";
  const std::filesystem::path file = PathFromUtf8(ApplicationPath() + name);
  WriteBytes(file, "\xEF\xBB\xBFhere");
  TTempFolder elsewhere;
  WriteBytes(elsewhere.Path() / name, "not here");
  {
    TCurrentFolder cwd(elsewhere.Path());
    std::string content;
    EXPECT_TRUE(TFileHelper::FileExists(name, ""));
    EXPECT_TRUE(TFileHelper::TryReadFile("", name, content));
    EXPECT_EQ(content, "here");
    EXPECT_EQ(TFileHelper::ReadFromFile(name, ""), "here");
  }
  std::filesystem::remove(file);
}

}  // namespace
