#pragma once
// What the tests of whole backup runs share: dialogs answered from a script that record what they were
// asked, and the pauses the run takes, recorded instead of slept.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backup/EngineHost.h"

namespace runtest {

// The status memo: keeps its entries.
struct TMemo : IStatusLines {
  std::vector<std::string> Lines;
  void Add(const std::string& AEntry) override { Lines.push_back(AEntry); }
};

// An expected memo: fixed entries, and places where a tool's console output stands: any number of
// entries up to the next fixed one, or, where a test knows it, exactly these lines with empty lines
// around and between them (the output comes in blocks, and how it is cut depends on timing). A fixed
// entry after known output is never empty.
class TExpectedMemo {
 public:
  TExpectedMemo& Line(const std::string& AEntry) {
    FItems.push_back({TKind::Line, AEntry, {}});
    return *this;
  }
  TExpectedMemo& ToolRun(const std::string& ACommandLine,
                         std::optional<std::vector<std::string>> AOutput = std::nullopt) {
    Line(ACommandLine).Line("");
    if (AOutput)
      FItems.push_back({TKind::Output, {}, *AOutput});
    else
      FItems.push_back({TKind::Any, {}, {}});
    return *this;
  }

  // Empty when the memo matches, else where it first differs.
  std::string Mismatch(const std::vector<std::string>& AMemo) const {
    std::size_t m = 0;
    const auto skipEmpty = [&] {
      while (m < AMemo.size() && AMemo[m].empty()) ++m;
    };
    for (std::size_t e = 0; e < FItems.size(); ++e) {
      const TItem& item = FItems[e];
      if (item.Kind == TKind::Any) {
        const TItem* next = e + 1 < FItems.size() ? &FItems[e + 1] : nullptr;
        while (m < AMemo.size() && (!next || next->Kind != TKind::Line || AMemo[m] != next->Text)) ++m;
        continue;
      }
      if (item.Kind == TKind::Output) {
        for (const std::string& line : item.Output) {
          skipEmpty();
          if (m >= AMemo.size()) return "memo ends before the tool output \"" + line + "\"";
          if (AMemo[m] != line)
            return "memo entry " + std::to_string(m) + " is \"" + AMemo[m] +
                   "\", expected the tool output \"" + line + "\"";
          ++m;
        }
        skipEmpty();
        continue;
      }
      if (m >= AMemo.size())
        return "memo ends before expected entry " + std::to_string(e) + ": \"" + item.Text + "\"";
      if (AMemo[m] != item.Text)
        return "memo entry " + std::to_string(m) + " is \"" + AMemo[m] + "\", expected \"" + item.Text + "\"";
      ++m;
    }
    if (m != AMemo.size()) return "memo goes on after the expected end with \"" + AMemo[m] + "\"";
    return {};
  }

 private:
  enum class TKind { Line, Any, Output };
  struct TItem {
    TKind Kind;
    std::string Text;
    std::vector<std::string> Output;
  };
  std::vector<TItem> FItems;
};

inline std::string Quoted(const std::string& AText) { return "\"" + AText + "\""; }

// The lines of a service group's stop or start, with the state text of each service.
inline void Group(TExpectedMemo& AMemo, bool AStart, bool AProduct, const std::vector<std::string>& AStates) {
  const std::string caption = AProduct ? "FenKestrel " : "Firebird ";
  AMemo.Line((AStart ? "Starte Dienste für " : "Beende Dienste für ") + caption);
  std::vector<std::string> roles = {" Server - Status: ", " Guardian - Status: "};
  if (AProduct) roles.insert(roles.begin(), " MobileService - Status: ");
  for (std::size_t i = 0; i < roles.size(); ++i) AMemo.Line(caption + roles[i] + AStates.at(i));
  AMemo.Line("");
}
inline void ProductStop(TExpectedMemo& AMemo) {
  Group(AMemo, false, true, {"Service beendet", "Service beendet", "Service beendet"});
}
inline void ProductStart(TExpectedMemo& AMemo) {
  Group(AMemo, true, true, {"Service gestartet", "Service gestartet", "Service gestartet"});
}
// The Firebird instance stopped and started again before the databases' steps.
inline void FirebirdRestart(TExpectedMemo& AMemo) {
  Group(AMemo, false, false, {"Service beendet", "Service beendet"});
  AMemo.Line("").Line("Starte Firebird zwecks Überprüfung...");
  Group(AMemo, true, false, {"Service gestartet", "Service gestartet"});
}
inline void Check(TExpectedMemo& AMemo, const std::string& AAlias) {
  AMemo.Line("Überprüfe " + AAlias + " auf offene Verbindungen.");
}

// One database's lines: the run's heading, then the four steps with their five tool runs. ABin ends
// with the separator; AExe is the tools' extension. With AGbakOutput the tools' output is known: gfix
// says nothing, gbak these lines.
inline void DatabaseSteps(TExpectedMemo& AMemo, const std::string& ABin, const std::string& AExe,
                          const std::string& ADatabase, const std::string& ABackupFile,
                          const std::optional<std::vector<std::string>>& AGbakOutput = std::nullopt) {
  const std::string gfix = Quoted(ABin + "gfix" + AExe);
  const std::string gbak = Quoted(ABin + "gbak" + AExe);
  const std::string account = " -user SYSDBA -password plumbcart";
  const std::string db = Quoted(ADatabase);
  std::optional<std::vector<std::string>> silent;
  if (AGbakOutput) silent.emplace();
  AMemo.Line("Sichere Datenbank:").Line(ADatabase).Line("");
  AMemo.Line("Schließe Datenbank: " + ADatabase).ToolRun(gfix + " -shut -force 0 " + db + account, silent);
  AMemo.Line("Reorganisiere Datenbank: " + ADatabase)
      .ToolRun(gfix + " -v -full " + db + account, silent)
      .ToolRun(gfix + " -mend -full " + db + account, silent);
  AMemo.Line("Erstelle Backup für Datenbank: " + ADatabase)
      .ToolRun(gbak + " -B -V -IG -Garbage -limbo " + db + " " + Quoted(ABackupFile) + account, AGbakOutput);
  AMemo.Line("Öffne Datenbank: " + ADatabase).ToolRun(gfix + " -online " + db + account, silent);
}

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
  explicit TScriptedDialogs(std::vector<TModalResult> AAnswers = {})
      : FAnswers(AAnswers.begin(), AAnswers.end()) {}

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
    "Es wurden noch offene Verbindungen gefunden! Soll versucht werden, die Verbindungen zu schließen? Es "
    "kann "
    "dabei zu Fehlern kommen!";
inline std::string Message3(const std::string& AList) {
  return "Folgende Verbindungen sind noch offen: \n\r" + AList;
}

inline const std::string kCancelled = "Backup wurde abgebrochen!";

// The error list of a run that found no databases.
inline const std::vector<std::string> kNoDatabasesFound = {
    "Keine Datenbanken für ein Backup gefunden.", "",
    "Achtung: Dieses Tool funktioniert nur mit einer Version 4 der Zeiterfassung.",
    "Stellen Sie sicher, dass eine Version 4 der Zeiterfassung installiert ist."};

}  // namespace runtest
