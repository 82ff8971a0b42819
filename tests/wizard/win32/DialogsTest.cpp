// The German message dialogs as a person meets them: title, icon, text, the buttons in their order,
// the default button, each way of answering, centred on the screen and modal to their owner.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "BoxAnswerer.h"
#include "tests/support/RealInput.h"
#include "wizard/win32/Application.h"
#include "wizard/win32/Dialogs.h"

namespace {

// An owner window for the dialogs, as the wizard is theirs.
class OwnerWindow {
 public:
  OwnerWindow(RECT AFrame = {10, 10, 310, 210}) {
    FHandle = CreateWindowExW(0, L"STATIC", L"Besitzer", WS_OVERLAPPEDWINDOW | WS_VISIBLE | SS_NOTIFY,
                              AFrame.left, AFrame.top, AFrame.right - AFrame.left, AFrame.bottom - AFrame.top,
                              nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  ~OwnerWindow() { DestroyWindow(FHandle); }
  HWND Handle() const { return FHandle; }

 private:
  HWND FHandle;
};

struct TDialogCase {
  const char* Name;
  TMsgDlgType Type;
  TMsgDlgButtons Buttons;
  TMsgDlgBtn Default;
  std::wstring Title;
  std::vector<std::wstring> Captions;
  std::wstring DefaultCaption;
  // Each way of answering (a caption or a key), with the result it gives; the box is shown anew for each.
  std::vector<std::pair<std::wstring, TModalResult>> Answers;
};

// Test names show the case by its name.
inline void PrintTo(const TDialogCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

const TDialogCase kCases[] = {
    {"InformationYesNo",
     TMsgDlgType::mtInformation,
     mbYes | mbNo,
     mbYes,
     L"Informationen",
     {L"&Ja", L"&Nein"},
     L"&Ja",
     {{L"&Ja", TModalResult::mrYes},
      {L"&Nein", TModalResult::mrNo},
      {kReturn, TModalResult::mrYes},
      {kTabReturn, TModalResult::mrNo},
      {kEscape, TModalResult::mrNo},
      {kCloseBox, TModalResult::mrNo}}},
    // The engine's questions: only Ja goes on.
    {"ErrorYesCancel",
     TMsgDlgType::mtError,
     mbYes | mbCancel,
     mbYes,
     L"Fehler",
     {L"&Ja", L"Abbrechen"},
     L"&Ja",
     {{kTabReturn, TModalResult::mrCancel},
      {kEscape, TModalResult::mrCancel},
      {kCloseBox, TModalResult::mrCancel},
      {kReturn, TModalResult::mrYes}}},
    {"ConfirmationYesNoDefaultNo",
     TMsgDlgType::mtConfirmation,
     mbYes | mbNo,
     mbNo,
     L"Bestätigen",
     {L"&Ja", L"&Nein"},
     L"&Nein",
     {{kReturn, TModalResult::mrNo}, {L"&Ja", TModalResult::mrYes}, {kTabReturn, TModalResult::mrYes}}},
    {"WarningAllFourInTheirOrder",
     TMsgDlgType::mtWarning,
     mbCancel | mbOK | mbNo | mbYes,
     mbOK,
     L"Warnung",
     {L"&Ja", L"&Nein", L"OK", L"Abbrechen"},
     L"OK",
     {{L"Abbrechen", TModalResult::mrCancel},
      {L"OK", TModalResult::mrOk},
      {L"&Nein", TModalResult::mrNo},
      {L"&Ja", TModalResult::mrYes},
      {kReturn, TModalResult::mrOk},
      {kTabReturn, TModalResult::mrCancel},
      {kEscape, TModalResult::mrCancel}}},
    {"ConfirmationYesNoCancel",
     TMsgDlgType::mtConfirmation,
     mbYes | mbNo | mbCancel,
     mbNo,
     L"Bestätigen",
     {L"&Ja", L"&Nein", L"Abbrechen"},
     L"&Nein",
     {{kEscape, TModalResult::mrCancel}, {kCloseBox, TModalResult::mrCancel}}},
    {"ErrorOk",
     TMsgDlgType::mtError,
     mbOK,
     mbOK,
     L"Fehler",
     {L"OK"},
     L"OK",
     {{L"OK", TModalResult::mrOk}, {kEscape, TModalResult::mrOk}, {kReturn, TModalResult::mrOk}}},
};

class MessageDialogTest : public ::testing::TestWithParam<TDialogCase> {};

TEST_P(MessageDialogTest, ShowsGermanTextsAndAnswersTheButtonThatClosedIt) {
  const TDialogCase& c = GetParam();
  InitializeApplication();
  OwnerWindow owner;
  TBoxAnswerer answerer;
  const std::string text = "Es gibt 2 Verbindungen zur Datenbank \"zeit\" & Co.\nSollen sie getrennt werden?";
  for (const auto& [how, expected] : c.Answers) {
    SCOPED_TRACE(std::string(how.begin(), how.end()));
    answerer.Answer(how);
    EXPECT_EQ(MessageDlg(owner.Handle(), text, c.Type, c.Buttons, c.Default), expected);
    EXPECT_TRUE(IsWindowEnabled(owner.Handle())) << "the owner works again after the answer";
    EXPECT_EQ(OwnMessageBox(), nullptr) << "the box is gone";
  }

  const std::vector<TSeenBox> boxes = answerer.Boxes();
  ASSERT_EQ(boxes.size(), c.Answers.size());
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  for (const TSeenBox& box : boxes) {
    EXPECT_EQ(box.ClassName, L"TMessageForm");
    EXPECT_EQ(box.Title, c.Title);
    EXPECT_EQ(box.Text, L"Es gibt 2 Verbindungen zur Datenbank \"zeit\" & Co.\nSollen sie getrennt werden?");
    EXPECT_TRUE(box.TextFits) << "the text is cut off";
    EXPECT_TRUE(box.HasIcon);
    EXPECT_EQ(box.Buttons, c.Captions);
    EXPECT_EQ(box.DefaultButton, c.DefaultCaption);
    EXPECT_EQ(box.FocusedButton, c.DefaultCaption);
    EXPECT_EQ(box.Owner, owner.Handle());
    EXPECT_TRUE(box.OwnerDisabled) << "the owner must wait for the answer";
    // Centred on the screen's work area (within a pixel of rounding).
    EXPECT_NEAR((box.Frame.left + box.Frame.right) / 2, (work.left + work.right) / 2, 1);
    EXPECT_NEAR((box.Frame.top + box.Frame.bottom) / 2, (work.top + work.bottom) / 2, 1);
  }
  EXPECT_EQ(answerer.Unexpected(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MessageDialogTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TDialogCase>& AInfo) { return AInfo.param.Name; });

TEST(MessageDialog, LongTextWrapsInsideTheScreenAndIsNotCutOff) {
  InitializeApplication();
  TBoxAnswerer answerer;
  answerer.Answer(L"OK");
  std::string text;
  for (int i = 0; i < 40; ++i) text += "Die Datenbank C:\\Daten\\zeit.fdb wird gesichert. ";
  EXPECT_EQ(MessageDlg(nullptr, text, TMsgDlgType::mtError, mbOK, mbOK), TModalResult::mrOk);
  const std::vector<TSeenBox> boxes = answerer.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes.front().TextFits);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_GE(boxes.front().Frame.left, work.left);
  EXPECT_LE(boxes.front().Frame.right, work.right);
}

// A rectangle of a window's client area in another window's client coordinates.
RECT RectIn(HWND AParent, HWND AChild) {
  RECT r{};
  GetWindowRect(AChild, &r);
  MapWindowPoints(nullptr, AParent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The pixels the screen shows in a rectangle of a window's client area.
std::vector<COLORREF> Pixels(HWND AWindow, const RECT& ARect) {
  HDC window = GetDC(AWindow);
  std::vector<COLORREF> pixels;
  for (LONG y = ARect.top; y < ARect.bottom; ++y)
    for (LONG x = ARect.left; x < ARect.right; ++x) pixels.push_back(GetPixel(window, x, y));
  ReleaseDC(AWindow, window);
  return pixels;
}

RECT WorkArea() {
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

// The question of the run that forces other programs' attachments closed: Ja is its default.
TModalResult AskQuestion2(HWND AOwner) {
  return MessageDlg(AOwner,
                    "Es wurden noch offene Verbindungen gefunden! Soll versucht werden, die Verbindungen zu "
                    "schließen? Es kann dabei zu Fehlern kommen!",
                    TMsgDlgType::mtError, mbYes | mbCancel, mbYes);
}

// Keys and clicks that reach the program while it is busy, before a question is on the screen, wait in
// its input queue: none of them may answer the question. What comes once it is shown answers it.
TEST(MessageDialog, InputQueuedBeforeTheBoxIsShownDoesNotAnswerIt) {
  InitializeApplication();
  // The program's window fills the screen and has the keyboard, so the queued input is the program's.
  OwnerWindow owner(WorkArea());
  SetForegroundWindow(owner.Handle());
  ASSERT_TRUE([&] {
    for (int i = 0; i < 100 && GetForegroundWindow() != owner.Handle(); ++i) {
      ProcessMessages();
      Sleep(20);
    }
    return GetForegroundWindow() == owner.Handle();
  }());
  TBoxAnswerer answerer;

  // Once shown, the box takes a click and a typed key; the click tells where Ja stands.
  answerer.Answer(MouseClickOn(L"&Ja"));
  EXPECT_EQ(AskQuestion2(owner.Handle()), TModalResult::mrYes);
  answerer.Answer(kTypedReturn);
  EXPECT_EQ(AskQuestion2(owner.Handle()), TModalResult::mrYes);
  answerer.Answer(MouseClickOn(L"Abbrechen"));
  EXPECT_EQ(AskQuestion2(owner.Handle()), TModalResult::mrCancel);
  ASSERT_FALSE(answerer.Boxes().empty());
  ASSERT_EQ(answerer.Boxes().front().Buttons.front(), L"&Ja");
  const POINT yes = realinput::CentreOf(answerer.Boxes().front().ButtonFrames.front());

  const struct {
    const char* Name;
    std::function<void()> Input;
  } ahead[] = {
      {"Return three times",
       [] {
         realinput::Type({VK_RETURN, VK_RETURN, VK_RETURN});
       }},
      {"Alt+J", [] { realinput::Type({'J'}, true); }},
      {"Space", [] { realinput::Type({VK_SPACE}); }},
      {"a click where Ja will stand", [yes] { realinput::ClickAt(yes); }},
  };
  for (const auto& c : ahead) {
    SCOPED_TRACE(c.Name);
    ProcessMessages();
    ASSERT_EQ(WindowFromPoint(yes), owner.Handle()) << "the click must land on the program's window";
    // The program is busy (a service stops): the input waits in the queue until the box comes.
    c.Input();
    Sleep(100);
    answerer.Answer(L"Abbrechen");
    EXPECT_EQ(AskQuestion2(owner.Handle()), TModalResult::mrCancel) << "answered before it was shown";
  }

  // Return pressed twice on a question: the second press must not answer the question that follows at
  // once (after the list of connections, question 1 comes again without a pause).
  answerer.Answer(kTypedReturnTwice);
  EXPECT_EQ(AskQuestion2(owner.Handle()), TModalResult::mrYes);
  answerer.Answer(L"Abbrechen");
  EXPECT_EQ(AskQuestion2(owner.Handle()), TModalResult::mrCancel) << "answered by the second Return";
  EXPECT_EQ(answerer.Unexpected(), 0);
}

// The list of connections still open can be long: the box keeps inside the work area with its button
// on the screen and clickable; the text scrolls, all of it there, none of it painted past its view.
TEST(MessageDialog, LongListStaysInsideTheWorkAreaAndScrolls) {
  InitializeApplication();
  std::string text = "Folgende Verbindungen sind noch offen: \n\r";
  for (int i = 1; i <= 200; ++i)
    text += "\n\r10.0.0." + std::to_string(i) + "/5000 : Planer" + std::to_string(i) + ".exe";
  const RECT work = WorkArea();

  struct {
    std::wstring Text;
    RECT Frame{};
    RECT Ok{};
    bool OkUnderTheMouse = false;
    bool Scrolls = false;
    bool EndShown = false;
    bool OnlyTheFaceBelowTheText = false;
  } seen;
  std::thread person([&] {
    for (int i = 0; i < 250 && !OwnMessageBox(); ++i) Sleep(20);
    HWND box = OwnMessageBox();
    Sleep(300);  // painted
    HWND textView = GetDlgItem(box, kMessageTextId);
    HWND ok = GetDlgItem(box, IDOK);
    seen.Text = WindowText(textView);
    GetWindowRect(box, &seen.Frame);
    GetWindowRect(ok, &seen.Ok);
    seen.OkUnderTheMouse = WindowFromPoint(realinput::CentreOf(seen.Ok)) == ok;
    seen.Scrolls = (GetWindowLongW(textView, GWL_STYLE) & WS_VSCROLL) != 0;
    // Between the text and the button there is nothing but the box's face.
    RECT client{};
    GetClientRect(box, &client);
    const std::vector<COLORREF> strip =
        Pixels(box, {client.left, RectIn(box, textView).bottom, client.right, RectIn(box, ok).top});
    seen.OnlyTheFaceBelowTheText =
        !strip.empty() && std::all_of(strip.begin(), strip.end(),
                                      [](COLORREF APixel) { return APixel == GetSysColor(COLOR_BTNFACE); });
    // Scrolled to the end, the text's last line is in view.
    SendMessageW(textView, WM_VSCROLL, SB_BOTTOM, 0);
    SCROLLINFO scroll{};
    scroll.cbSize = sizeof scroll;
    scroll.fMask = SIF_ALL;
    seen.EndShown = GetScrollInfo(textView, SB_VERT, &scroll) && scroll.nPos > 0 &&
                    scroll.nPos + static_cast<int>(scroll.nPage) == scroll.nMax + 1;
    realinput::ClickAt(realinput::CentreOf(seen.Ok));
    // A click that missed leaves the box open: close it, so the test tells instead of waiting forever.
    for (int i = 0; i < 250 && IsWindow(box); ++i) Sleep(20);
    if (IsWindow(box)) PostMessageW(box, WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(MessageDlg(nullptr, text, TMsgDlgType::mtInformation, mbOK, mbOK), TModalResult::mrOk);
  person.join();

  EXPECT_EQ(seen.Text, std::wstring(text.begin(), text.end())) << "the whole list, nothing cut";
  EXPECT_TRUE(seen.Frame.left >= work.left && seen.Frame.top >= work.top && seen.Frame.right <= work.right &&
              seen.Frame.bottom <= work.bottom)
      << "outside the work area";
  EXPECT_NEAR((seen.Frame.top + seen.Frame.bottom) / 2, (work.top + work.bottom) / 2, 1) << "centred";
  EXPECT_TRUE(seen.Ok.top >= seen.Frame.top && seen.Ok.bottom <= seen.Frame.bottom) << "OK inside the box";
  EXPECT_TRUE(seen.OkUnderTheMouse) << "OK can be clicked";
  EXPECT_TRUE(seen.Scrolls);
  EXPECT_TRUE(seen.EndShown) << "down to its last line";
  EXPECT_TRUE(seen.OnlyTheFaceBelowTheText) << "text painted past its view";
}

TEST(MessageDialog, AQuitWhileTheBoxIsShownEndsItAndReachesTheOuterLoop) {
  InitializeApplication();
  // No answer: the program is ended while the box waits.
  std::thread ender([] {
    for (int i = 0; i < 250 && !OwnMessageBox(); ++i) Sleep(20);
    HWND box = OwnMessageBox();
    PostThreadMessageW(GetWindowThreadProcessId(box, nullptr), WM_QUIT, 7, 0);
  });
  EXPECT_EQ(MessageDlg(nullptr, "Warte", TMsgDlgType::mtInformation, mbYes | mbNo, mbYes),
            TModalResult::mrNone);
  ender.join();
  EXPECT_EQ(RunMessageLoop(), 7) << "the quit message is kept for the program's loop";
}

}  // namespace
