#pragma once
// Drives the Windows program from outside, as a person would: starts it, finds its windows by class
// and caption among the windows of its own process, presses buttons and reads texts. Buttons are
// pressed with a posted BM_CLICK: a sent one would not come back while the run sits in a question's
// modal loop. Every wait polls with a time-out; one that runs out throws TDriverError naming what it
// waited for, with the memo's text and the open message dialogs at that moment.

#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace e2e {

using TTimeout = std::chrono::milliseconds;

class TDriverError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A message dialog of the program, as the user sees it.
struct TDialog {
  HWND Window = nullptr;
  HWND Owner = nullptr;
  std::string Title;
  std::string Text;
  std::vector<std::string> Buttons;  // in window order
};

// The verdict headings the wizard writes at the end of every run.
extern const char* const kSuccessHeading;
extern const char* const kFailureHeading;

// The lines of a text whose lines end with CRLF, or are separated by it.
std::vector<std::string> TextLines(const std::string& AText);

class TWizardProcess {
 public:
  // Starts AProgram with AFolder as its current folder.
  TWizardProcess(const std::string& AProgram, const std::string& AFolder);
  // Ends the program when it still runs (a test that failed half-way).
  ~TWizardProcess();
  TWizardProcess(const TWizardProcess&) = delete;
  TWizardProcess& operator=(const TWizardProcess&) = delete;

  DWORD ProcessId() const { return FInfo.dwProcessId; }

  // The main window once it is shown, with its buttons made.
  HWND MainWindow(TTimeout ATimeout);
  bool ButtonEnabled(const std::string& AText);
  bool ButtonVisible(const std::string& AText);
  // Waits until the main window's button is enabled, then presses it.
  void Click(const std::string& AText, TTimeout ATimeout);

  std::string MemoText();
  std::vector<std::string> MemoLines() { return TextLines(MemoText()); }
  // How many runs have ended with their verdict in the memo; nothing when the memo does not answer.
  std::optional<int> CountVerdicts();

  // The next message dialog, or nothing when run ARuns (counted from the program's start) ended first.
  std::optional<TDialog> NextDialog(int ARuns, TTimeout ATimeout);
  // The next message dialog; fails when the run ends without one.
  TDialog WaitForDialog(TTimeout ATimeout);
  // Presses the dialog's button and waits until the dialog is gone.
  void Answer(const TDialog& ADialog, const std::string& AButton, TTimeout ATimeout);
  // Waits until ARuns runs have written their verdict and the buttons the run locks are free again,
  // with no message dialog open. A dialog that comes instead is a failure.
  void WaitForRunEnd(int ARuns, TTimeout ATimeout);
  // Whether the main window handles a message within ATimeout: it does not while the program works
  // through a step that blocks, such as a service's stop.
  bool Answers(TTimeout ATimeout);
  bool DialogOpen() { return !OpenDialogs().empty(); }
  // Puts the main window in the foreground, so that keys typed go to the program.
  void BringToFront(TTimeout ATimeout);
  // Waits until the program waits for input with nothing left to do (painted).
  void WaitForIdle(TTimeout ATimeout);
  // Waits for the program's end and gives its exit code.
  DWORD WaitForExit(TTimeout ATimeout);

  // Polls APredicate until it holds; throws naming AWhat when the time runs out or the program ends.
  void WaitFor(const std::string& AWhat, TTimeout ATimeout, const std::function<bool()>& APredicate);
  [[noreturn]] void Fail(const std::string& AWhat);

 private:
  HWND Button(const std::string& AText);
  std::vector<TDialog> OpenDialogs();
  bool Running() const;
  std::string Situation();

  PROCESS_INFORMATION FInfo{};
  HWND FMain = nullptr;
};

// Texts of windows of another process, through messages that time out instead of hanging.
std::string WindowText(HWND AWindow);
std::string ClassOf(HWND AWindow);

}  // namespace e2e
