#include "wizard/win32/Application.h"

#include <commctrl.h>

#include <utility>

#include "wizard/win32/Window.h"

void InitializeApplication() {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES;
  InitCommonControlsEx(&controls);
}

void DispatchApplicationMessage(MSG& AMessage) {
  HWND root = AMessage.hwnd ? GetAncestor(AMessage.hwnd, GA_ROOT) : nullptr;
  if (root && HasDialogKeyboard(root) && IsDialogMessageW(root, &AMessage)) return;
  TranslateMessage(&AMessage);
  DispatchMessageW(&AMessage);
}

void ProcessMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    DispatchApplicationMessage(message);
  }
}

void DiscardPendingInput() {
  const std::pair<UINT, UINT> ranges[] = {
      {WM_KEYFIRST, WM_KEYLAST}, {WM_MOUSEFIRST, WM_MOUSELAST}, {WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK}};
  MSG message;
  for (const auto& [first, last] : ranges)
    while (PeekMessageW(&message, nullptr, first, last, PM_REMOVE)) {
    }
}

int RunMessageLoop() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchApplicationMessage(message);
  return message.message == WM_QUIT ? static_cast<int>(message.wParam) : 0;
}
