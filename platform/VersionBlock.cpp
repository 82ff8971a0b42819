#include "platform/VersionBlock.h"

#include <vector>

#include "platform/Utf16Convert.h"

namespace {

struct TNode {
  std::size_t Start = 0;  // offset of wLength
  std::size_t End = 0;    // one past the node's last byte
  std::uint16_t ValueLength = 0;
  std::uint16_t Type = 0;
  std::u16string Key;
  std::size_t Value = 0;     // offset of the value
  std::size_t Children = 0;  // offset of the first child
};

std::uint16_t Word(const std::uint8_t* ABlock, std::size_t AOffset) {
  return static_cast<std::uint16_t>(ABlock[AOffset] | (ABlock[AOffset + 1] << 8));
}

std::size_t Align4(std::size_t AOffset) { return (AOffset + 3) & ~std::size_t{3}; }

// Reads the node header at AStart, which must lie within [AStart, ALimit).
bool ReadNode(const std::uint8_t* ABlock, std::size_t AStart, std::size_t ALimit, TNode& ANode) {
  if (AStart + 6 > ALimit) return false;
  const std::uint16_t length = Word(ABlock, AStart);
  if (length < 6 || AStart + length > ALimit) return false;
  ANode.Start = AStart;
  ANode.End = AStart + length;
  ANode.ValueLength = Word(ABlock, AStart + 2);
  ANode.Type = Word(ABlock, AStart + 4);
  ANode.Key.clear();
  std::size_t pos = AStart + 6;
  for (;;) {
    if (pos + 2 > ANode.End) return false;
    const char16_t c = Word(ABlock, pos);
    pos += 2;
    if (c == 0) break;
    ANode.Key += c;
  }
  ANode.Value = Align4(pos);
  const std::size_t valueBytes = ANode.Type == 1 ? std::size_t{ANode.ValueLength} * 2 : ANode.ValueLength;
  ANode.Children = Align4(ANode.Value + valueBytes);
  if (ANode.Value + valueBytes > ANode.End) {
    // A text value whose length counts bytes instead of units still lies within the node; it is
    // handed out as the whole units those bytes hold, so no reader goes past the node.
    if (ANode.Type != 1 || ANode.Value + ANode.ValueLength > ANode.End) return false;
    ANode.ValueLength = static_cast<std::uint16_t>(ANode.ValueLength / 2);
  }
  return true;
}

char16_t Upper(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

bool SameKey(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

std::vector<std::u16string> SplitPath(const std::string& APath) {
  std::vector<std::u16string> parts;
  std::string part;
  for (char c : APath) {
    if (c == '\\') {
      if (!part.empty()) parts.push_back(Utf8ToUtf16(part));
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(Utf8ToUtf16(part));
  return parts;
}

const char16_t kEmptyText[1] = {0};

}  // namespace

bool QueryVersionBlock(const std::uint8_t* ABlock, std::size_t ASize, const std::string& ASubBlock,
                       const void*& AValue, std::uint32_t& ALength) {
  AValue = nullptr;
  ALength = 0;
  if (!ABlock) return false;
  TNode node;
  if (!ReadNode(ABlock, 0, ASize, node)) return false;
  for (const std::u16string& part : SplitPath(ASubBlock)) {
    TNode child;
    bool found = false;
    for (std::size_t pos = node.Children; pos + 6 <= node.End;) {
      if (!ReadNode(ABlock, pos, node.End, child)) return false;
      if (SameKey(child.Key, part)) {
        found = true;
        break;
      }
      pos = Align4(child.End);
    }
    if (!found) return false;
    node = child;
  }
  ALength = node.ValueLength;
  // An empty text still reads as a zero-terminated text.
  AValue = (node.Type == 1 && node.ValueLength == 0) ? static_cast<const void*>(kEmptyText)
                                                     : static_cast<const void*>(ABlock + node.Value);
  return true;
}
