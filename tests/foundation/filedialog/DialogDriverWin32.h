#pragma once
// Drives the Windows common file dialog from a test: records the CDM_HIDECONTROL messages sent on this
// thread and answers the dialog from a watcher thread. Kept apart from the tests, which include the
// program's headers, so windows.h meets none of them.

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

struct TSentMessage {
  void* Window;
  std::uint32_t Message;
  std::uintptr_t WParam;
  std::intptr_t LParam;
};

// Records every CDM_HIDECONTROL that a window of the calling thread receives, until stopped.
void StartRecordingHideControls();
std::vector<TSentMessage> StopRecordingHideControls();

struct TDialogSeen {
  bool Found = false;
  void* Window = nullptr;
  std::vector<bool> Exists;   // per control of the hidden-control table
  std::vector<bool> Visible;  // per control of the hidden-control table
  bool OkVisible = false;
};

// Waits (at most ten seconds) on a thread of its own for the dialog titled ATitle, looks at it, then
// cancels it or, with AConfirm, types AName into its file-name box and confirms.
class TDialogAnswerer {
 public:
  TDialogAnswerer(const std::string& ATitle, bool AConfirm, const std::string& AName);
  ~TDialogAnswerer();
  // Waits for the watcher and gives what it saw.
  TDialogSeen Seen();

 private:
  std::thread FThread;
  TDialogSeen FSeen;
};
