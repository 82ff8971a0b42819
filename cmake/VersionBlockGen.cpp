// Build tool: writes a VS_VERSIONINFO block, in the binary layout of Windows version resources, from the
// description lines that brantmoor_version_info() produces, as a C++ source that puts the block into the
// ELF section .brantmoor_version (and, when asked, as the bare block).
//
//   brantmoor_versionblock <description.txt> <block.cpp> [<block.bin>]
//
// Description lines: "FIXED <fileMS> <fileLS> <productMS> <productLS> <flagsMask> <flags> <os> <type>
// <subtype>" (numbers), "TRANSLATION <language> <code page>" (hex), "TABLE <name>", "STRING
// <key><TAB><value>" (the last TABLE holds the string). Nodes are written in the order of the lines.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Utf16Convert.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void PutWord(Bytes& AOut, std::uint32_t AValue) {
  AOut.push_back(static_cast<std::uint8_t>(AValue & 0xFF));
  AOut.push_back(static_cast<std::uint8_t>((AValue >> 8) & 0xFF));
}

void PutDword(Bytes& AOut, std::uint32_t AValue) {
  PutWord(AOut, AValue & 0xFFFF);
  PutWord(AOut, AValue >> 16);
}

void Align(Bytes& AOut) {
  while (AOut.size() % 4 != 0) AOut.push_back(0);
}

struct TNode {
  std::u16string Key;
  std::uint16_t Type = 1;  // 1 text, 0 binary
  Bytes Value;             // as stored
  std::uint16_t ValueLength = 0;
  std::vector<TNode> Children;
};

// A node is its header, key, padding, value, padding and children, each child starting on a 32-bit
// boundary; wLength counts everything up to the end of the last child without its trailing padding.
Bytes Serialize(const TNode& ANode) {
  Bytes out;
  PutWord(out, 0);  // wLength, filled in below
  PutWord(out, ANode.ValueLength);
  PutWord(out, ANode.Type);
  for (char16_t c : ANode.Key) PutWord(out, c);
  PutWord(out, 0);
  Align(out);
  out.insert(out.end(), ANode.Value.begin(), ANode.Value.end());
  for (const TNode& child : ANode.Children) {
    Align(out);
    const Bytes bytes = Serialize(child);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  out[0] = static_cast<std::uint8_t>(out.size() & 0xFF);
  out[1] = static_cast<std::uint8_t>(out.size() >> 8);
  return out;
}

TNode TextNode(const std::string& AKey, const std::string& AValue) {
  TNode node;
  node.Key = Utf8ToUtf16(AKey);
  const std::u16string value = Utf8ToUtf16(AValue);
  for (char16_t c : value) PutWord(node.Value, c);
  PutWord(node.Value, 0);
  node.ValueLength = static_cast<std::uint16_t>(value.size() + 1);
  return node;
}

int Fail(const std::string& AMessage) {
  std::cerr << "brantmoor_versionblock: " << AMessage << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Fail("usage: brantmoor_versionblock <description.txt> <block.cpp> [<block.bin>]");
  std::ifstream in(argv[1]);
  if (!in) return Fail(std::string("cannot read ") + argv[1]);

  TNode root;
  root.Key = u"VS_VERSION_INFO";
  root.Type = 0;
  TNode strings;
  strings.Key = u"StringFileInfo";
  TNode vars;
  vars.Key = u"VarFileInfo";
  TNode translation;
  translation.Key = u"Translation";
  translation.Type = 0;
  bool haveFixed = false;

  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::size_t blank = line.find(' ');
    const std::string word = line.substr(0, blank);
    const std::string rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    std::istringstream args(rest);
    if (word == "FIXED") {
      std::uint32_t numbers[9];
      for (std::uint32_t& n : numbers)
        if (!(args >> n)) return Fail("FIXED needs nine numbers: " + line);
      PutDword(root.Value, 0xFEEF04BD);
      PutDword(root.Value, 0x00010000);
      for (std::uint32_t n : numbers) PutDword(root.Value, n);
      PutDword(root.Value, 0);  // file date, high
      PutDword(root.Value, 0);  // file date, low
      root.ValueLength = static_cast<std::uint16_t>(root.Value.size());
      haveFixed = true;
    } else if (word == "TRANSLATION") {
      std::uint32_t language = 0;
      std::uint32_t codePage = 0;
      if (!(args >> std::hex >> language >> codePage)) return Fail("TRANSLATION needs two numbers: " + line);
      PutWord(translation.Value, language);
      PutWord(translation.Value, codePage);
      translation.ValueLength = static_cast<std::uint16_t>(translation.Value.size());
    } else if (word == "TABLE") {
      TNode table;
      table.Key = Utf8ToUtf16(rest);
      strings.Children.push_back(table);
    } else if (word == "STRING") {
      const std::size_t tab = rest.find('\t');
      if (strings.Children.empty() || tab == std::string::npos)
        return Fail("STRING outside a table: " + line);
      strings.Children.back().Children.push_back(TextNode(rest.substr(0, tab), rest.substr(tab + 1)));
    } else {
      return Fail("unknown line: " + line);
    }
  }
  if (!haveFixed) return Fail("the description has no FIXED line");
  if (!strings.Children.empty()) root.Children.push_back(strings);
  if (!translation.Value.empty()) {
    vars.Children.push_back(translation);
    root.Children.push_back(vars);
  }
  const Bytes block = Serialize(root);

  std::ofstream source(argv[2], std::ios::trunc);
  source << "// Generated by brantmoor_versionblock from " << argv[1] << "; do not edit.\n"
         << "__attribute__((section(\".brantmoor_version\"), used, aligned(4)))\n"
         << "static const unsigned char brantmoor_version_block[" << block.size() << "] = {";
  for (std::size_t i = 0; i < block.size(); ++i) {
    if (i % 16 == 0) source << "\n ";
    char hex[8];
    std::snprintf(hex, sizeof hex, " 0x%02X,", block[i]);
    source << hex;
  }
  source << "\n};\n";
  if (!source) return Fail(std::string("cannot write ") + argv[2]);
  if (argc > 3) {
    std::ofstream bin(argv[3], std::ios::binary | std::ios::trunc);
    bin.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
    if (!bin) return Fail(std::string("cannot write ") + argv[3]);
  }
  return 0;
}
