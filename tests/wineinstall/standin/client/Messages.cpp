#include "Messages.h"

#include <ibase.h>

#include <charconv>
#include <cstdio>
#include <cstring>

namespace standin {

namespace {

constexpr unsigned kBytesPerCharacter = 3;  // the monitoring tables' UNICODE_FSS

unsigned Alignment(unsigned AType) {
  switch (AType) {
    case SQL_TEXT:
    case SQL_BOOLEAN:
      return 1;
    case SQL_VARYING:
    case SQL_SHORT:
      return 2;
    case SQL_INT64:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
      return 8;
    default:
      return 4;
  }
}

unsigned DefaultLength(unsigned AType) {
  switch (AType) {
    case SQL_SHORT:
      return 2;
    case SQL_BOOLEAN:
      return 1;
    case SQL_LONG:
    case SQL_FLOAT:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
      return 4;
    default:
      return 8;
  }
}

unsigned Aligned(unsigned AOffset, unsigned AAlignment) {
  return (AOffset + AAlignment - 1) / AAlignment * AAlignment;
}

unsigned LayOut(std::vector<TField>& AFields) {
  unsigned offset = 0;
  for (TField& field : AFields) {
    field.Offset = Aligned(offset, Alignment(field.Type));
    offset = field.Offset + field.Length + (field.Type == SQL_VARYING ? 2u : 0u);
    field.NullOffset = Aligned(offset, 2);
    offset = field.NullOffset + 2;
  }
  return offset;
}

[[noreturn]] void RaiseTruncation(std::size_t AExpected, std::size_t AActual) {
  Raise(TErrorVector()
            .Gds(isc_arith_except)
            .Gds(isc_string_truncation)
            .Gds(isc_trunc_limits)
            .Num(static_cast<std::intptr_t>(AExpected))
            .Num(static_cast<std::intptr_t>(AActual)));
}

[[noreturn]] void RaiseConversion(const std::string& AText) {
  Raise(TErrorVector().Gds(isc_convert_error).Str(AText));
}

std::int64_t WholeNumber(const std::string& AText, int AScale) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(AText.data(), AText.data() + AText.size(), value);
  if (error != std::errc() || end != AText.data() + AText.size()) RaiseConversion(AText);
  for (int i = AScale; i < 0; ++i) value *= 10;
  return value;
}

template <typename T>
void Store(unsigned char* AAt, T AValue) {
  std::memcpy(AAt, &AValue, sizeof AValue);
}

// The value of one column, for a CHAR column with the blanks that fill it to its length.
std::string ValueText(const TColumn& AColumn, const std::string& AValue) {
  if (AColumn.Type != SQL_TEXT) return AValue;
  const unsigned characters = AColumn.CharSet == 3 ? AColumn.Length / kBytesPerCharacter : AColumn.Length;
  std::size_t count = 0;  // characters of the UTF-8 value
  for (unsigned char c : AValue) count += (c & 0xC0) != 0x80;
  return count >= characters ? AValue : AValue + std::string(characters - count, ' ');
}

void PutValue(const TField& AField, const std::string& AText, unsigned char* AMessage) {
  unsigned char* at = AMessage + AField.Offset;
  switch (AField.Type) {
    case SQL_VARYING:
      if (AText.size() > AField.Length) RaiseTruncation(AField.Length, AText.size());
      Store(at, static_cast<unsigned short>(AText.size()));
      std::memcpy(at + 2, AText.data(), AText.size());
      return;
    case SQL_TEXT:
      if (AText.size() > AField.Length) RaiseTruncation(AField.Length, AText.size());
      std::memset(at, ' ', AField.Length);
      std::memcpy(at, AText.data(), AText.size());
      return;
    case SQL_SHORT: {
      const std::int64_t value = WholeNumber(AText, AField.Scale);
      if (value < -32768 || value > 32767) RaiseConversion(AText);
      Store(at, static_cast<std::int16_t>(value));
      return;
    }
    case SQL_LONG: {
      const std::int64_t value = WholeNumber(AText, AField.Scale);
      if (value < INT32_MIN || value > INT32_MAX) RaiseConversion(AText);
      Store(at, static_cast<std::int32_t>(value));
      return;
    }
    case SQL_INT64:
      Store(at, WholeNumber(AText, AField.Scale));
      return;
    case SQL_TIMESTAMP: {
      unsigned year = 0, month = 0, day = 0, hours = 0, minutes = 0, seconds = 0, fractions = 0;
      if (std::sscanf(AText.c_str(), "%u-%u-%u %u:%u:%u.%u", &year, &month, &day, &hours, &minutes, &seconds,
                      &fractions) != 7)
        RaiseConversion(AText);
      Store(at, ISC_TIMESTAMP{EncodeDate(year, month, day), EncodeTime(hours, minutes, seconds, fractions)});
      return;
    }
    default:
      RaiseConversion(AText);
  }
}

}  // namespace

ISC_DATE EncodeDate(unsigned AYear, unsigned AMonth, unsigned ADay) {
  int year = static_cast<int>(AYear);
  int month = static_cast<int>(AMonth);
  if (month > 2) {
    month -= 3;
  } else {
    month += 9;
    year -= 1;
  }
  const int century = year / 100;
  const int yearOfCentury = year - 100 * century;
  return static_cast<ISC_DATE>(146097LL * century / 4 + (1461 * yearOfCentury) / 4 + (153 * month + 2) / 5 +
                               static_cast<int>(ADay) + 1721119 - 2400001);
}

void DecodeDate(ISC_DATE ADate, unsigned* AYear, unsigned* AMonth, unsigned* ADay) {
  long long days = ADate - 1721119 + 2400001;
  const long long century = (4 * days - 1) / 146097;
  days = 4 * days - 1 - 146097 * century;
  long long day = days / 4;
  days = (4 * day + 3) / 1461;
  day = 4 * day + 3 - 1461 * days;
  day = (day + 4) / 4;
  long long month = (5 * day - 3) / 153;
  day = 5 * day - 3 - 153 * month;
  day = (day + 5) / 5;
  long long year = 100 * century + days;
  if (month < 10) {
    month += 3;
  } else {
    month -= 9;
    year += 1;
  }
  if (AYear) *AYear = static_cast<unsigned>(year);
  if (AMonth) *AMonth = static_cast<unsigned>(month);
  if (ADay) *ADay = static_cast<unsigned>(day);
}

ISC_TIME EncodeTime(unsigned AHours, unsigned AMinutes, unsigned ASeconds, unsigned AFractions) {
  return ((AHours * 60 + AMinutes) * 60 + ASeconds) * ISC_TIME_SECONDS_PRECISION + AFractions;
}

void DecodeTime(ISC_TIME ATime, unsigned* AHours, unsigned* AMinutes, unsigned* ASeconds,
                unsigned* AFractions) {
  if (AHours) *AHours = ATime / (3600 * ISC_TIME_SECONDS_PRECISION);
  if (AMinutes) *AMinutes = ATime / (60 * ISC_TIME_SECONDS_PRECISION) % 60;
  if (ASeconds) *ASeconds = ATime / ISC_TIME_SECONDS_PRECISION % 60;
  if (AFractions) *AFractions = ATime % ISC_TIME_SECONDS_PRECISION;
}

std::vector<TField> DescribedFields(const std::vector<TColumn>& AColumns) {
  std::vector<TField> fields;
  for (const TColumn& column : AColumns) {
    TField field;
    field.Field = field.Alias = column.Name;
    field.Relation = column.Relation;
    field.Owner = "SYSDBA";
    field.Type = column.Type;
    field.Length = column.Length;
    field.CharSet = column.CharSet;
    fields.push_back(field);
  }
  LayOut(fields);
  return fields;
}

std::vector<TField> FormatOf(Firebird::IMessageMetadata* AMetadata) {
  auto* status = new TStatus;
  TCheck check(status);
  std::vector<TField> fields;
  const unsigned count = AMetadata->getCount(&check);
  for (unsigned i = 0; i < count && !(check.getState() & TStatus::STATE_ERRORS); ++i) {
    TField field;
    field.Type = AMetadata->getType(&check, i) & ~1u;
    field.Length = AMetadata->getLength(&check, i);
    field.Scale = AMetadata->getScale(&check, i);
    field.Offset = AMetadata->getOffset(&check, i);
    field.NullOffset = AMetadata->getNullOffset(&check, i);
    fields.push_back(field);
  }
  if (check.getState() & TStatus::STATE_ERRORS) {
    TErrorVector errors = TErrorVector::Copy(check.getErrors());
    status->dispose();
    Raise(errors);
  }
  status->dispose();
  return fields;
}

void PutRow(const std::vector<TField>& AFormat, const std::vector<TColumn>& AColumns, const TRow& ARow,
            unsigned char* AMessage) {
  if (AFormat.size() != AColumns.size() || ARow.size() != AColumns.size())
    Raise(TErrorVector().Gds(isc_dsql_error).Gds(isc_random).Str("Wrong number of message fields"));
  for (std::size_t i = 0; i < AFormat.size(); ++i) {
    const TField& field = AFormat[i];
    Store(AMessage + field.NullOffset, static_cast<std::int16_t>(ARow[i] ? 0 : -1));
    if (ARow[i]) PutValue(field, ValueText(AColumns[i], *ARow[i]), AMessage);
  }
}

TMetadata::TMetadata(std::vector<TField> AFields) : FFields(std::move(AFields)) { FLength = LayOut(FFields); }

const TField* TMetadata::At(TCheck* AStatus, unsigned AIndex, const char* AFunction) {
  if (AIndex < FFields.size()) return &FFields[AIndex];
  AStatus->setErrors(TErrorVector().Gds(isc_invalid_index_val).Num(AIndex).Str(AFunction).Data());
  return nullptr;
}

unsigned TMetadata::getCount(TCheck*) { return static_cast<unsigned>(FFields.size()); }
const char* TMetadata::getField(TCheck* AStatus, unsigned AIndex) {
  return Text(AStatus, AIndex, "getField", &TField::Field);
}
const char* TMetadata::getRelation(TCheck* AStatus, unsigned AIndex) {
  return Text(AStatus, AIndex, "getRelation", &TField::Relation);
}
const char* TMetadata::getOwner(TCheck* AStatus, unsigned AIndex) {
  return Text(AStatus, AIndex, "getOwner", &TField::Owner);
}
const char* TMetadata::getAlias(TCheck* AStatus, unsigned AIndex) {
  return Text(AStatus, AIndex, "getAlias", &TField::Alias);
}
unsigned TMetadata::getType(TCheck* AStatus, unsigned AIndex) {
  return Value(AStatus, AIndex, "getType", &TField::Type);
}
FB_BOOLEAN TMetadata::isNullable(TCheck* AStatus, unsigned AIndex) {
  return Value(AStatus, AIndex, "isNullable", &TField::Nullable);
}
int TMetadata::getSubType(TCheck* AStatus, unsigned AIndex) {
  return Value(AStatus, AIndex, "getSubType", &TField::SubType);
}
unsigned TMetadata::getLength(TCheck* AStatus, unsigned AIndex) {
  return Value(AStatus, AIndex, "getLength", &TField::Length);
}
int TMetadata::getScale(TCheck* AStatus, unsigned AIndex) {
  return Value(AStatus, AIndex, "getScale", &TField::Scale);
}
unsigned TMetadata::getCharSet(TCheck* AStatus, unsigned AIndex) {
  return Value(AStatus, AIndex, "getCharSet", &TField::CharSet);
}
unsigned TMetadata::getOffset(TCheck* AStatus, unsigned AIndex) {
  return Value(AStatus, AIndex, "getOffset", &TField::Offset);
}
unsigned TMetadata::getNullOffset(TCheck* AStatus, unsigned AIndex) {
  return Value(AStatus, AIndex, "getNullOffset", &TField::NullOffset);
}
Firebird::IMetadataBuilder* TMetadata::getBuilder(TCheck*) { return new TMetadataBuilder(FFields); }
unsigned TMetadata::getMessageLength(TCheck*) { return FLength; }

TField* TMetadataBuilder::At(TCheck* AStatus, unsigned AIndex, const char* AFunction) {
  if (AIndex < FFields.size()) return &FFields[AIndex];
  AStatus->setErrors(TErrorVector().Gds(isc_invalid_index_val).Num(AIndex).Str(AFunction).Data());
  return nullptr;
}

void TMetadataBuilder::setType(TCheck* AStatus, unsigned AIndex, unsigned AType) {
  if (TField* field = At(AStatus, AIndex, "setType")) {
    field->Type = AType & ~1u;
    if (field->Length == 0) field->Length = DefaultLength(field->Type);
  }
}
void TMetadataBuilder::setSubType(TCheck* AStatus, unsigned AIndex, int ASubType) {
  Set(AStatus, AIndex, "setSubType", &TField::SubType, ASubType);
}
void TMetadataBuilder::setLength(TCheck* AStatus, unsigned AIndex, unsigned ALength) {
  Set(AStatus, AIndex, "setLength", &TField::Length, ALength);
}
void TMetadataBuilder::setCharSet(TCheck* AStatus, unsigned AIndex, unsigned ACharSet) {
  Set(AStatus, AIndex, "setCharSet", &TField::CharSet, ACharSet);
}
void TMetadataBuilder::setScale(TCheck* AStatus, unsigned AIndex, int AScale) {
  Set(AStatus, AIndex, "setScale", &TField::Scale, AScale);
}
void TMetadataBuilder::truncate(TCheck* AStatus, unsigned ACount) {
  if (ACount > FFields.size()) {
    At(AStatus, ACount, "truncate");
    return;
  }
  FFields.resize(ACount);
}
void TMetadataBuilder::moveNameToIndex(TCheck* AStatus, const char* AName, unsigned AIndex) {
  if (!At(AStatus, AIndex, "moveNameToIndex")) return;
  for (std::size_t i = 0; i < FFields.size(); ++i) {
    if (FFields[i].Field != AName) continue;
    TField moved = FFields[i];
    FFields.erase(FFields.begin() + static_cast<std::ptrdiff_t>(i));
    FFields.insert(FFields.begin() + static_cast<std::ptrdiff_t>(AIndex), moved);
    return;
  }
  AStatus->setErrors(TErrorVector().Gds(isc_random).Str(std::string("Name ") + AName + " not found").Data());
}
void TMetadataBuilder::remove(TCheck* AStatus, unsigned AIndex) {
  if (At(AStatus, AIndex, "remove")) FFields.erase(FFields.begin() + static_cast<std::ptrdiff_t>(AIndex));
}
unsigned TMetadataBuilder::addField(TCheck*) {
  FFields.emplace_back();
  return static_cast<unsigned>(FFields.size() - 1);
}
Firebird::IMessageMetadata* TMetadataBuilder::getMetadata(TCheck*) { return new TMetadata(FFields); }

}  // namespace standin
