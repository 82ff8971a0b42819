#pragma once
// A second start of the program brings the wizard that runs already to the front, then ends. That
// wizard may have taken the guard only a moment ago and not be reachable yet (a double click twice):
// the second start looks for it this long, this often.

#include <chrono>

inline constexpr std::chrono::milliseconds kRunningWizardWait{5000};
inline constexpr std::chrono::milliseconds kRunningWizardRetry{100};
