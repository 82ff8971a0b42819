#pragma once
// One application object for a whole test program; the tests run on Qt's offscreen platform.

#include <unistd.h>
#include <QApplication>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "wizard/qt/Application.h"

// Call before any QTimer is made (fixtures: in the constructor, before their members).
inline QApplication& TestApplication() {
  static int argc = 1;
  static char name[] = "brantmoor_gui_tests";
  static char* argv[] = {name, nullptr};
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Never destroyed: at exit Qt's own statics may already be gone.
  static TApplication& app = *new TApplication(argc, argv);
  // Last line of defence against a modal window nobody answers: the whole program ends.
  static const bool watchdog = [] {
    std::thread([] {
      std::this_thread::sleep_for(std::chrono::seconds(300));
      std::fputs("gui test program still running after 300 s: stopped\n", stderr);
      _exit(3);
    }).detach();
    return true;
  }();
  (void)watchdog;
  return app;
}

// Readable failure messages for Qt texts.
inline void PrintTo(const QString& AText, std::ostream* AOut) { *AOut << '"' << AText.toStdString() << '"'; }

inline QStringList QtLines(const std::vector<std::string>& ALines) {
  QStringList lines;
  for (const std::string& line : ALines) lines << QString::fromStdString(line);
  return lines;
}
