#pragma once
// The text of a failure that reaches the default handling: the behaviour's handlers, the windows' own
// message handling and the programs' start-up all show it the same way.

#include <string>

// The message of the failure being handled (call inside a catch block); "Unbekannter Fehler." for a
// failure that carries none.
std::string CurrentFailureMessage();
