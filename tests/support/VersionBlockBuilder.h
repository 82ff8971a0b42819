#pragma once
// Version blocks the build never writes (lengths that lie, texts without their zero), for the tests and
// fuzz harnesses of the version reader.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/VersionResource.h"

namespace versionblock {

inline void PutWord(std::vector<std::uint8_t>& ABytes, std::uint16_t AWord) {
  ABytes.push_back(static_cast<std::uint8_t>(AWord & 0xFF));
  ABytes.push_back(static_cast<std::uint8_t>(AWord >> 8));
}

inline void Pad4(std::vector<std::uint8_t>& ABytes) {
  while (ABytes.size() % 4 != 0) ABytes.push_back(0);
}

inline std::vector<std::uint8_t> Utf16Bytes(const std::u16string& AText) {
  std::vector<std::uint8_t> bytes;
  for (char16_t c : AText) PutWord(bytes, c);
  return bytes;
}

// One node: wLength (computed), wValueLength as given, wType, key, value and children, each padded to
// 32 bits; wLength ends after the last byte, without the padding after it.
inline std::vector<std::uint8_t> Node(const std::u16string& AKey, std::uint16_t AType,
                                      const std::vector<std::uint8_t>& AValue, std::uint16_t AValueLength,
                                      const std::vector<std::vector<std::uint8_t>>& AChildren = {}) {
  std::vector<std::uint8_t> node(6, 0);
  node[2] = static_cast<std::uint8_t>(AValueLength & 0xFF);
  node[3] = static_cast<std::uint8_t>(AValueLength >> 8);
  node[4] = static_cast<std::uint8_t>(AType & 0xFF);
  node[5] = static_cast<std::uint8_t>(AType >> 8);
  const std::vector<std::uint8_t> key = Utf16Bytes(AKey + u'\0');
  node.insert(node.end(), key.begin(), key.end());
  Pad4(node);
  node.insert(node.end(), AValue.begin(), AValue.end());
  for (const auto& child : AChildren) {
    Pad4(node);
    node.insert(node.end(), child.begin(), child.end());
  }
  node[0] = static_cast<std::uint8_t>(node.size() & 0xFF);
  node[1] = static_cast<std::uint8_t>(node.size() >> 8);
  return node;
}

// A whole block: fixed information 5.0.6.8, the translation 0409/04E4 and one string table 040904E4
// holding the Comments node given, which comes last in the block.
inline std::vector<std::uint8_t> BlockWithComments(const std::vector<std::uint8_t>& ACommentsNode) {
  TFixedFileInfo info{};
  info.dwSignature = kFixedFileInfoSignature;
  info.dwStrucVersion = 0x10000;
  info.dwFileVersionMS = 0x50000;
  info.dwFileVersionLS = 0x60008;
  std::vector<std::uint8_t> fixed(sizeof info);
  std::memcpy(fixed.data(), &info, sizeof info);
  const std::vector<std::uint8_t> translation = {0x09, 0x04, 0xE4, 0x04};
  const auto varInfo = Node(u"VarFileInfo", 1, {}, 0, {Node(u"Translation", 0, translation, 4)});
  const auto stringInfo = Node(u"StringFileInfo", 1, {}, 0, {Node(u"040904E4", 1, {}, 0, {ACommentsNode})});
  return Node(u"VS_VERSION_INFO", 0, fixed, sizeof info, {varInfo, stringInfo});
}

}  // namespace versionblock
