// The German message dialogs as a person meets them: title, icon, text, the buttons in their order,
// the default button, each way of answering, centred on the screen and modal to their owner.

#include <gtest/gtest.h>

#include "BoxAnswerer.h"
#include "wizard/win32/UApplication.h"
#include "wizard/win32/UDialogs.h"

namespace {

// An owner window for the dialogs, as the wizard is theirs.
class OwnerWindow {
 public:
  OwnerWindow() {
    FHandle = CreateWindowExW(0, L"STATIC", L"Besitzer", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200,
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
      {kEscape, TModalResult::mrNo},
      {kCloseBox, TModalResult::mrNo}}},
    {"ConfirmationYesNoDefaultNo",
     TMsgDlgType::mtConfirmation,
     mbYes | mbNo,
     mbNo,
     L"Bestätigen",
     {L"&Ja", L"&Nein"},
     L"&Nein",
     {{kReturn, TModalResult::mrNo}, {L"&Ja", TModalResult::mrYes}}},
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
