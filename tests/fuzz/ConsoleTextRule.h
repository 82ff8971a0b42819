#pragma once
// What the target's console text conversion must give for a text without zero bytes, by a way of its
// own; checks what the way takes for granted.

#include <string>

class IProcessFacade;

std::string ExpectedConsoleText(IProcessFacade& AProcesses, const std::string& AText);
