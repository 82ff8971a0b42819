#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/Utf16Convert.h"

bool IsPathCharAllowed(char AChar) { return AChar != '\0'; }

bool IsPathRooted(std::string_view APath) { return !APath.empty() && APath.front() == '/'; }

bool IsFolderPartEnd(char AChar) { return AChar == '/'; }

bool IsJoinSeparator(char AChar) { return AChar == '/'; }

bool IsPathTooLong(std::string_view APath) { return APath.size() >= PATH_MAX; }

bool IsPathFormatSupported(std::string_view /*APath*/) { return true; }

bool FileExistsAt(const std::string& APath) {
  struct stat info;
  return stat(APath.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool DirectoryExistsAt(const std::string& APath) {
  struct stat info;
  return stat(APath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool CreateDirectoryAt(const std::string& APath) { return mkdir(APath.c_str(), 0777) == 0; }

long long FileSizeAt(const std::string& APath) {
  struct stat info;
  if (stat(APath.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return -1;
  return static_cast<long long>(info.st_size);
}

bool SameFileAt(const std::string& APath, const std::string& AOtherPath) {
  struct stat one, other;
  return stat(APath.c_str(), &one) == 0 && stat(AOtherPath.c_str(), &other) == 0 &&
         one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

int MoveFileAt(const std::string& AFrom, const std::string& ATo, bool AReplace) {
  if (AReplace) return rename(AFrom.c_str(), ATo.c_str()) == 0 ? 0 : errno;
  if (renameat2(AT_FDCWD, AFrom.c_str(), AT_FDCWD, ATo.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system that cannot refuse to replace: look first.
  struct stat info;
  if (lstat(ATo.c_str(), &info) == 0) return EEXIST;
  return rename(AFrom.c_str(), ATo.c_str()) == 0 ? 0 : errno;
}

int DeleteFileAt(const std::string& APath) { return unlink(APath.c_str()) == 0 ? 0 : errno; }

namespace {

struct TSearch {
  DIR* Dir = nullptr;
  std::string Folder;  // with its final slash
  std::string Mask;
};

// A name mask as the Windows search reads it: * any run of characters, ? one character, "*.*" all.
bool MatchesMask(const char* AName, const char* AMask) {
  if (std::strcmp(AMask, "*.*") == 0) return true;
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*AName) {
    if (*AMask == '*') {
      star = AMask++;
      resume = AName;
    } else if (*AMask == '?' || *AMask == *AName) {
      ++AMask, ++AName;
    } else if (star) {
      AMask = star + 1;
      AName = ++resume;
    } else {
      return false;
    }
  }
  while (*AMask == '*') ++AMask;
  return *AMask == '\0';
}

bool NextMatch(TSearch& ASearch, TFindEntry& AEntry) {
  while (dirent* entry = readdir(ASearch.Dir)) {
    if (!MatchesMask(entry->d_name, ASearch.Mask.c_str())) continue;
    AEntry.Name = entry->d_name;
    AEntry.Attributes = 0;
    struct stat info;
    const std::string path = ASearch.Folder + entry->d_name;
    // A link is judged by what it points to; a dangling one is an entry all the same.
    if (stat(path.c_str(), &info) == 0 || lstat(path.c_str(), &info) == 0) {
      if (S_ISDIR(info.st_mode)) AEntry.Attributes |= kFaDirectory;
    }
    if (entry->d_name[0] == '.') AEntry.Attributes |= kFaHidden;
    if (AEntry.Attributes == 0) AEntry.Attributes = kFaNormal;
    return true;
  }
  return false;
}

}  // namespace

TFindHandle FindFirstEntry(const std::string& APattern, TFindEntry& AEntry) {
  const std::size_t slash = APattern.rfind('/');
  auto* search = new TSearch;
  search->Folder = slash == std::string::npos ? std::string("./") : APattern.substr(0, slash + 1);
  search->Mask = slash == std::string::npos ? APattern : APattern.substr(slash + 1);
  search->Dir = opendir(search->Folder.c_str());
  if (search->Dir && NextMatch(*search, AEntry)) return search;
  FindCloseSearch(search);
  return nullptr;
}

bool FindNextEntry(TFindHandle AHandle, TFindEntry& AEntry) {
  return AHandle && NextMatch(*static_cast<TSearch*>(AHandle), AEntry);
}

void FindCloseSearch(TFindHandle AHandle) {
  auto* search = static_cast<TSearch*>(AHandle);
  if (!search) return;
  if (search->Dir) closedir(search->Dir);
  delete search;
}

namespace {

// Reads an open file to its end; closes it on every path.
bool ReadToEnd(int AFile, std::string& ABytes, int& AError) {
  char buffer[65536];
  for (;;) {
    const ssize_t count = read(AFile, buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) continue;
      AError = errno;
      close(AFile);
      return false;
    }
    if (count == 0) break;
    ABytes.append(buffer, static_cast<std::size_t>(count));
  }
  close(AFile);
  return true;
}

// Opens the file for reading with AFlags added and empties ABytes; -1 when it cannot be opened (AError
// gets the reason).
int OpenForReading(const std::string& APath, int AFlags, std::string& ABytes, int& AError) {
  ABytes.clear();
  AError = 0;
  const int fd = open(APath.c_str(), O_RDONLY | O_CLOEXEC | AFlags);
  if (fd < 0) AError = errno;
  return fd;
}

}  // namespace

const int kNotARegularFile = EINVAL;

bool ReadAllBytes(const std::string& APath, std::string& ABytes, int& AError) {
  const int fd = OpenForReading(APath, 0, ABytes, AError);
  return fd >= 0 && ReadToEnd(fd, ABytes, AError);
}

bool ReadRegularFile(const std::string& APath, std::string& ABytes, int& AError) {
  struct stat info;
  if (stat(APath.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    ABytes.clear();
    AError = kNotARegularFile;
    return false;
  }
  // The type may change between the look and the open: opened without waiting, and looked at again.
  const int fd = OpenForReading(APath, O_NONBLOCK | O_NOCTTY, ABytes, AError);
  if (fd < 0) return false;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    AError = kNotARegularFile;
    close(fd);
    return false;
  }
  return ReadToEnd(fd, ABytes, AError);
}

int WriteAllBytes(const std::string& APath, std::string_view ABytes, bool AAppend) {
  const int flags = AAppend ? (O_WRONLY | O_APPEND) : (O_WRONLY | O_CREAT | O_TRUNC);
  const int fd = open(APath.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  int error = 0;
  std::size_t done = 0;
  while (done < ABytes.size()) {
    const ssize_t count = write(fd, ABytes.data() + done, ABytes.size() - done);
    if (count < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    done += static_cast<std::size_t>(count);
  }
  if (close(fd) != 0 && error == 0) error = errno;
  return error;
}

std::string SystemErrorText(int AError) { return std::strerror(AError); }

std::string AnsiToUtf8(std::string_view ABytes) { return SanitizeUtf8(ABytes); }

std::string Utf8ToAnsi(std::string_view AText) { return std::string(AText); }
