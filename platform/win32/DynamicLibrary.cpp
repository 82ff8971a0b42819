#include "platform/DynamicLibrary.h"

#include <windows.h>

namespace {

std::wstring Widen(const std::string& AText) {
  if (AText.empty()) return {};
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, AText.data(), static_cast<int>(AText.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, AText.data(), static_cast<int>(AText.size()), wide.data(), length);
  return wide;
}

std::string Narrow(const wchar_t* AText, int ALength) {
  if (ALength <= 0) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, AText, ALength, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, AText, ALength, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

std::string SystemErrorText(DWORD ACode) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      ACode, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string result = Narrow(text, static_cast<int>(length));
  if (text != nullptr) LocalFree(text);
  while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' ')) {
    result.pop_back();
  }
  if (result.empty()) result = "Fehler " + std::to_string(ACode);
  return result;
}

}  // namespace

TDynamicLibrary::~TDynamicLibrary() { Close(); }

bool TDynamicLibrary::Load(const std::string& APath, std::string& AError) {
  Close();
  HMODULE module = LoadLibraryW(Widen(APath).c_str());
  if (module == nullptr) {
    AError = SystemErrorText(GetLastError());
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
