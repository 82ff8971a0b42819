#pragma once
// The engine's log sink on the wizard's status memo, an EDIT control.

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>

#include "backup/EngineHost.h"

// The status memo as the engine's sink: one entry per call, an empty entry an empty line; the lines are
// joined with CRLF, appended at the end, and the memo scrolls to them.
//
// Putting text into an edit control and painting it cost more the more lines it holds (Wine's walks its
// list of lines every time), so that a long tool output would slow down with every entry. While entries
// keep coming, both steps are spaced out by their own cost: the entries that came meanwhile go into the
// control together, and the memo is painted as a whole. Every entry is in the control before the memo
// handles a message that reads or changes its text, selection or scrolling, and otherwise soon after
// through the memo's timer.
class TMemoLines : public IStatusLines {
 public:
  void Attach(HWND AMemo);
  void Add(const std::string& AEntry) override;
  // Puts the entries that wait into the control now.
  void PutPendingText();

 private:
  // Spaces out one step whose cost grows with the memo: the next is due a multiple of the last one's
  // duration after it began, but at most ALongest after. A step that has to wait is brought by the memo's
  // timer AId.
  class TPacer {
   public:
    TPacer(UINT_PTR AId, std::chrono::milliseconds ALongest) : FId(AId), FLongest(ALongest) {}
    bool Due() const { return std::chrono::steady_clock::now() >= FNext; }
    void Run(HWND AMemo, const std::function<void()>& AStep);
    void RunWhenDue(HWND AMemo);
    // Whether ATimer is this pacer's timer, which then stops.
    bool Fired(HWND AMemo, WPARAM ATimer);

   private:
    UINT_PTR FId;
    std::chrono::milliseconds FLongest;
    bool FArmed = false;
    std::chrono::steady_clock::time_point FNext;
  };

  static LRESULT CALLBACK MemoProc(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam, UINT_PTR,
                                   DWORD_PTR AMemoLines);

  HWND FMemo = nullptr;
  bool FHasLines = false;
  std::wstring FPending;  // entries not yet in the control, joined as they will stand there
  bool FPutSincePaint = false;
  // Text goes in at least four times a second: a put of more would keep the window from its messages too
  // long. A paint costs the same however much came; it may wait longer.
  TPacer FPuts{1, std::chrono::milliseconds(250)};
  TPacer FPaints{2, std::chrono::milliseconds(1000)};
};
