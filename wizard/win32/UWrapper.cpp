#include "wizard/win32/UWrapper.h"

#include <cstring>
#include <stdexcept>

TcxZibLabel::TcxZibLabel(HWND AParent, int AId, const std::wstring& ACaption) {
  FHandle =
      CreateWindowExW(0, L"STATIC", ACaption.c_str(), WS_CHILD | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0, AParent,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(AId)), GetModuleHandleW(nullptr), nullptr);
  if (!FHandle) throw std::runtime_error("Das Textfeld konnte nicht angelegt werden.");
  // The window's font as the style's starting font.
  auto font = reinterpret_cast<HFONT>(SendMessageW(FHandle, WM_GETFONT, 0, 0));
  if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  GetObjectW(font, sizeof(LOGFONTW), &FStyle.Font());
  SetWordWrap(false);
  SetTransparent(true);
}

TcxZibLabel::~TcxZibLabel() {
  // The window goes with its parent; it must not keep our font once that is freed.
  if (IsWindow(FHandle)) SendMessageW(FHandle, WM_SETFONT, 0, FALSE);
}

void TcxZibLabel::SetTransparent(bool AValue) {
  FTransparent = AValue;
  InvalidateRect(FHandle, nullptr, TRUE);
}

void TcxZibLabel::SetFont(const LOGFONTW& AFont) {
  FStyle.SetFont(AFont);
  ApplyStyleFont();
}

bool TcxZibLabel::WordWrap() const {
  // SS_LEFT wraps, SS_LEFTNOWORDWRAP does not.
  return (GetWindowLongW(FHandle, GWL_STYLE) & SS_TYPEMASK) == SS_LEFT;
}

void TcxZibLabel::SetWordWrap(bool AValue) {
  LONG style = GetWindowLongW(FHandle, GWL_STYLE) & ~static_cast<LONG>(SS_TYPEMASK);
  style |= AValue ? SS_LEFT : SS_LEFTNOWORDWRAP;
  SetWindowLongW(FHandle, GWL_STYLE, style);
  InvalidateRect(FHandle, nullptr, TRUE);
}

void TcxZibLabel::ApplyStyleFont() {
  if (FShownFont.Get() && std::memcmp(&FShownAttributes, &FStyle.Font(), sizeof(LOGFONTW)) == 0) return;
  TFontHandle font(FStyle.Font());
  SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), TRUE);
  FShownFont = std::move(font);
  FShownAttributes = FStyle.Font();
}

SIZE TcxZibLabel::TextSize(int AWidth) {
  ApplyStyleFont();
  return MeasureText(FShownFont.Get(), WindowText(FHandle), WordWrap() ? AWidth : 0);
}

HBRUSH TcxZibLabel::ControlColor(HDC ADeviceContext) const {
  SetTextColor(ADeviceContext, GetSysColor(COLOR_WINDOWTEXT));
  if (FTransparent) {
    // The parent's own background shows through.
    SetBkMode(ADeviceContext, TRANSPARENT);
    HWND parent = GetParent(FHandle);
    auto brush = reinterpret_cast<HBRUSH>(GetClassLongPtrW(parent, GCLP_HBRBACKGROUND));
    return brush ? brush : GetSysColorBrush(COLOR_BTNFACE);
  }
  SetBkMode(ADeviceContext, OPAQUE);
  SetBkColor(ADeviceContext, GetSysColor(COLOR_WINDOW));
  return GetSysColorBrush(COLOR_WINDOW);
}
