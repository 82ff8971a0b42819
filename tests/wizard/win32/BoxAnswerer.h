#pragma once
// Answers the program's German message dialogs from a thread of its own, as a person would: it waits
// for each "TMessageForm" window, writes down what it shows, and answers it by a button's text (a
// BM_CLICK posted to that button), by Escape, Return or the close box, or by a key or a click that goes
// through Windows' input queue.

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/RealInput.h"
#include "wizard/win32/Dialogs.h"
#include "wizard/win32/Fonts.h"

struct TSeenBox {
  std::wstring Title;
  std::wstring Text;
  std::vector<std::wstring> Buttons;  // in the row's order, left to right
  std::vector<RECT> ButtonFrames;     // the same buttons' rectangles on the screen
  std::wstring DefaultButton;         // the one with BS_DEFPUSHBUTTON
  std::wstring FocusedButton;
  bool HasIcon = false;
  bool OwnerDisabled = false;  // the owner could not be used while the box was shown
  HWND Owner = nullptr;
  RECT Frame{};
  std::wstring ClassName;
  bool TextFits = false;  // the text's measured size fits the text control
};

// How a box is answered: a button's text, or one of the keys below.
inline const std::wstring kEscape = L"<Escape>";
inline const std::wstring kReturn = L"<Return>";
inline const std::wstring kCloseBox = L"<Close>";
// Tab to the next button, then Return on it.
inline const std::wstring kTabReturn = L"<Tab><Return>";
// Return typed on the keyboard, as a person does once the box is shown; or typed twice in a row.
inline const std::wstring kTypedReturn = L"<Typed Return>";
inline const std::wstring kTypedReturnTwice = L"<Typed Return><Typed Return>";
// A click with the mouse on the button with this caption.
inline std::wstring MouseClickOn(const std::wstring& ACaption) { return L"<Mouse>" + ACaption; }

inline std::wstring WindowClassOf(HWND AWindow) {
  wchar_t name[64] = {};
  GetClassNameW(AWindow, name, 64);
  return name;
}

inline std::vector<HWND> ChildrenOf(HWND AParent) {
  std::vector<HWND> children;
  EnumChildWindows(
      AParent,
      [](HWND AChild, LPARAM AList) CALLBACK {
        reinterpret_cast<std::vector<HWND>*>(AList)->push_back(AChild);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&children));
  return children;
}

// A shown top-level window of this process with the class AClass (other programs' windows are not
// ours to answer); nullptr when there is none.
inline HWND OwnWindowOfClass(const std::wstring& AClass) {
  struct TSearch {
    const std::wstring& Class;
    HWND Found;
  } search{AClass, nullptr};
  EnumWindows(
      [](HWND AWindow, LPARAM ASearch) CALLBACK {
        auto* find = reinterpret_cast<TSearch*>(ASearch);
        DWORD process = 0;
        GetWindowThreadProcessId(AWindow, &process);
        if (process != GetCurrentProcessId() || !IsWindowVisible(AWindow) ||
            WindowClassOf(AWindow) != find->Class)
          return TRUE;
        find->Found = AWindow;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

inline HWND OwnMessageBox() { return OwnWindowOfClass(L"TMessageForm"); }

class TBoxAnswerer {
 public:
  TBoxAnswerer() : FThread([this] { Watch(); }) {}
  ~TBoxAnswerer() {
    FStop = true;
    FThread.join();
  }
  TBoxAnswerer(const TBoxAnswerer&) = delete;
  TBoxAnswerer& operator=(const TBoxAnswerer&) = delete;

  void Answer(const std::wstring& AHow) {
    std::lock_guard<std::mutex> lock(FMutex);
    FAnswers.push_back(AHow);
  }
  std::vector<TSeenBox> Boxes() {
    std::lock_guard<std::mutex> lock(FMutex);
    return FBoxes;
  }
  bool AllAnswered() {
    std::lock_guard<std::mutex> lock(FMutex);
    return FAnswers.empty();
  }
  int Unexpected() const { return FUnexpected; }

 private:
  TSeenBox Read(HWND ABox) {
    TSeenBox seen;
    seen.ClassName = WindowClassOf(ABox);
    seen.Title = WindowText(ABox);
    GetWindowRect(ABox, &seen.Frame);
    seen.Owner = GetWindow(ABox, GW_OWNER);
    seen.OwnerDisabled = seen.Owner && !IsWindowEnabled(seen.Owner);
    HWND text = GetDlgItem(ABox, kMessageTextId);
    seen.Text = WindowText(text);
    RECT textRect{};
    GetClientRect(text, &textRect);
    // A text too long for the screen scrolls: all of it lies within the scroll range.
    SCROLLINFO scroll{};
    scroll.cbSize = sizeof scroll;
    scroll.fMask = SIF_RANGE;
    const LONG height =
        (GetWindowLongW(text, GWL_STYLE) & WS_VSCROLL) && GetScrollInfo(text, SB_VERT, &scroll)
            ? scroll.nMax + 1
            : textRect.bottom;
    const SIZE needed = MeasureWindowText(text, textRect.right);
    seen.TextFits = needed.cx <= textRect.right && needed.cy <= height;
    seen.HasIcon = SendMessageW(GetDlgItem(ABox, kMessageIconId), STM_GETICON, 0, 0) != 0;
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    GetGUIThreadInfo(GetWindowThreadProcessId(ABox, nullptr), &gui);
    std::vector<std::pair<LONG, HWND>> buttons;
    for (HWND child : ChildrenOf(ABox)) {
      if (WindowClassOf(child) != L"Button") continue;
      RECT r{};
      GetWindowRect(child, &r);
      buttons.emplace_back(r.left, child);
      const std::wstring caption = WindowText(child);
      if ((GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) seen.DefaultButton = caption;
      if (gui.hwndFocus == child) seen.FocusedButton = caption;
    }
    std::sort(buttons.begin(), buttons.end());
    for (const auto& [left, button] : buttons) {
      seen.Buttons.push_back(WindowText(button));
      RECT r{};
      GetWindowRect(button, &r);
      seen.ButtonFrames.push_back(r);
    }
    return seen;
  }

  void Respond(HWND ABox, const std::wstring& AHow) {
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    GetGUIThreadInfo(GetWindowThreadProcessId(ABox, nullptr), &gui);
    HWND focus = gui.hwndFocus ? gui.hwndFocus : ABox;
    if (AHow == kEscape) {
      PostMessageW(focus, WM_KEYDOWN, VK_ESCAPE, 0);
    } else if (AHow == kReturn) {
      PostMessageW(focus, WM_KEYDOWN, VK_RETURN, 0);
    } else if (AHow == kTabReturn) {
      // The dialog keyboard moves the focus, then reads it again for Return.
      PostMessageW(focus, WM_KEYDOWN, VK_TAB, 0);
      PostMessageW(focus, WM_KEYDOWN, VK_RETURN, 0);
    } else if (AHow == kCloseBox) {
      PostMessageW(ABox, WM_CLOSE, 0, 0);
    } else if (AHow == kTypedReturn) {
      realinput::Type({VK_RETURN});
    } else if (AHow == kTypedReturnTwice) {
      realinput::Type({VK_RETURN, VK_RETURN});
    } else if (AHow.rfind(MouseClickOn(L""), 0) == 0) {
      const std::wstring caption = AHow.substr(MouseClickOn(L"").size());
      for (HWND child : ChildrenOf(ABox)) {
        RECT r{};
        if (WindowClassOf(child) == L"Button" && WindowText(child) == caption && GetWindowRect(child, &r))
          realinput::ClickAt(realinput::CentreOf(r));
      }
    } else {
      for (HWND child : ChildrenOf(ABox))
        if (WindowClassOf(child) == L"Button" && WindowText(child) == AHow)
          PostMessageW(child, BM_CLICK, 0, 0);
    }
  }

  static bool FocusIn(HWND ABox) {
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    return GetGUIThreadInfo(GetWindowThreadProcessId(ABox, nullptr), &gui) && gui.hwndFocus &&
           GetAncestor(gui.hwndFocus, GA_ROOT) == ABox;
  }

  void Watch() {
    HWND answered = nullptr;
    while (!FStop) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      HWND box = OwnMessageBox();
      if (!box || !IsWindowVisible(box)) {
        answered = nullptr;
        continue;
      }
      if (box == answered) continue;  // still going away
      // A person sees the box once it is ready, with the focus on its default button.
      for (int i = 0; i < 50 && !FocusIn(box); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      TSeenBox seen = Read(box);
      std::wstring how;
      {
        std::lock_guard<std::mutex> lock(FMutex);
        FBoxes.push_back(seen);
        if (FAnswers.empty()) {
          ++FUnexpected;
          how = kCloseBox;  // nobody expected it: make it go away so the test ends
        } else {
          how = FAnswers.front();
          FAnswers.pop_front();
        }
      }
      Respond(box, how);
      answered = box;
    }
  }

  std::mutex FMutex;
  std::deque<std::wstring> FAnswers;
  std::vector<TSeenBox> FBoxes;
  std::atomic<int> FUnexpected{0};
  std::atomic<bool> FStop{false};
  std::thread FThread;
};
