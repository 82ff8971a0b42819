// The version block of an ELF file, from the section the build gave it.
#include "platform/VersionResource.h"

#include <elf.h>

#include <cstring>
#include <fstream>

#include "platform/ProgramFile.h"
#include "platform/VersionBlock.h"

namespace {

// Keeps version blocks to a sane size; a real one is well below a kilobyte.
constexpr std::uint64_t kMaxBlockSize = 64 * 1024;

struct TSection {
  std::uint64_t Offset = 0;
  std::uint64_t Size = 0;
};

bool ReadAt(std::ifstream& AFile, std::uint64_t AOffset, void* ABuffer, std::size_t ASize) {
  AFile.clear();
  AFile.seekg(static_cast<std::streamoff>(AOffset));
  AFile.read(static_cast<char*>(ABuffer), static_cast<std::streamsize>(ASize));
  return static_cast<std::size_t>(AFile.gcount()) == ASize;
}

template <class Ehdr, class Shdr>
bool FindSection(std::ifstream& AFile, TSection& ASection) {
  Ehdr header;
  if (!ReadAt(AFile, 0, &header, sizeof header)) return false;
  if (header.e_shentsize != sizeof(Shdr) || header.e_shnum == 0 || header.e_shstrndx >= header.e_shnum)
    return false;
  std::vector<Shdr> sections(header.e_shnum);
  if (!ReadAt(AFile, header.e_shoff, sections.data(), sizeof(Shdr) * sections.size())) return false;
  const Shdr& names = sections[header.e_shstrndx];
  if (names.sh_size > 16 * 1024 * 1024) return false;
  std::string nameTable(names.sh_size, '\0');
  if (!ReadAt(AFile, names.sh_offset, nameTable.data(), nameTable.size())) return false;
  for (const Shdr& s : sections) {
    if (s.sh_name >= nameTable.size() || s.sh_type == SHT_NOBITS) continue;
    if (std::strcmp(nameTable.c_str() + s.sh_name, kVersionSectionName) != 0) continue;
    if (s.sh_size == 0 || s.sh_size > kMaxBlockSize) return false;
    ASection.Offset = s.sh_offset;
    ASection.Size = s.sh_size;
    return true;
  }
  return false;
}

// A name without a folder is looked for as the Windows loader looks for a module: in the program's
// folder first, then in the current folder.
std::string Locate(const std::string& AFileName) {
  if (AFileName.find('/') != std::string::npos) return AFileName;
  const std::string program = ProgramFilePath();
  const std::string candidate = program.substr(0, program.rfind('/') + 1) + AFileName;
  std::ifstream probe(candidate, std::ios::binary);
  return probe ? candidate : AFileName;
}

bool FindVersionSection(const std::string& AFileName, std::ifstream& AFile, TSection& ASection) {
  if (AFileName.empty()) return false;
  AFile.open(Locate(AFileName), std::ios::binary);
  if (!AFile) return false;
  unsigned char ident[EI_NIDENT];
  if (!ReadAt(AFile, 0, ident, sizeof ident)) return false;
  if (std::memcmp(ident, ELFMAG, SELFMAG) != 0 || ident[EI_DATA] != ELFDATA2LSB) return false;
  if (ident[EI_CLASS] == ELFCLASS64) return FindSection<Elf64_Ehdr, Elf64_Shdr>(AFile, ASection);
  if (ident[EI_CLASS] == ELFCLASS32) return FindSection<Elf32_Ehdr, Elf32_Shdr>(AFile, ASection);
  return false;
}

}  // namespace

std::uint32_t FileVersionInfoSize(const std::string& AFileName) {
  std::ifstream file;
  TSection section;
  if (!FindVersionSection(AFileName, file, section)) return 0;
  return static_cast<std::uint32_t>(section.Size);
}

bool FileVersionInfo(const std::string& AFileName, std::vector<std::uint8_t>& AData) {
  std::ifstream file;
  TSection section;
  if (!FindVersionSection(AFileName, file, section)) return false;
  if (AData.size() < section.Size) return false;
  return ReadAt(file, section.Offset, AData.data(), section.Size);
}

bool QueryVersionValue(const std::vector<std::uint8_t>& AData, const std::string& ASubBlock,
                       const void*& AValue, std::uint32_t& ALength) {
  return QueryVersionBlock(AData.data(), AData.size(), ASubBlock, AValue, ALength);
}
