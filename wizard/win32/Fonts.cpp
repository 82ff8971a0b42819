#include "wizard/win32/Fonts.h"

#include "platform/win32/Utf16Text.h"
#include "wizard/FormTexts.h"

namespace {

int CALLBACK NoteFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM AFound) {
  *reinterpret_cast<bool*>(AFound) = true;
  return 0;
}

bool FontFamilyExists(const wchar_t* AFamily) {
  LOGFONTW query{};
  query.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(query.lfFaceName, AFamily, LF_FACESIZE);
  bool found = false;
  HDC screen = GetDC(nullptr);
  EnumFontFamiliesExW(screen, &query, NoteFamily, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, screen);
  return found;
}

}  // namespace

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

int Scaled(int APixels) { return MulDiv(APixels, ScreenDpi(), 96); }

LOGFONTW WizardFont() {
  const std::wstring family = WideFromUtf8(kWizardFontFamily);
  if (FontFamilyExists(family.c_str())) {
    LOGFONTW font{};
    font.lfHeight = -MulDiv(kWizardFontPoints, ScreenDpi(), 72);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = DEFAULT_QUALITY;
    lstrcpynW(font.lfFaceName, family.c_str(), LF_FACESIZE);
    return font;
  }
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  return metrics.lfMessageFont;
}

SIZE MeasureText(HFONT AFont, const std::wstring& AText, int AWidth) {
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, AFont ? static_cast<HGDIOBJ>(AFont) : GetStockObject(DEFAULT_GUI_FONT));
  RECT rect{0, 0, AWidth, 0};
  UINT format = DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS;
  format |= AWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE;
  // An empty text still takes one line.
  const std::wstring text = AText.empty() ? std::wstring(L" ") : AText;
  DrawTextW(screen, text.c_str(), static_cast<int>(text.size()), &rect, format);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

std::wstring WindowText(HWND AWindow) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(AWindow)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(AWindow, text.data(), static_cast<int>(text.size()))));
  return text;
}

SIZE MeasureWindowText(HWND AWindow, int AWidth) {
  auto font = reinterpret_cast<HFONT>(SendMessageW(AWindow, WM_GETFONT, 0, 0));
  return MeasureText(font, WindowText(AWindow), AWidth);
}
