#include "wizard/win32/StatusMemo.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/win32/Utf16Text.h"

namespace {

// While entries keep coming, a paced step takes about an eighth of the time at most.
constexpr int kPaceShare = 8;

// Lines of an entry end in CRLF, as the edit control breaks lines.
std::wstring WithCrLf(const std::wstring& AText) {
  std::wstring result;
  result.reserve(AText.size());
  for (std::size_t i = 0; i < AText.size(); ++i) {
    const wchar_t c = AText[i];
    if (c == L'\r' || c == L'\n') {
      result += L"\r\n";
      if (c == L'\r' && i + 1 < AText.size() && AText[i + 1] == L'\n') ++i;
    } else {
      result += c;
    }
  }
  return result;
}

// Messages that read or change the memo's text, selection or scrolling: the edit messages, the text
// messages, and the keyboard and mouse input.
bool NeedsAllEntries(UINT AMessage) {
  return (AMessage >= EM_GETSEL && AMessage <= EM_GETIMESTATUS) || AMessage == WM_GETTEXT ||
         AMessage == WM_GETTEXTLENGTH || AMessage == WM_SETTEXT || AMessage == WM_COPY ||
         AMessage == WM_VSCROLL || (AMessage >= WM_KEYFIRST && AMessage <= WM_KEYLAST) ||
         (AMessage >= WM_LBUTTONDOWN && AMessage <= WM_MOUSELAST);
}

}  // namespace

void TMemoLines::TPacer::Run(HWND AMemo, const std::function<void()>& AStep) {
  if (FArmed) KillTimer(AMemo, FId);
  FArmed = false;
  const auto start = std::chrono::steady_clock::now();
  AStep();
  const auto cost = std::chrono::steady_clock::now() - start;
  FNext = start + std::min<std::chrono::steady_clock::duration>(cost * kPaceShare, FLongest);
}

void TMemoLines::TPacer::RunWhenDue(HWND AMemo) {
  if (FArmed) return;
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(FNext - std::chrono::steady_clock::now());
  FArmed = SetTimer(AMemo, FId, static_cast<UINT>(std::max<long long>(wait.count(), 1)), nullptr) != 0;
}

bool TMemoLines::TPacer::Fired(HWND AMemo, WPARAM ATimer) {
  if (ATimer != FId) return false;
  KillTimer(AMemo, FId);
  FArmed = false;
  return true;
}

void TMemoLines::Attach(HWND AMemo) {
  FMemo = AMemo;
  SetWindowSubclass(FMemo, MemoProc, 0, reinterpret_cast<DWORD_PTR>(this));
}

void TMemoLines::Add(const std::string& AEntry) {
  if (FHasLines) FPending += L"\r\n";
  FPending += WithCrLf(WideFromUtf8(AEntry));
  FHasLines = true;
  if (FPuts.Due())
    PutPendingText();
  else
    FPuts.RunWhenDue(FMemo);
}

void TMemoLines::PutPendingText() {
  if (FPending.empty()) return;
  // Taken out first: the messages sent below come back through MemoProc.
  const std::wstring text = std::move(FPending);
  FPending.clear();
  FPuts.Run(FMemo, [&] {
    // Appended at the end without touching what is there, then shown. The caret is set only when it is
    // elsewhere (the user clicked into the memo), the memo scrolled only when the replacement has not
    // brought the end into view by itself.
    const DWORD end = static_cast<DWORD>(GetWindowTextLengthW(FMemo));
    DWORD start = 0, stop = 0;
    SendMessageW(FMemo, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&stop));
    if (start != end || stop != end) SendMessageW(FMemo, EM_SETSEL, end, end);
    SendMessageW(FMemo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    SCROLLINFO scroll{};
    scroll.cbSize = sizeof scroll;
    scroll.fMask = SIF_POS | SIF_PAGE | SIF_RANGE;
    if (!GetScrollInfo(FMemo, SB_VERT, &scroll) ||
        scroll.nPos + static_cast<int>(scroll.nPage) <= scroll.nMax)
      SendMessageW(FMemo, EM_SCROLLCARET, 0, 0);
  });
  FPutSincePaint = true;
}

LRESULT CALLBACK TMemoLines::MemoProc(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam, UINT_PTR,
                                      DWORD_PTR AMemoLines) {
  auto* self = reinterpret_cast<TMemoLines*>(AMemoLines);
  switch (AMessage) {
    case WM_TIMER:
      if (self->FPuts.Fired(AWindow, AWParam)) {
        self->PutPendingText();
        return 0;
      }
      if (self->FPaints.Fired(AWindow, AWParam)) {
        InvalidateRect(AWindow, nullptr, TRUE);
        return 0;
      }
      break;
    case WM_PAINT: {
      // A paint that falls due too soon after the last one waits; the whole memo is painted then.
      if (self->FPutSincePaint && !self->FPaints.Due()) {
        ValidateRect(AWindow, nullptr);
        self->FPaints.RunWhenDue(AWindow);
        return 0;
      }
      self->FPutSincePaint = false;
      LRESULT result = 0;
      self->FPaints.Run(AWindow, [&] { result = DefSubclassProc(AWindow, AMessage, AWParam, ALParam); });
      return result;
    }
    case WM_NCDESTROY:
      RemoveWindowSubclass(AWindow, MemoProc, 0);
      break;
    default:
      if (NeedsAllEntries(AMessage)) self->PutPendingText();
      break;
  }
  return DefSubclassProc(AWindow, AMessage, AWParam, ALParam);
}
