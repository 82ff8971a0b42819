#pragma once
// One wizard at a time on the machine, whoever starts it: both programs take this guard before their
// form exists, and a second start only brings the running wizard to the front.

#include "platform/InstanceGuard.h"

inline constexpr const char* kWizardGuardName = "V4Brantmoor";
