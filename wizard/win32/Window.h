#pragma once
// TWindow: a top-level window of ours with a member window procedure. Its one static procedure is the
// only door from Windows into the window's handlers, so a failure that leaves a handler ends there, in
// the modal "Fehler" box, and never unwinds into Windows.

#include <windows.h>

#include <string>

class TWindow {
 public:
  TWindow() = default;
  virtual ~TWindow();
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  HWND Handle() const { return FHandle; }

 protected:
  // Registers the class once per process (the class procedure is TWindow's) and creates the window.
  void CreateHandle(const wchar_t* AClassName, const std::wstring& ACaption, DWORD AStyle, DWORD AExStyle,
                    int AX, int AY, int AWidth, int AHeight, HWND AOwner, HICON ABigIcon = nullptr,
                    HICON ASmallIcon = nullptr);
  // The window's own handling; what it does not handle goes to DefaultHandler.
  virtual LRESULT WndProc(UINT AMessage, WPARAM AWParam, LPARAM ALParam);
  LRESULT DefaultHandler(UINT AMessage, WPARAM AWParam, LPARAM ALParam);
  // Called once the window is gone (after WM_NCDESTROY); Handle() is null from then on.
  virtual void HandleDestroyed() {}

 private:
  static LRESULT CALLBACK ClassProc(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam);

  HWND FHandle = nullptr;
};

// Marks a top-level window whose keyboard goes through IsDialogMessageW (Tab, access keys, Return,
// Escape), and asks whether a window is so marked.
void SetDialogKeyboard(HWND AWindow);
bool HasDialogKeyboard(HWND AWindow);
