#pragma once
// Fonts and measures of the Win32 face: the wizard's font, sizes at the screen's resolution, and texts
// measured in the font a control shows them in.

#include <windows.h>

#include <string>

// Pixels per inch of the screen; the form's sizes are given at 96.
int ScreenDpi();
// A size at 96 pixels per inch, at the screen's resolution.
int Scaled(int APixels);

// The wizard's font (FormTexts.h) where it exists, else the system's message font.
LOGFONTW WizardFont();

// A font object of our own, freed with its holder.
class TFontHandle {
 public:
  TFontHandle() = default;
  explicit TFontHandle(const LOGFONTW& AFont) : FFont(CreateFontIndirectW(&AFont)) {}
  ~TFontHandle() { Reset(); }
  TFontHandle(const TFontHandle&) = delete;
  TFontHandle& operator=(const TFontHandle&) = delete;
  TFontHandle(TFontHandle&& AOther) noexcept : FFont(AOther.FFont) { AOther.FFont = nullptr; }
  TFontHandle& operator=(TFontHandle&& AOther) noexcept {
    if (this != &AOther) {
      Reset();
      FFont = AOther.FFont;
      AOther.FFont = nullptr;
    }
    return *this;
  }
  HFONT Get() const { return FFont; }

 private:
  void Reset() {
    if (FFont) DeleteObject(FFont);
    FFont = nullptr;
  }
  HFONT FFont = nullptr;
};

// The size DrawTextW gives AText in AFont: one line (AWidth 0) or wrapped at AWidth.
SIZE MeasureText(HFONT AFont, const std::wstring& AText, int AWidth = 0);
// The text of a window and the size it takes in the window's own font (WM_GETFONT).
std::wstring WindowText(HWND AWindow);
SIZE MeasureWindowText(HWND AWindow, int AWidth = 0);
