// The Linux program's own main (compiled in under another name) as the wizard that runs first, with
// a hook that tells its test on standard output what happens to the wizard's window:
//   "minimised"  the wizard is on the screen and was minimised
//   "front"      it came back from its minimised state (a later start asked for it)
// When standard input ends, the wizard is closed as by its close box; the exit code is the program's.

#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>

#include "wizard/qt/UMain.h"

int BrantmoorMain(int argc, char** argv);

namespace {

void Say(const char* ALine) {
  std::printf("%s\n", ALine);
  std::fflush(stdout);
}

TFrmMain* TheForm() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* form = qobject_cast<TFrmMain*>(widget)) return form;
  return nullptr;
}

void OnApplicationCreated() {
  QTimer::singleShot(0, [] {
    TFrmMain* form = TheForm();
    if (!form) {
      Say("no form");
      QApplication::exit(3);
      return;
    }
    form->showMinimized();
    Say("minimised");
    auto* watch = new QTimer(form);
    QObject::connect(watch, &QTimer::timeout, form, [form, watch] {
      if (form->windowState() & Qt::WindowMinimized) return;
      Say("front");
      watch->stop();
    });
    watch->start(20);
    auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, form);
    QObject::connect(input, &QSocketNotifier::activated, form, [form, input] {
      char buffer[64];
      if (read(STDIN_FILENO, buffer, sizeof buffer) > 0) return;
      input->setEnabled(false);
      form->close();
    });
  });
}
}  // namespace

Q_COREAPP_STARTUP_FUNCTION(OnApplicationCreated)

int main(int argc, char** argv) { return BrantmoorMain(argc, argv); }
