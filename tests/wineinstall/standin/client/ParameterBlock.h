#pragma once
// Database parameter blocks: the builder the client asks IUtil for, and the reading of a block that
// attachDatabase receives (tag, one length byte, data; integers little-endian), and of a transaction's.

#include <string>
#include <vector>

#include "Status.h"

namespace standin {

struct TClumplet {
  unsigned char Tag = 0;
  std::string Data;
};

// The clumplets of a version-1 database parameter block; raises Firebird's error for any other form.
std::vector<TClumplet> ReadDatabaseBlock(const unsigned char* ABlock, unsigned ALength);
// Whether a transaction parameter block asks for a read-only transaction.
bool ReadOnlyTransaction(const unsigned char* ABlock, unsigned ALength);

class TXpbBuilder final : public Firebird::IXpbBuilderImpl<TXpbBuilder, TCheck> {
 public:
  TXpbBuilder(const unsigned char* ABuffer, unsigned ALength);

  void dispose() override { delete this; }
  void clear(TCheck* AStatus) override;
  void removeCurrent(TCheck* AStatus) override;
  void insertInt(TCheck* AStatus, unsigned char ATag, int AValue) override;
  void insertBigInt(TCheck* AStatus, unsigned char ATag, ISC_INT64 AValue) override;
  void insertBytes(TCheck* AStatus, unsigned char ATag, const void* ABytes, unsigned ALength) override;
  void insertString(TCheck* AStatus, unsigned char ATag, const char* AText) override;
  void insertTag(TCheck* AStatus, unsigned char ATag) override;
  FB_BOOLEAN isEof(TCheck* AStatus) override;
  void moveNext(TCheck* AStatus) override;
  void rewind(TCheck* AStatus) override;
  FB_BOOLEAN findFirst(TCheck* AStatus, unsigned char ATag) override;
  FB_BOOLEAN findNext(TCheck* AStatus) override;
  unsigned char getTag(TCheck* AStatus) override;
  unsigned getLength(TCheck* AStatus) override;
  int getInt(TCheck* AStatus) override;
  ISC_INT64 getBigInt(TCheck* AStatus) override;
  const char* getString(TCheck* AStatus) override;
  const unsigned char* getBytes(TCheck* AStatus) override;
  unsigned getBufferLength(TCheck* AStatus) override;
  const unsigned char* getBuffer(TCheck* AStatus) override;

 private:
  void Insert(TCheck* AStatus, unsigned char ATag, std::string AData);
  void Rebuild();
  const TClumplet* Current(TCheck* AStatus);

  std::vector<TClumplet> FItems;
  std::size_t FPosition = 0;
  unsigned char FSearched = 0;
  std::string FText;    // getString's answer
  std::string FBuffer;  // the block as getBuffer hands it out
};

}  // namespace standin
