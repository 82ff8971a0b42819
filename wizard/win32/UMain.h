#pragma once
// TFrmMain: the program's only window, a two-page wizard built from plain Win32 controls. Page 1
// greets and explains; every arrival on page 2 runs one backup. What the form does is
// TWizardBehaviour's; this is its Win32 face.
//
// The window: class "TFrmMain", its texts and size from FormTexts.h. A white header band with the page's
// title, description and the program's icon; page 1's four notes (TcxZibLabel); page 2's memo, an EDIT
// with the identifier kStatusMemoId; the button row with the custom button at the left and Back, Next,
// Finish and Cancel at the right.

#include <windows.h>

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "backup/EngineHost.h"
#include "wizard/WizardBehaviour.h"
#include "wizard/WizardFace.h"
#include "wizard/win32/Dialogs.h"
#include "wizard/win32/FileOpenDialog.h"
#include "wizard/win32/Fonts.h"
#include "wizard/win32/StatusMemo.h"
#include "wizard/win32/UWrapper.h"
#include "wizard/win32/Window.h"

// The window class of the form, by which another program finds it.
inline constexpr const wchar_t* kFormClassName = L"TFrmMain";

// Control identifiers.
inline constexpr int kStatusMemoId = 1001;
inline constexpr int kHeaderTitleId = 1010;
inline constexpr int kHeaderDescriptionId = 1011;
inline constexpr int kHeaderIconId = 1012;
inline constexpr int kFirstNoteId = 1021;  // the four notes: 1021 to 1024
inline constexpr int kBackButtonId = 1031;
inline constexpr int kNextButtonId = 1032;
inline constexpr int kFinishButtonId = 1033;
inline constexpr int kCustomButtonId = 1034;
inline constexpr int kCancelButtonId = IDCANCEL;  // Escape is Cancel

class TFrmMain : public TWindow, private IWizardFace {
 public:
  // AHost: the engine's seams (tests hand in their own); empty members are the platform's.
  explicit TFrmMain(TBackupHost AHost = {});
  ~TFrmMain() override;

  // Shows the form; its first show makes the engine.
  void Show(int AShowCommand = SW_SHOWNORMAL);

  // Components.
  HWND dxWizard = nullptr;
  HWND cxmStatus = nullptr;
  std::unique_ptr<TcxZibLabel> cxZibSicherungInfo1;
  std::unique_ptr<TcxZibLabel> cxZibSicherungInfo2;
  std::unique_ptr<TcxZibLabel> cxZibSicherungInfo3;
  std::unique_ptr<TcxZibLabel> cxZibSicherungInfo4;
  TFileOpenDialog flpndlgPath;

 protected:
  LRESULT WndProc(UINT AMessage, WPARAM AWParam, LPARAM ALParam) override;
  void HandleDestroyed() override;

 private:
  friend class TFrmMainTestAccess;

  // IWizardFace
  TWizardPage ActivePage() const override { return FPage; }
  void SetButtonEnabled(TWizardButton AButton, bool AEnabled) override;
  IStatusLines& StatusLines() override { return FStatusLines; }
  IMessageDialogs& Dialogs() override { return FDialogs; }
  void ProcessMessages() override;
  void Close() override;
  std::optional<std::string> PickFolder() override;
  void ShowFailure(const std::string& AMessage) override;

  void CreateControls();
  // AText is UTF-8; nullptr for none.
  HWND CreateControl(const wchar_t* AClass, const char* AText, DWORD AStyle, int AId, HFONT AFont);
  // The wizard control's own part: the page, its header and controls, the buttons' states.
  void SetActivePage(TWizardPage APage);
  void UpdateButtons();
  void Layout();
  // The header band at a client width: its texts' sizes, where the description starts, its height.
  struct THeader {
    SIZE Title;
    SIZE Description;
    int DescriptionTop;
    int Bottom;
  };
  THeader HeaderAt(int AWidth) const;
  // The smallest client area in which no control covers another or leaves the window.
  SIZE MinimumClientSize() const;
  int LineHeight() const;
  int ButtonHeight() const;
  int CustomButtonWidth() const;
  int NoteStep() const;
  void PaintBands(HDC ADeviceContext);
  void ButtonClicked(int AId);
  // The behaviour's page change; a run blocks the end of the session.
  void PageChanged();
  // The page's header band ends here; the button row's band starts at FButtonBandTop.
  int FHeaderBottom = 0;
  int FButtonBandTop = 0;

  TWizardPage FPage = TWizardPage::dxWillkommen;
  // What the behaviour asked for; the page may disable a button on top (Back on page 1, Next on page 2).
  std::array<bool, 4> FEnabled{true, true, true, true};
  bool FShown = false;

  TFontHandle FFont;
  TFontHandle FTitleFont;
  HICON FIcon = nullptr;
  HWND FTitle = nullptr;
  HWND FDescription = nullptr;
  HWND FIconControl = nullptr;
  HWND FBack = nullptr;
  HWND FNext = nullptr;
  HWND FFinish = nullptr;
  HWND FCancel = nullptr;
  HWND FCustom = nullptr;

  TMemoLines FStatusLines;
  TWin32MessageDialogs FDialogs;
  TWizardBehaviour FBehaviour;
};
