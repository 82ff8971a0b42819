#pragma once
// The files through which the stand-ins of Firebird's client library, server and tools share the state
// of one installation. Everything lives in the installation's Firebird folder:
//
//   aliases.conf            the alias file, as the product has it (ANSI code page, or UTF-8 with a BOM)
//   StandIn\server.conf     the stand-in server: "port=<n>", "service=<name of its Windows service>",
//                           "user=<name>:<password>" (one line per account)
//   StandIn\<alias>.attachments
//                           attachments of other programs to the alias's database, one per line:
//                           "<user>|<remote address>|<remote process>", "<null>" for SQL null
//   StandIn\tools.fail      tool steps that fail: "<step>" or "<step> <database file name>", the step
//                           one of shut, validate, mend, backup, online
//   StandIn\server.log      every attach (refused ones too), statement and detach of the client library
//   StandIn\tools.log       every gfix and gbak call with its arguments
//   StandIn\services.log    every start and stop of the installation's test services
//
// A database file is a small text file: a header line, "shutdown=<mode>" (0 online, 1 multi-user,
// 2 single-user, 3 full shutdown, as MON$SHUTDOWN_MODE counts) and "table=<name> <rows>" lines.
// All texts are UTF-8 unless said otherwise.

#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/Utf16Text.h"

namespace standin {

// --- texts -----------------------------------------------------------------------------------------

bool SameTextIgnoringCase(const std::string& A, const std::string& B);
std::string Trimmed(const std::string& AText);
std::vector<std::string> SplitFields(const std::string& ALine, char ASeparator);
// The text of a Windows error code, as the system words it, without the line break.
std::string SystemMessage(DWORD ACode);

// --- the program -------------------------------------------------------------------------------------

// The program's arguments as CommandLineToArgvW splits its command line, the program itself first.
std::vector<std::string> CommandLineArguments();
std::string ExecutablePath();

// --- files and folders -----------------------------------------------------------------------------

std::optional<std::string> ReadFileBytes(const std::string& APath, DWORD* AError = nullptr);
bool WriteFileBytes(const std::string& APath, const std::string& AContent);
// Appends one line (a line feed is added); several processes may append to one file.
void AppendLine(const std::string& APath, const std::string& ALine);
std::vector<std::string> ReadLines(const std::string& APath);
bool FileExists(const std::string& APath);
// The folder part of a path, with its closing backslash.
std::string FolderOf(const std::string& APath);
// The file-name part of a database entry: after the last backslash, slash or colon, without the
// blanks the file system ignores at its end.
std::string DatabaseFileName(const std::string& APath);

// Folders of an installation whose Firebird folder is AFirebirdFolder (with its closing backslash).
inline std::string StateFolder(const std::string& AFirebirdFolder) { return AFirebirdFolder + "StandIn\\"; }

// --- the stand-in server ---------------------------------------------------------------------------

struct TServerConfig {
  bool Found = false;  // no server.conf: no server is installed
  int Port = 3050;
  std::string Service;  // the Windows service that must be running for a connection
  std::vector<std::pair<std::string, std::string>> Users;
};
TServerConfig ReadServerConfig(const std::string& AStateFolder);
void WriteServerConfig(const std::string& AStateFolder, const TServerConfig& AConfig);
// True when the account exists (names compare without regard to case) with this password.
bool Authenticates(const TServerConfig& AConfig, const std::string& AUser, const std::string& APassword);

struct TAlias {
  std::string Name;
  std::string Database;
};
// The aliases as the server reads the alias file: "#" starts a comment, blanks around names and paths
// do not count.
std::vector<TAlias> ReadAliasFile(const std::string& AFirebirdFolder);
// The database file an alias names (aliases compare without regard to case); any other name is a path.
std::string ResolveDatabase(const std::string& AFirebirdFolder, const std::string& ANameOrPath);
// Database files compare as Windows compares paths: without regard to case or closing blanks.
bool SameDatabaseFile(const std::string& A, const std::string& B);

struct TDatabaseFile {
  int ShutdownMode = 0;
  std::vector<std::pair<std::string, int>> Tables;  // table name, rows
};
enum class TDatabaseState { Ok, Missing, NotADatabase };
TDatabaseState ReadDatabaseFile(const std::string& APath, TDatabaseFile& AFile, DWORD* AError = nullptr);
bool WriteDatabaseFile(const std::string& APath, const TDatabaseFile& AFile);
std::string DatabaseFileText(const TDatabaseFile& AFile);
extern const char* const kDatabaseHeader;

struct TForeignAttachment {
  std::string User;
  std::optional<std::string> Address;
  std::optional<std::string> Process;
};
std::string AttachmentLine(const TForeignAttachment& AAttachment);
std::optional<TForeignAttachment> ParseAttachmentLine(const std::string& ALine);
std::string AttachmentsFile(const std::string& AStateFolder, const std::string& AAlias);
std::vector<TForeignAttachment> ReadAttachments(const std::string& AStateFolder, const std::string& AAlias);
void WriteAttachments(const std::string& AStateFolder, const std::string& AAlias,
                      const std::vector<TForeignAttachment>& AAttachments);
void AddAttachment(const std::string& AStateFolder, const std::string& AAlias,
                   const TForeignAttachment& AAttachment);

// Whether the switches of tools.fail make this step fail for this database entry.
bool ToolStepFails(const std::string& AStateFolder, const std::string& AStep, const std::string& ADatabase);

}  // namespace standin
