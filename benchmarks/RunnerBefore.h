#pragma once
// The tool runner's read cycle as it was before the window was pumped between blocks: the baseline the
// window benchmark compares with. Not used by the program.

#include <functional>
#include <string>

class IProcessFacade;
class IStatusLines;

// One run as the runner made it before: every cycle waits for the process alone, reads for as long as the
// pipe reports bytes, and only then lets the window handle its messages.
void RunToolBefore(IProcessFacade& AProcesses, IStatusLines& AStatus, const std::function<void()>& APump,
                   const std::string& AToolPath, const std::string& AArguments);
