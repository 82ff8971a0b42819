#pragma once
// The platform's modal message dialogs in German: the questions of the run and of the wizard, and the
// error box that ends every failure that leaves an event handler.

#include <QString>
#include <exception>
#include <string>

#include "backup/EngineHost.h"

// Throws away the keyboard and mouse input waiting for the program's windows (the other waiting events
// are handled): what was typed or clicked before a question was on the screen must not answer it.
void DiscardPendingInput();

// One modal QMessageBox centred on the screen; discards the input typed ahead of it; answers the button
// that closed it, mrNone otherwise.
TModalResult MessageDlg(const QString& AText, TMsgDlgType AType, TMsgDlgButtons AButtons,
                        TMsgDlgBtn ADefault);

// The box of the default failure handling: title "Fehler", the message, one "OK" button.
void ShowFailure(const QString& AMessage);
// ShowFailure for the exception being handled (call inside a catch block).
void ShowCurrentException();

class TQtMessageDialogs : public IMessageDialogs {
 public:
  TModalResult MessageDlg(const std::string& AText, TMsgDlgType AType, TMsgDlgButtons AButtons,
                          TMsgDlgBtn ADefault) override;
};
