#pragma once
// The two fixed groups of services the backup run stops and starts on the local machine: the product's
// own Firebird instance and the product's services. Each request is logged in the memo with a heading and
// one state line per service.

#include <cstdint>
#include <string>

#include "backup/EngineHost.h"

class IServiceControl;

// A group by its number: 0 the Firebird instance, 1 the product. Any other number names no service.
enum class TServiceGroup : std::uint8_t { Firebird = 0, Product = 1 };

class TServiceGroups {
 public:
  // AControl: the service control manager; AStatus: the memo (not owned).
  TServiceGroups(IServiceControl& AControl, IStatusLines& AStatus);

  // "Firebird " or "FenKestrel "; empty for any other number.
  static std::string ServiceGroupCaption(TServiceGroup AGroup);
  // Starts the group's services one by one, each logged with the state it reports afterwards.
  void StartServices(TServiceGroup AGroup);
  // Stops them the same way; false when one still reports running right after its stop.
  bool StopServices(TServiceGroup AGroup);

 private:
  IServiceControl& FControl;
  IStatusLines& FStatus;
};
