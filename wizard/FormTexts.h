#pragma once
// The form TFrmMain as the user sees it, whatever draws it: its caption and client area, the wizard's
// font, the pages' titles and descriptions, the four notes of page 1 and the buttons' captions (an
// ampersand marks the letter of a button's access key). UTF-8. The texts of the message dialogs are in
// MessageTexts.h.

#include "wizard/WizardFace.h"

inline constexpr const char* kFormCaption = "Brantmoor V4";
// The client area, in pixels at 96 pixels per inch; the wizard fills it.
inline constexpr int kFormClientWidth = 635;
inline constexpr int kFormClientHeight = 333;

// The wizard's own font, which the notes use as well.
inline constexpr const char* kWizardFontFamily = "Segoe UI";
inline constexpr int kWizardFontPoints = 9;

struct TPageTexts {
  const char* Title;
  const char* Description;
};

// The header of each page.
inline constexpr TPageTexts PageTexts(TWizardPage APage) {
  if (APage == TWizardPage::dxStatus) return {"Sicherung", "Sicherung der Datenbanken."};
  return {
      "Herzlich Willkommen!",
      "Das Programm hilft Ihnen bei der Migrierung Ihrer Datenbanken aus der Version 4 in die Version 5."};
}

// Page 1's notes, from the top: cxZibSicherungInfo1 to cxZibSicherungInfo4.
inline constexpr const char* kNotes[] = {
    "Bitte stellen Sie sicher, dass alle Anwendungen der Zeiterfassung geschlossen sind.",
    "Die bestehende Datenbank der Version 4 wird nicht verändert.",
    "Es wird aus der Datenbank der Version 4 eine Backupdatei zur Wiederherstellung in der Version 5 "
    "erzeugt.",
    "Trotzdem sollten Sie eine regelmäßige und aktuelle Sicherung ihrer Daten vorhalten können.",
};

inline constexpr const char* kBackCaption = "&Zurück";
inline constexpr const char* kNextCaption = "&Weiter";
inline constexpr const char* kCancelCaption = "&Abbruch";
inline constexpr const char* kFinishCaption = "&Fertig";
inline constexpr const char* kHelpCaption = "&Hilfe";
// Custom button 0, at the left end of the button row.
inline constexpr const char* kCustomButtonCaption = "Backuppfad wählen";
inline constexpr int kCustomButtonWidth = 120;
