#include "platform/FileSystem.h"

#include <windows.h>

#include "platform/win32/Utf16Text.h"

namespace {

bool IsDriveLetter(char AChar) { return (AChar >= 'A' && AChar <= 'Z') || (AChar >= 'a' && AChar <= 'z'); }

bool HasExtendedPrefix(std::string_view APath) { return APath.substr(0, 4) == "\\\\?\\"; }

// What GetFileInformationByHandle tells of what APath names, links followed: attributes, volume, file number.
bool TargetInformation(const std::string& APath, BY_HANDLE_FILE_INFORMATION& AInfo) {
  HANDLE file = CreateFileW(WideFromUtf8(APath).c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const BOOL ok = GetFileInformationByHandle(file, &AInfo);
  CloseHandle(file);
  return ok != FALSE;
}

// Attributes of what APath names, a symbolic link or junction followed to its target.
bool TargetAttributes(const std::string& APath, DWORD& AAttributes) {
  AAttributes = GetFileAttributesW(WideFromUtf8(APath).c_str());
  if (AAttributes == INVALID_FILE_ATTRIBUTES) return false;
  if ((AAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return true;
  BY_HANDLE_FILE_INFORMATION info;
  if (!TargetInformation(APath, info)) return false;
  AAttributes = info.dwFileAttributes;
  return true;
}

void FillEntry(const WIN32_FIND_DATAW& AData, TFindEntry& AEntry) {
  AEntry.Name = Utf8FromWide(AData.cFileName, wcslen(AData.cFileName));
  AEntry.Attributes = AData.dwFileAttributes;
}

}  // namespace

bool IsPathCharAllowed(char AChar) {
  const auto c = static_cast<unsigned char>(AChar);
  return c >= 32 && c != '"' && c != '<' && c != '>' && c != '|';
}

bool IsPathRooted(std::string_view APath) {
  if (APath.empty()) return false;
  if (APath.front() == '\\' || APath.front() == '/') return true;
  return APath.size() >= 2 && IsDriveLetter(APath[0]) && APath[1] == ':';
}

bool IsFolderPartEnd(char AChar) { return AChar == '\\' || AChar == ':'; }

bool IsJoinSeparator(char AChar) { return AChar == '\\' || AChar == '/' || AChar == ':'; }

bool IsPathTooLong(std::string_view APath) {
  if (HasExtendedPrefix(APath)) return false;
  return Utf8ToUtf16(APath).size() >= MAX_PATH - 12;
}

bool IsPathFormatSupported(std::string_view APath) {
  if (HasExtendedPrefix(APath)) APath.remove_prefix(4);
  for (std::size_t i = 0; i < APath.size(); ++i) {
    if (APath[i] != ':') continue;
    if (i != 1 || !IsDriveLetter(APath[0])) return false;
  }
  return true;
}

bool FileExistsAt(const std::string& APath) {
  DWORD attributes = 0;
  return TargetAttributes(APath, attributes) && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExistsAt(const std::string& APath) {
  DWORD attributes = 0;
  return TargetAttributes(APath, attributes) && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CreateDirectoryAt(const std::string& APath) {
  return CreateDirectoryW(WideFromUtf8(APath).c_str(), nullptr) != 0;
}

long long FileSizeAt(const std::string& APath) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(WideFromUtf8(APath).c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return -1;
  return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool SameFileAt(const std::string& APath, const std::string& AOtherPath) {
  BY_HANDLE_FILE_INFORMATION one, other;
  return TargetInformation(APath, one) && TargetInformation(AOtherPath, other) &&
         one.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
         one.nFileIndexHigh == other.nFileIndexHigh && one.nFileIndexLow == other.nFileIndexLow;
}

int MoveFileAt(const std::string& AFrom, const std::string& ATo, bool AReplace) {
  return MoveFileExW(WideFromUtf8(AFrom).c_str(), WideFromUtf8(ATo).c_str(),
                     AReplace ? MOVEFILE_REPLACE_EXISTING : 0)
             ? 0
             : static_cast<int>(GetLastError());
}

int DeleteFileAt(const std::string& APath) {
  return DeleteFileW(WideFromUtf8(APath).c_str()) ? 0 : static_cast<int>(GetLastError());
}

TFindHandle FindFirstEntry(const std::string& APattern, TFindEntry& AEntry) {
  WIN32_FIND_DATAW data;
  HANDLE handle = FindFirstFileW(WideFromUtf8(APattern).c_str(), &data);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  FillEntry(data, AEntry);
  return handle;
}

bool FindNextEntry(TFindHandle AHandle, TFindEntry& AEntry) {
  WIN32_FIND_DATAW data;
  if (!AHandle || !FindNextFileW(AHandle, &data)) return false;
  FillEntry(data, AEntry);
  return true;
}

void FindCloseSearch(TFindHandle AHandle) {
  if (AHandle) FindClose(AHandle);
}

namespace {

// Reads an open file to its end; closes it on every path.
bool ReadToEnd(HANDLE AFile, std::string& ABytes, int& AError) {
  char buffer[65536];
  for (;;) {
    DWORD count = 0;
    if (!ReadFile(AFile, buffer, sizeof buffer, &count, nullptr)) {
      AError = static_cast<int>(GetLastError());
      CloseHandle(AFile);
      return false;
    }
    if (count == 0) break;
    ABytes.append(buffer, count);
  }
  CloseHandle(AFile);
  return true;
}

// Opens the file for reading and empties ABytes; INVALID_HANDLE_VALUE when it cannot be opened (AError
// gets the reason).
HANDLE OpenForReading(const std::string& APath, std::string& ABytes, int& AError) {
  ABytes.clear();
  AError = 0;
  HANDLE file = CreateFileW(WideFromUtf8(APath).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) AError = static_cast<int>(GetLastError());
  return file;
}

}  // namespace

const int kNotARegularFile = ERROR_NOT_SUPPORTED;

bool ReadAllBytes(const std::string& APath, std::string& ABytes, int& AError) {
  HANDLE file = OpenForReading(APath, ABytes, AError);
  return file != INVALID_HANDLE_VALUE && ReadToEnd(file, ABytes, AError);
}

bool ReadRegularFile(const std::string& APath, std::string& ABytes, int& AError) {
  // Opening never waits here, not even for a named pipe, but its reads wait for the other end: only a
  // file on a disk is read.
  HANDLE file = OpenForReading(APath, ABytes, AError);
  if (file == INVALID_HANDLE_VALUE) return false;
  if (GetFileType(file) != FILE_TYPE_DISK) {
    AError = kNotARegularFile;
    CloseHandle(file);
    return false;
  }
  return ReadToEnd(file, ABytes, AError);
}

int WriteAllBytes(const std::string& APath, std::string_view ABytes, bool AAppend) {
  HANDLE file =
      CreateFileW(WideFromUtf8(APath).c_str(), AAppend ? FILE_APPEND_DATA : GENERIC_WRITE, FILE_SHARE_READ,
                  nullptr, AAppend ? OPEN_EXISTING : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  int error = 0;
  std::size_t done = 0;
  while (done < ABytes.size()) {
    DWORD count = 0;
    if (!WriteFile(file, ABytes.data() + done, static_cast<DWORD>(ABytes.size() - done), &count, nullptr)) {
      error = static_cast<int>(GetLastError());
      break;
    }
    done += count;
  }
  if (!CloseHandle(file) && error == 0) error = static_cast<int>(GetLastError());
  return error;
}

std::string SystemErrorText(int AError) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(AError), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string result = length ? Utf8FromWide(text, length) : std::string();
  LocalFree(text);
  while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' '))
    result.pop_back();
  return result;
}

std::string AnsiToUtf8(std::string_view ABytes) { return Utf8FromCodePage(ABytes, CP_ACP); }

std::string Utf8ToAnsi(std::string_view AText) { return CodePageFromUtf8(AText, CP_ACP); }
