#pragma once
// Reaches the engine's service-group operations from the tests.

#include <cstdint>
#include <string>

#include "backup/UBackupHelper.h"

class TBackupHelperTestAccess {
 public:
  static std::string Caption(const TBackupHelper& AEngine, std::uint8_t AGroup) {
    return AEngine.ServiceGroupCaption(AGroup);
  }
  static void Start(TBackupHelper& AEngine, std::uint8_t AGroup) { AEngine.StartServices(AGroup); }
  static bool Stop(TBackupHelper& AEngine, std::uint8_t AGroup) { return AEngine.StopServices(AGroup); }
};
