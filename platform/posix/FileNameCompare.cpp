#include "platform/FileNameCompare.h"

#include "platform/posix/WindowsCase.h"

bool SameFileName(const std::string& AFirst, const std::string& ASecond) {
  return WindowsUpperCase(AFirst) == WindowsUpperCase(ASecond);
}
