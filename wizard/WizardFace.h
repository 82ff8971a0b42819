#pragma once
// What the wizard form's behaviour (TWizardBehaviour) needs of its widgets. Each toolkit's form
// implements it once: wizard/qt/ with Qt, wizard/win32/ with plain Win32. No toolkit header belongs here.

#include <optional>
#include <string>

#include "backup/EngineHost.h"

// The wizard's two pages, in their order.
enum class TWizardPage { dxWillkommen, dxStatus };

// The buttons of the wizard's row that the behaviour locks during a run; Custom0 is "Backuppfad wählen".
enum class TWizardButton { Finish, Back, Cancel, Custom0 };

// The kinds of the wizard's own buttons, as a click reports them.
enum class TdxWizardControlButtonKind { wcbkBack, wcbkNext, wcbkCancel, wcbkHelp, wcbkFinish };

class IWizardFace {
 public:
  virtual ~IWizardFace() = default;

  // The page the wizard shows now.
  virtual TWizardPage ActivePage() const = 0;
  // Enables or disables one button; Next and Help are never asked for.
  virtual void SetButtonEnabled(TWizardButton AButton, bool AEnabled) = 0;
  // The status memo cxmStatus: append one entry, an empty entry is an empty line. The engine writes
  // its log into it as well.
  virtual IStatusLines& StatusLines() = 0;
  // The modal message dialog: German title and buttons, centred on the screen.
  virtual IMessageDialogs& Dialogs() = 0;
  // Handles the window messages that are waiting, then returns.
  virtual void ProcessMessages() = 0;
  // Closes the form, which ends the message loop. Called only when no run is going on.
  virtual void Close() = 0;
  // Shows the folder picker flpndlgPath modally: the chosen folder's full path, nothing when cancelled.
  virtual std::optional<std::string> PickFolder() = 0;
  // The box of the default failure handling: title "Fehler", the message, one "OK" button; modal.
  virtual void ShowFailure(const std::string& AMessage) = 0;
};
