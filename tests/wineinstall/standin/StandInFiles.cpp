#include "StandInFiles.h"

#include "platform/FileSystem.h"

// after windows.h, which it builds on
#include <shellapi.h>

#include <algorithm>
#include <cwctype>

namespace standin {

const char* const kDatabaseHeader = "Firebird-Stand-in-Datenbank";

namespace {

const char* const kNull = "<null>";

std::string Lowered(const std::string& AText) {
  std::wstring wide = WideFromUtf8(AText);
  for (wchar_t& c : wide) c = static_cast<wchar_t>(std::towlower(c));
  return Utf8FromWide(wide);
}

std::string WithoutClosingBlanks(std::string AText) {
  while (!AText.empty() && (AText.back() == ' ' || AText.back() == '.')) AText.pop_back();
  return AText;
}

std::string Field(const std::optional<std::string>& AValue) { return AValue ? *AValue : kNull; }
std::optional<std::string> FieldValue(const std::string& AText) {
  if (AText == kNull) return std::nullopt;
  return AText;
}

}  // namespace

bool SameTextIgnoringCase(const std::string& A, const std::string& B) { return Lowered(A) == Lowered(B); }

std::string Trimmed(const std::string& AText) {
  const auto first = AText.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return AText.substr(first, AText.find_last_not_of(" \t\r\n") - first + 1);
}

std::vector<std::string> SplitFields(const std::string& ALine, char ASeparator) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = ALine.find(ASeparator, start);
    fields.push_back(ALine.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return fields;
    start = end + 1;
  }
}

std::string SystemMessage(DWORD ACode) {
  const std::string message = SystemErrorText(static_cast<int>(ACode));
  return message.empty() ? "Windows error " + std::to_string(ACode) : message;
}

std::vector<std::string> CommandLineArguments() {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> result;
  for (int i = 0; arguments && i < count; ++i)
    result.push_back(Utf8FromWide(arguments[i], wcslen(arguments[i])));
  if (arguments) LocalFree(arguments);
  return result;
}

std::string ExecutablePath() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return Utf8FromWide(path, length);
}

std::optional<std::string> ReadFileBytes(const std::string& APath, DWORD* AError) {
  HANDLE file = CreateFileW(WideFromUtf8(APath).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    if (AError) *AError = GetLastError();
    return std::nullopt;
  }
  std::string content;
  char buffer[8192];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) content.append(buffer, read);
  CloseHandle(file);
  return content;
}

bool WriteFileBytes(const std::string& APath, const std::string& AContent) {
  HANDLE file = CreateFileW(WideFromUtf8(APath).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, AContent.data(), static_cast<DWORD>(AContent.size()), &written, nullptr) &&
                  written == AContent.size();
  CloseHandle(file);
  return ok;
}

void AppendLine(const std::string& APath, const std::string& ALine) {
  // FILE_APPEND_DATA makes each write land at the end, also when several processes append.
  HANDLE file = CreateFileW(WideFromUtf8(APath).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const std::string line = ALine + "\n";
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
}

std::vector<std::string> ReadLines(const std::string& APath) {
  std::vector<std::string> lines;
  const auto content = ReadFileBytes(APath);
  if (!content) return lines;
  for (std::string line : SplitFields(*content, '\n')) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

bool FileExists(const std::string& APath) {
  const DWORD attributes = GetFileAttributesW(WideFromUtf8(APath).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string FolderOf(const std::string& APath) {
  const auto last = APath.find_last_of("\\/");
  return last == std::string::npos ? std::string() : APath.substr(0, last + 1);
}

std::string DatabaseFileName(const std::string& APath) {
  const std::string path = WithoutClosingBlanks(APath);
  const auto last = path.find_last_of("\\/:");
  return last == std::string::npos ? path : path.substr(last + 1);
}

TServerConfig ReadServerConfig(const std::string& AStateFolder) {
  TServerConfig config;
  const std::string path = AStateFolder + "server.conf";
  config.Found = FileExists(path);
  for (const std::string& line : ReadLines(path)) {
    const auto equals = line.find('=');
    if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
    const std::string key = Trimmed(line.substr(0, equals));
    const std::string value = Trimmed(line.substr(equals + 1));
    if (key == "port") config.Port = std::atoi(value.c_str());
    if (key == "service") config.Service = value;
    if (key == "user") {
      const auto colon = value.find(':');
      config.Users.emplace_back(value.substr(0, colon),
                                colon == std::string::npos ? "" : value.substr(colon + 1));
    }
  }
  return config;
}

void WriteServerConfig(const std::string& AStateFolder, const TServerConfig& AConfig) {
  std::string text =
      "# Stand-in Firebird server of this installation\r\nport=" + std::to_string(AConfig.Port) +
      "\r\nservice=" + AConfig.Service + "\r\n";
  for (const auto& [user, password] : AConfig.Users) text += "user=" + user + ":" + password + "\r\n";
  WriteFileBytes(AStateFolder + "server.conf", text);
}

bool Authenticates(const TServerConfig& AConfig, const std::string& AUser, const std::string& APassword) {
  return std::any_of(AConfig.Users.begin(), AConfig.Users.end(), [&](const auto& AAccount) {
    return SameTextIgnoringCase(AAccount.first, AUser) && AAccount.second == APassword;
  });
}

std::vector<TAlias> ReadAliasFile(const std::string& AFirebirdFolder) {
  std::vector<TAlias> aliases;
  auto content = ReadFileBytes(AFirebirdFolder + "aliases.conf");
  if (!content) return aliases;
  const bool utf8 = content->rfind("\xEF\xBB\xBF", 0) == 0;
  const std::string text = utf8 ? content->substr(3) : Utf8FromCodePage(*content, CP_ACP);
  for (const std::string& rawLine : SplitFields(text, '\n')) {
    const std::string line = Trimmed(rawLine.substr(0, rawLine.find('#')));
    const auto equals = line.find('=');
    if (line.empty() || equals == std::string::npos) continue;
    aliases.push_back({Trimmed(line.substr(0, equals)), Trimmed(line.substr(equals + 1))});
  }
  return aliases;
}

std::string ResolveDatabase(const std::string& AFirebirdFolder, const std::string& ANameOrPath) {
  for (const TAlias& alias : ReadAliasFile(AFirebirdFolder))
    if (SameTextIgnoringCase(alias.Name, ANameOrPath)) return alias.Database;
  return ANameOrPath;
}

bool SameDatabaseFile(const std::string& A, const std::string& B) {
  return SameTextIgnoringCase(WithoutClosingBlanks(A), WithoutClosingBlanks(B));
}

std::string DatabaseFileText(const TDatabaseFile& AFile) {
  std::string text =
      std::string(kDatabaseHeader) + "\r\nshutdown=" + std::to_string(AFile.ShutdownMode) + "\r\n";
  for (const auto& [table, rows] : AFile.Tables)
    text += "table=" + table + " " + std::to_string(rows) + "\r\n";
  return text;
}

TDatabaseState ReadDatabaseFile(const std::string& APath, TDatabaseFile& AFile, DWORD* AError) {
  AFile = {};
  const auto content = ReadFileBytes(APath, AError);
  if (!content) return TDatabaseState::Missing;
  std::vector<std::string> lines = SplitFields(*content, '\n');
  for (std::string& line : lines) line = Trimmed(line);
  if (lines.empty() || lines[0] != kDatabaseHeader) return TDatabaseState::NotADatabase;
  for (const std::string& line : lines) {
    if (line.rfind("shutdown=", 0) == 0) AFile.ShutdownMode = std::atoi(line.c_str() + 9);
    if (line.rfind("table=", 0) == 0) {
      const auto blank = line.rfind(' ');
      AFile.Tables.emplace_back(line.substr(6, blank - 6), std::atoi(line.c_str() + blank + 1));
    }
  }
  return TDatabaseState::Ok;
}

bool WriteDatabaseFile(const std::string& APath, const TDatabaseFile& AFile) {
  return WriteFileBytes(APath, DatabaseFileText(AFile));
}

std::string AttachmentLine(const TForeignAttachment& AAttachment) {
  return AAttachment.User + "|" + Field(AAttachment.Address) + "|" + Field(AAttachment.Process);
}

std::optional<TForeignAttachment> ParseAttachmentLine(const std::string& ALine) {
  const std::vector<std::string> fields = SplitFields(ALine, '|');
  if (ALine.empty() || ALine[0] == '#' || fields.size() != 3) return std::nullopt;
  return TForeignAttachment{fields[0], FieldValue(fields[1]), FieldValue(fields[2])};
}

std::string AttachmentsFile(const std::string& AStateFolder, const std::string& AAlias) {
  return AStateFolder + AAlias + ".attachments";
}

std::vector<TForeignAttachment> ReadAttachments(const std::string& AStateFolder, const std::string& AAlias) {
  std::vector<TForeignAttachment> attachments;
  for (const std::string& line : ReadLines(AttachmentsFile(AStateFolder, AAlias)))
    if (const auto attachment = ParseAttachmentLine(line)) attachments.push_back(*attachment);
  return attachments;
}

void WriteAttachments(const std::string& AStateFolder, const std::string& AAlias,
                      const std::vector<TForeignAttachment>& AAttachments) {
  std::string text;
  for (const TForeignAttachment& attachment : AAttachments) text += AttachmentLine(attachment) + "\n";
  WriteFileBytes(AttachmentsFile(AStateFolder, AAlias), text);
}

void AddAttachment(const std::string& AStateFolder, const std::string& AAlias,
                   const TForeignAttachment& AAttachment) {
  AppendLine(AttachmentsFile(AStateFolder, AAlias), AttachmentLine(AAttachment));
}

bool ToolStepFails(const std::string& AStateFolder, const std::string& AStep, const std::string& ADatabase) {
  for (const std::string& line : ReadLines(AStateFolder + "tools.fail")) {
    const std::string entry = Trimmed(line);
    const auto blank = entry.find(' ');
    if (entry.substr(0, blank) != AStep) continue;
    if (blank == std::string::npos) return true;
    if (SameTextIgnoringCase(Trimmed(entry.substr(blank + 1)), DatabaseFileName(ADatabase))) return true;
  }
  return false;
}

}  // namespace standin
