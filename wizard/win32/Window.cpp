#include "wizard/win32/Window.h"

#include <stdexcept>

#include "wizard/FailureMessage.h"
#include "wizard/win32/Dialogs.h"

namespace {

constexpr wchar_t kDialogKeyboardProperty[] = L"BrantmoorDialogKeyboard";

// The window a failure box belongs to: the failing window's top-level window while it is shown.
HWND FailureOwner(HWND AWindow) {
  HWND root = AWindow ? GetAncestor(AWindow, GA_ROOT) : nullptr;
  if (root && IsWindow(root) && IsWindowVisible(root)) return root;
  return nullptr;
}

}  // namespace

TWindow::~TWindow() {
  if (FHandle) {
    HWND handle = FHandle;
    DestroyWindow(handle);
  }
}

void TWindow::CreateHandle(const wchar_t* AClassName, const std::wstring& ACaption, DWORD AStyle,
                           DWORD AExStyle, int AX, int AY, int AWidth, int AHeight, HWND AOwner,
                           HICON ABigIcon, HICON ASmallIcon) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (!GetClassInfoExW(instance, AClassName, &existing)) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = ClassProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = AClassName;
    windowClass.hIcon = ABigIcon;
    windowClass.hIconSm = ASmallIcon;
    if (!RegisterClassExW(&windowClass))
      throw std::runtime_error("Die Fensterklasse konnte nicht angelegt werden.");
  }
  CreateWindowExW(AExStyle, AClassName, ACaption.c_str(), AStyle, AX, AY, AWidth, AHeight, AOwner, nullptr,
                  instance, this);
  if (!FHandle) throw std::runtime_error("Das Fenster konnte nicht angelegt werden.");
}

LRESULT TWindow::WndProc(UINT AMessage, WPARAM AWParam, LPARAM ALParam) {
  return DefaultHandler(AMessage, AWParam, ALParam);
}

LRESULT TWindow::DefaultHandler(UINT AMessage, WPARAM AWParam, LPARAM ALParam) {
  return DefWindowProcW(FHandle, AMessage, AWParam, ALParam);
}

LRESULT CALLBACK TWindow::ClassProc(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam) {
  if (AMessage == WM_NCCREATE) {
    auto* window = static_cast<TWindow*>(reinterpret_cast<CREATESTRUCTW*>(ALParam)->lpCreateParams);
    window->FHandle = AWindow;
    SetWindowLongPtrW(AWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
  }
  auto* window = reinterpret_cast<TWindow*>(GetWindowLongPtrW(AWindow, GWLP_USERDATA));
  if (!window) return DefWindowProcW(AWindow, AMessage, AWParam, ALParam);
  LRESULT result = 0;
  try {
    result = window->WndProc(AMessage, AWParam, ALParam);
  } catch (...) {
    const std::string message = CurrentFailureMessage();
    try {
      ShowFailure(FailureOwner(AWindow), message);
    } catch (...) {
      // The error box itself failed: there is nobody left to tell.
    }
  }
  if (AMessage == WM_NCDESTROY) {
    RemovePropW(AWindow, kDialogKeyboardProperty);
    SetWindowLongPtrW(AWindow, GWLP_USERDATA, 0);
    window->FHandle = nullptr;
    window->HandleDestroyed();
  }
  return result;
}

void SetDialogKeyboard(HWND AWindow) {
  SetPropW(AWindow, kDialogKeyboardProperty, reinterpret_cast<HANDLE>(1));
}

bool HasDialogKeyboard(HWND AWindow) { return GetPropW(AWindow, kDialogKeyboardProperty) != nullptr; }
