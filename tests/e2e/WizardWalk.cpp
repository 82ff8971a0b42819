// brantmoor_wizard_walk.exe <program> <current folder> <picture folder>
//
// Walks the Windows program as the Windows demo shows it: page 1, Weiter, every question answered with
// Ja (OK where there is no Ja), page 2 after the run, Fertig. Each page is taken at the size the window
// starts with, at the smallest size it allows and wide. Before each picture it waits until the
// program waits for input, writes the picture's name into <picture folder>\shot.request and waits
// until the demo script has taken the screen and removed the file. Exit code: the program's, or 1
// when the walk failed (said on standard error).

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>

#include "WizardDriver.h"
#include "platform/win32/Utf16Text.h"

namespace {

using namespace std::chrono_literals;
using e2e::TWizardProcess;

void Say(const std::string& ALine) {
  std::printf("   %s\n", ALine.c_str());
  std::fflush(stdout);
}

class TPictures {
 public:
  TPictures(TWizardProcess& AWizard, std::string AFolder)
      : FWizard(AWizard), FRequest(AFolder + "\\shot.request") {}

  void Take(const std::string& AName) {
    FWizard.WaitForIdle(30s);
    // Everything posted before is handled once this comes back; the rest is painting.
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(FWizard.MainWindow(30s), WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored);
    std::this_thread::sleep_for(300ms);
    HANDLE file = CreateFileW(WideFromUtf8(FRequest).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) FWizard.Fail("a picture request file " + FRequest + " to be made");
    DWORD written = 0;
    WriteFile(file, AName.data(), static_cast<DWORD>(AName.size()), &written, nullptr);
    CloseHandle(file);
    FWizard.WaitFor("the picture " + AName + " (the demo script removes " + FRequest + ")", 60s, [this] {
      return GetFileAttributesW(WideFromUtf8(FRequest).c_str()) == INVALID_FILE_ATTRIBUTES;
    });
    Say("picture " + AName);
  }

 private:
  TWizardProcess& FWizard;
  std::string FRequest;
};

// Pictures of the page at the window's starting size (AName), at its smallest (AName-minimum) and wide
// (AName-breit); the window gets its starting size back.
void TakeAtThreeWidths(TWizardProcess& AWizard, TPictures& APictures, const std::string& AName) {
  HWND window = AWizard.MainWindow(30s);
  RECT start{};
  GetWindowRect(window, &start);
  APictures.Take(AName);
  // The window does not get smaller than it allows.
  SetWindowPos(window, nullptr, 0, 0, 1, 1, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  APictures.Take(AName + "-minimum");
  SetWindowPos(window, nullptr, 10, start.top, GetSystemMetrics(SM_CXSCREEN) - 20, start.bottom - start.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  APictures.Take(AName + "-breit");
  SetWindowPos(window, nullptr, start.left, start.top, start.right - start.left, start.bottom - start.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

int Walk(const std::string& AProgram, const std::string& AFolder, const std::string& APictures) {
  TWizardProcess wizard(AProgram, AFolder);
  TPictures pictures(wizard, APictures);
  wizard.MainWindow(60s);
  TakeAtThreeWidths(wizard, pictures, "seite1-willkommen");

  Say("Weiter: the backup run starts");
  wizard.Click("&Weiter", 30s);
  for (int question = 1;; ++question) {
    const std::optional<e2e::TDialog> dialog = wizard.NextDialog(1, 600s);
    if (!dialog) break;
    pictures.Take("frage-" + std::to_string(question));
    const bool yes =
        std::find(dialog->Buttons.begin(), dialog->Buttons.end(), "&Ja") != dialog->Buttons.end();
    Say("\"" + dialog->Title + "\" answered with " + (yes ? "Ja" : "OK"));
    wizard.Answer(*dialog, yes ? "&Ja" : "OK", 30s);
  }
  TakeAtThreeWidths(wizard, pictures, "seite2-sicherung");
  const std::vector<std::string> memo = wizard.MemoLines();
  Say("the memo ends with: " + (memo.empty() ? std::string() : memo.back()));

  Say("Fertig: the wizard closes");
  wizard.Click("&Fertig", 30s);
  const DWORD code = wizard.WaitForExit(30s);
  Say("the wizard ended with exit code " + std::to_string(code));
  return static_cast<int>(code);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: brantmoor_wizard_walk.exe <program> <current folder> <picture folder>\n");
    return 2;
  }
  try {
    return Walk(Utf8FromWide(argv[1]), Utf8FromWide(argv[2]), Utf8FromWide(argv[3]));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "walk failed: %s\n", error.what());
    return 1;
  }
}
