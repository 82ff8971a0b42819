// Command lines: any line splits without fault; arguments quoted one by one and joined split back into
// exactly those arguments; a split line, quoted again, splits into the same arguments.
//
// Input: the arguments, separated by zero bytes; the same bytes are also split as a line.

#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "platform/CommandLineSplit.h"

namespace {

// The program part as the line's first argument: backslashes mean nothing there, so it is quoted
// only when it holds a blank (it never holds a quotation mark then).
std::string ProgramPart(const std::string& AProgram) {
  if (AProgram.empty() || AProgram.find_first_of(" \t") != std::string::npos) return "\"" + AProgram + "\"";
  return AProgram;
}

std::string Join(const std::string& AProgram, const std::vector<std::string>& AArguments) {
  std::string line = ProgramPart(AProgram);
  for (const std::string& argument : AArguments) line += " " + QuoteArgument(argument);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  const std::string bytes(reinterpret_cast<const char*>(AData), ASize);

  std::vector<std::string> arguments;
  std::size_t pos = 0;
  while (pos <= bytes.size()) {
    std::size_t end = bytes.find('\0', pos);
    if (end == std::string::npos) end = bytes.size();
    arguments.push_back(bytes.substr(pos, end - pos));
    pos = end + 1;
  }
  const std::string program = "C:\\Program Files\\Firebird\\gbak.exe";
  std::vector<std::string> expected = {program};
  expected.insert(expected.end(), arguments.begin(), arguments.end());
  FUZZ_CHECK(SplitCommandLine(Join(program, arguments)) == expected);

  // A line as it comes: the arguments it splits into, quoted again, split into the same.
  if (bytes.find('\0') != std::string::npos) return 0;
  const std::vector<std::string> split = SplitCommandLine(bytes);
  if (split.empty()) return 0;
  const std::vector<std::string> rest(split.begin() + 1, split.end());
  FUZZ_CHECK(SplitCommandLine(Join(split[0], rest)) == split);
  return 0;
}
