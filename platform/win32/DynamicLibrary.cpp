#include "platform/DynamicLibrary.h"

#include <windows.h>

#include "platform/FileSystem.h"
#include "platform/win32/Utf16Text.h"

namespace {

// A path from a drive's root or a share, as opposed to a bare name that the search path resolves.
bool IsFullPath(const std::wstring& APath) {
  const bool drive = APath.size() >= 3 && APath[1] == L':' && (APath[2] == L'\\' || APath[2] == L'/');
  const bool share = APath.size() >= 2 && (APath[0] == L'\\' || APath[0] == L'/') && APath[1] == APath[0];
  return drive || share;
}

}  // namespace

TDynamicLibrary::~TDynamicLibrary() { Close(); }

bool TDynamicLibrary::Load(const std::string& APath, std::string& AError) {
  Close();
  const std::wstring path = WideFromUtf8(APath);
  // A library loaded by its full path finds the DLLs it needs in its own folder first, wherever the
  // program was started from; Windows leaves this undefined for a bare name.
  HMODULE module =
      LoadLibraryExW(path.c_str(), nullptr, IsFullPath(path) ? LOAD_WITH_ALTERED_SEARCH_PATH : 0);
  if (module == nullptr) {
    const DWORD error = GetLastError();
    AError = SystemErrorText(static_cast<int>(error));
    if (AError.empty()) AError = "Fehler " + std::to_string(error);
    // Some of Windows' texts name the file as "%1" ("Fehlerhaftes EXE-Format für %1.").
    for (std::size_t at = AError.find("%1"); at != std::string::npos;
         at = AError.find("%1", at + APath.size()))
      AError.replace(at, 2, APath);
    return false;
  }
  FHandle = module;
  return true;
}

void* TDynamicLibrary::Symbol(const char* AName) const {
  if (FHandle == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(FHandle), AName));
}

void TDynamicLibrary::Close() {
  if (FHandle != nullptr) {
    FreeLibrary(static_cast<HMODULE>(FHandle));
    FHandle = nullptr;
  }
}

std::string FirebirdClientLibraryName() { return "fbclient.dll"; }

bool FirebirdTextsInUtf8() { return false; }
