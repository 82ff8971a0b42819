#include "platform/InstanceGuard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

std::string LockFolder() {
  const char* folder = std::getenv("BRANTMOOR_LOCK_DIR");
  return folder && *folder ? folder : "/tmp";
}

// The lock file, opened for reading only: a file another user made can be opened so as well. Never
// follows a link and never waits on a FIFO someone put in its place; -1 when it cannot be opened.
int OpenLockFile(const std::string& APath) {
  constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  int file = open(APath.c_str(), kFlags);
  if (file < 0 && errno == ENOENT) {
    file = open(APath.c_str(), kFlags | O_CREAT | O_EXCL, 0644);
    // Readable for every user whatever the umask, so that their starts find the guard too.
    if (file >= 0) fchmod(file, 0644);
    if (file < 0 && errno == EEXIST) file = open(APath.c_str(), kFlags);
  }
  struct stat info {};
  if (file >= 0 && (fstat(file, &info) != 0 || !S_ISREG(info.st_mode))) {
    close(file);
    return -1;
  }
  return file;
}

}  // namespace

struct TInstanceGuard::THold {
  int File = -1;
  ~THold() {
    if (File >= 0) close(File);
  }
};

TInstanceGuard::TInstanceGuard(const std::string& AName) : FName(LockFolder() + "/" + AName + ".lock") {
  const int file = OpenLockFile(FName);
  if (file < 0) return;
  // The lock goes with the open file, which no child inherits (O_CLOEXEC): it ends with this process.
  if (flock(file, LOCK_EX | LOCK_NB) == 0) {
    FHold = std::make_unique<THold>();
    FHold->File = file;
    return;
  }
  FAnotherInstanceRuns = errno == EWOULDBLOCK;
  close(file);
}

TInstanceGuard::~TInstanceGuard() = default;
