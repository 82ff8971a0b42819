// The Win32 wizard walked in its real window, on a real engine over an installation in a temporary
// folder without databases: its looks (texts, layout at two sizes, nothing cut off or overlapping),
// the button lock of a run, the memo, the keyboard, the Cancel question, Finish, the close box during a
// run, and failures that end in the "Fehler" box while the program goes on.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>

#include "BoxAnswerer.h"
#include "FormDriver.h"
#include "Installation.h"
#include "Verdicts.h"
#include "program/DefaultBrand.h"

class TFrmMainTestAccess {
 public:
  static TBackupHelper* Engine(TFrmMain& AForm) { return AForm.FBehaviour.BackupHelper(); }
  static IStatusLines& Memo(TFrmMain& AForm) { return AForm.StatusLines(); }
};

namespace {

const wchar_t* const kRow[] = {L"Backuppfad wählen", L"&Zurück", L"&Weiter", L"&Fertig", L"&Abbruch"};

// The enabled state of the row's buttons, in kRow's order.
using TButtons = std::vector<bool>;

class WizardFormTest : public ::testing::Test {
 protected:
  WizardFormTest() { UseDefaultBrand(); }

  void TearDown() override {
    FWatch.reset();
    FForm.reset();
    TakeQuitMessage();
    EXPECT_EQ(FAnswers.Unexpected(), 0) << "a message box nobody expected";
    EXPECT_TRUE(FAnswers.AllAnswered()) << "an expected message box never came";
  }

  TFrmMain& Show() {
    FForm = std::make_unique<TFrmMain>(FInstallation.Host());
    FForm->Show();
    EXPECT_TRUE(PumpUntil([this] { return FShown(); })) << "the form never made its engine";
    FWatch.reset();
    FWatch = std::make_unique<TMemoWatch>(Memo(), [this] { FDuringRun.push_back(Buttons()); });
    return *FForm;
  }

  // Shown: the engine exists, or the failure box for it was answered.
  bool FShown() { return TFrmMainTestAccess::Engine(*FForm) != nullptr || !FAnswers.Boxes().empty(); }

  HWND Window() const { return FForm->Handle(); }
  HWND Memo() const { return GetDlgItem(FForm->Handle(), kStatusMemoId); }
  HWND Button(const std::wstring& ACaption) const { return ButtonOf(Window(), ACaption); }

  TButtons Buttons() const {
    TButtons states;
    for (const wchar_t* caption : kRow) states.push_back(IsWindowEnabled(Button(caption)) != FALSE);
    return states;
  }

  // A click as the button makes it; the handlers run before it returns.
  void Click(const std::wstring& ACaption) {
    HWND button = Button(ACaption);
    ASSERT_NE(button, nullptr) << "no button " << std::string(ACaption.begin(), ACaption.end());
    SendMessageW(button, BM_CLICK, 0, 0);
  }

  // A key that reaches the window with the focus, through the program's message loop.
  void Key(UINT AMessage, WPARAM AKey) {
    HWND focus = GetFocus();
    PostMessageW(focus ? focus : Window(), AMessage, AKey, AMessage == WM_SYSCHAR ? (1 << 29) : 0);
    ProcessMessages();
  }

  std::wstring MemoText() const { return WindowText(Memo()); }
  bool OnStatusPage() const { return IsWindowVisible(Memo()) != FALSE; }

  TTestInstallation FInstallation;
  TBoxAnswerer FAnswers;
  std::unique_ptr<TFrmMain> FForm;
  std::unique_ptr<TMemoWatch> FWatch;
  std::vector<TButtons> FDuringRun;
};

TEST_F(WizardFormTest, StartsOnTheWelcomePageWithItsTextsAndNoRun) {
  TFrmMain& form = Show();
  EXPECT_EQ(ClassOf(Window()), L"TFrmMain");
  EXPECT_EQ(WindowText(Window()), L"Brantmoor V4");
  EXPECT_EQ(GetWindow(Window(), GW_OWNER), nullptr) << "an unowned window has the task-bar button";
  const LONG style = GetWindowLongW(Window(), GWL_STYLE);
  EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW) << "sizeable, system menu, minimize, maximize";
  RECT client{};
  GetClientRect(Window(), &client);
  EXPECT_EQ(client.right, Scaled(635));
  EXPECT_EQ(client.bottom, Scaled(333));

  EXPECT_EQ(WindowText(GetDlgItem(Window(), kHeaderTitleId)), L"Herzlich Willkommen!");
  EXPECT_EQ(
      WindowText(GetDlgItem(Window(), kHeaderDescriptionId)),
      L"Das Programm hilft Ihnen bei der Migrierung Ihrer Datenbanken aus der Version 4 in die Version 5.");
  EXPECT_NE(SendMessageW(GetDlgItem(Window(), kHeaderIconId), STM_GETICON, 0, 0), 0) << "the program's icon";
  LOGFONTW title{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(GetDlgItem(Window(), kHeaderTitleId), WM_GETFONT, 0, 0)),
             sizeof title, &title);
  EXPECT_GE(title.lfWeight, FW_BOLD);

  const wchar_t* const notes[] = {
      L"Bitte stellen Sie sicher, dass alle Anwendungen der Zeiterfassung geschlossen sind.",
      L"Die bestehende Datenbank der Version 4 wird nicht verändert.",
      L"Es wird aus der Datenbank der Version 4 eine Backupdatei zur Wiederherstellung in der Version 5 "
      L"erzeugt.",
      L"Trotzdem sollten Sie eine regelmäßige und aktuelle Sicherung ihrer Daten vorhalten können.",
  };
  TcxZibLabel* labels[] = {form.cxZibSicherungInfo1.get(), form.cxZibSicherungInfo2.get(),
                           form.cxZibSicherungInfo3.get(), form.cxZibSicherungInfo4.get()};
  const LOGFONTW wizardFont = WizardFont();
  LONG previousTop = -1;
  for (int i = 0; i < 4; ++i) {
    HWND note = GetDlgItem(Window(), kFirstNoteId + i);
    ASSERT_EQ(note, labels[i]->Handle());
    EXPECT_EQ(ClassOf(note), L"Static");
    EXPECT_EQ(WindowText(note), notes[i]);
    EXPECT_TRUE(IsWindowVisible(note));
    EXPECT_TRUE(labels[i]->Transparent());
    EXPECT_FALSE(labels[i]->WordWrap());
    EXPECT_FALSE(labels[i]->Style().LookAndFeel().NativeStyle) << "set attribute by attribute";
    EXPECT_EQ(std::wstring(labels[i]->Font().lfFaceName), std::wstring(wizardFont.lfFaceName));
    const RECT r = RectIn(Window(), note);
    EXPECT_GT(r.top, previousTop) << "note " << i + 1 << " stands below the one before";
    previousTop = r.top;
  }

  for (const wchar_t* caption : kRow) {
    ASSERT_NE(Button(caption), nullptr);
    EXPECT_TRUE(IsWindowVisible(Button(caption)));
  }
  EXPECT_EQ(Button(L"&Hilfe"), nullptr) << "Help is never shown";
  EXPECT_EQ(Buttons(), (TButtons{true, false, true, true, true})) << "no way back from the first page";
  EXPECT_EQ(GetWindowLongW(Button(L"&Weiter"), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_EQ(GetFocus(), Button(L"&Weiter"));

  const LONG memo = GetWindowLongW(Memo(), GWL_STYLE);
  EXPECT_EQ(ClassOf(Memo()), L"Edit");
  for (LONG wanted : {LONG(ES_MULTILINE), LONG(ES_READONLY), LONG(WS_VSCROLL), LONG(ES_AUTOVSCROLL)})
    EXPECT_EQ(memo & wanted, wanted);
  EXPECT_EQ(memo & (ES_AUTOHSCROLL | WS_HSCROLL), 0) << "long lines wrap";
  EXPECT_FALSE(IsWindowVisible(Memo()));
  EXPECT_EQ(MemoText(), L"");
  EXPECT_NE(TFrmMainTestAccess::Engine(form), nullptr) << "the engine is made when the form is shown";
}

struct TLayoutCase {
  const char* Name;
  int Width, Height;  // client size at 96 pixels per inch; 0: as the form starts; 1: as small as it goes
  bool StatusPage;
};

// Gives the window this client size at 96 pixels per inch, as far as the window allows.
void SetClientSize(HWND AWindow, int AWidth, int AHeight) {
  RECT frame{0, 0, Scaled(AWidth), Scaled(AHeight)};
  AdjustWindowRectEx(&frame, GetWindowLongW(AWindow, GWL_STYLE), FALSE, GetWindowLongW(AWindow, GWL_EXSTYLE));
  SetWindowPos(AWindow, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER);
}

// Test names show the case by its name.
inline void PrintTo(const TLayoutCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class WizardLayoutTest : public WizardFormTest, public ::testing::WithParamInterface<TLayoutCase> {};

TEST_P(WizardLayoutTest, NothingOverlapsNothingIsCutOffEverythingInsideTheWindow) {
  const TLayoutCase& c = GetParam();
  Show();
  if (c.Width) SetClientSize(Window(), c.Width, c.Height);
  if (c.StatusPage) Click(L"&Weiter");
  RECT client{};
  GetClientRect(Window(), &client);
  // The smallest size is no larger than the size the window starts at.
  if (c.Width == 1) {
    EXPECT_LE(client.right, Scaled(635));
  }
  if (c.Height == 1) {
    EXPECT_LE(client.bottom, Scaled(333));
  }

  std::vector<HWND> shown;
  for (HWND child : ChildrenOf(Window()))
    if (IsWindowVisible(child)) shown.push_back(child);
  ASSERT_EQ(shown.size(), c.StatusPage ? 9u : 12u) << "header (3), page, button row (5)";
  for (HWND control : shown) {
    const RECT r = RectIn(Window(), control);
    const std::wstring text = WindowText(control);
    const std::string name(text.begin(), text.end());
    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom)
        << name << " lies outside the window";
    EXPECT_GT(r.right - r.left, 0) << name;
    EXPECT_GT(r.bottom - r.top, 0) << name;
    for (HWND other : shown) {
      if (other == control) continue;
      RECT both{};
      const RECT o = RectIn(Window(), other);
      EXPECT_FALSE(IntersectRect(&both, &r, &o)) << name << " overlaps another control";
    }
    // Texts fit: a static's text in its rectangle, a button's caption with room to spare.
    if (control == Memo() || text.empty()) continue;
    const bool button = ClassOf(control) == L"Button";
    const bool wraps = GetDlgCtrlID(control) == kHeaderDescriptionId;
    const SIZE needed = MeasureWindowText(control, wraps ? r.right - r.left : 0);
    EXPECT_LE(needed.cx + (button ? Scaled(8) : 0), r.right - r.left) << name << " is cut off";
    EXPECT_LE(needed.cy + (button ? Scaled(4) : 0), r.bottom - r.top) << name << " is cut off";
  }

  // The row: the custom button (width 120) at the left end, the others in their order at the right.
  LONG previous = -1;
  for (const wchar_t* caption : kRow) {
    const RECT r = RectIn(Window(), Button(caption));
    EXPECT_GT(r.left, previous) << "row order";
    previous = r.left;
  }
  const RECT custom = RectIn(Window(), Button(L"Backuppfad wählen"));
  EXPECT_GE(custom.right - custom.left, Scaled(120));
  EXPECT_LE(custom.left, Scaled(12));
  EXPECT_GE(RectIn(Window(), Button(L"&Abbruch")).right, client.right - Scaled(12));
  // The header band above the page, the page above the row.
  const RECT description = RectIn(Window(), GetDlgItem(Window(), kHeaderDescriptionId));
  const RECT page = RectIn(Window(), c.StatusPage ? Memo() : GetDlgItem(Window(), kFirstNoteId));
  EXPECT_LT(description.bottom, page.top);
  EXPECT_LT(page.bottom, custom.top);
  const RECT icon = RectIn(Window(), GetDlgItem(Window(), kHeaderIconId));
  EXPECT_GE(icon.right, client.right - Scaled(16)) << "the icon stands at the header's right";
  if (c.StatusPage) {
    const RECT memo = RectIn(Window(), Memo());
    EXPECT_GE(memo.right - memo.left, client.right - Scaled(30)) << "the memo fills the page";
    EXPECT_LE(memo.top - icon.bottom, Scaled(20)) << "the memo starts below the header band";
    EXPECT_LE(custom.top - memo.bottom, Scaled(32)) << "and reaches down to the button row";
  }
}

const TLayoutCase kLayouts[] = {
    {"WelcomeAtStart", 0, 0, false},  {"StatusAtStart", 0, 0, true},    {"WelcomeLarger", 900, 560, false},
    {"StatusLarger", 900, 560, true}, {"WelcomeSmallest", 1, 1, false}, {"StatusSmallest", 1, 1, true},
    {"WelcomeNarrow", 1, 560, false}, {"StatusLow", 900, 1, true},
};

// The pixels the screen shows of a window's client area, children included, read back from it.
std::vector<std::uint32_t> ShownPixels(HWND AWindow) {
  RECT client{};
  GetClientRect(AWindow, &client);
  HDC window = GetDC(AWindow);
  HDC memory = CreateCompatibleDC(window);
  HBITMAP bitmap = CreateCompatibleBitmap(window, client.right, client.bottom);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, client.right, client.bottom, window, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = client.right;
  info.bmiHeader.biHeight = -client.bottom;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(client.right) * client.bottom);
  GetDIBits(memory, bitmap, 0, client.bottom, pixels.data(), &info, DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(AWindow, window);
  return pixels;
}
INSTANTIATE_TEST_SUITE_P(Sizes, WizardLayoutTest, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<TLayoutCase>& AInfo) { return AInfo.param.Name; });

// Narrowed, the header's description wraps anew: the screen must show what a fresh paint shows, no
// words left over from the wider window, at every size and after maximise and restore.
TEST_F(WizardFormTest, WhatTheLayoutMovesIsPaintedAnew) {
  Show();
  auto expectFresh = [this](const std::string& AWhen) {
    UpdateWindow(Window());
    ProcessMessages();
    const std::vector<std::uint32_t> shown = ShownPixels(Window());
    RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    ProcessMessages();
    const std::vector<std::uint32_t> fresh = ShownPixels(Window());
    ASSERT_EQ(shown.size(), fresh.size());
    std::size_t stale = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) stale += shown[i] != fresh[i];
    EXPECT_EQ(stale, 0u) << "pixels left over at " << AWhen;
  };
  for (int width : {1000, 800, 700, 640, 1, 700, 1000}) {
    SetClientSize(Window(), width, width == 1 ? 1 : 333);
    expectFresh("width " + std::to_string(width));
  }
  ShowWindow(Window(), SW_MAXIMIZE);
  expectFresh("maximised");
  SetClientSize(Window(), 1, 1);
  ShowWindow(Window(), SW_RESTORE);
  expectFresh("restored");
}

TEST_F(WizardFormTest, EveryArrivalOnTheStatusPageRunsOnceWithTheButtonsLocked) {
  Show();
  Click(L"&Weiter");
  EXPECT_TRUE(OnStatusPage());
  EXPECT_EQ(MemoText(), Joined(kNoDatabasesVerdict));
  ASSERT_FALSE(FDuringRun.empty());
  for (const TButtons& during : FDuringRun)
    EXPECT_EQ(during, (TButtons{false, false, false, false, false})) << "locked; no next page";
  EXPECT_EQ(Buttons(), (TButtons{true, true, false, true, true}));
  EXPECT_EQ(GetWindowLongW(Button(L"&Fertig"), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_EQ(WindowText(GetDlgItem(Window(), kHeaderTitleId)), L"Sicherung");
  EXPECT_EQ(WindowText(GetDlgItem(Window(), kHeaderDescriptionId)), L"Sicherung der Datenbanken.");
  EXPECT_NE(GetFocus(), nullptr) << "the keyboard still reaches the wizard";

  // Back runs nothing; Next again runs again, below the first run's lines.
  FDuringRun.clear();
  Click(L"&Zurück");
  EXPECT_FALSE(OnStatusPage());
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(Window(), kFirstNoteId)));
  EXPECT_TRUE(FDuringRun.empty());
  EXPECT_EQ(Buttons(), (TButtons{true, false, true, true, true}));
  Click(L"&Weiter");
  std::vector<std::string> twice = kNoDatabasesVerdict;
  twice.insert(twice.end(), kNoDatabasesVerdict.begin(), kNoDatabasesVerdict.end());
  EXPECT_EQ(MemoText(), Joined(twice));
}

TEST_F(WizardFormTest, MemoJoinsEntriesWithCrLfKeepsEmptyLinesWrapsAndScrollsToTheEnd) {
  TFrmMain& form = Show();
  Click(L"&Weiter");
  const std::wstring before = MemoText();
  IStatusLines& memo = TFrmMainTestAccess::Memo(form);
  for (const char* entry : {"erste", "", "zwei\nZeilen", "Windows\r\nZeilen", "Umlaute äöüß", ""})
    memo.Add(entry);
  EXPECT_EQ(MemoText(), before + L"\r\nerste\r\n\r\nzwei\r\nZeilen\r\nWindows\r\nZeilen\r\nUmlaute äöüß\r\n");

  // A line longer than the memo is wide wraps instead of scrolling sideways.
  const LRESULT linesBefore = SendMessageW(Memo(), EM_GETLINECOUNT, 0, 0);
  memo.Add(std::string(40, 'x') + std::string(400, ' ') + std::string(40, 'y') + " Ende");
  EXPECT_GT(SendMessageW(Memo(), EM_GETLINECOUNT, 0, 0), linesBefore + 1);

  for (int i = 0; i < 300; ++i) memo.Add("Zeile " + std::to_string(i));
  ProcessMessages();
  SCROLLINFO scroll{};
  scroll.cbSize = sizeof scroll;
  scroll.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(Memo(), SB_VERT, &scroll));
  EXPECT_GT(scroll.nMax, static_cast<int>(scroll.nPage)) << "more lines than the memo shows";
  EXPECT_GE(scroll.nPos + static_cast<int>(scroll.nPage), scroll.nMax) << "scrolled to the end";
  const LRESULT last = SendMessageW(Memo(), EM_GETLINECOUNT, 0, 0) - 1;
  const LRESULT firstVisible = SendMessageW(Memo(), EM_GETFIRSTVISIBLELINE, 0, 0);
  EXPECT_GT(firstVisible, 0);
  EXPECT_LE(last - firstVisible, 40) << "the last line is in view";
  EXPECT_EQ(MemoText().substr(MemoText().size() - 11), L"\r\nZeile 299");
}

// Entries that come faster than the memo paints reach it all and in their order, also when nobody asks
// the memo for its text: the window's timers bring them.
TEST_F(WizardFormTest, MemoTakesEntriesThatComeQuicklyWithoutBeingAsked) {
  TFrmMain& form = Show();
  Click(L"&Weiter");
  const std::wstring before = MemoText();
  auto lines = [this] {
    SCROLLINFO scroll{};
    scroll.cbSize = sizeof scroll;
    scroll.fMask = SIF_RANGE;
    return GetScrollInfo(Memo(), SB_VERT, &scroll) ? scroll.nMax + 1 : 0;
  };
  const int linesBefore = lines();
  IStatusLines& memo = TFrmMainTestAccess::Memo(form);
  std::wstring expected = before;
  for (int i = 0; i < 2000; ++i) {
    memo.Add("Zeile " + std::to_string(i));
    expected += L"\r\nZeile " + std::to_wstring(i);
  }
  EXPECT_TRUE(PumpUntil([&] { return lines() >= linesBefore + 2000; })) << "entries stayed out of the memo";
  EXPECT_EQ(MemoText(), expected);
}

class WizardCancelTest : public WizardFormTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void Ask(const std::string& AHow) {
    if (AHow == "button") {
      Click(L"&Abbruch");
    } else if (AHow == "escape") {
      Key(WM_KEYDOWN, VK_ESCAPE);
    } else if (AHow == "altA") {
      Key(WM_SYSCHAR, 'a');
    } else {
      // Escape while the memo has the focus: the memo must not keep it for itself.
      Click(L"&Weiter");
      SetFocus(Memo());
      Key(WM_KEYDOWN, VK_ESCAPE);
    }
  }
};

TEST_P(WizardCancelTest, CancelAsksAndOnlyYesEndsTheProgram) {
  Show();
  FAnswers.Answer(L"&Nein");
  Ask(GetParam());
  ASSERT_TRUE(IsWindow(Window())) << "No changes nothing";
  EXPECT_FALSE(TakeQuitMessage());

  FAnswers.Answer(L"&Ja");
  Ask(GetParam() == std::string("memo") ? "escape" : GetParam());
  EXPECT_EQ(FForm->Handle(), nullptr) << "Yes closes the wizard";
  EXPECT_TRUE(TakeQuitMessage()) << "closing the wizard ends the message loop";

  const std::vector<TSeenBox> boxes = FAnswers.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  for (const TSeenBox& box : boxes) {
    EXPECT_EQ(box.Title, L"Informationen");
    EXPECT_EQ(box.Text, L"Möchten Sie den Assistenten wirklich beenden?");
    EXPECT_EQ(box.Buttons, (std::vector<std::wstring>{L"&Ja", L"&Nein"}));
    EXPECT_EQ(box.DefaultButton, L"&Ja");
    EXPECT_TRUE(box.OwnerDisabled);
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, WizardCancelTest, ::testing::Values("button", "escape", "altA", "memo"));

TEST_F(WizardFormTest, FinishClosesWithoutAQuestion) {
  for (const char* how : {"button", "altF", "returnAfterRun"}) {
    SCOPED_TRACE(how);
    Show();
    if (std::string(how) == "button") {
      Click(L"&Fertig");
    } else if (std::string(how) == "altF") {
      Key(WM_SYSCHAR, 'f');
    } else {
      Click(L"&Weiter");  // on the last page Finish is the default button
      Key(WM_KEYDOWN, VK_RETURN);
    }
    EXPECT_EQ(FForm->Handle(), nullptr);
    EXPECT_TRUE(TakeQuitMessage());
    FWatch.reset();
  }
  EXPECT_TRUE(FAnswers.Boxes().empty());
}

TEST_F(WizardFormTest, KeyboardMovesThroughThePagesAndTheTabOrder) {
  Show();
  Key(WM_KEYDOWN, VK_RETURN);
  EXPECT_TRUE(OnStatusPage()) << "Return presses Next, the default button";
  EXPECT_EQ(MemoText(), Joined(kNoDatabasesVerdict));
  Key(WM_SYSCHAR, 'z');
  EXPECT_FALSE(OnStatusPage()) << "Alt+Z is Back";
  Key(WM_SYSCHAR, 'w');
  EXPECT_TRUE(OnStatusPage()) << "Alt+W is Next";

  // Tab: memo, then the buttons that can be pressed, left to right, and round again.
  SetFocus(Memo());
  std::vector<HWND> order;
  for (int i = 0; i < 5; ++i) {
    Key(WM_KEYDOWN, VK_TAB);
    order.push_back(GetFocus());
  }
  EXPECT_EQ(order, (std::vector<HWND>{Button(L"Backuppfad wählen"), Button(L"&Zurück"), Button(L"&Fertig"),
                                      Button(L"&Abbruch"), Memo()}));
}

TEST_F(WizardFormTest, CloseBoxDuringARunWaitsForTheVerdict) {
  Show();
  bool asked = false;
  FWatch.reset();
  FWatch = std::make_unique<TMemoWatch>(Memo(), [this, &asked] {
    if (!asked) PostMessageW(Window(), WM_CLOSE, 0, 0);
    asked = true;
    // The close request is handled at the run's next pump; the window must still be there.
    EXPECT_TRUE(IsWindow(Window()));
  });
  Click(L"&Weiter");
  EXPECT_TRUE(asked);
  EXPECT_EQ(FForm->Handle(), nullptr) << "closed once the run was over";
  EXPECT_TRUE(TakeQuitMessage());
}

// While the Cancel question holds the wizard, a click that reaches one of its buttons (queued before, or
// sent by another program) does nothing: no run under the question, no second question, no close.
TEST_F(WizardFormTest, ButtonsDoNothingWhileTheCancelQuestionIsOpen) {
  const struct {
    const wchar_t* Button;
    bool StatusPage;
  } cases[] = {
      {L"&Weiter", false},
      {L"&Zurück", true},
      {L"&Fertig", true},
      {L"&Abbruch", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Button, c.Button + wcslen(c.Button)));
    FWatch.reset();
    FForm.reset();
    TakeQuitMessage();
    Show();
    if (c.StatusPage) Click(L"&Weiter");
    const std::wstring memo = MemoText();
    const std::size_t boxes = FAnswers.Boxes().size();
    FAnswers.Answer(L"&Nein");
    // Handled in the question's own message loop, before the answer comes.
    PostMessageW(Button(c.Button), BM_CLICK, 0, 0);
    Click(L"&Abbruch");
    EXPECT_TRUE(IsWindow(Window())) << "closed under the question";
    EXPECT_EQ(OnStatusPage(), c.StatusPage) << "the page changed under the question";
    EXPECT_EQ(MemoText(), memo) << "a run under the question";
    EXPECT_EQ(FAnswers.Boxes().size(), boxes + 1) << "a second question";
    EXPECT_FALSE(TakeQuitMessage());
  }
}

TEST_F(WizardFormTest, CloseBoxClosesWithoutAQuestion) {
  Show();
  SendMessageW(Window(), WM_CLOSE, 0, 0);
  EXPECT_EQ(FForm->Handle(), nullptr);
  EXPECT_TRUE(TakeQuitMessage());
  EXPECT_TRUE(FAnswers.Boxes().empty());
}

TEST_F(WizardFormTest, EngineThatCannotBeMadeEndsInTheErrorBoxAndTheWizardGoesOn) {
  std::shared_ptr<void> hold = FInstallation.HoldAliasFileUnreadable();
  ASSERT_TRUE(hold);
  FAnswers.Answer(L"OK");
  TFrmMain& form = Show();
  ASSERT_TRUE(PumpUntil([this] { return FAnswers.AllAnswered() && !OwnMessageBox(); }));
  const std::vector<TSeenBox> boxes = FAnswers.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Title, L"Fehler");
  EXPECT_EQ(boxes[0].Buttons, std::vector<std::wstring>{L"OK"});
  EXPECT_FALSE(boxes[0].Text.empty());
  EXPECT_EQ(boxes[0].Owner, Window());
  EXPECT_EQ(TFrmMainTestAccess::Engine(form), nullptr);
  EXPECT_TRUE(IsWindowVisible(Window())) << "the wizard is shown all the same";
  EXPECT_TRUE(IsWindowEnabled(Window()));

  // Still unreadable when the run comes: the run says why, and the buttons are free again.
  Click(L"&Weiter");
  const std::wstring text = MemoText();
  EXPECT_EQ(text.rfind(L"Sichern der Datenbanken nicht erfolgreich:\r\n\r\n"
                       L"Die Installation der Zeiterfassung konnte nicht gelesen werden:\r\n",
                       0),
            0u)
      << std::string(text.begin(), text.end());
  EXPECT_EQ(Buttons(), (TButtons{true, true, false, true, true}));
}

TEST_F(WizardFormTest, FolderPickerHandsTheChosenFolderUnchangedToTheEngine) {
  TFrmMain& form = Show();
  const std::string defaultFolder = TFrmMainTestAccess::Engine(form)->GetBackupPath();
  const std::string picked = FInstallation.Root + "\\Sicherung März";
  std::filesystem::create_directories(TTestInstallation::PathOf(picked));

  {
    // Cancelled: the folder stays the default.
    TFolderPickerAnswerer cancel(L"");
    Click(L"Backuppfad wählen");
    EXPECT_TRUE(cancel.Seen().Found);
  }
  EXPECT_EQ(TFrmMainTestAccess::Engine(form)->GetBackupPath(), defaultFolder);

  TFolderPickerAnswerer choose(Joined({picked}));
  Click(L"Backuppfad wählen");
  const TFolderPickerAnswerer::TSeen seen = choose.Seen();
  ASSERT_TRUE(seen.Found);
  EXPECT_EQ(seen.Owner, Window()) << "modal to the wizard";
  EXPECT_EQ(TFrmMainTestAccess::Engine(form)->GetBackupPath(), picked)
      << "the full path, no closing backslash";
  EXPECT_TRUE(IsWindowEnabled(Window()));
  EXPECT_EQ(MemoText(), L"") << "picking writes nothing";
}

}  // namespace
