#include "foundation/UFileHelper.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/Exceptions.h"
#include "foundation/FormatSettings.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/ProgramFile.h"
#include "platform/Utf16Convert.h"
#include "platform/VersionResource.h"

namespace {

// Every entry but folders: the any-file mask 0x1FF without the directory bit.
constexpr std::uint32_t kSearchAttributes = 0x1EF;
// The only bits by which the search judges an entry.
constexpr std::uint32_t kJudgedAttributes = kFaHidden | kFaSysFile | kFaDirectory;

std::size_t FolderPartLength(const std::string& APath) {
  for (std::size_t i = APath.size(); i > 0; --i)
    if (IsFolderPartEnd(APath[i - 1])) return i;
  return 0;
}

void CheckPathChars(const std::string& APath) {
  for (char c : APath)
    if (!IsPathCharAllowed(c)) throw EArgumentException("Illegal characters in path: " + APath);
}

std::string JoinPath(const std::string& AFolder, const std::string& AName) {
  if (AName.empty()) return AFolder;
  if (AFolder.empty()) return AName;
  CheckPathChars(AFolder);
  CheckPathChars(AName);
  if (IsPathRooted(AName)) return AName;
  if (IsJoinSeparator(AFolder.back())) return AFolder + AName;
  return AFolder + PathDelim() + AName;
}

bool IsBlank(const std::string& APath) {
  for (char c : APath)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\v' && c != '\f') return false;
  return true;
}

std::string DecodeUtf16(const std::string& ABytes, std::size_t AStart, bool ABigEndian) {
  std::u16string text;
  text.reserve((ABytes.size() - AStart) / 2);
  for (std::size_t i = AStart; i + 1 < ABytes.size(); i += 2) {
    const auto first = static_cast<unsigned char>(ABytes[i]);
    const auto second = static_cast<unsigned char>(ABytes[i + 1]);
    text += static_cast<char16_t>(ABigEndian ? (first << 8) | second : (second << 8) | first);
  }
  return Utf16ToUtf8(text);
}

// The whole-file reader: validates the path, then decodes the bytes by their byte-order mark.
std::string ReadAllText(const std::string& APath) {
  if (IsBlank(APath)) throw EArgumentException("Empty path: '" + APath + "'");
  CheckPathChars(APath);
  if (IsPathTooLong(APath)) throw EPathTooLongException("The path is too long: " + APath);
  if (!IsPathFormatSupported(APath))
    throw ENotSupportedException("The path format is not supported: " + APath);
  const std::string folder = APath.substr(0, FolderPartLength(APath));
  if (!folder.empty() && !DirectoryExistsAt(folder))
    throw EDirectoryNotFoundException("Folder not found: " + APath);
  if (!FileExistsAt(APath)) throw EFileNotFoundException("File not found: " + APath);
  std::string bytes;
  int error = 0;
  if (!ReadAllBytes(APath, bytes, error))
    throw EInOutError("I/O error " + std::to_string(error) + " (" + SystemErrorText(error) + "): " + APath);
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return SanitizeUtf8(std::string_view(bytes).substr(3));
  if (bytes.compare(0, 2, "\xFF\xFE") == 0) return DecodeUtf16(bytes, 2, false);
  if (bytes.compare(0, 2, "\xFE\xFF") == 0) return DecodeUtf16(bytes, 2, true);
  return AnsiToUtf8(bytes);
}

void WriteLine(const std::string& AFilePath, const std::string& AContent, bool AAppend) {
  const int error = WriteAllBytes(AFilePath, Utf8ToAnsi(AContent) + "\r\n", AAppend);
  if (error != 0)
    throw EInOutError("I/O error " + std::to_string(error) + " (" + SystemErrorText(error) +
                      "): " + AFilePath);
}

// The zero-terminated UTF-16 text at AValue, never beyond ALength units nor the end of ABuffer.
std::string TextAt(const void* AValue, std::uint32_t ALength, const std::vector<std::uint8_t>& ABuffer) {
  std::u16string text;
  const auto* bytes = static_cast<const unsigned char*>(AValue);
  const auto at = reinterpret_cast<std::uintptr_t>(bytes);
  const auto begin = reinterpret_cast<std::uintptr_t>(ABuffer.data());
  if (at < begin || at > begin + ABuffer.size()) return std::string();
  const std::size_t units = std::min<std::size_t>(ALength, (begin + ABuffer.size() - at) / 2);
  for (std::size_t i = 0; i < units; ++i) {
    char16_t c;
    std::memcpy(&c, bytes + 2 * i, sizeof c);
    if (c == 0) break;
    text += c;
  }
  return Utf16ToUtf8(text);
}

std::string Hex4(std::uint32_t AValue) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  do {
    text.insert(text.begin(), kDigits[AValue & 0xF]);
    AValue >>= 4;
  } while (AValue != 0);
  while (text.size() < 4) text.insert(text.begin(), '0');
  return text;
}

}  // namespace

std::string ExtractFilePath(const std::string& APath) { return APath.substr(0, FolderPartLength(APath)); }

std::string ExtractFileName(const std::string& APath) { return APath.substr(FolderPartLength(APath)); }

std::string ApplicationPath() { return ExtractFilePath(ProgramFilePath()); }

std::string TFileHelper::ApplicationFileName() { return ExtractFileName(ProgramFilePath()); }

bool TFileHelper::FileExists(const std::string& aFileName, const std::string& aFilePath) {
  const std::string folder = aFilePath.empty() ? ApplicationPath() : aFilePath;
  return FileExistsAt(JoinPath(folder, aFileName));
}

TStringList TFileHelper::GetFilesInDir(std::string ADir, const std::string& AMask) {
  TStringList result;
  if (ADir.empty()) return result;
  if (ADir.back() != PathDelim()) ADir += PathDelim();
  TFindEntry entry;
  TFindHandle search = FindFirstEntry(ADir + AMask, entry);
  if (!search) return result;
  struct TCloser {
    TFindHandle Handle;
    ~TCloser() { FindCloseSearch(Handle); }
  } closer{search};
  do {
    if ((entry.Attributes & ~kSearchAttributes & kJudgedAttributes) == 0) result.push_back(ADir + entry.Name);
  } while (FindNextEntry(search, entry));
  return result;
}

std::string TFileHelper::GetApplicationVersion(bool AIncreaseNumber) {
  return GetFileVersion(ProgramFilePath(), AIncreaseNumber);
}

std::string TFileHelper::GetFileVersion(const std::string& AFilePath, bool AIncreaseNumber) {
  const std::string fallback = "0.0.0.0";
  if (!FileExists(AFilePath, "")) return fallback;
  try {
    const std::uint32_t size = FileVersionInfoSize(AFilePath);
    if (size == 0) return fallback;
    std::vector<std::uint8_t> buffer(size);
    if (!FileVersionInfo(AFilePath, buffer)) return fallback;
    const void* value = nullptr;
    std::uint32_t length = 0;
    if (!QueryVersionValue(buffer, "\\", value, length) || !value || length < sizeof(TFixedFileInfo))
      return fallback;
    TFixedFileInfo info;
    std::memcpy(&info, value, sizeof info);
    // The build number is increased in a wider integer: 65535 gives 65536, the release stays.
    const std::uint64_t build = (info.dwFileVersionLS & 0xFFFF) + (AIncreaseNumber ? 1u : 0u);
    return std::to_string(info.dwFileVersionMS >> 16) + "." + std::to_string(info.dwFileVersionMS & 0xFFFF) +
           "." + std::to_string(info.dwFileVersionLS >> 16) + "." + std::to_string(build);
  } catch (const std::exception&) {
    return fallback;
  }
}

std::string TFileHelper::GetApplicationLastChangeDate(bool AIncreaseNumber) {
  return GetFileLastChangeDate(ProgramFilePath(), AIncreaseNumber);
}

std::string TFileHelper::GetFileLastChangeDate(const std::string& AFilePath, bool AIncreaseDate) {
  const std::uint32_t size = FileVersionInfoSize(AFilePath);
  std::vector<std::uint8_t> buffer(size, 0);
  std::string comment;
  const void* value = nullptr;
  std::uint32_t length = 0;
  if (size > 0 && FileVersionInfo(AFilePath, buffer) &&
      QueryVersionValue(buffer, "\\VarFileInfo\\Translation", value, length) && value && length >= 4) {
    // Only the first translation counts: language in the lower, code page in the upper 16 bits.
    std::uint32_t translation;
    std::memcpy(&translation, value, sizeof translation);
    const std::string name =
        "\\StringFileInfo\\" + Hex4(translation & 0xFFFF) + Hex4(translation >> 16) + "\\Comments";
    if (QueryVersionValue(buffer, name, value, length) && value) comment = TextAt(value, length, buffer);
  }
  const TFormatSettings& settings = FormatSettings();
  const TDate fallback = StrToDate("01.01.1900", settings);
  TDate date;
  if (!TryStrToDate(comment, date, settings)) date = fallback;
  std::string result = DateToStr(date, settings);
  if (AIncreaseDate) result = DateToStr(StrToDate(result, settings) + std::chrono::days(1), settings);
  return result;
}

void TFileHelper::AppendFile(const std::string& AFilePath, const std::string& AContent) {
  WriteLine(AFilePath, AContent, true);
}

void TFileHelper::WriteToFile(const std::string& AFilePath, const std::string& AContent) {
  WriteLine(AFilePath, AContent, false);
}

std::string TFileHelper::ReadFromFile(const std::string& AFileName, const std::string& APath) {
  const std::string folder = APath.empty() ? ApplicationPath() : APath;
  return ReadAllText(JoinPath(folder, AFileName));
}

bool TFileHelper::TryReadFile(const std::string& APath, const std::string& AFileName, std::string& aContent) {
  if (FileExists(AFileName, APath)) aContent = ReadFromFile(AFileName, APath);
  return true;
}
