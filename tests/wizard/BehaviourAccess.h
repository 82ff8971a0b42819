#pragma once
// What the tests look at inside the wizard's behaviour: its engine and the engine's host seams.

#include "wizard/WizardBehaviour.h"

class TWizardBehaviourTestAccess {
 public:
  static TBackupHelper* Engine(TWizardBehaviour& ABehaviour) { return ABehaviour.FBackupHelper.get(); }
  static TBackupHost& Host(TWizardBehaviour& ABehaviour) { return ABehaviour.FHost; }
};
