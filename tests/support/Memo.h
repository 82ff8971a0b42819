#pragma once
// The status memo as the engine's tests see it: every entry the engine adds, in order.

#include <string>
#include <vector>

#include "backup/EngineHost.h"

class TMemo : public IStatusLines {
 public:
  void Add(const std::string& AEntry) override { Lines.push_back(AEntry); }
  std::vector<std::string> Lines;
};
