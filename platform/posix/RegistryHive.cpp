#include "platform/posix/RegistryHive.h"

#include <cstddef>
#include <cstdio>
#include <utility>

#include "platform/Utf16Convert.h"
#include "platform/posix/WindowsCase.h"

namespace {

constexpr const char* kHeader = "Windows Registry Editor Version 5.00";

std::string TrimLeft(const std::string& AText) {
  std::size_t start = AText.find_first_not_of(" \t");
  return start == std::string::npos ? std::string() : AText.substr(start);
}

std::string TrimRight(const std::string& AText) {
  std::size_t end = AText.find_last_not_of(" \t");
  return end == std::string::npos ? std::string() : AText.substr(0, end + 1);
}

bool StartsWithNoCase(const std::string& AText, std::size_t APos, const std::string& APrefix) {
  if (AText.size() - APos < APrefix.size()) return false;
  for (std::size_t i = 0; i < APrefix.size(); ++i) {
    char c = AText[APos + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
    if (c != APrefix[i]) return false;
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A quoted text with \\ and \" escapes, starting at the quote at APos; APos ends after the closing quote.
bool ParseQuoted(const std::string& ALine, std::size_t& APos, std::string& AText) {
  if (APos >= ALine.size() || ALine[APos] != '"') return false;
  AText.clear();
  for (std::size_t i = APos + 1; i < ALine.size(); ++i) {
    char c = ALine[i];
    if (c == '"') {
      APos = i + 1;
      return true;
    }
    if (c == '\\') {
      if (i + 1 >= ALine.size() || (ALine[i + 1] != '\\' && ALine[i + 1] != '"')) return false;
      c = ALine[++i];
    }
    AText += c;
  }
  return false;
}

// Comma-separated bytes; one trailing comma is allowed.
bool ParseHexBytes(const std::string& AText, std::vector<std::uint8_t>& AData) {
  AData.clear();
  std::string text = TrimRight(TrimLeft(AText));
  if (text.empty()) return true;
  if (text.back() == ',') text.pop_back();
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t comma = text.find(',', pos);
    if (comma == std::string::npos) comma = text.size();
    std::string token = TrimRight(TrimLeft(text.substr(pos, comma - pos)));
    if (token.empty() || token.size() > 2) return false;
    int value = 0;
    for (char c : token) {
      int digit = HexDigit(c);
      if (digit < 0) return false;
      value = value * 16 + digit;
    }
    AData.push_back(static_cast<std::uint8_t>(value));
    pos = comma + 1;
  }
  return true;
}

// The data part of a value line (after "="), continuation lines already joined.
bool ParseData(const std::string& AText, THiveValue& AValue) {
  std::string text = TrimRight(AText);
  std::size_t pos = 0;
  if (!text.empty() && text[0] == '"') {
    std::string value;
    if (!ParseQuoted(text, pos, value) || pos != text.size()) return false;
    AValue.Type = 1;
    AValue.Data = Utf16LeOf(value);
    AValue.Data.push_back(0);
    AValue.Data.push_back(0);
    return true;
  }
  if (StartsWithNoCase(text, 0, "dword:")) {
    std::string digits = text.substr(6);
    if (digits.empty() || digits.size() > 8) return false;
    std::uint32_t number = 0;
    for (char c : digits) {
      int digit = HexDigit(c);
      if (digit < 0) return false;
      number = number * 16 + static_cast<std::uint32_t>(digit);
    }
    AValue.Type = 4;
    AValue.Data = {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
                   static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)};
    return true;
  }
  if (StartsWithNoCase(text, 0, "hex:")) {
    AValue.Type = 3;
    return ParseHexBytes(text.substr(4), AValue.Data);
  }
  if (StartsWithNoCase(text, 0, "hex(")) {
    std::size_t close = text.find("):", 4);
    if (close == std::string::npos || close == 4 || close > 12) return false;
    std::uint32_t type = 0;
    for (std::size_t i = 4; i < close; ++i) {
      int digit = HexDigit(text[i]);
      if (digit < 0) return false;
      type = type * 16 + static_cast<std::uint32_t>(digit);
    }
    AValue.Type = type;
    return ParseHexBytes(text.substr(close + 2), AValue.Data);
  }
  return false;
}

// Splits a value line into its name and the start of its data; false when it is no value line.
bool SplitValueLine(const std::string& ALine, std::string& AName, std::string& AData) {
  std::string line = TrimLeft(ALine);
  std::size_t pos = 0;
  if (line.empty()) return false;
  if (line[0] == '@') {
    AName.clear();
    pos = 1;
  } else if (!ParseQuoted(line, pos, AName)) {
    return false;
  }
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  if (pos >= line.size() || line[pos] != '=') return false;
  AData = TrimLeft(line.substr(pos + 1));
  return true;
}

bool IsHexData(const std::string& AData) { return StartsWithNoCase(AData, 0, "hex"); }

bool EndsWithContinuation(const std::string& ALine) {
  std::string line = TrimRight(ALine);
  return !line.empty() && line.back() == '\\';
}

// Key paths compare by their folded parts; empty parts (doubled or trailing backslashes) do not count.
std::string FoldKeyPath(const std::string& APath) {
  std::string folded;
  std::size_t pos = 0;
  while (pos <= APath.size()) {
    std::size_t end = APath.find('\\', pos);
    if (end == std::string::npos) end = APath.size();
    if (end > pos) {
      if (!folded.empty()) folded += '\\';
      folded += FoldRegistryName(APath.substr(pos, end - pos));
    }
    pos = end + 1;
  }
  return folded;
}

std::string EscapeQuoted(const std::string& AText) {
  std::string escaped = "\"";
  for (char c : AText) {
    if (c == '\\' || c == '"') escaped += '\\';
    escaped += c;
  }
  return escaped + '"';
}

// A text value that the quoted form can hold: one final zero, no other zero, no line break.
bool QuotedFormFits(const THiveValue& AValue, std::string& AText) {
  const auto& data = AValue.Data;
  if (AValue.Type != 1 || data.size() < 2 || data.size() % 2 != 0) return false;
  if (data[data.size() - 1] != 0 || data[data.size() - 2] != 0) return false;
  AText = Utf8OfUtf16Le(data.data(), data.size() - 2);
  if (AText.find('\0') != std::string::npos || AText.find_first_of("\r\n") != std::string::npos) {
    return false;
  }
  return Utf16LeOf(AText) == std::vector<std::uint8_t>(data.begin(), data.end() - 2);
}

// The lines regedit would write for the value, hex data wrapped at its width.
std::vector<std::string> FormatValue(const THiveValue& AValue) {
  std::string line = AValue.Name.empty() ? std::string("@") : EscapeQuoted(AValue.Name);
  line += '=';
  std::string text;
  if (QuotedFormFits(AValue, text)) return {line + EscapeQuoted(text)};
  if (AValue.Type == 4 && AValue.Data.size() == 4) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08x",
                  static_cast<unsigned>(AValue.Data[0] | AValue.Data[1] << 8 | AValue.Data[2] << 16 |
                                        static_cast<unsigned>(AValue.Data[3]) << 24));
    return {line + "dword:" + digits};
  }
  if (AValue.Type == 3) {
    line += "hex:";
  } else {
    char type[16];
    std::snprintf(type, sizeof type, "hex(%x):", static_cast<unsigned>(AValue.Type));
    line += type;
  }
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < AValue.Data.size(); ++i) {
    char byte[4];
    std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned>(AValue.Data[i]));
    bool last = i + 1 == AValue.Data.size();
    line += byte;
    if (!last) line += ',';
    if (!last && line.size() >= 77) {
      lines.push_back(line + '\\');
      line = "  ";
    }
  }
  lines.push_back(line);
  return lines;
}

// A line as read keeps a carriage return before its line feed, so a write gives it back byte for byte
// (a line ending in CR CR LF must not turn into one ending in CR LF); its text is without it.
std::string TextOf(const std::string& ALine) {
  return !ALine.empty() && ALine.back() == '\r' ? ALine.substr(0, ALine.size() - 1) : ALine;
}

bool IsBlank(const std::string& ALine) { return TrimLeft(TextOf(ALine)).empty(); }

// A hex value whose last line ends in a continuation that nothing took up (the section or file ended):
// a line written after it would be joined into it.
bool EndsOpen(const std::vector<std::string>& ALines) {
  std::string name;
  std::string data;
  return !ALines.empty() && SplitValueLine(TextOf(ALines.front()), name, data) && IsHexData(data) &&
         EndsWithContinuation(TextOf(ALines.back()));
}

}  // namespace

std::string FoldRegistryName(const std::string& AText) { return Utf16ToUtf8(WindowsUpperCase(AText)); }

std::vector<std::uint8_t> Utf16LeOf(const std::string& AText) {
  std::vector<std::uint8_t> data;
  for (char16_t unit : Utf8ToUtf16(AText)) {
    data.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    data.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return data;
}

std::string Utf8OfUtf16Le(const std::uint8_t* AData, std::size_t ASize) {
  std::u16string units(ASize / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(AData[2 * i] | AData[2 * i + 1] << 8);
  }
  return Utf16ToUtf8(units);
}

THive THive::Parse(const std::string& ABytes) {
  THive hive;
  std::string text;
  if (ABytes.size() >= 2 && static_cast<unsigned char>(ABytes[0]) == 0xFF &&
      static_cast<unsigned char>(ABytes[1]) == 0xFE) {
    hive.FUtf16 = true;
    text = Utf8OfUtf16Le(reinterpret_cast<const std::uint8_t*>(ABytes.data()) + 2, ABytes.size() - 2);
  } else if (ABytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    hive.FUtf8Bom = true;
    text = ABytes.substr(3);
  } else {
    text = ABytes;
  }

  std::vector<std::string> lines;
  std::size_t pos = 0;
  bool lineEndKnown = false;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    if (!lineEndKnown && end < text.size()) {
      hive.FLineEnd = !line.empty() && line.back() == '\r' ? "\r\n" : "\n";
      lineEndKnown = true;
    }
    lines.push_back(line);
    pos = end + 1;
  }

  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string line = TextOf(lines[i]);
    std::string trimmed = TrimLeft(line);
    if (!trimmed.empty() && trimmed[0] == '[') {
      TSection section;
      section.HeaderLine = lines[i];
      std::string header = TrimRight(trimmed);
      if (header.size() >= 2 && header.back() == ']') {
        section.KeyFold = FoldKeyPath(header.substr(1, header.size() - 2));
      }
      hive.FSections.push_back(section);
      continue;
    }
    if (hive.FSections.empty()) {
      hive.FPreamble.push_back(lines[i]);
      continue;
    }
    TEntry entry;
    entry.Lines.push_back(lines[i]);
    std::string name;
    std::string data;
    if (SplitValueLine(line, name, data)) {
      if (IsHexData(data)) {
        // A key line always starts a key, also after a broken continuation.
        while (EndsWithContinuation(TextOf(entry.Lines.back())) && i + 1 < lines.size() &&
               TrimLeft(lines[i + 1]).rfind('[', 0) != 0) {
          std::string joined = TrimRight(data);
          data = joined.substr(0, joined.size() - 1) + TrimLeft(TextOf(lines[++i]));
          entry.Lines.push_back(lines[i]);
        }
      }
      THiveValue value;
      value.Name = name;
      if (ParseData(data, value)) entry.Value = value;
    }
    hive.FSections.back().Entries.push_back(entry);
  }
  return hive;
}

std::string THive::MadeLine(const std::string& AText) const {
  return FLineEnd == "\r\n" ? AText + '\r' : AText;
}

std::string THive::Serialize() const {
  // Every line is kept with the carriage return it was read with; lines made here get the file's.
  std::string text;
  auto addRead = [&](const std::string& ALine) { text += ALine + '\n'; };
  auto addMade = [&](const std::string& ALine) { addRead(MadeLine(ALine)); };
  for (const std::string& line : FPreamble) addRead(line);
  if (FPreamble.empty() && FSections.empty()) {
    addMade(kHeader);
    addMade("");
  }
  for (const TSection& section : FSections) {
    addRead(section.HeaderLine);
    for (const TEntry& entry : section.Entries) {
      if (!entry.Lines.empty()) {
        for (const std::string& line : entry.Lines) addRead(line);
      } else if (entry.Value) {
        for (const std::string& line : FormatValue(*entry.Value)) addMade(line);
      }
    }
  }
  if (FUtf16) {
    std::vector<std::uint8_t> data = Utf16LeOf(text);
    return std::string("\xFF\xFE") + std::string(data.begin(), data.end());
  }
  return FUtf8Bom ? "\xEF\xBB\xBF" + text : text;
}

bool THive::KeyExists(const std::string& AKeyPath) const {
  std::string key = FoldKeyPath(AKeyPath);
  for (const TSection& section : FSections) {
    if (section.KeyFold.empty()) continue;
    if (section.KeyFold == key ||
        (section.KeyFold.size() > key.size() && section.KeyFold.compare(0, key.size(), key) == 0 &&
         section.KeyFold[key.size()] == '\\')) {
      return true;
    }
  }
  return false;
}

std::optional<THiveValue> THive::FindValue(const std::string& AKeyPath, const std::string& AName) const {
  // As an import would leave it: the last one of that name wins.
  std::string key = FoldKeyPath(AKeyPath);
  std::string name = FoldRegistryName(AName);
  std::optional<THiveValue> found;
  for (const TSection& section : FSections) {
    if (section.KeyFold.empty() || section.KeyFold != key) continue;
    for (const TEntry& entry : section.Entries) {
      if (entry.Value && FoldRegistryName(entry.Value->Name) == name) found = entry.Value;
    }
  }
  return found;
}

void THive::AddKey(const std::string& AKeyPath) {
  if (!FSections.empty()) {
    TSection& last = FSections.back();
    bool endsBlank = !last.Entries.empty() && last.Entries.back().Lines.size() == 1 &&
                     !last.Entries.back().Value && IsBlank(last.Entries.back().Lines[0]);
    // A blank line would be joined into an open hex value; the new key's line ends it as the end did.
    bool endsOpen = !last.Entries.empty() && EndsOpen(last.Entries.back().Lines);
    if (!endsBlank && !endsOpen) last.Entries.push_back(TEntry{{MadeLine("")}, std::nullopt});
  } else if (FPreamble.empty()) {
    FPreamble = {MadeLine(kHeader), MadeLine("")};
  } else if (!IsBlank(FPreamble.back())) {
    FPreamble.push_back(MadeLine(""));
  }
  TSection section;
  section.HeaderLine = MadeLine("[" + AKeyPath + "]");
  section.KeyFold = FoldKeyPath(AKeyPath);
  section.Entries.push_back(TEntry{{MadeLine("")}, std::nullopt});
  FSections.push_back(section);
}

void THive::SetValue(const std::string& AKeyPath, const THiveValue& AValue) {
  std::string key = FoldKeyPath(AKeyPath);
  std::string name = FoldRegistryName(AValue.Name);
  auto matches = [&](const TEntry& AEntry) {
    return AEntry.Value && FoldRegistryName(AEntry.Value->Name) == name;
  };
  // The last entry of that name takes the new value; earlier ones go, so no older copy shows again.
  std::size_t lastSection = FSections.size();
  std::size_t lastEntry = 0;
  for (std::size_t s = 0; s < FSections.size(); ++s) {
    if (FSections[s].KeyFold.empty() || FSections[s].KeyFold != key) continue;
    for (std::size_t e = 0; e < FSections[s].Entries.size(); ++e) {
      if (matches(FSections[s].Entries[e])) lastSection = s, lastEntry = e;
    }
  }
  if (lastSection < FSections.size()) {
    TEntry& replaced = FSections[lastSection].Entries[lastEntry];
    // The name keeps the spelling it was stored with, as in the registry.
    std::string storedName = replaced.Value->Name;
    replaced.Lines.clear();
    replaced.Value = AValue;
    replaced.Value->Name = storedName;
    for (TSection& section : FSections) {
      if (section.KeyFold != key) continue;
      std::vector<TEntry> kept;
      for (TEntry& entry : section.Entries) {
        if (&entry == &replaced || !matches(entry)) kept.push_back(std::move(entry));
      }
      section.Entries = std::move(kept);
    }
    return;
  }
  TSection* target = nullptr;
  for (TSection& section : FSections) {
    if (!section.KeyFold.empty() && section.KeyFold == key) target = &section;
  }
  if (!target) {
    // The key exists only through a key below it: give it a section of its own.
    AddKey(AKeyPath);
    target = &FSections.back();
  }
  // After the section's last value, before the blank lines that part it from the next one.
  std::size_t position = target->Entries.size();
  while (position > 0) {
    const TEntry& previous = target->Entries[position - 1];
    if (previous.Value || previous.Lines.size() != 1 || !IsBlank(previous.Lines[0])) break;
    --position;
  }
  // Before an open hex value, which would take the new value's line into its own.
  if (position > 0 && EndsOpen(target->Entries[position - 1].Lines)) --position;
  target->Entries.insert(target->Entries.begin() + static_cast<std::ptrdiff_t>(position), TEntry{{}, AValue});
}
