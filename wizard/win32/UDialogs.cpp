#include "wizard/win32/UDialogs.h"

#include <algorithm>
#include <vector>

#include "platform/win32/Utf16Text.h"
#include "wizard/MessageTexts.h"
#include "wizard/win32/UApplication.h"
#include "wizard/win32/UFonts.h"
#include "wizard/win32/UWindow.h"

namespace {

const wchar_t* IconOf(TMsgDlgType AType) {
  switch (AType) {
    case TMsgDlgType::mtWarning:
      return IDI_WARNING;
    case TMsgDlgType::mtError:
      return IDI_ERROR;
    case TMsgDlgType::mtInformation:
      return IDI_INFORMATION;
    case TMsgDlgType::mtConfirmation:
      return IDI_QUESTION;
  }
  return IDI_INFORMATION;
}

// A button of the dialog: its text and answer, and its control identifier.
struct TButtonDef {
  TMsgDlgBtn Button;
  std::wstring Caption;
  int Id;
  TModalResult Result;
};

int IdOf(TMsgDlgBtn AButton) {
  switch (AButton) {
    case mbYes:
      return IDYES;
    case mbNo:
      return IDNO;
    case mbOK:
      return IDOK;
    case mbCancel:
      return IDCANCEL;
  }
  return 0;
}

class TMessageForm : public TWindow {
 public:
  TMessageForm(HWND AOwner, const std::string& AText, TMsgDlgType AType, TMsgDlgButtons AButtons,
               TMsgDlgBtn ADefault)
      : FOwner(AOwner), FFont(WizardFont()) {
    for (const TMessageButton& def : kMessageButtons)
      if (AButtons & def.Button)
        FButtons.push_back({def.Button, WideFromUtf8(def.Caption), IdOf(def.Button), def.Result});
    for (const TButtonDef& def : FButtons)
      if (def.Button == ADefault) FDefaultId = def.Id;
    if (!FDefaultId && !FButtons.empty()) FDefaultId = FButtons.front().Id;
    FEscapeId = EscapeId();

    CreateHandle(L"TMessageForm", WideFromUtf8(MessageTitle(AType)),
                 WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN,
                 WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, 0, 0, 0, 0, AOwner);
    SetDialogKeyboard(Handle());
    // The close box closes only when some button answers as Escape does.
    if (!FEscapeId) EnableMenuItem(GetSystemMenu(Handle(), FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);

    HINSTANCE instance = GetModuleHandleW(nullptr);
    const int iconSize = GetSystemMetrics(SM_CXICON);
    FIcon = CreateWindowExW(0, L"STATIC", nullptr, WS_CHILD | WS_VISIBLE | SS_ICON, 0, 0, iconSize, iconSize,
                            Handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(kMessageIconId)), instance,
                            nullptr);
    SendMessageW(FIcon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, IconOf(AType))), 0);
    FText = CreateWindowExW(0, L"STATIC", WideFromUtf8(AText).c_str(),
                            WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0, Handle(),
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kMessageTextId)), instance, nullptr);
    SendMessageW(FText, WM_SETFONT, reinterpret_cast<WPARAM>(FFont.Get()), FALSE);
    for (const TButtonDef& def : FButtons) {
      const DWORD style =
          WS_CHILD | WS_VISIBLE | WS_TABSTOP | (def.Id == FDefaultId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
      HWND button = CreateWindowExW(0, L"BUTTON", def.Caption.c_str(), style, 0, 0, 0, 0, Handle(),
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(def.Id)), instance, nullptr);
      SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(FFont.Get()), FALSE);
    }
    Layout(iconSize);
  }

  ~TMessageForm() override {
    if (Handle()) DestroyWindow(Handle());
  }

  TModalResult Execute() {
    const bool ownerWasEnabled = FOwner && IsWindowEnabled(FOwner);
    if (ownerWasEnabled) EnableWindow(FOwner, FALSE);
    ShowWindow(Handle(), SW_SHOWNORMAL);
    if (HWND button = GetDlgItem(Handle(), FDefaultId)) SetFocus(button);
    MSG message;
    while (!FDone && Handle()) {
      const BOOL got = GetMessageW(&message, nullptr, 0, 0);
      if (got <= 0) {
        // The program is ending: leave the quit message for the outer loop.
        if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
        break;
      }
      DispatchApplicationMessage(message);
    }
    // The owner comes back before the dialog goes, so Windows activates it and not another program.
    if (ownerWasEnabled) EnableWindow(FOwner, TRUE);
    if (Handle()) DestroyWindow(Handle());
    if (FOwner && IsWindow(FOwner)) SetActiveWindow(FOwner);
    return FResult;
  }

 protected:
  LRESULT WndProc(UINT AMessage, WPARAM AWParam, LPARAM ALParam) override {
    switch (AMessage) {
      case WM_COMMAND:
        if (HIWORD(AWParam) == BN_CLICKED) Answer(LOWORD(AWParam));
        return 0;
      case DM_GETDEFID:
        return MAKELRESULT(FDefaultId, DC_HASDEFID);
      case WM_CLOSE:
        if (FEscapeId) Answer(IDCANCEL);
        return 0;
      default:
        return DefaultHandler(AMessage, AWParam, ALParam);
    }
  }

 private:
  // The button Escape stands for: Cancel, else No, else the only button.
  int EscapeId() const {
    for (int id : {IDCANCEL, IDNO})
      for (const TButtonDef& def : FButtons)
        if (def.Id == id) return id;
    return FButtons.size() == 1 ? FButtons.front().Id : 0;
  }

  // IDCANCEL without a Cancel button comes from Escape (or the close box).
  void Answer(int AId) {
    if (AId == IDCANCEL && !GetDlgItem(Handle(), IDCANCEL)) AId = FEscapeId;
    for (const TButtonDef& def : FButtons) {
      if (def.Id == AId) {
        FResult = def.Result;
        FDone = true;
      }
    }
  }

  void Layout(int AIconSize) {
    const int margin = Scaled(11);
    const int gap = Scaled(6);
    const SIZE line = MeasureText(FFont.Get(), L"Ag");
    const int buttonHeight = std::max(Scaled(23), static_cast<int>(line.cy) + Scaled(10));
    int buttonWidth = Scaled(75);
    for (const TButtonDef& def : FButtons)
      buttonWidth =
          std::max(buttonWidth, static_cast<int>(MeasureText(FFont.Get(), def.Caption).cx) + Scaled(20));
    const int rowWidth = static_cast<int>(FButtons.size()) * buttonWidth +
                         std::max(0, static_cast<int>(FButtons.size()) - 1) * gap;

    // The text wraps at a width that keeps the dialog well inside the screen.
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int maxTextWidth =
        std::max(Scaled(200), std::min(Scaled(480), static_cast<int>(work.right - work.left) / 2));
    const SIZE text = MeasureText(FFont.Get(), WindowText(FText), maxTextWidth);
    const int textLeft = margin + AIconSize + Scaled(12);
    const int contentHeight = std::max(AIconSize, static_cast<int>(text.cy));
    const int clientWidth = std::max(textLeft + static_cast<int>(text.cx) + margin, rowWidth + 2 * margin);
    const int clientHeight = margin + contentHeight + Scaled(16) + buttonHeight + margin;

    MoveWindow(FIcon, margin, margin, AIconSize, AIconSize, FALSE);
    // A text shorter than the icon stands at the icon's middle.
    const int textTop = margin + (contentHeight - static_cast<int>(text.cy)) / 2;
    MoveWindow(FText, textLeft, textTop, text.cx, text.cy, FALSE);
    int x = clientWidth - margin - rowWidth;
    const int y = clientHeight - margin - buttonHeight;
    for (const TButtonDef& def : FButtons) {
      MoveWindow(GetDlgItem(Handle(), def.Id), x, y, buttonWidth, buttonHeight, FALSE);
      x += buttonWidth + gap;
    }

    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(Handle(), GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(Handle(), GWL_EXSTYLE)));
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const int left = work.left + (work.right - work.left - width) / 2;
    const int top = work.top + (work.bottom - work.top - height) / 2;
    SetWindowPos(Handle(), nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  }

  HWND FOwner;
  TFontHandle FFont;
  HWND FIcon = nullptr;
  HWND FText = nullptr;
  std::vector<TButtonDef> FButtons;
  int FDefaultId = 0;
  int FEscapeId = 0;
  bool FDone = false;
  TModalResult FResult = TModalResult::mrNone;
};

}  // namespace

TModalResult MessageDlg(HWND AOwner, const std::string& AText, TMsgDlgType AType, TMsgDlgButtons AButtons,
                        TMsgDlgBtn ADefault) {
  TMessageForm form(AOwner, AText, AType, AButtons, ADefault);
  return form.Execute();
}

void ShowFailure(HWND AOwner, const std::string& AMessage) {
  MessageDlg(AOwner, AMessage, TMsgDlgType::mtError, mbOK, mbOK);
}

TModalResult TWin32MessageDialogs::MessageDlg(const std::string& AText, TMsgDlgType AType,
                                              TMsgDlgButtons AButtons, TMsgDlgBtn ADefault) {
  return ::MessageDlg(FOwner, AText, AType, AButtons, ADefault);
}
