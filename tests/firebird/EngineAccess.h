#pragma once
// Reaches the engine's private connection checks from the tests, and a memo that keeps its lines.

#include <memory>
#include <string>
#include <vector>

#include "backup/DatabaseClient.h"
#include "backup/UBackupHelper.h"

class TBackupHelperTestAccess {
 public:
  static std::unique_ptr<IDatabaseConnection> OpenConnection(TBackupHelper& AEngine,
                                                             const std::string& AAlias) {
    return AEngine.OpenConnection(AAlias);
  }
  static int CountForeignAttachments(TBackupHelper& AEngine, IDatabaseConnection& AConnection) {
    return AEngine.CountForeignAttachments(AConnection);
  }
  static bool HasOpenConnections(TBackupHelper& AEngine, int AIndex) {
    return AEngine.HasOpenConnections(AIndex);
  }
  static void DisconnectForeignAttachments(TBackupHelper& AEngine, int AIndex) {
    AEngine.DisconnectForeignAttachments(AIndex);
  }
  static std::string ListForeignAttachments(TBackupHelper& AEngine, int AIndex) {
    return AEngine.ListForeignAttachments(AIndex);
  }
  static std::string GetProgramPath(TBackupHelper& AEngine) { return AEngine.GetProgramPath(); }
};

struct TMemo : IStatusLines {
  std::vector<std::string> Lines;
  void Add(const std::string& AEntry) override { Lines.push_back(AEntry); }
};
