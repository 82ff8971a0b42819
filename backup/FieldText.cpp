#include "backup/FieldText.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "foundation/Exceptions.h"

namespace {

// Room for any value the server converts to text for us.
constexpr short kConvertedTextLength = 64;

int TypeOf(const XSQLVAR& AColumn) { return AColumn.sqltype & ~1; }

// The type's own size, 0 for text and the types the server converts.
std::size_t OwnSize(int AType) {
  switch (AType) {
    case SQL_BOOLEAN:
      return 1;
    case SQL_SHORT:
      return sizeof(ISC_SHORT);
    case SQL_LONG:
    case SQL_FLOAT:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
      return 4;
    case SQL_INT64:
    case SQL_DOUBLE:
    case SQL_TIMESTAMP:
      return 8;
    default:
      return 0;
  }
}

bool ReadHere(int AType) { return AType == SQL_TEXT || AType == SQL_VARYING || OwnSize(AType) != 0; }

std::size_t ColumnLength(const XSQLVAR& AColumn) {
  return AColumn.sqllen > 0 ? static_cast<std::size_t>(AColumn.sqllen) : 0;
}

template <typename T>
T Read(const XSQLVAR& AColumn, std::size_t AOffset = 0) {
  T value{};
  std::memcpy(&value, AColumn.sqldata + AOffset, sizeof value);
  return value;
}

// A whole number with its scale: scale -2 puts two digits after the point, a positive scale appends
// zeros.
std::string ScaledText(std::int64_t AValue, int AScale) {
  const bool negative = AValue < 0;
  const std::uint64_t magnitude =
      negative ? ~static_cast<std::uint64_t>(AValue) + 1 : static_cast<std::uint64_t>(AValue);
  std::string digits = std::to_string(magnitude);
  if (AScale > 0) {
    digits.append(static_cast<std::size_t>(AScale), '0');
  } else if (AScale < 0) {
    const std::size_t decimals = static_cast<std::size_t>(-AScale);
    if (digits.size() <= decimals) digits.insert(0, decimals - digits.size() + 1, '0');
    digits.insert(digits.size() - decimals, ".");
  }
  return negative ? "-" + digits : digits;
}

// As printf's "%#.<precision>g" words it, independent of the C locale: Firebird gives doubles 16 and
// floats 8 significant digits, trailing zeros kept.
std::string FloatingText(double AValue, int APrecision) {
  char text[80];
  auto result =
      std::to_chars(text, text + sizeof text, AValue, std::chars_format::scientific, APrecision - 1);
  const std::string scientific(text, result.ptr);
  const auto e = scientific.find('e');
  if (e == std::string::npos) return scientific;  // inf, nan
  const int exponent = std::atoi(scientific.c_str() + e + 1);
  if (exponent < -4 || exponent >= APrecision) return scientific;
  const int decimals = APrecision - 1 - exponent;
  result = std::to_chars(text, text + sizeof text, AValue, std::chars_format::fixed, decimals);
  // The point stays also without decimals.
  return std::string(text, result.ptr) + (decimals == 0 ? "." : "");
}

// Firebird counts days from 17 November 1858; the calendar is the Gregorian one throughout.
std::string DateText(ISC_DATE ADays) {
  // Days from 1 March of year 0, then eras of 400 years (H. Hinnant's civil_from_days).
  const std::int64_t z = static_cast<std::int64_t>(ADays) + 678881;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t dayOfEra = z - era * 146097;
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  const std::int64_t day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
  const std::int64_t month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  char text[48];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(year),
                static_cast<long long>(month), static_cast<long long>(day));
  return text;
}

// Firebird counts times in ten-thousandths of a second since midnight and shows all four digits.
std::string TimeText(ISC_TIME ATime) {
  const unsigned long long seconds = ATime / ISC_TIME_SECONDS_PRECISION;
  char text[48];
  std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu.%04llu", seconds / 3600, seconds / 60 % 60,
                seconds % 60, static_cast<unsigned long long>(ATime % ISC_TIME_SECONDS_PRECISION));
  return text;
}

}  // namespace

void PrepareFieldForText(XSQLVAR& AColumn) {
  if (ReadHere(TypeOf(AColumn))) return;
  AColumn.sqltype = static_cast<ISC_SHORT>(SQL_VARYING | (AColumn.sqltype & 1));
  AColumn.sqlscale = 0;
  AColumn.sqllen = kConvertedTextLength;
}

std::size_t FieldDataLength(const XSQLVAR& AColumn) {
  const int type = TypeOf(AColumn);
  if (type == SQL_VARYING) return ColumnLength(AColumn) + sizeof(ISC_USHORT);
  return std::max(ColumnLength(AColumn), OwnSize(type));
}

TFieldValue FieldText(const XSQLVAR& AColumn) {
  if ((AColumn.sqltype & 1) != 0 && AColumn.sqlind != nullptr && *AColumn.sqlind < 0) return std::nullopt;
  switch (TypeOf(AColumn)) {
    case SQL_TEXT: {
      std::string text(AColumn.sqldata, ColumnLength(AColumn));
      text.erase(text.find_last_not_of(' ') + 1);
      return text;
    }
    case SQL_VARYING: {
      const std::size_t length = std::min<std::size_t>(Read<ISC_USHORT>(AColumn), ColumnLength(AColumn));
      return std::string(AColumn.sqldata + sizeof(ISC_USHORT), length);
    }
    case SQL_SHORT:
      return ScaledText(Read<ISC_SHORT>(AColumn), AColumn.sqlscale);
    case SQL_LONG:
      return ScaledText(Read<ISC_LONG>(AColumn), AColumn.sqlscale);
    case SQL_INT64:
      return ScaledText(Read<ISC_INT64>(AColumn), AColumn.sqlscale);
    case SQL_FLOAT:
      return FloatingText(Read<float>(AColumn), 8);
    case SQL_DOUBLE:
      return FloatingText(Read<double>(AColumn), 16);
    case SQL_TYPE_DATE:
      return DateText(Read<ISC_DATE>(AColumn));
    case SQL_TYPE_TIME:
      return TimeText(Read<ISC_TIME>(AColumn));
    case SQL_TIMESTAMP: {
      const auto stamp = Read<ISC_TIMESTAMP>(AColumn);
      return DateText(stamp.timestamp_date) + " " + TimeText(stamp.timestamp_time);
    }
    case SQL_BOOLEAN:
      return Read<unsigned char>(AColumn) != 0 ? "TRUE" : "FALSE";
    default:
      throw EDatabaseError("Spalte " +
                           std::string(AColumn.sqlname, std::clamp<short>(AColumn.sqlname_length, 0, 31)) +
                           ": Datentyp " + std::to_string(TypeOf(AColumn)) + " ist nicht als Text lesbar");
  }
}
