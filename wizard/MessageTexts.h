#pragma once
// The German texts of the message dialogs, whatever draws them: the title of each kind, and the buttons
// in the order they stand in the row with the answer each gives.

#include "backup/EngineHost.h"

inline const char* MessageTitle(TMsgDlgType AType) {
  switch (AType) {
    case TMsgDlgType::mtWarning:
      return "Warnung";
    case TMsgDlgType::mtError:
      return "Fehler";
    case TMsgDlgType::mtInformation:
      return "Informationen";
    case TMsgDlgType::mtConfirmation:
      return "Bestätigen";
  }
  return "";
}

struct TMessageButton {
  TMsgDlgBtn Button;
  const char* Caption;
  TModalResult Result;
};

inline constexpr TMessageButton kMessageButtons[] = {
    {mbYes, "&Ja", TModalResult::mrYes},
    {mbNo, "&Nein", TModalResult::mrNo},
    {mbOK, "OK", TModalResult::mrOk},
    {mbCancel, "Abbrechen", TModalResult::mrCancel},
};
