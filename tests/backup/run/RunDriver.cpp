// A whole backup run on the demo installation named by BRANTMOOR_DEMO_FOLDER, every question answered with
// Yes, as a program of its own: tests end it from outside while it runs. Each memo entry goes to standard
// output as it is written, then the verdict and the error lines.
// Exit code: 0 for a true verdict, 1 for a false one, 2 when the run failed.

#include <cstdio>
#include <exception>
#include <string>

#include "DemoInstallation.h"
#include "backup/UBackupHelper.h"
#include "foundation/UBrandingInfo.h"

namespace {

class TPrintedMemo : public IStatusLines {
 public:
  void Add(const std::string& AEntry) override {
    std::printf("%s\n", AEntry.c_str());
    std::fflush(stdout);
  }
};

class TYesToEverything : public IMessageDialogs {
 public:
  TModalResult MessageDlg(const std::string&, TMsgDlgType, TMsgDlgButtons AButtons, TMsgDlgBtn) override {
    return (AButtons & mbYes) ? TModalResult::mrYes : TModalResult::mrOk;
  }
};

}  // namespace

int main() {
  try {
    const runtest::TDemoInstallation demo;
    demo.UseServices();
    GetBrandingInfo().SetTyp(2);
    GetBrandingInfo().SetValues();
    TPrintedMemo memo;
    TYesToEverything dialogs;
    TBackupHost host;
    host.Registry = demo.Registry();
    host.Dialogs = &dialogs;
    // The server records this as our attachments' process: the program's own name.
    host.ClientProcessName = "/opt/V4Brantmoor/V4Brantmoor";
    TBackupHelper engine(&memo, host);
    const bool verdict = engine.SaveDatabases();
    std::printf("verdict: %s\n", verdict ? "true" : "false");
    for (const std::string& line : engine.GetErrorMessages()) std::printf("error: %s\n", line.c_str());
    return verdict ? 0 : 1;
  } catch (const std::exception& e) {
    std::printf("failure: %s\n", e.what());
    return 2;
  }
}
