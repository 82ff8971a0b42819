#pragma once
// A file's version resource, read as GetFileVersionInfoSizeW, GetFileVersionInfoW and VerQueryValueW read
// it (the names differ, as windows.h makes macros of these three). Paths are UTF-8.
//
// On Linux an executable carries the same VS_VERSIONINFO block that windres writes for Windows, in an ELF
// section of its own (kVersionSectionName); a file without that section has no version resource.

#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* kVersionSectionName = ".brantmoor_version";

// VS_FIXEDFILEINFO, the value of the root block "\".
struct TFixedFileInfo {
  std::uint32_t dwSignature;  // 0xFEEF04BD
  std::uint32_t dwStrucVersion;
  std::uint32_t dwFileVersionMS;
  std::uint32_t dwFileVersionLS;
  std::uint32_t dwProductVersionMS;
  std::uint32_t dwProductVersionLS;
  std::uint32_t dwFileFlagsMask;
  std::uint32_t dwFileFlags;
  std::uint32_t dwFileOS;
  std::uint32_t dwFileType;
  std::uint32_t dwFileSubtype;
  std::uint32_t dwFileDateMS;
  std::uint32_t dwFileDateLS;
};
inline constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BD;

// GetFileVersionInfoSizeW: the buffer size the version resource needs, 0 when the file has none or
// cannot be read.
std::uint32_t FileVersionInfoSize(const std::string& AFileName);

// GetFileVersionInfoW: fills AData (sized by the caller, from FileVersionInfoSize) with the resource.
bool FileVersionInfo(const std::string& AFileName, std::vector<std::uint8_t>& AData);

// VerQueryValueW on a buffer that FileVersionInfo filled: "\" gives the fixed file information,
// "\VarFileInfo\Translation" the translation table, "\StringFileInfo\<language><code page>\<name>" a
// zero-terminated UTF-16 text. AValue points into AData; ALength counts bytes for binary values and
// UTF-16 units for texts.
bool QueryVersionValue(const std::vector<std::uint8_t>& AData, const std::string& ASubBlock,
                       const void*& AValue, std::uint32_t& ALength);
