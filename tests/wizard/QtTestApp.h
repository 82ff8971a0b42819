#pragma once
// One application object for a whole test program; the tests run on Qt's offscreen platform.

#include <QApplication>
#include <cstdlib>

#include "wizard/UApplication.h"

inline QApplication& TestApplication() {
  static int argc = 1;
  static char name[] = "brantmoor_gui_tests";
  static char* argv[] = {name, nullptr};
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static TApplication app(argc, argv);
  return app;
}
