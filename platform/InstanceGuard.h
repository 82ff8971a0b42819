#pragma once
// One instance of a program at a time on the whole machine, whoever starts it and in whichever session.
// The first start takes the guard and holds it until its process ends, also when the process is killed;
// a start while it is held learns that another instance runs. The processes a holder starts never hold
// the guard.
//
// Windows: a mutex in the global namespace ("Global\<name>"), owned by the thread that took it.
// Linux: flock on the file <name>.lock in /tmp (or the folder BRANTMOOR_LOCK_DIR names), a file every
// user can open, so that a start by another user finds it held as well.

#include <memory>
#include <string>

class TInstanceGuard {
 public:
  // Takes the guard named AName unless another process holds it.
  explicit TInstanceGuard(const std::string& AName);
  // Gives the guard back when it was taken.
  ~TInstanceGuard();
  TInstanceGuard(const TInstanceGuard&) = delete;
  TInstanceGuard& operator=(const TInstanceGuard&) = delete;

  // True only when another process holds the guard. A guard the system cannot make at all does not
  // keep the program from running.
  bool AnotherInstanceRuns() const { return FAnotherInstanceRuns; }
  // The guard's name on this machine (the mutex name, the lock file's path): the same for every start,
  // so a later start can reach the holder under it.
  const std::string& Name() const { return FName; }

 private:
  struct THold;
  std::string FName;
  std::unique_ptr<THold> FHold;
  bool FAnotherInstanceRuns = false;
};
