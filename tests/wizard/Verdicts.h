#pragma once
// The verdicts a run ends the memo with.

#include <string>
#include <vector>

// A run without databases: the heading, an empty line and the engine's four lines.
inline const std::vector<std::string> kNoDatabasesVerdict = {
    "Sichern der Datenbanken nicht erfolgreich:",
    "",
    "Keine Datenbanken für ein Backup gefunden.",
    "",
    "Achtung: Dieses Tool funktioniert nur mit einer Version 4 der Zeiterfassung.",
    "Stellen Sie sicher, dass eine Version 4 der Zeiterfassung installiert ist.",
};

// A successful run with its backup folder.
inline std::vector<std::string> SuccessVerdict(const std::string& AFolder) {
  return {"",
          "",
          "",
          "",
          "",
          "Sichern der Datenbanken erfolgreich.",
          "Backups können unter folgendem Pfad gefunden werden: ",
          "",
          "\"" + AFolder + "\""};
}
