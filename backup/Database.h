#pragma once
// One database the run works on: one line of the alias file, with the alias that the server resolves
// and the database file that the tools are given. (The original program keeps the two in two lists side
// by side, FAlias and FDatenbank; a record keeps each alias with its file.)

#include <string>
#include <utility>

class TDatabase {
 public:
  TDatabase(std::string AAlias, std::string ADatenbank)
      : FAlias(std::move(AAlias)), FDatenbank(std::move(ADatenbank)) {}

  // Both exactly as the alias file holds them: nothing is trimmed, either may be empty.
  const std::string& Alias() const { return FAlias; }
  const std::string& Datenbank() const { return FDatenbank; }

  bool operator==(const TDatabase&) const = default;

 private:
  std::string FAlias;
  std::string FDatenbank;
};
