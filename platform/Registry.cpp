#include "platform/Registry.h"

#include <utility>

namespace {
TRegistryFactory& Factory() {
  static TRegistryFactory factory;
  return factory;
}
}  // namespace

std::unique_ptr<IRegistry> CreateRegistry() {
  if (Factory()) return Factory()();
  return CreatePlatformRegistry();
}

void SetRegistryFactory(TRegistryFactory AFactory) { Factory() = std::move(AFactory); }
