#pragma once
// The keys and value names a hive file mentions, found by a plain reading of its lines, and what the
// hive reads for each: the harnesses compare these before and after a write.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/RegistryHive.h"

namespace hiveprobe {

struct TProbes {
  std::vector<std::string> Keys;
  std::vector<std::string> Names;
};

// The file's text as the hive reads it: UTF-16LE after its byte-order mark, else the bytes.
inline std::string TextOf(const std::string& ABytes) {
  if (ABytes.size() >= 2 && static_cast<unsigned char>(ABytes[0]) == 0xFF &&
      static_cast<unsigned char>(ABytes[1]) == 0xFE)
    return Utf8OfUtf16Le(reinterpret_cast<const std::uint8_t*>(ABytes.data()) + 2, ABytes.size() - 2);
  return ABytes;
}

inline TProbes ProbesOf(const std::string& ABytes, std::size_t AMost = 48) {
  TProbes probes;
  const std::string text = TextOf(ABytes);
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) continue;
    if (line[start] == '[') {
      const std::size_t close = line.rfind(']');
      if (close != std::string::npos && close > start && probes.Keys.size() < AMost)
        probes.Keys.push_back(line.substr(start + 1, close - start - 1));
    } else if (line[start] == '@' && probes.Names.size() < AMost) {
      probes.Names.push_back(std::string());
    } else if (line[start] == '"' && probes.Names.size() < AMost) {
      std::string name;
      for (std::size_t i = start + 1; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        name += line[i];
      }
      probes.Names.push_back(name);
    }
  }
  return probes;
}

// A value as one comparable text: its type and its bytes; nothing for a missing value.
inline std::optional<std::string> Read(const THive& AHive, const std::string& AKey,
                                       const std::string& AName) {
  const std::optional<THiveValue> value = AHive.FindValue(AKey, AName);
  if (!value) return std::nullopt;
  return std::to_string(value->Type) + ":" + std::string(value->Data.begin(), value->Data.end());
}

// Key paths name the same key when their non-empty parts fold alike.
inline std::vector<std::string> FoldedParts(const std::string& APath) {
  std::vector<std::string> parts;
  std::size_t pos = 0;
  while (pos <= APath.size()) {
    std::size_t end = APath.find('\\', pos);
    if (end == std::string::npos) end = APath.size();
    if (end > pos) parts.push_back(FoldRegistryName(APath.substr(pos, end - pos)));
    pos = end + 1;
  }
  return parts;
}

}  // namespace hiveprobe
