#include "wizard/FailureMessage.h"

#include <exception>

std::string CurrentFailureMessage() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unbekannter Fehler.";
  }
}
