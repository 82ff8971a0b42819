#pragma once
// The Windows program in the installation folder of the Windows test installation, as the product has
// it (or in a downloads folder beside it), and started from its folder as a person starts it.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "WineInstallation.h"
#include "WizardDriver.h"

namespace e2e {

// Wine starts a new program's window in well under a second; a cold prefix takes longer.
inline constexpr auto kWindow = std::chrono::seconds(60);
// Five service stops and starts, fifteen tool runs and a pause of three seconds.
inline constexpr auto kRun = std::chrono::seconds(180);
inline constexpr auto kStep = std::chrono::seconds(30);

class InstalledWizard : public ::testing::Test {
 protected:
  // Lays out the installation and puts the program into its installation folder, or into a downloads
  // folder beside it, as an administrator may start it from there.
  void Install(const std::vector<std::string>& AOptions, bool AFromDownloads = false) {
    Installation = std::make_unique<wineinstall::TWineInstallation>(
        AOptions, wineinstall::TempFolder() + "brantmoor-e2e");
    ASSERT_TRUE(Installation->Ready()) << Installation->Setup.Output;
    ProgramFolder = Installation->Program;
    if (AFromDownloads) {
      ProgramFolder = Installation->Folder + "Downloads\\";
      ASSERT_TRUE(CreateDirectoryW(WideFromUtf8(ProgramFolder).c_str(), nullptr)) << ProgramFolder;
    }
    Program = ProgramFolder + "V4Brantmoor.exe";
    std::string built = BRANTMOOR_PROGRAM;
    for (char& c : built)
      if (c == '/') c = '\\';
    ASSERT_TRUE(CopyFileW(WideFromUtf8(built).c_str(), WideFromUtf8(Program).c_str(), FALSE))
        << built << " -> " << Program;
  }

  // Starts the program in its folder (as a double click in the Explorer does), without waiting for
  // anything.
  std::unique_ptr<TWizardProcess> Launch() const {
    return std::make_unique<TWizardProcess>(Program, ProgramFolder);
  }

  // Starts the program and waits for its window.
  TWizardProcess& Start() {
    Wizard = Launch();
    Wizard->MainWindow(kWindow);
    return *Wizard;
  }

  // Destroyed in reverse order: the program ends before its installation goes.
  std::unique_ptr<wineinstall::TWineInstallation> Installation;
  std::string ProgramFolder;
  std::string Program;
  std::unique_ptr<TWizardProcess> Wizard;
};

}  // namespace e2e
