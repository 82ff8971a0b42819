#pragma once
// One hive file in the Windows registry export format ("Windows Registry Editor Version 5.00"), as
// regedit writes it: [key] lines with full key paths, "name"="text", @= for the default value, dword:,
// hex: and hex(n): data with line continuations. Read as UTF-8 or UTF-16LE with byte-order mark.
//
// The file is kept line by line: a change rewrites only the lines of the value or key it touches, so
// comments, foreign keys and lines this reader does not understand survive every write.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct THiveValue {
  std::string Name;  // empty for the default value
  std::uint32_t Type = 0;
  std::vector<std::uint8_t> Data;  // as the registry stores it: texts are UTF-16LE with their zero
};

class THive {
 public:
  // Parses the file's bytes; what cannot be understood is kept but never read.
  static THive Parse(const std::string& ABytes);
  // The file's bytes in the encoding and line ends it was read with (new files: UTF-8, LF).
  std::string Serialize() const;

  // AKeyPath is the full path, root name included ("HKEY_LOCAL_MACHINE\SOFTWARE\..."). A key exists when
  // it or a key below it has a section. Names compare case-insensitively.
  bool KeyExists(const std::string& AKeyPath) const;
  std::optional<THiveValue> FindValue(const std::string& AKeyPath, const std::string& AName) const;
  // Adds a section for a key that does not exist yet.
  void AddKey(const std::string& AKeyPath);
  // Stores the value in its key (which must exist), replacing one of that name.
  void SetValue(const std::string& AKeyPath, const THiveValue& AValue);

 private:
  // A line made here, ended as the file's lines end.
  std::string MadeLine(const std::string& AText) const;

  struct TEntry {
    std::vector<std::string> Lines;   // as read, a carriage return before the line feed kept; empty
                                      // for an entry made here
    std::optional<THiveValue> Value;  // absent for comments, blank and malformed lines
  };
  struct TSection {
    std::string HeaderLine;
    std::string KeyFold;  // folded key path; empty when the header is malformed
    std::vector<TEntry> Entries;
  };

  std::vector<std::string> FPreamble;
  std::vector<TSection> FSections;
  bool FUtf16 = false;
  bool FUtf8Bom = false;
  std::string FLineEnd = "\n";
};

// Registry name comparison: the name as Windows upper-cases it (WindowsCase.h), in UTF-8.
std::string FoldRegistryName(const std::string& AText);
// UTF-8 <-> UTF-16LE bytes; invalid sequences become U+FFFD.
std::vector<std::uint8_t> Utf16LeOf(const std::string& AText);
std::string Utf8OfUtf16Le(const std::uint8_t* AData, std::size_t ASize);
