#pragma once
// Loading a shared library at run time and finding a function in it (LoadLibraryExW, GetProcAddress,
// FreeLibrary; dlopen, dlsym, dlclose elsewhere).

#include <string>

class TDynamicLibrary {
 public:
  TDynamicLibrary() = default;
  ~TDynamicLibrary();
  TDynamicLibrary(const TDynamicLibrary&) = delete;
  TDynamicLibrary& operator=(const TDynamicLibrary&) = delete;

  // Loads the library file at APath; false when it cannot be loaded, with the system's reason (without
  // the path) in AError. On Windows a library given by its full path finds the DLLs it needs in its own
  // folder first, wherever the program was started from.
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
// Whether the texts of a request to attach a database (the database, the account, the process name)
// go to the Firebird client library in UTF-8, marked as such: elsewhere, where a client would read
// unmarked texts in the character set of the process's locale. On Windows they go unmarked in the
// ANSI code page, as every client from Firebird 2.1 on reads them (2.1 knows no such mark).
bool FirebirdTextsInUtf8();
