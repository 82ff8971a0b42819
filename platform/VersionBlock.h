#pragma once
// Lookup in a VS_VERSIONINFO block in the layout Windows uses: each node is wLength, wValueLength, wType,
// a zero-terminated UTF-16 key, padding to 32 bits, the value, padding, then the children. The Linux
// version reader works on the block from the ELF section; the Windows tests hold it against VerQueryValueW.

#include <cstddef>
#include <cstdint>
#include <string>

// The value at ASubBlock, found as VerQueryValueW finds it: the path's parts separated by backslashes,
// keys compared without regard to case, "\" (or the empty path) meaning the root's own value. ALength is
// wValueLength: bytes for binary values, UTF-16 units (terminator included) for texts; a text whose
// wValueLength fits the node only as a count of bytes gives the whole units in those bytes. Whatever
// ALength says lies within the block. False when the path is not there or the block is damaged.
bool QueryVersionBlock(const std::uint8_t* ABlock, std::size_t ASize, const std::string& ASubBlock,
                       const void*& AValue, std::uint32_t& ALength);
