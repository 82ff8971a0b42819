#pragma once
// What gfix -v -full says of a database: whether it reports errors. gfix counts its findings in its
// output, not in its exit code; the output arrives in blocks that may end in the middle of a line.

#include <string>

class TValidationReport {
 public:
  // The next piece of the tool's output, as the runner hands it on.
  void Add(const std::string& AText);
  // Whether the output so far counts errors (damage that the mend may repair by removing rows);
  // warnings alone are none.
  bool ReportsErrors() const;

 private:
  void TakeLine(const std::string& ALine);

  std::string FPending;  // the last line, while it has no end yet
  bool FErrors = false;
};
