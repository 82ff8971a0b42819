#pragma once
// The modal message dialogs in German, whatever the language of Windows: a window of our own (class
// "TMessageForm") with the German title of its kind as caption, the kind's system icon, the text and
// the buttons "&Ja", "&Nein", "OK", "Abbrechen" in that order as asked for. Owned by the wizard, which is
// disabled while the dialog is shown; centred on the screen.

#include <windows.h>

#include <string>

#include "backup/EngineHost.h"

// Control identifiers of the dialog's text and icon; the buttons are IDYES, IDNO, IDOK and IDCANCEL.
inline constexpr int kMessageTextId = 1002;
inline constexpr int kMessageIconId = 1003;

// One modal dialog; answers the button that closed it. Escape and the close box answer Cancel, else No,
// else the only button; mrNone when nothing can answer.
TModalResult MessageDlg(HWND AOwner, const std::string& AText, TMsgDlgType AType, TMsgDlgButtons AButtons,
                        TMsgDlgBtn ADefault);

// The box of the default failure handling: title "Fehler", the message, one "OK" button.
void ShowFailure(HWND AOwner, const std::string& AMessage);

// The dialogs of one owner window, for the engine and the wizard's behaviour.
class TWin32MessageDialogs : public IMessageDialogs {
 public:
  void SetOwner(HWND AOwner) { FOwner = AOwner; }
  TModalResult MessageDlg(const std::string& AText, TMsgDlgType AType, TMsgDlgButtons AButtons,
                          TMsgDlgBtn ADefault) override;

 private:
  HWND FOwner = nullptr;
};
