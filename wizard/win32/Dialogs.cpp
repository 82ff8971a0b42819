#include "wizard/win32/Dialogs.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/win32/Utf16Text.h"
#include "wizard/MessageTexts.h"
#include "wizard/win32/Application.h"
#include "wizard/win32/Fonts.h"
#include "wizard/win32/Window.h"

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

// The text of a dialog that the work area cannot hold: a window of fixed height with a vertical scroll
// bar that draws the text itself, moved up and down by the bar, the wheel and, once it has the focus
// (Tab or a click), the arrow and page keys. (A static inside a smaller window would paint past it.)
class TScrollingText : public TWindow {
 public:
  TScrollingText(HWND AParent, const std::wstring& AText, HFONT AFont, const RECT& AFrame, int ATextHeight,
                 int ALine)
      : FFont(AFont), FTextHeight(ATextHeight), FLine(ALine) {
    CreateHandle(L"TMessageText", AText, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, 0, AFrame.left,
                 AFrame.top, AFrame.right - AFrame.left, AFrame.bottom - AFrame.top, AParent);
    SetWindowLongPtrW(Handle(), GWLP_ID, kMessageTextId);
    RECT client{};
    GetClientRect(Handle(), &client);
    SCROLLINFO scroll{};
    scroll.cbSize = sizeof scroll;
    scroll.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    scroll.nMax = ATextHeight - 1;
    scroll.nPage = static_cast<UINT>(client.bottom);
    SetScrollInfo(Handle(), SB_VERT, &scroll, FALSE);
  }

 protected:
  LRESULT WndProc(UINT AMessage, WPARAM AWParam, LPARAM ALParam) override {
    switch (AMessage) {
      case WM_GETFONT:
        return reinterpret_cast<LRESULT>(FFont);
      case WM_PAINT:
        Paint();
        return 0;
      case WM_VSCROLL:
        ScrollTo(Target(LOWORD(AWParam)));
        return 0;
      case WM_MOUSEWHEEL:
        ScrollTo(Info().nPos - GET_WHEEL_DELTA_WPARAM(AWParam) * 3 * FLine / WHEEL_DELTA);
        return 0;
      case WM_LBUTTONDOWN:
        SetFocus(Handle());
        return 0;
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        InvalidateRect(Handle(), nullptr, TRUE);
        return 0;
      case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
      case WM_KEYDOWN:
        for (const auto& [key, request] : kKeys)
          if (AWParam == key) ScrollTo(Target(request));
        return 0;
      default:
        return DefaultHandler(AMessage, AWParam, ALParam);
    }
  }

 private:
  void Paint() {
    PAINTSTRUCT paint;
    HDC context = BeginPaint(Handle(), &paint);
    RECT client{};
    GetClientRect(Handle(), &client);
    HGDIOBJ old = SelectObject(context, FFont);
    SetBkMode(context, TRANSPARENT);
    SetTextColor(context, GetSysColor(COLOR_WINDOWTEXT));
    // Wrapped as MeasureText measured it.
    RECT text{0, -Info().nPos, client.right, FTextHeight - Info().nPos};
    const std::wstring caption = WindowText(Handle());
    DrawTextW(context, caption.c_str(), static_cast<int>(caption.size()), &text,
              DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    if (GetFocus() == Handle()) DrawFocusRect(context, &client);
    SelectObject(context, old);
    EndPaint(Handle(), &paint);
  }

  SCROLLINFO Info() const {
    SCROLLINFO scroll{};
    scroll.cbSize = sizeof scroll;
    scroll.fMask = SIF_ALL;
    GetScrollInfo(Handle(), SB_VERT, &scroll);
    return scroll;
  }

  int Target(WORD ARequest) const {
    const SCROLLINFO scroll = Info();
    const int page = static_cast<int>(scroll.nPage);
    switch (ARequest) {
      case SB_LINEUP:
        return scroll.nPos - FLine;
      case SB_LINEDOWN:
        return scroll.nPos + FLine;
      case SB_PAGEUP:
        return scroll.nPos - page;
      case SB_PAGEDOWN:
        return scroll.nPos + page;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION:
        return scroll.nTrackPos;
      case SB_TOP:
        return scroll.nMin;
      case SB_BOTTOM:
        return scroll.nMax;
      default:
        return scroll.nPos;
    }
  }

  void ScrollTo(int APosition) {
    const SCROLLINFO scroll = Info();
    const int last = std::max(0, scroll.nMax - static_cast<int>(scroll.nPage) + 1);
    SCROLLINFO set{};
    set.cbSize = sizeof set;
    set.fMask = SIF_POS;
    set.nPos = std::clamp(APosition, 0, last);
    SetScrollInfo(Handle(), SB_VERT, &set, TRUE);
    InvalidateRect(Handle(), nullptr, TRUE);
  }

  static constexpr std::pair<WPARAM, WORD> kKeys[] = {{VK_UP, SB_LINEUP},    {VK_DOWN, SB_LINEDOWN},
                                                      {VK_PRIOR, SB_PAGEUP}, {VK_NEXT, SB_PAGEDOWN},
                                                      {VK_HOME, SB_TOP},     {VK_END, SB_BOTTOM}};
  HFONT FFont;
  int FTextHeight;
  int FLine;
};

class TMessageForm : public TWindow {
 public:
  TMessageForm(HWND AOwner, const std::string& AText, TMsgDlgType AType, TMsgDlgButtons AButtons,
               TMsgDlgBtn ADefault)
      : FOwner(AOwner), FFont(WizardFont()), FTextValue(WideFromUtf8(AText)) {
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
    DiscardPendingInput();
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
      case WM_MOUSEWHEEL:
        // The wheel turned over a button scrolls the text.
        if (FScrollingText) return SendMessageW(FScrollingText->Handle(), AMessage, AWParam, ALParam);
        return DefaultHandler(AMessage, AWParam, ALParam);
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
    SIZE text = MeasureText(FFont.Get(), FTextValue, maxTextWidth);
    // A text taller than the work area leaves room for scrolls in a view of the height that is left, so
    // the dialog with its buttons stays on the screen.
    const DWORD style = static_cast<DWORD>(GetWindowLongW(Handle(), GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongW(Handle(), GWL_EXSTYLE));
    RECT frameOnly{};
    AdjustWindowRectEx(&frameOnly, style, FALSE, exStyle);
    const int belowText = Scaled(16) + buttonHeight + margin;
    const int viewHeight =
        static_cast<int>(work.bottom - work.top) - (frameOnly.bottom - frameOnly.top) - margin - belowText;
    const int textHeight = text.cy;
    const bool scrolls = textHeight > viewHeight;
    if (scrolls) {
      text.cx += GetSystemMetrics(SM_CXVSCROLL);
      text.cy = viewHeight;
    }
    const int textLeft = margin + AIconSize + Scaled(12);
    const int contentHeight = std::max(AIconSize, static_cast<int>(text.cy));
    const int clientWidth = std::max(textLeft + static_cast<int>(text.cx) + margin, rowWidth + 2 * margin);
    const int clientHeight = margin + contentHeight + belowText;

    MoveWindow(FIcon, margin, margin, AIconSize, AIconSize, FALSE);
    // A text shorter than the icon stands at the icon's middle.
    const int textTop = margin + (contentHeight - static_cast<int>(text.cy)) / 2;
    if (scrolls) {
      FScrollingText = std::make_unique<TScrollingText>(
          Handle(), FTextValue, FFont.Get(), RECT{textLeft, textTop, textLeft + text.cx, textTop + text.cy},
          textHeight, line.cy);
    } else {
      HWND label = CreateWindowExW(
          0, L"STATIC", FTextValue.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, textLeft, textTop,
          text.cx, text.cy, Handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(kMessageTextId)),
          GetModuleHandleW(nullptr), nullptr);
      SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(FFont.Get()), FALSE);
    }
    int x = clientWidth - margin - rowWidth;
    const int y = clientHeight - margin - buttonHeight;
    for (const TButtonDef& def : FButtons) {
      MoveWindow(GetDlgItem(Handle(), def.Id), x, y, buttonWidth, buttonHeight, FALSE);
      x += buttonWidth + gap;
    }

    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const int left = work.left + (work.right - work.left - width) / 2;
    const int top = work.top + (work.bottom - work.top - height) / 2;
    SetWindowPos(Handle(), nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  }

  HWND FOwner;
  TFontHandle FFont;
  std::wstring FTextValue;
  HWND FIcon = nullptr;
  std::unique_ptr<TScrollingText> FScrollingText;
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
