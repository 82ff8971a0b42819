#include "ParameterBlock.h"

#include <ibase.h>

namespace standin {

namespace {

[[noreturn]] void RaiseBadBlock() { Raise(TErrorVector().Gds(isc_bad_dpb_form)); }

}  // namespace

std::vector<TClumplet> ReadDatabaseBlock(const unsigned char* ABlock, unsigned ALength) {
  std::vector<TClumplet> items;
  if (ALength == 0) return items;
  if (ABlock[0] != isc_dpb_version1) RaiseBadBlock();
  for (unsigned at = 1; at < ALength;) {
    if (at + 2 > ALength) RaiseBadBlock();
    const unsigned char tag = ABlock[at];
    const unsigned length = ABlock[at + 1];
    if (at + 2 + length > ALength) RaiseBadBlock();
    items.push_back({tag, std::string(reinterpret_cast<const char*>(ABlock + at + 2), length)});
    at += 2 + length;
  }
  return items;
}

bool ReadOnlyTransaction(const unsigned char* ABlock, unsigned ALength) {
  bool readOnly = false;
  for (unsigned at = ALength > 0 ? 1 : 0; at < ALength; ++at) {
    switch (ABlock[at]) {
      case isc_tpb_read:
        readOnly = true;
        break;
      case isc_tpb_write:
        readOnly = false;
        break;
      case isc_tpb_lock_read:
      case isc_tpb_lock_write:
      case isc_tpb_lock_timeout:
        // followed by a length and that many bytes
        if (at + 1 < ALength) at += 1 + ABlock[at + 1];
        break;
      default:
        break;
    }
  }
  return readOnly;
}

}  // namespace standin
