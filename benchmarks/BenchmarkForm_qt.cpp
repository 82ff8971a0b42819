#include <QApplication>
#include <QPlainTextEdit>
#include <cstdlib>

#include "BenchmarkForm.h"
#include "wizard/qt/UMain.h"

// The form's engine seams, reached as the face's own tests reach them.
class TFrmMainTestAccess {
 public:
  static IStatusLines& Memo(TFrmMain& AForm) { return AForm.StatusLines(); }
  static void ProcessMessages(TFrmMain& AForm) { AForm.ProcessMessages(); }
};

namespace {

class TQtBenchmarkForm final : public IBenchmarkForm {
 public:
  TQtBenchmarkForm() {
    // The status page without a run: the page change that would start one is not signalled.
    FForm.blockSignals(true);
    FForm.setStartId(FForm.pageIds().back());
    FForm.show();
    FForm.blockSignals(false);
    QCoreApplication::processEvents();
  }
  IStatusLines& Memo() override { return TFrmMainTestAccess::Memo(FForm); }
  // The Qt memo's appends have not changed.
  IStatusLines& MemoBefore() override { return TFrmMainTestAccess::Memo(FForm); }
  void ProcessMessages() override { TFrmMainTestAccess::ProcessMessages(FForm); }
  void AskForAnswer() override {
    QMetaObject::invokeMethod(
        &FForm, [] {}, Qt::BlockingQueuedConnection);
  }

 private:
  TFrmMain FForm;
};

}  // namespace

void PrepareFace(int& AArgc, char** AArgv) {
  // Offscreen unless told otherwise; no product installation is read when the form makes its engine.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::setenv("BRANTMOOR_MACHINE_HIVE", "/nonexistent/machine.reg", 1);
  ::setenv("BRANTMOOR_USER_HIVE", "/nonexistent/user.reg", 1);
  static QApplication application(AArgc, AArgv);
}

std::unique_ptr<IBenchmarkForm> OpenBenchmarkForm() { return std::make_unique<TQtBenchmarkForm>(); }
