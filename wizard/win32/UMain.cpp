#include "wizard/win32/UMain.h"

#include <commctrl.h>

#include <algorithm>
#include <stdexcept>

#include "wizard/win32/UApplication.h"

namespace {

constexpr UINT kFormShownMessage = WM_APP + 1;

struct TPageTexts {
  const wchar_t* Title;
  const wchar_t* Description;
};

TPageTexts TextsOf(TWizardPage APage) {
  if (APage == TWizardPage::dxStatus) return {L"Sicherung", L"Sicherung der Datenbanken."};
  return {
      L"Herzlich Willkommen!",
      L"Das Programm hilft Ihnen bei der Migrierung Ihrer Datenbanken aus der Version 4 in die Version 5."};
}

const wchar_t* const kNotes[] = {
    L"Bitte stellen Sie sicher, dass alle Anwendungen der Zeiterfassung geschlossen sind.",
    L"Die bestehende Datenbank der Version 4 wird nicht verändert.",
    L"Es wird aus der Datenbank der Version 4 eine Backupdatei zur Wiederherstellung in der Version 5 "
    L"erzeugt.",
    L"Trotzdem sollten Sie eine regelmäßige und aktuelle Sicherung ihrer Daten vorhalten können.",
};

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

  RECT frame{0, 0, Scaled(635), Scaled(333)};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_CONTROLPARENT);
  CreateHandle(L"TFrmMain", L"Brantmoor V4", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT,
               CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, nullptr,
               bigIcon, smallIcon);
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

HWND TFrmMain::CreateControl(const wchar_t* AClass, const wchar_t* AText, DWORD AStyle, int AId,
                             HFONT AFont) {
  HWND control =
      CreateWindowExW(0, AClass, AText, WS_CHILD | AStyle, 0, 0, 0, 0, Handle(),
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(AId)), GetModuleHandleW(nullptr), nullptr);
  if (!control) throw std::runtime_error("Ein Steuerelement des Assistenten konnte nicht angelegt werden.");
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(AFont), FALSE);
  return control;
}

void TFrmMain::CreateControls() {
  FTitle = CreateControl(L"STATIC", L"", WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX, kHeaderTitleId,
                         FTitleFont.Get());
  FDescription =
      CreateControl(L"STATIC", L"", WS_VISIBLE | SS_LEFT | SS_NOPREFIX, kHeaderDescriptionId, FFont.Get());
  FIconControl = CreateControl(L"STATIC", nullptr, WS_VISIBLE | SS_ICON, kHeaderIconId, nullptr);
  SendMessageW(FIconControl, STM_SETICON, reinterpret_cast<WPARAM>(FIcon), 0);

  // Page 1's notes, set attribute by attribute as a stored form does: the look-and-feel stays the default.
  std::unique_ptr<TcxZibLabel>* notes[] = {&cxZibSicherungInfo1, &cxZibSicherungInfo2, &cxZibSicherungInfo3,
                                           &cxZibSicherungInfo4};
  const LOGFONTW font = WizardFont();
  for (int i = 0; i < 4; ++i) {
    auto label = std::make_unique<TcxZibLabel>(Handle(), kFirstNoteId + i, kNotes[i]);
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
  cxmStatus = CreateControl(L"EDIT", L"",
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
  FCustom = CreateControl(L"BUTTON", L"Backuppfad wählen", button, kCustomButtonId, FFont.Get());
  FBack = CreateControl(L"BUTTON", L"&Zurück", button, kBackButtonId, FFont.Get());
  FNext = CreateControl(L"BUTTON", L"&Weiter", button, kNextButtonId, FFont.Get());
  FFinish = CreateControl(L"BUTTON", L"&Fertig", button, kFinishButtonId, FFont.Get());
  FCancel = CreateControl(L"BUTTON", L"&Abbruch", button, kCancelButtonId, FFont.Get());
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
  const TPageTexts texts = TextsOf(APage);
  SetWindowTextW(FTitle, texts.Title);
  SetWindowTextW(FDescription, texts.Description);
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

void TFrmMain::Layout() {
  RECT client{};
  GetClientRect(Handle(), &client);
  const int width = client.right;
  const int height = client.bottom;
  const int margin = Scaled(11);
  const int gap = Scaled(6);
  const int line = MeasureText(FFont.Get(), L"Ag").cy;

  // The header band: title, the indented description, the icon at the right.
  const int pad = Scaled(8);
  const int iconSize = Scaled(48);
  const int titleLeft = Scaled(15);
  const int descriptionLeft = Scaled(30);
  const SIZE title = MeasureWindowText(FTitle);
  const int descriptionWidth = std::max(Scaled(40), width - descriptionLeft - iconSize - 2 * margin);
  const SIZE description = MeasureWindowText(FDescription, descriptionWidth);
  const int descriptionTop = pad + title.cy + Scaled(4);
  FHeaderBottom = std::max(iconSize + 2 * pad, descriptionTop + static_cast<int>(description.cy) + pad);
  MoveWindow(FTitle, titleLeft, pad, title.cx, title.cy, TRUE);
  MoveWindow(FDescription, descriptionLeft, descriptionTop, description.cx, description.cy, TRUE);
  MoveWindow(FIconControl, width - margin - iconSize, (FHeaderBottom - iconSize) / 2, iconSize, iconSize,
             TRUE);

  // The button row: the custom button at the left end, the wizard's buttons at the right.
  const int buttonHeight = std::max(Scaled(23), line + Scaled(10));
  const int buttonTop = height - margin - buttonHeight;
  FButtonBandTop = buttonTop - margin;
  int x = width - margin;
  for (HWND button : {FCancel, FFinish, FNext, FBack}) {
    const int buttonWidth = ButtonWidth(button);
    x -= buttonWidth;
    MoveWindow(button, x, buttonTop, buttonWidth, buttonHeight, TRUE);
    x -= gap;
  }
  const int customWidth = std::max(Scaled(120), static_cast<int>(MeasureWindowText(FCustom).cx) + Scaled(20));
  MoveWindow(FCustom, margin, buttonTop, customWidth, buttonHeight, TRUE);

  // The page between the bands: the notes from the top, one below the other; the memo fills the page.
  const int pageTop = FHeaderBottom + 2;
  const int step = std::max(Scaled(26), line + Scaled(8));
  int noteTop = pageTop + Scaled(12);
  for (TcxZibLabel* label : {cxZibSicherungInfo1.get(), cxZibSicherungInfo2.get(), cxZibSicherungInfo3.get(),
                             cxZibSicherungInfo4.get()}) {
    const SIZE size = label->TextSize(width - 2 * Scaled(12));
    MoveWindow(label->Handle(), Scaled(12), noteTop, size.cx, size.cy, TRUE);
    noteTop += step;
  }
  const int memoTop = pageTop + Scaled(8);
  MoveWindow(cxmStatus, margin, memoTop, std::max(0, width - 2 * margin),
             std::max(0, FButtonBandTop - Scaled(8) - memoTop), TRUE);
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
      FBehaviour.dxWizardPageChanged();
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
      InvalidateRect(Handle(), nullptr, TRUE);
      return 0;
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
    case WM_DESTROY:
      FBehaviour.FormDestroy();
      PostQuitMessage(0);
      return 0;
    default:
      return DefaultHandler(AMessage, AWParam, ALParam);
  }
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
