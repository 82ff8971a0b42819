// A fetched column as the server sends it, read as text: whatever its type, length, scale, indicator and
// bytes, the reader stays inside the column's buffer, null reads as nothing, and each type's text says
// what its bytes hold (a whole number its digits and scale, a date the day the calendar gives, ...).
//
// Input: a type (one byte, an index into the types below), flags (nullable, null, prepared first), the
// column's length (two bytes), its scale (one signed byte), then the value's bytes.

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "FuzzCheck.h"
#include "backup/FieldText.h"
#include "foundation/Exceptions.h"

namespace {

const int kTypes[] = {
    SQL_TEXT,   SQL_VARYING,   SQL_SHORT,     SQL_LONG,      SQL_INT64,   SQL_FLOAT,
    SQL_DOUBLE, SQL_TYPE_DATE, SQL_TYPE_TIME, SQL_TIMESTAMP, SQL_BOOLEAN, SQL_BLOB,
    SQL_NULL,   SQL_ARRAY,     SQL_QUAD,      SQL_D_FLOAT,   32754 /* timestamp with zone */};

template <typename T>
T Read(const char* AAt) {
  T value{};
  std::memcpy(&value, AAt, sizeof value);
  return value;
}

bool IsDigits(const std::string& AText) {
  return !AText.empty() &&
         std::all_of(AText.begin(), AText.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole number with its scale: the digits, with -scale of them after the point or scale zeros appended.
void CheckScaled(const std::string& AText, long long AValue, int AScale) {
  const bool negative = AValue < 0;
  FUZZ_CHECK(negative == (AText[0] == '-'));
  std::string digits = AText.substr(negative ? 1 : 0);
  if (AScale < 0) {
    const std::size_t point = digits.find('.');
    FUZZ_CHECK(point != std::string::npos && point >= 1 &&
               digits.size() - point - 1 == static_cast<std::size_t>(-AScale));
    digits.erase(point, 1);
  } else {
    FUZZ_CHECK(digits.size() > static_cast<std::size_t>(AScale));
    FUZZ_CHECK(digits.find_first_not_of('0', digits.size() - static_cast<std::size_t>(AScale)) ==
               std::string::npos);
    digits.resize(digits.size() - static_cast<std::size_t>(AScale));
  }
  FUZZ_CHECK(IsDigits(digits));
  unsigned long long magnitude = 0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  FUZZ_CHECK(result.ec == std::errc() && result.ptr == digits.data() + digits.size());
  const unsigned long long expected =
      negative ? 0ULL - static_cast<unsigned long long>(AValue) : static_cast<unsigned long long>(AValue);
  FUZZ_CHECK(magnitude == expected);
}

void CheckFloating(const std::string& AText, double AValue, double ATolerance) {
  if (!std::isfinite(AValue)) return;
  FUZZ_CHECK(AText.find('.') != std::string::npos);
  if (std::fpclassify(AValue) == FP_SUBNORMAL) return;  // fewer digits than the text shows
  double parsed = 0;
  const auto result = std::from_chars(AText.data(), AText.data() + AText.size(), parsed);
  FUZZ_CHECK(result.ptr == AText.data() + AText.size());
  // The largest doubles round up beyond the range in their last digit.
  if (result.ec == std::errc::result_out_of_range) {
    FUZZ_CHECK(std::abs(AValue) >= std::numeric_limits<double>::max() * (1 - ATolerance));
    return;
  }
  FUZZ_CHECK(result.ec == std::errc());
  FUZZ_CHECK(std::abs(parsed - AValue) <= std::abs(AValue) * ATolerance);
}

// Days counted from 17 November 1858; within Firebird's range the calendar of the standard library says
// which day it is.
void CheckDate(const std::string& AText, ISC_DATE ADays) {
  FUZZ_CHECK(AText.size() >= 10 && AText[AText.size() - 3] == '-' && AText[AText.size() - 6] == '-');
  if (ADays < -678575 || ADays > 2973483) return;
  using namespace std::chrono;
  const year_month_day day{sys_days{1858y / November / 17} + days{ADays}};
  char expected[16];
  std::snprintf(expected, sizeof expected, "%04d-%02u-%02u", static_cast<int>(day.year()),
                static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
  FUZZ_CHECK(AText == expected);
}

void CheckTime(const std::string& AText, ISC_TIME ATime) {
  const unsigned long long seconds = ATime / 10000;
  char expected[48];
  std::snprintf(expected, sizeof expected, "%02llu:%02llu:%02llu.%04llu", seconds / 3600, seconds / 60 % 60,
                seconds % 60, static_cast<unsigned long long>(ATime % 10000));
  FUZZ_CHECK(AText == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  if (ASize < 5) return 0;
  XSQLVAR column{};
  const int type = kTypes[AData[0] % (sizeof kTypes / sizeof kTypes[0])];
  const bool nullable = (AData[1] & 1) != 0;
  const bool null = (AData[1] & 2) != 0;
  const bool prepared = (AData[1] & 4) != 0;
  column.sqltype = static_cast<ISC_SHORT>(type | (nullable ? 1 : 0));
  column.sqllen = Read<ISC_SHORT>(reinterpret_cast<const char*>(AData + 2));
  column.sqlscale = static_cast<signed char>(AData[4]);
  if (prepared) {
    PrepareFieldForText(column);
    const int now = column.sqltype & ~1;
    FUZZ_CHECK((column.sqltype & 1) == (nullable ? 1 : 0));
    FUZZ_CHECK(now == type || (now == SQL_VARYING && column.sqllen == 64));
  }

  // The buffer is exactly as long as the reader may read, so that the sanitizer sees any step beyond it.
  const std::size_t length = FieldDataLength(column);
  std::unique_ptr<char[]> data(new char[length]);
  std::memset(data.get(), 0, length);
  std::memcpy(data.get(), AData + 5, std::min(length, ASize - 5));
  ISC_SHORT indicator = null ? -1 : 0;
  column.sqldata = data.get();
  column.sqlind = &indicator;

  TFieldValue value;
  try {
    value = FieldText(column);
  } catch (const EDatabaseError&) {
    const int now = column.sqltype & ~1;
    FUZZ_CHECK(!prepared && !(nullable && null));
    FUZZ_CHECK(now != SQL_TEXT && now != SQL_VARYING && now != SQL_SHORT && now != SQL_LONG &&
               now != SQL_INT64 && now != SQL_FLOAT && now != SQL_DOUBLE && now != SQL_TYPE_DATE &&
               now != SQL_TYPE_TIME && now != SQL_TIMESTAMP && now != SQL_BOOLEAN);
    return 0;
  }
  FUZZ_CHECK(value.has_value() == !(nullable && null));
  if (!value) return 0;
  const std::string& text = *value;
  const char* at = data.get();
  const std::size_t columnLength = column.sqllen > 0 ? static_cast<std::size_t>(column.sqllen) : 0;
  switch (column.sqltype & ~1) {
    case SQL_TEXT:
      FUZZ_CHECK(text.size() <= columnLength && std::memcmp(text.data(), at, text.size()) == 0);
      FUZZ_CHECK(std::all_of(at + text.size(), at + columnLength, [](char c) { return c == ' '; }));
      FUZZ_CHECK(text.empty() || text.back() != ' ');
      break;
    case SQL_VARYING:
      FUZZ_CHECK(text.size() == std::min<std::size_t>(Read<ISC_USHORT>(at), columnLength));
      FUZZ_CHECK(std::memcmp(text.data(), at + 2, text.size()) == 0);
      break;
    case SQL_SHORT:
      CheckScaled(text, Read<ISC_SHORT>(at), column.sqlscale);
      break;
    case SQL_LONG:
      CheckScaled(text, Read<ISC_LONG>(at), column.sqlscale);
      break;
    case SQL_INT64:
      CheckScaled(text, Read<ISC_INT64>(at), column.sqlscale);
      break;
    case SQL_FLOAT:
      CheckFloating(text, Read<float>(at), 1e-7);
      break;
    case SQL_DOUBLE:
      CheckFloating(text, Read<double>(at), 1e-15);
      break;
    case SQL_TYPE_DATE:
      CheckDate(text, Read<ISC_DATE>(at));
      break;
    case SQL_TYPE_TIME:
      CheckTime(text, Read<ISC_TIME>(at));
      break;
    case SQL_TIMESTAMP: {
      const auto stamp = Read<ISC_TIMESTAMP>(at);
      const std::size_t blank = text.find(' ');
      FUZZ_CHECK(blank != std::string::npos);
      CheckDate(text.substr(0, blank), stamp.timestamp_date);
      CheckTime(text.substr(blank + 1), stamp.timestamp_time);
      break;
    }
    case SQL_BOOLEAN:
      FUZZ_CHECK(text == (at[0] != 0 ? "TRUE" : "FALSE"));
      break;
    default:
      FUZZ_CHECK(false);
  }
  return 0;
}
