#pragma once
// Reaches the engine's private maintenance steps; one definition per test program.

#include "backup/UBackupHelper.h"

class TBackupHelperTestAccess {
 public:
  static void ShutDownDatabase(TBackupHelper& AEngine, int AIndex) { AEngine.ShutDownDatabase(AIndex); }
  static void ValidateAndMendDatabase(TBackupHelper& AEngine, int AIndex) {
    AEngine.ValidateAndMendDatabase(AIndex);
  }
  static void BackupDatabase(TBackupHelper& AEngine, int AIndex) { AEngine.BackupDatabase(AIndex); }
  static void BringDatabaseOnline(TBackupHelper& AEngine, int AIndex) { AEngine.BringDatabaseOnline(AIndex); }

  // The four steps over every database, as one run takes them.
  static void RunSteps(TBackupHelper& AEngine) {
    AEngine.FBackupFilesOfRun.clear();
    for (int i = 0; i < static_cast<int>(AEngine.FDatenbank->size()); ++i) {
      AEngine.ShutDownDatabase(i);
      AEngine.ValidateAndMendDatabase(i);
      AEngine.BackupDatabase(i);
      AEngine.BringDatabaseOnline(i);
    }
  }
};
