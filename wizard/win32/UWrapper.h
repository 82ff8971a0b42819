#pragma once
// TcxZibLabel: the transparent label of the welcome page, on a STATIC control. Its font lives in the
// label's style and can be changed attribute by attribute; writing a whole font switches the label to
// the native look. The window shows the style's font once the label applies it (ApplyStyleFont).

#include <windows.h>

#include <string>

#include "wizard/LabelStyle.h"
#include "wizard/win32/Fonts.h"

using TcxWin32LabelStyle = TcxLabelStyle<LOGFONTW>;

class TcxZibLabel {
 public:
  // A transparent, non-wrapping label on AParent with the control identifier AId.
  TcxZibLabel(HWND AParent, int AId, const std::wstring& ACaption);
  ~TcxZibLabel();
  TcxZibLabel(const TcxZibLabel&) = delete;
  TcxZibLabel& operator=(const TcxZibLabel&) = delete;

  HWND Handle() const { return FHandle; }

  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool AValue);

  // The style's font object itself.
  LOGFONTW& Font() { return FStyle.Font(); }
  // Copies AFont into the style's font and switches the look-and-feel to the native style for good.
  void SetFont(const LOGFONTW& AFont);

  bool WordWrap() const;
  void SetWordWrap(bool AValue);

  TcxWin32LabelStyle& Style() { return FStyle; }
  const TcxWin32LabelStyle& Style() const { return FStyle; }

  // Hands the style's font to the window when it differs from the one it shows.
  void ApplyStyleFont();
  // The size the caption takes in the style's font (wrapped at AWidth when the label wraps).
  SIZE TextSize(int AWidth);

  // WM_CTLCOLORSTATIC for this label, from its parent: the brush to paint the background with.
  HBRUSH ControlColor(HDC ADeviceContext) const;

 private:
  HWND FHandle = nullptr;
  TcxWin32LabelStyle FStyle;
  TFontHandle FShownFont;
  LOGFONTW FShownAttributes{};
  bool FTransparent = false;
};
