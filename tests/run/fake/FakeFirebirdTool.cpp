// Stands in for gfix.exe and gbak.exe where no Firebird runs: appends its own file name and the
// arguments it was given (as CommandLineToArgvW splits them, joined by "|") to calls.log beside it,
// prints two lines as the tools do, and as gbak with -B writes the backup file named after the database.

#include <windows.h>
// after windows.h, which it builds on
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& AText) {
  if (AText.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, AText.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<std::size_t>(size - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, AText.c_str(), -1, result.data(), size, nullptr, nullptr);
  return result;
}

void Append(const std::wstring& AFile, const std::string& AText) {
  HANDLE file = CreateFileW(AFile.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, AText.data(), static_cast<DWORD>(AText.size()), &written, nullptr);
  CloseHandle(file);
}

}  // namespace

int main() {
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!args) return 3;
  std::vector<std::wstring> argv(args, args + count);
  LocalFree(args);

  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring folder = self;
  const std::wstring name = folder.substr(folder.find_last_of(L"\\/") + 1);
  folder.erase(folder.find_last_of(L"\\/") + 1);

  std::string line = Utf8(name);
  for (std::size_t i = 1; i < argv.size(); ++i) line += "|" + Utf8(argv[i]);
  Append(folder + L"calls.log", line + "\n");

  std::printf("%s: Aufruf mit %d Argumenten\n", Utf8(name).c_str(), count - 1);
  std::fflush(stdout);
  std::fprintf(stderr, "%s: fertig\n", Utf8(name).c_str());

  // gbak -B <switches> <database> <backup file> ...: the argument after the database.
  if (argv.size() > 7 && argv[1] == L"-B") Append(argv[7], "Sicherung von " + Utf8(argv[6]) + "\n");
  return 0;
}
