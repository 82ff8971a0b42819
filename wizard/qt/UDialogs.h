#pragma once
// The platform's modal message dialogs in German: the questions of the run and of the wizard, and the
// error box that ends every failure that leaves an event handler.

#include <QString>
#include <exception>
#include <string>

#include "backup/EngineHost.h"

// One modal QMessageBox centred on the screen; answers the button that closed it, mrNone otherwise.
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
