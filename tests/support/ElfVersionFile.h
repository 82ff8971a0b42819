#pragma once
// Linux: an ELF file that carries a version block in its version section, as the build gives programs
// one, so the file helper reads blocks the build never writes.

#include <elf.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/VersionResource.h"

namespace versionblock {

// The bytes of a small ELF64 file whose only content is the version section holding ABlock.
inline std::string ElfWithVersionSection(const std::vector<std::uint8_t>& ABlock) {
  const std::string names = std::string("\0.shstrtab\0", 11) + kVersionSectionName + '\0';
  Elf64_Ehdr header{};
  std::memcpy(header.e_ident, ELFMAG, SELFMAG);
  header.e_ident[EI_CLASS] = ELFCLASS64;
  header.e_ident[EI_DATA] = ELFDATA2LSB;
  header.e_ident[EI_VERSION] = EV_CURRENT;
  header.e_type = ET_EXEC;
  header.e_machine = EM_X86_64;
  header.e_version = EV_CURRENT;
  header.e_ehsize = sizeof(Elf64_Ehdr);
  header.e_shentsize = sizeof(Elf64_Shdr);
  header.e_shnum = 3;
  header.e_shstrndx = 1;
  const std::size_t namesAt = sizeof header;
  const std::size_t blockAt = namesAt + names.size();
  header.e_shoff = blockAt + ABlock.size();
  Elf64_Shdr sections[3]{};
  sections[1].sh_name = 1;
  sections[1].sh_type = SHT_STRTAB;
  sections[1].sh_offset = namesAt;
  sections[1].sh_size = names.size();
  sections[2].sh_name = 11;
  sections[2].sh_type = SHT_PROGBITS;
  sections[2].sh_offset = blockAt;
  sections[2].sh_size = ABlock.size();
  std::string file(reinterpret_cast<const char*>(&header), sizeof header);
  file += names;
  file.append(ABlock.begin(), ABlock.end());
  file.append(reinterpret_cast<const char*>(sections), sizeof sections);
  return file;
}

}  // namespace versionblock
