#include "wizard/win32/UMain.h"

#include <commctrl.h>

#include <algorithm>
#include <stdexcept>

#include "platform/win32/Utf16Text.h"
#include "wizard/FormTexts.h"
#include "wizard/win32/Application.h"

namespace {

constexpr UINT kFormShownMessage = WM_APP + 1;

const wchar_t* const kRunBlocksSessionEnd =
    L"Die Datenbanken werden gesichert. Bitte warten Sie, bis die Sicherung beendet ist.";

// The layout's measures at 96 pixels per inch, scaled where they are used.
constexpr int kMargin = 11;
constexpr int kGap = 6;
constexpr int kHeaderPad = 8;
constexpr int kHeaderIcon = 48;
constexpr int kTitleLeft = 15;
constexpr int kDescriptionLeft = 30;
constexpr int kNoteLeft = 12;
constexpr int kNoteTop = 12;
constexpr int kMemoGap = 8;

// The read-only memo leaves Tab, Return and Escape to the dialog keyboard (a multi-line edit would keep
// them all), so the focus can leave it and Return and Escape work as on the buttons.
LRESULT CALLBACK MemoKeys(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam, UINT_PTR, DWORD_PTR) {
  LRESULT result = DefSubclassProc(AWindow, AMessage, AWParam, ALParam);
  if (AMessage == WM_GETDLGCODE)
    result &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
  return result;
}

// Shared with the module: loaded once per size, never freed by us, so every form and the window class
// can keep them.
HICON LoadProgramIcon(int ASize) {
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON, ASize, ASize,
                                       LR_DEFAULTCOLOR | LR_SHARED));
}

int ButtonWidth(HWND AButton) {
  return std::max(Scaled(75), static_cast<int>(MeasureWindowText(AButton).cx) + Scaled(20));
}

}  // namespace

TFrmMain::TFrmMain(TBackupHost AHost) : FBehaviour(*this, std::move(AHost)) {
  InitializeApplication();
  FFont = TFontHandle(WizardFont());
  LOGFONTW title = WizardFont();
  title.lfWeight = FW_BOLD;
  FTitleFont = TFontHandle(title);
  FIcon = LoadProgramIcon(Scaled(48));
  HICON bigIcon = LoadProgramIcon(GetSystemMetrics(SM_CXICON));
  HICON smallIcon = LoadProgramIcon(GetSystemMetrics(SM_CXSMICON));

  RECT frame{0, 0, Scaled(kFormClientWidth), Scaled(kFormClientHeight)};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_CONTROLPARENT);
  CreateHandle(kFormClassName, WideFromUtf8(kFormCaption), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
               WS_EX_CONTROLPARENT, CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
               frame.bottom - frame.top, nullptr, bigIcon, smallIcon);
  dxWizard = Handle();
  SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon));
  SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
  SetDialogKeyboard(Handle());
  FDialogs.SetOwner(Handle());
  CreateControls();
  SetActivePage(TWizardPage::dxWillkommen);
}

TFrmMain::~TFrmMain() {
  if (Handle()) DestroyWindow(Handle());
}

HWND TFrmMain::CreateControl(const wchar_t* AClass, const char* AText, DWORD AStyle, int AId, HFONT AFont) {
  HWND control = CreateWindowExW(0, AClass, AText ? WideFromUtf8(AText).c_str() : nullptr, WS_CHILD | AStyle,
                                 0, 0, 0, 0, Handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(AId)),
                                 GetModuleHandleW(nullptr), nullptr);
  if (!control) throw std::runtime_error("Ein Steuerelement des Assistenten konnte nicht angelegt werden.");
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(AFont), FALSE);
  return control;
}

void TFrmMain::CreateControls() {
  FTitle = CreateControl(L"STATIC", "", WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX, kHeaderTitleId,
                         FTitleFont.Get());
  FDescription =
      CreateControl(L"STATIC", "", WS_VISIBLE | SS_LEFT | SS_NOPREFIX, kHeaderDescriptionId, FFont.Get());
  FIconControl = CreateControl(L"STATIC", nullptr, WS_VISIBLE | SS_ICON, kHeaderIconId, nullptr);
  SendMessageW(FIconControl, STM_SETICON, reinterpret_cast<WPARAM>(FIcon), 0);

  // Page 1's notes, set attribute by attribute as a stored form does: the look-and-feel stays the default.
  std::unique_ptr<TcxZibLabel>* notes[] = {&cxZibSicherungInfo1, &cxZibSicherungInfo2, &cxZibSicherungInfo3,
                                           &cxZibSicherungInfo4};
  const LOGFONTW font = WizardFont();
  for (int i = 0; i < 4; ++i) {
    auto label = std::make_unique<TcxZibLabel>(Handle(), kFirstNoteId + i, WideFromUtf8(kNotes[i]));
    label->SetWordWrap(false);
    label->Style().HotTrack = false;
    lstrcpynW(label->Font().lfFaceName, font.lfFaceName, LF_FACESIZE);
    label->Font().lfHeight = font.lfHeight;
    label->Font().lfWeight = FW_NORMAL;
    label->Font().lfItalic = FALSE;
    label->Font().lfCharSet = DEFAULT_CHARSET;
    label->ApplyStyleFont();
    *notes[i] = std::move(label);
  }

  // Page 2's memo; in the tab order before the buttons.
  cxmStatus = CreateControl(L"EDIT", "",
                            WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                            kStatusMemoId, FFont.Get());
  SetWindowLongW(cxmStatus, GWL_EXSTYLE, GetWindowLongW(cxmStatus, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
  SetWindowLongW(cxmStatus, GWL_STYLE, GetWindowLongW(cxmStatus, GWL_STYLE) & ~WS_BORDER);
  SetWindowPos(cxmStatus, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  // No limit of the default 32767 characters: a long run must not lose its last lines.
  SendMessageW(cxmStatus, EM_SETLIMITTEXT, 0, 0);
  SetWindowSubclass(cxmStatus, MemoKeys, 0, 0);
  FStatusLines.Attach(cxmStatus);

  const DWORD button = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
  FCustom = CreateControl(L"BUTTON", kCustomButtonCaption, button, kCustomButtonId, FFont.Get());
  FBack = CreateControl(L"BUTTON", kBackCaption, button, kBackButtonId, FFont.Get());
  FNext = CreateControl(L"BUTTON", kNextCaption, button, kNextButtonId, FFont.Get());
  FFinish = CreateControl(L"BUTTON", kFinishCaption, button, kFinishButtonId, FFont.Get());
  FCancel = CreateControl(L"BUTTON", kCancelCaption, button, kCancelButtonId, FFont.Get());
}

void TFrmMain::Show(int AShowCommand) {
  ShowWindow(Handle(), AShowCommand);
  UpdateWindow(Handle());
}

void TFrmMain::SetActivePage(TWizardPage APage) {
  FPage = APage;
  const bool welcome = APage == TWizardPage::dxWillkommen;
  for (TcxZibLabel* label : {cxZibSicherungInfo1.get(), cxZibSicherungInfo2.get(), cxZibSicherungInfo3.get(),
                             cxZibSicherungInfo4.get()})
    ShowWindow(label->Handle(), welcome ? SW_SHOWNA : SW_HIDE);
  ShowWindow(cxmStatus, welcome ? SW_HIDE : SW_SHOWNA);
  const TPageTexts texts = PageTexts(APage);
  SetWindowTextW(FTitle, WideFromUtf8(texts.Title).c_str());
  SetWindowTextW(FDescription, WideFromUtf8(texts.Description).c_str());
  Layout();
  UpdateButtons();
  InvalidateRect(Handle(), nullptr, TRUE);
}

void TFrmMain::UpdateButtons() {
  const bool welcome = FPage == TWizardPage::dxWillkommen;
  auto enabled = [this](TWizardButton AButton) { return FEnabled[static_cast<std::size_t>(AButton)]; };
  EnableWindow(FBack, !welcome && enabled(TWizardButton::Back));
  EnableWindow(FNext, welcome);
  EnableWindow(FFinish, enabled(TWizardButton::Finish));
  EnableWindow(FCancel, enabled(TWizardButton::Cancel));
  EnableWindow(FCustom, enabled(TWizardButton::Custom0));

  // Next is the default button while there is a next page, then Finish.
  const int defaultId = welcome ? kNextButtonId : kFinishButtonId;
  for (HWND button : {FCustom, FBack, FNext, FFinish, FCancel}) {
    const bool isDefault = GetDlgCtrlID(button) == defaultId;
    SendMessageW(button, BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
  // The focus must not stay on a control that can no longer take it.
  HWND focus = GetFocus();
  if (!focus ||
      (GetAncestor(focus, GA_ROOT) == Handle() && (!IsWindowEnabled(focus) || !IsWindowVisible(focus)))) {
    HWND defaultButton = GetDlgItem(Handle(), defaultId);
    if (IsWindowEnabled(defaultButton))
      SetFocus(defaultButton);
    else if (!welcome)
      SetFocus(cxmStatus);
  }
}

void TFrmMain::SetButtonEnabled(TWizardButton AButton, bool AEnabled) {
  // A run's last lines stand in the memo before its buttons come back.
  FStatusLines.PutPendingText();
  FEnabled[static_cast<std::size_t>(AButton)] = AEnabled;
  UpdateButtons();
}

int TFrmMain::LineHeight() const { return MeasureText(FFont.Get(), L"Ag").cy; }

int TFrmMain::ButtonHeight() const { return std::max(Scaled(23), LineHeight() + Scaled(10)); }

int TFrmMain::CustomButtonWidth() const {
  return std::max(Scaled(kCustomButtonWidth), static_cast<int>(MeasureWindowText(FCustom).cx) + Scaled(20));
}

TFrmMain::THeader TFrmMain::HeaderAt(int AWidth) const {
  THeader header;
  header.Title = MeasureWindowText(FTitle);
  const int descriptionWidth =
      std::max(Scaled(40), AWidth - Scaled(kDescriptionLeft) - Scaled(kHeaderIcon) - 2 * Scaled(kMargin));
  header.Description = MeasureWindowText(FDescription, descriptionWidth);
  header.DescriptionTop = Scaled(kHeaderPad) + header.Title.cy + Scaled(4);
  header.Bottom =
      std::max(Scaled(kHeaderIcon) + 2 * Scaled(kHeaderPad),
               header.DescriptionTop + static_cast<int>(header.Description.cy) + Scaled(kHeaderPad));
  return header;
}

SIZE TFrmMain::MinimumClientSize() const {
  // Wide enough for the button row with a gap between the custom button and the others, for the notes,
  // which never wrap, and for the header's title beside the icon; high enough for the header at that
  // width, the notes (or a memo of a few lines) and the button row.
  int row = 2 * Scaled(kMargin) + CustomButtonWidth() + Scaled(kGap);
  for (HWND button : {FBack, FNext, FFinish, FCancel}) row += ButtonWidth(button) + Scaled(kGap);
  int notes = 0;
  int noteHeight = 0;
  for (const TcxZibLabel* label : {cxZibSicherungInfo1.get(), cxZibSicherungInfo2.get(),
                                   cxZibSicherungInfo3.get(), cxZibSicherungInfo4.get()}) {
    const SIZE size = MeasureWindowText(label->Handle());
    notes = std::max(notes, static_cast<int>(size.cx));
    noteHeight = std::max(noteHeight, static_cast<int>(size.cy));
  }
  const int title =
      Scaled(kTitleLeft) + MeasureWindowText(FTitle).cx + 2 * Scaled(kMargin) + Scaled(kHeaderIcon);
  const int width = std::max({row, notes + 2 * Scaled(kNoteLeft), title});

  const int notesHeight = Scaled(kNoteTop) + 3 * NoteStep() + noteHeight + Scaled(kMemoGap);
  const int memoHeight = 2 * Scaled(kMemoGap) + 3 * LineHeight() + 2 * GetSystemMetrics(SM_CYEDGE);
  const int band = 2 * Scaled(kMargin) + ButtonHeight();
  return {width, HeaderAt(width).Bottom + 2 + std::max(notesHeight, memoHeight) + band};
}

int TFrmMain::NoteStep() const { return std::max(Scaled(26), LineHeight() + Scaled(8)); }

void TFrmMain::Layout() {
  RECT client{};
  GetClientRect(Handle(), &client);
  const int width = client.right;
  const int height = client.bottom;
  const int margin = Scaled(kMargin);

  // The header band: title, the indented description, the icon at the right.
  const THeader header = HeaderAt(width);
  FHeaderBottom = header.Bottom;
  const int iconSize = Scaled(kHeaderIcon);
  MoveWindow(FTitle, Scaled(kTitleLeft), Scaled(kHeaderPad), header.Title.cx, header.Title.cy, FALSE);
  MoveWindow(FDescription, Scaled(kDescriptionLeft), header.DescriptionTop, header.Description.cx,
             header.Description.cy, FALSE);
  MoveWindow(FIconControl, width - margin - iconSize, (FHeaderBottom - iconSize) / 2, iconSize, iconSize,
             FALSE);

  // The button row: the custom button at the left end, the wizard's buttons at the right.
  const int buttonHeight = ButtonHeight();
  const int buttonTop = height - margin - buttonHeight;
  FButtonBandTop = buttonTop - margin;
  int x = width - margin;
  for (HWND button : {FCancel, FFinish, FNext, FBack}) {
    const int buttonWidth = ButtonWidth(button);
    x -= buttonWidth;
    MoveWindow(button, x, buttonTop, buttonWidth, buttonHeight, FALSE);
    x -= Scaled(kGap);
  }
  MoveWindow(FCustom, margin, buttonTop, CustomButtonWidth(), buttonHeight, FALSE);

  // The page between the bands: the notes from the top, one below the other; the memo fills the page.
  const int pageTop = FHeaderBottom + 2;
  int noteTop = pageTop + Scaled(kNoteTop);
  for (TcxZibLabel* label : {cxZibSicherungInfo1.get(), cxZibSicherungInfo2.get(), cxZibSicherungInfo3.get(),
                             cxZibSicherungInfo4.get()}) {
    const SIZE size = label->TextSize(width - 2 * Scaled(kNoteLeft));
    MoveWindow(label->Handle(), Scaled(kNoteLeft), noteTop, size.cx, size.cy, FALSE);
    noteTop += NoteStep();
  }
  const int memoTop = pageTop + Scaled(kMemoGap);
  MoveWindow(cxmStatus, margin, memoTop, std::max(0, width - 2 * margin),
             std::max(0, FButtonBandTop - Scaled(kMemoGap) - memoTop), FALSE);

  // A static keeps the pixels of its old size where it is not made larger, and a wrapped text lies
  // differently at another width: everything the layout placed is painted anew.
  RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void TFrmMain::PaintBands(HDC ADeviceContext) {
  RECT client{};
  GetClientRect(Handle(), &client);
  RECT header{0, 0, client.right, FHeaderBottom};
  FillRect(ADeviceContext, &header, GetSysColorBrush(COLOR_WINDOW));
  RECT headerEdge{0, FHeaderBottom, client.right, FHeaderBottom + 2};
  DrawEdge(ADeviceContext, &headerEdge, EDGE_ETCHED, BF_TOP);
  RECT buttonEdge{0, FButtonBandTop, client.right, FButtonBandTop + 2};
  DrawEdge(ADeviceContext, &buttonEdge, EDGE_ETCHED, BF_TOP);
}

void TFrmMain::ButtonClicked(int AId) {
  // While a modal dialog holds the wizard, no button of it can be pressed: a click that still arrives
  // (queued before, or sent by another program) would act under the dialog.
  if (!IsWindowEnabled(Handle())) return;
  // Escape arrives as Cancel whatever the button's state; the behaviour decides. Other buttons act
  // only when they can be pressed.
  if (AId != kCancelButtonId) {
    HWND button = GetDlgItem(Handle(), AId);
    if (!button || !IsWindowEnabled(button) || !IsWindowVisible(button)) return;
  }
  switch (AId) {
    case kBackButtonId:
    case kNextButtonId: {
      const bool back = AId == kBackButtonId;
      FBehaviour.dxWizardButtonClick(back ? TdxWizardControlButtonKind::wcbkBack
                                          : TdxWizardControlButtonKind::wcbkNext);
      const TWizardPage target = back ? TWizardPage::dxWillkommen : TWizardPage::dxStatus;
      if (!Handle() || FPage == target) return;
      SetActivePage(target);
      PageChanged();
      break;
    }
    case kFinishButtonId:
      FBehaviour.dxWizardButtonClick(TdxWizardControlButtonKind::wcbkFinish);
      break;
    case kCancelButtonId:
      FBehaviour.dxWizardButtonClick(TdxWizardControlButtonKind::wcbkCancel);
      break;
    case kCustomButtonId:
      FBehaviour.dxWizardCustomButton0Click();
      break;
    default:
      break;
  }
}

LRESULT TFrmMain::WndProc(UINT AMessage, WPARAM AWParam, LPARAM ALParam) {
  switch (AMessage) {
    case WM_COMMAND:
      if (HIWORD(AWParam) == BN_CLICKED) ButtonClicked(LOWORD(AWParam));
      return 0;
    case DM_GETDEFID:
      return MAKELRESULT(FPage == TWizardPage::dxWillkommen ? kNextButtonId : kFinishButtonId, DC_HASDEFID);
    case WM_SIZE:
      Layout();
      return 0;
    case WM_GETMINMAXINFO:
      // Sent before the controls exist, when the window is made.
      if (FCancel) {
        const SIZE minimum = MinimumClientSize();
        RECT frame{0, 0, minimum.cx, minimum.cy};
        AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(Handle(), GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongW(Handle(), GWL_EXSTYLE)));
        auto* limits = reinterpret_cast<MINMAXINFO*>(ALParam);
        limits->ptMinTrackSize = {frame.right - frame.left, frame.bottom - frame.top};
      }
      return DefaultHandler(AMessage, AWParam, ALParam);
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC context = BeginPaint(Handle(), &paint);
      PaintBands(context);
      EndPaint(Handle(), &paint);
      return 0;
    }
    case WM_CTLCOLORSTATIC: {
      auto context = reinterpret_cast<HDC>(AWParam);
      auto control = reinterpret_cast<HWND>(ALParam);
      for (TcxZibLabel* label : {cxZibSicherungInfo1.get(), cxZibSicherungInfo2.get(),
                                 cxZibSicherungInfo3.get(), cxZibSicherungInfo4.get()})
        if (label && label->Handle() == control)
          return reinterpret_cast<LRESULT>(label->ControlColor(context));
      // The header band and the read-only memo are white.
      SetTextColor(context, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(context, GetSysColor(COLOR_WINDOW));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    case WM_SHOWWINDOW:
      // The engine is made once the form is on the screen, so a failure box stands in front of it.
      if (AWParam && !FShown) {
        FShown = true;
        PostMessageW(Handle(), kFormShownMessage, 0, 0);
      }
      return DefaultHandler(AMessage, AWParam, ALParam);
    case kFormShownMessage:
      FBehaviour.FormShow();
      return 0;
    case WM_CLOSE:
      if (FBehaviour.FormCloseQuery()) DestroyWindow(Handle());
      return 0;
    case WM_QUERYENDSESSION:
      // A logoff or shutdown would cut the run off, leaving databases shut down, the product's services
      // stopped and a backup torn: refused while a run goes on, otherwise the session ends as usual.
      if (FBehaviour.RunGoesOn()) return FALSE;
      return DefaultHandler(AMessage, AWParam, ALParam);
    case WM_DESTROY:
      FBehaviour.FormDestroy();
      PostQuitMessage(0);
      return 0;
    default:
      return DefaultHandler(AMessage, AWParam, ALParam);
  }
}

void TFrmMain::PageChanged() {
  // For as long as the run goes on, Windows names the reason why the session cannot end yet.
  const bool run = FPage == TWizardPage::dxStatus && !FBehaviour.RunGoesOn();
  if (run) ShutdownBlockReasonCreate(Handle(), kRunBlocksSessionEnd);
  FBehaviour.dxWizardPageChanged();
  if (run && Handle()) ShutdownBlockReasonDestroy(Handle());
}

void TFrmMain::HandleDestroyed() {
  dxWizard = nullptr;
  FDialogs.SetOwner(nullptr);
}

void TFrmMain::ProcessMessages() { ::ProcessMessages(); }

void TFrmMain::Close() {
  if (Handle()) DestroyWindow(Handle());
}

std::optional<std::string> TFrmMain::PickFolder() {
  if (!flpndlgPath.Execute(Handle())) return std::nullopt;
  return flpndlgPath.FileName();
}

void TFrmMain::ShowFailure(const std::string& AMessage) { ::ShowFailure(Handle(), AMessage); }
