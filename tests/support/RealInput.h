#pragma once
// Keys and clicks as a person makes them: through Windows' input queue (SendInput), to the window in
// the foreground, or to the window under the mouse. Posted messages would skip the queue that typed-ahead
// input waits in.

#include <windows.h>

#include <initializer_list>

namespace realinput {

// Presses and releases each key in turn; with AAlt held down over all of them (Alt+J).
inline void Type(std::initializer_list<WORD> AKeys, bool AAlt = false) {
  auto send = [](WORD AKey, DWORD AFlags) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = AKey;
    input.ki.dwFlags = AFlags;
    SendInput(1, &input, sizeof(INPUT));
  };
  if (AAlt) send(VK_MENU, 0);
  for (WORD key : AKeys) {
    send(key, 0);
    send(key, KEYEVENTF_KEYUP);
  }
  if (AAlt) send(VK_MENU, KEYEVENTF_KEYUP);
}

// A left click at a point of the screen.
inline void ClickAt(POINT AScreen) {
  INPUT click[3] = {};
  for (INPUT& input : click) input.type = INPUT_MOUSE;
  click[0].mi.dx = AScreen.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
  click[0].mi.dy = AScreen.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
  click[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  click[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  click[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(3, click, sizeof(INPUT));
}

inline POINT CentreOf(const RECT& ARect) {
  return {(ARect.left + ARect.right) / 2, (ARect.top + ARect.bottom) / 2};
}

}  // namespace realinput
