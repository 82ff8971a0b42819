#include "ParameterBlock.h"

#include <ibase.h>

#include <cstring>

namespace standin {

namespace {

std::string LittleEndian(std::uint64_t AValue, unsigned ABytes) {
  std::string bytes;
  for (unsigned i = 0; i < ABytes; ++i) bytes += static_cast<char>((AValue >> (8 * i)) & 0xFF);
  return bytes;
}

std::int64_t FromLittleEndian(const std::string& ABytes) {
  std::uint64_t value = 0;
  for (std::size_t i = ABytes.size(); i-- > 0;) value = (value << 8) | static_cast<unsigned char>(ABytes[i]);
  // Sign-extend from the value's own width.
  if (!ABytes.empty() && ABytes.size() < 8 && (static_cast<unsigned char>(ABytes.back()) & 0x80))
    value |= ~std::uint64_t{0} << (8 * ABytes.size());
  return static_cast<std::int64_t>(value);
}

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

TXpbBuilder::TXpbBuilder(const unsigned char* ABuffer, unsigned ALength) {
  if (ABuffer && ALength > 0) FItems = ReadDatabaseBlock(ABuffer, ALength);
  Rebuild();
}

// The block is kept up to date, so that getBuffer and getBufferLength agree in any order of calls.
void TXpbBuilder::Rebuild() {
  FBuffer.assign(1, static_cast<char>(isc_dpb_version1));
  for (const TClumplet& item : FItems) {
    FBuffer += static_cast<char>(item.Tag);
    FBuffer += static_cast<char>(item.Data.size());
    FBuffer += item.Data;
  }
}

void TXpbBuilder::Insert(TCheck* AStatus, unsigned char ATag, std::string AData) {
  if (AData.size() > 255) {
    AStatus->setErrors(
        TErrorVector().Gds(isc_random).Str("Parameter block value longer than 255 bytes").Data());
    return;
  }
  // Inserted at the current position, which then moves behind it, so that inserts in a row append.
  FPosition = std::min(FPosition, FItems.size());
  FItems.insert(FItems.begin() + static_cast<std::ptrdiff_t>(FPosition), TClumplet{ATag, std::move(AData)});
  ++FPosition;
  Rebuild();
}

const TClumplet* TXpbBuilder::Current(TCheck* AStatus) {
  if (FPosition < FItems.size()) return &FItems[FPosition];
  AStatus->setErrors(TErrorVector().Gds(isc_random).Str("End of parameter block reached").Data());
  return nullptr;
}

void TXpbBuilder::clear(TCheck*) {
  FItems.clear();
  FPosition = 0;
  Rebuild();
}
void TXpbBuilder::removeCurrent(TCheck* AStatus) {
  if (!Current(AStatus)) return;
  FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(FPosition));
  Rebuild();
}
void TXpbBuilder::insertInt(TCheck* AStatus, unsigned char ATag, int AValue) {
  Insert(AStatus, ATag, LittleEndian(static_cast<std::uint32_t>(AValue), 4));
}
void TXpbBuilder::insertBigInt(TCheck* AStatus, unsigned char ATag, ISC_INT64 AValue) {
  Insert(AStatus, ATag, LittleEndian(static_cast<std::uint64_t>(AValue), 8));
}
void TXpbBuilder::insertBytes(TCheck* AStatus, unsigned char ATag, const void* ABytes, unsigned ALength) {
  Insert(AStatus, ATag, std::string(static_cast<const char*>(ABytes), ALength));
}
void TXpbBuilder::insertString(TCheck* AStatus, unsigned char ATag, const char* AText) {
  Insert(AStatus, ATag, AText ? AText : "");
}
void TXpbBuilder::insertTag(TCheck* AStatus, unsigned char ATag) { Insert(AStatus, ATag, std::string()); }
FB_BOOLEAN TXpbBuilder::isEof(TCheck*) { return FPosition >= FItems.size(); }
void TXpbBuilder::moveNext(TCheck*) {
  if (FPosition < FItems.size()) ++FPosition;
}
void TXpbBuilder::rewind(TCheck*) { FPosition = 0; }
FB_BOOLEAN TXpbBuilder::findFirst(TCheck*, unsigned char ATag) {
  FSearched = ATag;
  FPosition = 0;
  while (FPosition < FItems.size() && FItems[FPosition].Tag != ATag) ++FPosition;
  return FPosition < FItems.size();
}
FB_BOOLEAN TXpbBuilder::findNext(TCheck*) {
  if (FPosition < FItems.size()) ++FPosition;
  while (FPosition < FItems.size() && FItems[FPosition].Tag != FSearched) ++FPosition;
  return FPosition < FItems.size();
}
unsigned char TXpbBuilder::getTag(TCheck* AStatus) {
  const TClumplet* item = Current(AStatus);
  return item ? item->Tag : 0;
}
unsigned TXpbBuilder::getLength(TCheck* AStatus) {
  const TClumplet* item = Current(AStatus);
  return item ? static_cast<unsigned>(item->Data.size()) : 0;
}
int TXpbBuilder::getInt(TCheck* AStatus) {
  const TClumplet* item = Current(AStatus);
  return item ? static_cast<int>(FromLittleEndian(item->Data)) : 0;
}
ISC_INT64 TXpbBuilder::getBigInt(TCheck* AStatus) {
  const TClumplet* item = Current(AStatus);
  return item ? FromLittleEndian(item->Data) : 0;
}
const char* TXpbBuilder::getString(TCheck* AStatus) {
  const TClumplet* item = Current(AStatus);
  FText = item ? item->Data : std::string();
  return FText.c_str();
}
const unsigned char* TXpbBuilder::getBytes(TCheck* AStatus) {
  const TClumplet* item = Current(AStatus);
  return item ? reinterpret_cast<const unsigned char*>(item->Data.data()) : nullptr;
}
unsigned TXpbBuilder::getBufferLength(TCheck*) { return static_cast<unsigned>(FBuffer.size()); }
const unsigned char* TXpbBuilder::getBuffer(TCheck*) {
  return reinterpret_cast<const unsigned char*>(FBuffer.data());
}

}  // namespace standin
