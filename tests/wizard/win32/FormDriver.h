#pragma once
// Drives the Win32 wizard in-process as a person does: finds its controls by their texts and
// identifiers, clicks and types through the window's own messages, and watches the buttons' states
// whenever a line reaches the memo.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "BoxAnswerer.h"
#include "platform/win32/Utf16Text.h"
#include "wizard/win32/Application.h"
#include "wizard/win32/Fonts.h"
#include "wizard/win32/UMain.h"

inline std::wstring ClassOf(HWND AWindow) { return WindowClassOf(AWindow); }

// The button of AWindow with this caption; nullptr when there is none.
inline HWND ButtonOf(HWND AWindow, const std::wstring& ACaption) {
  for (HWND child : ChildrenOf(AWindow))
    if (ClassOf(child) == L"Button" && WindowText(child) == ACaption) return child;
  return nullptr;
}

inline RECT RectIn(HWND AParent, HWND AChild) {
  RECT r{};
  GetWindowRect(AChild, &r);
  MapWindowPoints(nullptr, AParent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The memo's lines as the control holds them (CRLF between lines).
inline std::wstring Joined(const std::vector<std::string>& ALines) {
  std::wstring text;
  for (std::size_t i = 0; i < ALines.size(); ++i) {
    if (i) text += L"\r\n";
    text += WideFromUtf8(ALines[i]);
  }
  return text;
}

// Calls AOnLine each time text is appended to the memo, before the memo takes it.
class TMemoWatch {
 public:
  TMemoWatch(HWND AMemo, std::function<void()> AOnLine) : FMemo(AMemo), FOnLine(std::move(AOnLine)) {
    Current() = this;
    FOld = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(FMemo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TMemoWatch::Proc)));
  }
  ~TMemoWatch() {
    if (IsWindow(FMemo)) SetWindowLongPtrW(FMemo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FOld));
    if (Current() == this) Current() = nullptr;
  }
  TMemoWatch(const TMemoWatch&) = delete;
  TMemoWatch& operator=(const TMemoWatch&) = delete;

 private:
  static TMemoWatch*& Current() {
    static TMemoWatch* current = nullptr;
    return current;
  }
  static LRESULT CALLBACK Proc(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam) {
    TMemoWatch* watch = Current();
    if (AMessage == EM_REPLACESEL && watch->FOnLine) watch->FOnLine();
    return CallWindowProcW(watch->FOld, AWindow, AMessage, AWParam, ALParam);
  }

  HWND FMemo;
  std::function<void()> FOnLine;
  WNDPROC FOld = nullptr;
};

// Handles messages until ADone answers true or about ten seconds have passed; answers ADone().
inline bool PumpUntil(const std::function<bool()>& ADone) {
  for (int i = 0; i < 1000 && !ADone(); ++i) {
    ProcessMessages();
    Sleep(10);
  }
  return ADone();
}

// Takes a quit message the form left behind, so the next form's loop does not end at once; answers
// whether there was one.
inline bool TakeQuitMessage() {
  MSG message;
  bool found = false;
  while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) found = true;
  return found;
}

// Answers Windows' folder picker of this process from a thread of its own: types AFolder into its name
// box and confirms, or cancels it when AFolder is empty. Seen() tells what it found.
class TFolderPickerAnswerer {
 public:
  struct TSeen {
    bool Found = false;
    HWND Owner = nullptr;
  };

  explicit TFolderPickerAnswerer(std::wstring AFolder)
      : FThread([this, folder = std::move(AFolder)] { Answer(folder); }) {}
  ~TFolderPickerAnswerer() {
    if (FThread.joinable()) FThread.join();
  }
  TFolderPickerAnswerer(const TFolderPickerAnswerer&) = delete;
  TFolderPickerAnswerer& operator=(const TFolderPickerAnswerer&) = delete;

  TSeen Seen() {
    if (FThread.joinable()) FThread.join();
    return FSeen;
  }

 private:
  void Answer(const std::wstring& AFolder) {
    HWND dialog = nullptr;
    for (int i = 0; i < 500 && !dialog; ++i) {
      dialog = OwnWindowOfClass(L"#32770");
      if (!dialog) Sleep(20);
    }
    if (!dialog) return;
    Sleep(200);  // the dialog fills its views after it is shown
    FSeen.Found = true;
    FSeen.Owner = GetWindow(dialog, GW_OWNER);
    if (AFolder.empty()) {
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      return;
    }
    for (HWND child : ChildrenOf(dialog)) {
      if (ClassOf(child) == L"Edit" && IsWindowVisible(child)) {
        SetWindowTextW(child, AFolder.c_str());
        break;
      }
    }
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  }

  TSeen FSeen;
  std::thread FThread;
};
