#pragma once
// Linux: the registry over two hive files of the caller's choice, whatever the environment names.

#include <memory>
#include <string>

#include "platform/Registry.h"

// AMachineHive stands for HKEY_LOCAL_MACHINE, AUserHive for HKEY_CURRENT_USER; a file that does not exist
// is an empty hive.
std::unique_ptr<IRegistry> CreateHiveFileRegistry(const std::string& AMachineHive,
                                                  const std::string& AUserHive);
