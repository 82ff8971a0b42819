#include "Messages.h"

#include <ibase.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace standin {

namespace {

constexpr unsigned kBytesPerCharacter = 3;  // the monitoring tables' UNICODE_FSS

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

// Firebird's day numbers (days since 17 November 1858) and times (1/10000 seconds since midnight).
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

ISC_TIME EncodeTime(unsigned AHours, unsigned AMinutes, unsigned ASeconds, unsigned AFractions) {
  return ((AHours * 60 + AMinutes) * 60 + ASeconds) * ISC_TIME_SECONDS_PRECISION + AFractions;
}

void PutValue(const XSQLVAR& AColumn, const std::string& AText) {
  unsigned char* at = reinterpret_cast<unsigned char*>(AColumn.sqldata);
  const std::size_t length = AColumn.sqllen > 0 ? static_cast<std::size_t>(AColumn.sqllen) : 0;
  switch (AColumn.sqltype & ~1) {
    case SQL_VARYING:
      if (AText.size() > length) RaiseTruncation(length, AText.size());
      Store(at, static_cast<unsigned short>(AText.size()));
      std::memcpy(at + 2, AText.data(), AText.size());
      return;
    case SQL_TEXT:
      if (AText.size() > length) RaiseTruncation(length, AText.size());
      std::memset(at, ' ', length);
      std::memcpy(at, AText.data(), AText.size());
      return;
    case SQL_SHORT: {
      const std::int64_t value = WholeNumber(AText, AColumn.sqlscale);
      if (value < -32768 || value > 32767) RaiseConversion(AText);
      Store(at, static_cast<std::int16_t>(value));
      return;
    }
    case SQL_LONG: {
      const std::int64_t value = WholeNumber(AText, AColumn.sqlscale);
      if (value < INT32_MIN || value > INT32_MAX) RaiseConversion(AText);
      Store(at, static_cast<std::int32_t>(value));
      return;
    }
    case SQL_INT64:
      Store(at, WholeNumber(AText, AColumn.sqlscale));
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

void DescribeColumns(const std::vector<TColumn>& AColumns, XSQLDA& ADescriptor) {
  ADescriptor.sqld = static_cast<ISC_SHORT>(AColumns.size());
  const auto name = [](const char* AText, ISC_SCHAR* AName, ISC_SHORT& ALength) {
    const std::string text(AText);
    ALength = static_cast<ISC_SHORT>(text.copy(AName, 31));
    AName[ALength] = '\0';
  };
  for (std::size_t i = 0;
       i < AColumns.size() && i < static_cast<std::size_t>(std::max<ISC_SHORT>(ADescriptor.sqln, 0)); ++i) {
    const TColumn& column = AColumns[i];
    XSQLVAR& variable = ADescriptor.sqlvar[i];
    variable.sqltype = static_cast<ISC_SHORT>(column.Type | 1);  // every monitoring column may be null
    variable.sqlscale = 0;
    variable.sqlsubtype = static_cast<ISC_SHORT>(column.CharSet);
    variable.sqllen = static_cast<ISC_SHORT>(column.Length);
    name(column.Name, variable.sqlname, variable.sqlname_length);
    name(column.Name, variable.aliasname, variable.aliasname_length);
    name(column.Relation, variable.relname, variable.relname_length);
    name("SYSDBA", variable.ownname, variable.ownname_length);
  }
}

void PutRow(const std::vector<TColumn>& AColumns, const TRow& ARow, const XSQLDA& ADescriptor) {
  if (ADescriptor.sqld != static_cast<ISC_SHORT>(AColumns.size()) || ADescriptor.sqln < ADescriptor.sqld ||
      ARow.size() != AColumns.size())
    Raise(TErrorVector().Gds(isc_dsql_sqlda_err));
  for (std::size_t i = 0; i < AColumns.size(); ++i) {
    const XSQLVAR& column = ADescriptor.sqlvar[i];
    if (column.sqldata == nullptr || ((column.sqltype & 1) != 0 && column.sqlind == nullptr))
      Raise(TErrorVector().Gds(isc_dsql_sqlda_value_err));
    if (!ARow[i] && (column.sqltype & 1) == 0) Raise(TErrorVector().Gds(isc_dsql_sqlda_value_err));
    if ((column.sqltype & 1) != 0) *column.sqlind = ARow[i] ? 0 : -1;
    if (ARow[i]) PutValue(column, ValueText(AColumns[i], *ARow[i]));
  }
}

}  // namespace standin
