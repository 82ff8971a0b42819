#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

TDynamicLibrary::~TDynamicLibrary() { Close(); }

bool TDynamicLibrary::Load(const std::string& APath, std::string& AError) {
  Close();
  FHandle = dlopen(APath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (FHandle == nullptr) {
    const char* reason = dlerror();
    AError = reason != nullptr ? reason : "dlopen";
    // dlerror names the file first; the caller names it already.
    const std::string prefix = APath + ": ";
    if (AError.rfind(prefix, 0) == 0) AError.erase(0, prefix.size());
    return false;
  }
  return true;
}

void* TDynamicLibrary::Symbol(const char* AName) const {
  return FHandle != nullptr ? dlsym(FHandle, AName) : nullptr;
}

void TDynamicLibrary::Close() {
  if (FHandle != nullptr) {
    dlclose(FHandle);
    FHandle = nullptr;
  }
}

std::string FirebirdClientLibraryName() { return "libfbclient.so"; }

bool FirebirdTextsInUtf8() { return true; }
