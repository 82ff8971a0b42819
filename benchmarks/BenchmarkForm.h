#pragma once
// The target's wizard face as the window benchmark drives it: the real form, shown on its status page, its
// status memo and its message pump.

#include <memory>

class IStatusLines;

class IBenchmarkForm {
 public:
  virtual ~IBenchmarkForm() = default;
  // The form's status memo, as the engine writes to it.
  virtual IStatusLines& Memo() = 0;
  // The same memo control, appended to as the memo did before its appends were made flat (the baseline).
  virtual IStatusLines& MemoBefore() = 0;
  // The face's pump, as the engine is given it.
  virtual void ProcessMessages() = 0;
  // From another thread: sends the form's window a message and returns once the window has handled it.
  virtual void AskForAnswer() = 0;
};

// Makes the face's application object; first thing in main.
void PrepareFace(int& AArgc, char** AArgv);

// A new form with an empty memo, shown on its status page without a backup run.
std::unique_ptr<IBenchmarkForm> OpenBenchmarkForm();
