// A whole backup run over a demo installation (by default 20 databases of about 10 MB, no foreign
// attachments) against benchmarks/shell-backup-run.sh, which does the same service stops and starts and
// the same five tool runs per database with nothing around them. The two take turns, round by round, on
// the same installation; the figures are the medians.
//   backup_run_benchmark [--rounds N] [--databases N] [--size-mb N] [--keep] [folder]

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "DemoInstallation.h"
#include "backup/UBackupHelper.h"
#include "foundation/UBrandingInfo.h"

namespace {

using TClock = std::chrono::steady_clock;
namespace fs = std::filesystem;

class TMemo : public IStatusLines {
 public:
  void Add(const std::string& AEntry) override {
    ++Entries;
    Bytes += AEntry.size();
  }
  std::size_t Entries = 0;
  std::size_t Bytes = 0;
};

// No question is expected: the installation has no foreign attachments.
class TNoQuestions : public IMessageDialogs {
 public:
  TModalResult MessageDlg(const std::string& AText, TMsgDlgType, TMsgDlgButtons, TMsgDlgBtn) override {
    std::fprintf(stderr, "unexpected question: %s\n", AText.c_str());
    ++Asked;
    return TModalResult::mrCancel;
  }
  int Asked = 0;
};

double Median(std::vector<double> AValues) {
  std::sort(AValues.begin(), AValues.end());
  const std::size_t n = AValues.size();
  return n % 2 ? AValues[n / 2] : (AValues[n / 2 - 1] + AValues[n / 2]) / 2;
}

// Every database has a backup file written since AStart, not empty; gives their total size.
bool BackupsWritten(const runtest::TDemoInstallation& ADemo, fs::file_time_type AStart,
                    std::uintmax_t& ABytes) {
  ABytes = 0;
  for (const auto& alias : ADemo.Aliases()) {
    std::error_code ec;
    const fs::path file = ADemo.BackupFile(alias);
    const auto size = fs::file_size(file, ec);
    if (ec || size == 0 || fs::last_write_time(file, ec) < AStart) return false;
    ABytes += size;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 3;
  std::string databases = "20";
  std::string sizeMb = "10";
  bool keep = false;
  std::string folder;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--databases" && i + 1 < argc) {
      databases = argv[++i];
    } else if (arg == "--size-mb" && i + 1 < argc) {
      sizeMb = argv[++i];
    } else if (arg == "--keep") {
      keep = true;
    } else if (!arg.empty() && arg[0] != '-' && folder.empty()) {
      folder = arg;
    } else {
      std::fprintf(stderr, "usage: %s [--rounds N] [--databases N] [--size-mb N] [--keep] [folder]\n",
                   argv[0]);
      return 2;
    }
  }
  if (folder.empty())
    folder = (fs::temp_directory_path() / ("brantmoor-run-benchmark-" + std::to_string(getpid()))).string();

  std::printf("Laying out %s databases of about %s MB under %s ...\n", databases.c_str(), sizeMb.c_str(),
              folder.c_str());
  std::fflush(stdout);
  const runtest::TProgramResult layout =
      runtest::RunProgram({BRANTMOOR_DEMO_INSTALL, "--databases", databases, "--size-mb", sizeMb, folder},
                          std::chrono::minutes(10));
  if (layout.ExitCode != 0) {
    std::fprintf(stderr, "demo-install.sh failed:\n%s\n", layout.Output.c_str());
    runtest::RunProgram({BRANTMOOR_DEMO_INSTALL, "remove", folder});
    return 1;
  }
  setenv("BRANTMOOR_DEMO_FOLDER", folder.c_str(), 1);
  const runtest::TDemoInstallation demo;
  demo.Apply();
  GetBrandingInfo().SetTyp(2);
  GetBrandingInfo().SetValues();

  std::uintmax_t databaseBytes = 0;
  for (const auto& alias : demo.Aliases()) databaseBytes += fs::file_size(demo.DatabaseFile(alias));
  std::printf("%zu databases, %.1f MB in all\n\n", demo.Aliases().size(), databaseBytes / 1048576.0);
  std::printf("%-6s %12s %12s %8s\n", "round", "engine [s]", "script [s]", "ratio");

  std::vector<double> engineTimes, scriptTimes, ratios;
  bool ok = true;
  for (int round = 1; round <= rounds && ok; ++round) {
    double engineSeconds = 0, scriptSeconds = 0;
    // The two take turns going first, so neither always meets a freshly restarted server.
    for (int turn = 0; turn < 2 && ok; ++turn) {
      const bool engineTurn = (turn == 0) == (round % 2 == 1);
      const auto writtenFrom = fs::file_time_type::clock::now();
      if (engineTurn) {
        TMemo memo;
        TNoQuestions dialogs;
        TBackupHost host;
        host.Dialogs = &dialogs;
        host.ClientProcessName = "/opt/V4Brantmoor/V4Brantmoor";
        TBackupHelper engine(&memo, host);
        const auto start = TClock::now();
        const bool verdict = engine.SaveDatabases();
        engineSeconds = std::chrono::duration<double>(TClock::now() - start).count();
        if (!verdict || dialogs.Asked) {
          std::fprintf(stderr, "the engine's run failed:\n");
          for (const auto& line : engine.GetErrorMessages()) std::fprintf(stderr, "  %s\n", line.c_str());
          ok = false;
        }
      } else {
        const auto start = TClock::now();
        const runtest::TProgramResult script =
            runtest::RunProgram({BRANTMOOR_SHELL_RUN, folder}, std::chrono::minutes(30));
        scriptSeconds = std::chrono::duration<double>(TClock::now() - start).count();
        if (script.ExitCode != 0) {
          std::fprintf(stderr, "the script failed:\n%s\n", script.Output.c_str());
          ok = false;
        }
      }
      std::uintmax_t backupBytes = 0;
      if (ok && !BackupsWritten(demo, writtenFrom, backupBytes)) {
        std::fprintf(stderr, "%s did not write every backup file\n",
                     engineTurn ? "the engine" : "the script");
        ok = false;
      }
    }
    if (!ok) break;
    engineTimes.push_back(engineSeconds);
    scriptTimes.push_back(scriptSeconds);
    ratios.push_back(engineSeconds / scriptSeconds);
    std::printf("%-6d %12.2f %12.2f %8.3f\n", round, engineSeconds, scriptSeconds,
                engineSeconds / scriptSeconds);
    std::fflush(stdout);
  }

  if (ok) {
    // Each round's two runs met the same machine: the ratio is the median of the rounds' ratios.
    std::printf("%-6s %12.2f %12.2f %8.3f   (goal: ratio <= 1.05)\n", "median", Median(engineTimes),
                Median(scriptTimes), Median(ratios));
  }
  if (!keep) runtest::RunProgram({BRANTMOOR_DEMO_INSTALL, "remove", folder});
  return ok ? 0 : 1;
}
