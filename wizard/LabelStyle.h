#pragma once
// The style of the transparent label TcxZibLabel, whatever draws it: the font object the label shows,
// and the look-and-feel that writing a whole font switches to the platform's native style for good.
// TFont is the face's font type; it must be copyable.

// The label's look-and-feel: only the switch to the platform's native style matters here.
struct TcxLookAndFeel {
  bool NativeStyle = false;
};

template <typename TFont>
class TcxLabelStyle {
 public:
  // The font object itself: changing its attributes changes the label's font, not its look-and-feel.
  TFont& Font() { return FFont; }
  const TFont& Font() const { return FFont; }
  // Writing the font as a whole: AFont's attributes are copied (AFont itself is not kept) and the
  // look-and-feel turns native.
  void SetFont(const TFont& AFont) {
    FFont = AFont;
    FLookAndFeel.NativeStyle = true;
  }

  TcxLookAndFeel& LookAndFeel() { return FLookAndFeel; }
  const TcxLookAndFeel& LookAndFeel() const { return FLookAndFeel; }
  bool HotTrack = false;

 private:
  TFont FFont{};
  TcxLookAndFeel FLookAndFeel;
};
