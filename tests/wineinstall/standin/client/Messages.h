#pragma once
// Message formats (IMessageMetadata and its builder) and the writing of one row into a message buffer
// in whatever format the caller asked for, with Firebird's conversions and its truncation error.

#include <string>
#include <vector>

#include "Server.h"
#include "Status.h"

namespace standin {

struct TField {
  std::string Field;
  std::string Relation;
  std::string Owner;
  std::string Alias;
  unsigned Type = 0;  // without the nullable bit
  int SubType = 0;
  unsigned Length = 0;
  int Scale = 0;
  unsigned CharSet = 0;
  bool Nullable = true;
  unsigned Offset = 0;
  unsigned NullOffset = 0;
};

// The fields of a statement's result as the server describes them.
std::vector<TField> DescribedFields(const std::vector<TColumn>& AColumns);
// A caller's format read through its interface (any implementation).
std::vector<TField> FormatOf(Firebird::IMessageMetadata* AMetadata);
// Writes the row into AMessage as AFormat lays it out; a value the format cannot take raises.
void PutRow(const std::vector<TField>& AFormat, const std::vector<TColumn>& AColumns, const TRow& ARow,
            unsigned char* AMessage);

// Firebird's day numbers (days since 17 November 1858) and times (1/10000 seconds since midnight).
ISC_DATE EncodeDate(unsigned AYear, unsigned AMonth, unsigned ADay);
void DecodeDate(ISC_DATE ADate, unsigned* AYear, unsigned* AMonth, unsigned* ADay);
ISC_TIME EncodeTime(unsigned AHours, unsigned AMinutes, unsigned ASeconds, unsigned AFractions);
void DecodeTime(ISC_TIME ATime, unsigned* AHours, unsigned* AMinutes, unsigned* ASeconds,
                unsigned* AFractions);

class TMetadata final : public TCounted<Firebird::IMessageMetadataImpl<TMetadata, TCheck>> {
 public:
  // Offsets are laid out as Firebird lays them out: each value aligned to its type, then its null flag.
  explicit TMetadata(std::vector<TField> AFields);
  const std::vector<TField>& Fields() const { return FFields; }

  unsigned getCount(TCheck* AStatus) override;
  const char* getField(TCheck* AStatus, unsigned AIndex) override;
  const char* getRelation(TCheck* AStatus, unsigned AIndex) override;
  const char* getOwner(TCheck* AStatus, unsigned AIndex) override;
  const char* getAlias(TCheck* AStatus, unsigned AIndex) override;
  unsigned getType(TCheck* AStatus, unsigned AIndex) override;
  FB_BOOLEAN isNullable(TCheck* AStatus, unsigned AIndex) override;
  int getSubType(TCheck* AStatus, unsigned AIndex) override;
  unsigned getLength(TCheck* AStatus, unsigned AIndex) override;
  int getScale(TCheck* AStatus, unsigned AIndex) override;
  unsigned getCharSet(TCheck* AStatus, unsigned AIndex) override;
  unsigned getOffset(TCheck* AStatus, unsigned AIndex) override;
  unsigned getNullOffset(TCheck* AStatus, unsigned AIndex) override;
  Firebird::IMetadataBuilder* getBuilder(TCheck* AStatus) override;
  unsigned getMessageLength(TCheck* AStatus) override;

 private:
  const TField* At(TCheck* AStatus, unsigned AIndex, const char* AFunction);
  // A field's member, or the empty value when the index is wrong (the status says so).
  template <typename T>
  T Value(TCheck* AStatus, unsigned AIndex, const char* AFunction, T TField::*AMember) {
    const TField* field = At(AStatus, AIndex, AFunction);
    return field ? field->*AMember : T{};
  }
  const char* Text(TCheck* AStatus, unsigned AIndex, const char* AFunction, std::string TField::*AMember) {
    const TField* field = At(AStatus, AIndex, AFunction);
    return field ? (field->*AMember).c_str() : nullptr;
  }

  std::vector<TField> FFields;
  unsigned FLength = 0;
};

class TMetadataBuilder final : public TCounted<Firebird::IMetadataBuilderImpl<TMetadataBuilder, TCheck>> {
 public:
  explicit TMetadataBuilder(std::vector<TField> AFields) : FFields(std::move(AFields)) {}

  void setType(TCheck* AStatus, unsigned AIndex, unsigned AType) override;
  void setSubType(TCheck* AStatus, unsigned AIndex, int ASubType) override;
  void setLength(TCheck* AStatus, unsigned AIndex, unsigned ALength) override;
  void setCharSet(TCheck* AStatus, unsigned AIndex, unsigned ACharSet) override;
  void setScale(TCheck* AStatus, unsigned AIndex, int AScale) override;
  void truncate(TCheck* AStatus, unsigned ACount) override;
  void moveNameToIndex(TCheck* AStatus, const char* AName, unsigned AIndex) override;
  void remove(TCheck* AStatus, unsigned AIndex) override;
  unsigned addField(TCheck* AStatus) override;
  Firebird::IMessageMetadata* getMetadata(TCheck* AStatus) override;

 private:
  TField* At(TCheck* AStatus, unsigned AIndex, const char* AFunction);
  template <typename T>
  void Set(TCheck* AStatus, unsigned AIndex, const char* AFunction, T TField::*AMember, T AValue) {
    if (TField* field = At(AStatus, AIndex, AFunction)) field->*AMember = AValue;
  }

  std::vector<TField> FFields;
};

}  // namespace standin
