#pragma once
// A face without widgets for the wizard's behaviour: it writes down everything it is asked, in order,
// answers the dialogs and the folder picker from a script, and plays the wizard control's own part
// (Back and Next change the page, then report the change).

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "wizard/WizardBehaviour.h"
#include "wizard/WizardFace.h"

inline const char* NameOf(TWizardButton AButton) {
  switch (AButton) {
    case TWizardButton::Finish:
      return "Finish";
    case TWizardButton::Back:
      return "Back";
    case TWizardButton::Cancel:
      return "Cancel";
    case TWizardButton::Custom0:
      return "Custom0";
  }
  return "?";
}

class TFakeWizardFace : public IWizardFace, public IStatusLines, public IMessageDialogs {
 public:
  struct TQuestion {
    std::string Text;
    TMsgDlgType Type;
    TMsgDlgButtons Buttons;
    TMsgDlgBtn Default;
  };

  // Everything the behaviour did through the face, in order: "Back off", "pump", "memo: <entry>",
  // "ask: <text>", "pick", "close", "failure: <message>".
  std::vector<std::string> Log;
  std::vector<std::string> Memo;
  std::vector<TQuestion> Questions;
  std::vector<std::string> Failures;
  TWizardPage Page = TWizardPage::dxWillkommen;
  std::map<TWizardButton, bool> Enabled = {{TWizardButton::Finish, true},
                                           {TWizardButton::Back, true},
                                           {TWizardButton::Cancel, true},
                                           {TWizardButton::Custom0, true}};
  bool Closed = false;
  int Pumps = 0;
  // Questions and pickers that came without a scripted answer.
  int Unexpected = 0;

  // Scripts: the next question's answer; the next picker's folder (nothing: cancelled).
  std::deque<TModalResult> Answers;
  std::deque<std::optional<std::string>> Folders;
  // Run inside a pump, a question or a picker (to act while a run goes on, or to fail).
  std::function<void()> OnPump;
  std::function<void()> OnAsk;
  std::function<void()> OnPick;

  TWizardPage ActivePage() const override { return Page; }
  void SetButtonEnabled(TWizardButton AButton, bool AEnabled) override {
    Enabled[AButton] = AEnabled;
    Log.push_back(std::string(NameOf(AButton)) + (AEnabled ? " on" : " off"));
  }
  IStatusLines& StatusLines() override { return *this; }
  IMessageDialogs& Dialogs() override { return *this; }
  void ProcessMessages() override {
    ++Pumps;
    Log.push_back("pump");
    if (OnPump) OnPump();
  }
  void Close() override {
    Log.push_back("close");
    Closed = true;
  }
  std::optional<std::string> PickFolder() override {
    Log.push_back("pick");
    if (OnPick) OnPick();
    if (Folders.empty()) {
      ++Unexpected;
      return std::nullopt;
    }
    std::optional<std::string> folder = Folders.front();
    Folders.pop_front();
    return folder;
  }
  void ShowFailure(const std::string& AMessage) override {
    Log.push_back("failure: " + AMessage);
    Failures.push_back(AMessage);
  }

  void Add(const std::string& AEntry) override {
    Log.push_back("memo: " + AEntry);
    Memo.push_back(AEntry);
  }

  TModalResult MessageDlg(const std::string& AText, TMsgDlgType AType, TMsgDlgButtons AButtons,
                          TMsgDlgBtn ADefault) override {
    Log.push_back("ask: " + AText);
    Questions.push_back({AText, AType, AButtons, ADefault});
    if (OnAsk) OnAsk();
    if (Answers.empty()) {
      ++Unexpected;
      return TModalResult::mrNone;
    }
    const TModalResult answer = Answers.front();
    Answers.pop_front();
    return answer;
  }

  bool AllLocked() const {
    for (const auto& [button, enabled] : Enabled)
      if (enabled) return false;
    return true;
  }
  bool AllFree() const {
    for (const auto& [button, enabled] : Enabled)
      if (!enabled) return false;
    return true;
  }
};

// A form: the fake face with its behaviour, and what the wizard control and the window do around them.
struct TFakeForm {
  explicit TFakeForm(TBackupHost AHost = {}) : Behaviour(Face, std::move(AHost)) {}

  // A button of the wizard control: the handler first, then the control's own action.
  void Click(TdxWizardControlButtonKind AKind) {
    Behaviour.dxWizardButtonClick(AKind);
    if (AKind == TdxWizardControlButtonKind::wcbkNext && Face.Page == TWizardPage::dxWillkommen) {
      Face.Page = TWizardPage::dxStatus;
      Behaviour.dxWizardPageChanged();
    } else if (AKind == TdxWizardControlButtonKind::wcbkBack && Face.Page == TWizardPage::dxStatus) {
      Face.Page = TWizardPage::dxWillkommen;
      Behaviour.dxWizardPageChanged();
    }
  }
  void Next() { Click(TdxWizardControlButtonKind::wcbkNext); }
  void Back() { Click(TdxWizardControlButtonKind::wcbkBack); }

  // The window's close box: the window closes when the behaviour lets it.
  bool CloseBox() {
    if (!Behaviour.FormCloseQuery()) return false;
    Face.Log.push_back("closed by the close box");
    Face.Closed = true;
    return true;
  }

  TBackupHelper* Engine() { return Behaviour.BackupHelper(); }

  // The log from entry AFrom on.
  std::vector<std::string> LogFrom(std::size_t AFrom) const {
    return {Face.Log.begin() + static_cast<std::ptrdiff_t>(std::min(AFrom, Face.Log.size())), Face.Log.end()};
  }

  TFakeWizardFace Face;
  TWizardBehaviour Behaviour;
};

// The face's log of a locked stretch: the lock in its order, what came between, the unlock.
inline std::vector<std::string> Locked(const std::vector<std::string>& AInside) {
  std::vector<std::string> log = {"Finish off", "Back off", "Cancel off", "Custom0 off"};
  log.insert(log.end(), AInside.begin(), AInside.end());
  for (const char* entry : {"Finish on", "Back on", "Cancel on", "Custom0 on"}) log.push_back(entry);
  return log;
}

inline std::vector<std::string> MemoLog(const std::vector<std::string>& AEntries) {
  std::vector<std::string> log;
  for (const std::string& entry : AEntries) log.push_back("memo: " + entry);
  return log;
}
