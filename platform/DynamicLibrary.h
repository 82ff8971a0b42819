#pragma once
// Loading a shared library at run time and finding a function in it (LoadLibraryW, GetProcAddress,
// FreeLibrary; dlopen, dlsym, dlclose elsewhere).

#include <string>

class TDynamicLibrary {
 public:
  TDynamicLibrary() = default;
  ~TDynamicLibrary();
  TDynamicLibrary(const TDynamicLibrary&) = delete;
  TDynamicLibrary& operator=(const TDynamicLibrary&) = delete;

  // Loads the library file at APath; false when it cannot be loaded, with the system's reason (without
  // the path) in AError.
  bool Load(const std::string& APath, std::string& AError);
  // Address of an exported symbol, nullptr when the library lacks it or is not loaded.
  void* Symbol(const char* AName) const;
  // Releases the library; nothing happens when none is loaded.
  void Close();
  bool Loaded() const { return FHandle != nullptr; }

 private:
  void* FHandle = nullptr;
};

// File name of the Firebird client library in an installation folder: "fbclient.dll" on Windows,
// "libfbclient.so" elsewhere.
std::string FirebirdClientLibraryName();
