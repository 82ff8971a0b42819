#pragma once
// What the tests of whole backup runs share: dialogs answered from a script that record what they were
// asked, and the pauses the run takes, recorded instead of slept.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "backup/EngineHost.h"

namespace runtest {

struct TAskedDialog {
  std::string Text;
  TMsgDlgType Type;
  TMsgDlgButtons Buttons;
  TMsgDlgBtn Default;
};

// Answers each dialog with the next scripted answer; a dialog beyond the script is a failure and is
// answered with Cancel, so a run that asks too often still ends.
class TScriptedDialogs : public IMessageDialogs {
 public:
  explicit TScriptedDialogs(std::vector<TModalResult> AAnswers = {}) : FAnswers(AAnswers.begin(), AAnswers.end()) {}

  TModalResult MessageDlg(const std::string& AText, TMsgDlgType AType, TMsgDlgButtons AButtons,
                          TMsgDlgBtn ADefault) override {
    Asked.push_back({AText, AType, AButtons, ADefault});
    if (FAnswers.empty()) {
      ADD_FAILURE() << "unexpected dialog: " << AText;
      return TModalResult::mrCancel;
    }
    const TModalResult answer = FAnswers.front();
    FAnswers.pop_front();
    return answer;
  }

  std::size_t Unanswered() const { return FAnswers.size(); }
  std::vector<TAskedDialog> Asked;

 private:
  std::deque<TModalResult> FAnswers;
};

// The run's clock: records every pause; AOnPause may act while the run would sleep.
class TRecordedPauses {
 public:
  std::function<void(std::uint32_t)> Sleep() {
    return [this](std::uint32_t AMilliseconds) {
      Pauses.push_back(AMilliseconds);
      if (OnPause) OnPause(Pauses.size());
    };
  }
  std::vector<std::uint32_t> Pauses;
  std::function<void(std::size_t)> OnPause;  // gets the number of the pause, from 1
};

// The texts of the three dialogs of the run's connection checks.
inline std::string Question1(const std::string& AAlias) {
  return "Es bestehen noch Verbindungen zur Datenbank: " + AAlias +
         ". Stellen Sie sicher, dass kein Zugriff mehr auf die Datenbank besteht. Fortfahren?";
}
inline const std::string kQuestion2 =
    "Es wurden noch offene Verbindungen gefunden! Soll versucht werden, die Verbindungen zu schließen? Es kann "
    "dabei zu Fehlern kommen!";
inline std::string Message3(const std::string& AList) { return "Folgende Verbindungen sind noch offen: \n\r" + AList; }

inline const std::string kCancelled = "Backup wurde abgebrochen!";

}  // namespace runtest
