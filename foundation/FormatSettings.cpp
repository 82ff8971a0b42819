#include "foundation/FormatSettings.h"

#include <cctype>
#include <optional>

#include "foundation/Exceptions.h"
#include "platform/DateFormat.h"

namespace {

enum class TDateOrder { MDY, DMY, YMD };

TDateOrder DateOrder(const std::string& AFormat) {
  for (char c : AFormat) {
    switch (std::tolower(static_cast<unsigned char>(c))) {
      case 'd':
        return TDateOrder::DMY;
      case 'm':
        return TDateOrder::MDY;
      case 'y':
        return TDateOrder::YMD;
      default:
        break;
    }
  }
  return TDateOrder::MDY;
}

void SkipBlanks(const std::string& AText, std::size_t& APos) {
  while (APos < AText.size() && AText[APos] == ' ') ++APos;
}

struct TNumber {
  int Value = 0;
  int Digits = 0;
};

std::optional<TNumber> ScanNumber(const std::string& AText, std::size_t& APos) {
  SkipBlanks(AText, APos);
  TNumber number;
  while (APos < AText.size() && std::isdigit(static_cast<unsigned char>(AText[APos]))) {
    // Beyond five digits no part can be in range; keep reading so the text is used up.
    if (number.Digits < 6) number.Value = number.Value * 10 + (AText[APos] - '0');
    ++number.Digits;
    ++APos;
  }
  if (number.Digits == 0) return std::nullopt;
  if (number.Digits >= 6) number.Value = 100000;
  return number;
}

bool ScanSeparator(const std::string& AText, std::size_t& APos, char ASeparator) {
  if (APos < AText.size() && AText[APos] == ASeparator) {
    ++APos;
    return true;
  }
  return false;
}

int CurrentYear() {
  const std::chrono::year_month_day today{
      std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
  return static_cast<int>(today.year());
}

int WindowedYear(const TNumber& AYear, int AWindow) {
  if (AYear.Digits > 2) return AYear.Value;
  const int current = CurrentYear();
  const int start = current - AWindow;
  int year = AYear.Value + start / 100 * 100;
  if (AWindow > 0 && year < start) year += 100;
  return year;
}

std::string Padded(unsigned AValue, int AWidth) {
  std::string text = std::to_string(AValue);
  while (static_cast<int>(text.size()) < AWidth) text.insert(text.begin(), '0');
  return text;
}

}  // namespace

TFormatSettings& FormatSettings() {
  static TFormatSettings settings = [] {
    const TSystemDateFormat system = UserShortDateFormat();
    TFormatSettings result;
    result.DateSeparator = system.DateSeparator;
    result.ShortDateFormat = system.ShortDateFormat;
    return result;
  }();
  return settings;
}

TFormatSettings GermanFormatSettings() {
  TFormatSettings result;
  result.DateSeparator = '.';
  result.ShortDateFormat = "dd.mm.yyyy";
  return result;
}

bool TryStrToDate(const std::string& AText, TDate& ADate, const TFormatSettings& ASettings) {
  std::size_t pos = 0;
  const char separator = ASettings.DateSeparator;
  const auto n1 = ScanNumber(AText, pos);
  if (!n1 || !ScanSeparator(AText, pos, separator)) return false;
  const auto n2 = ScanNumber(AText, pos);
  if (!n2) return false;
  const TDateOrder order = DateOrder(ASettings.ShortDateFormat);
  int year = 0;
  int month = 0;
  int day = 0;
  if (ScanSeparator(AText, pos, separator)) {
    const auto n3 = ScanNumber(AText, pos);
    if (!n3) {
      // "1.2." is day and month with its one trailing separator.
      year = CurrentYear();
      month = order == TDateOrder::DMY ? n2->Value : n1->Value;
      day = order == TDateOrder::DMY ? n1->Value : n2->Value;
    } else {
      switch (order) {
        case TDateOrder::MDY:
          month = n1->Value, day = n2->Value, year = WindowedYear(*n3, ASettings.TwoDigitYearCenturyWindow);
          break;
        case TDateOrder::DMY:
          day = n1->Value, month = n2->Value, year = WindowedYear(*n3, ASettings.TwoDigitYearCenturyWindow);
          break;
        case TDateOrder::YMD:
          year = WindowedYear(*n1, ASettings.TwoDigitYearCenturyWindow), month = n2->Value, day = n3->Value;
          break;
      }
      ScanSeparator(AText, pos, separator);
    }
  } else {
    year = CurrentYear();
    month = order == TDateOrder::DMY ? n2->Value : n1->Value;
    day = order == TDateOrder::DMY ? n1->Value : n2->Value;
  }
  SkipBlanks(AText, pos);
  if (pos != AText.size()) return false;
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  const std::chrono::year_month_day date{std::chrono::year(year),
                                         std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  if (!date.ok()) return false;
  ADate = TDate(date);
  return true;
}

TDate StrToDate(const std::string& AText, const TFormatSettings& ASettings) {
  TDate date;
  if (!TryStrToDate(AText, date, ASettings)) throw EConvertError("'" + AText + "' is not a valid date");
  return date;
}

std::string DateToStr(TDate ADate, const TFormatSettings& ASettings) {
  const std::chrono::year_month_day date{ADate};
  const unsigned day = static_cast<unsigned>(date.day());
  const unsigned month = static_cast<unsigned>(date.month());
  const unsigned year = static_cast<unsigned>(static_cast<int>(date.year()));
  const std::string& format = ASettings.ShortDateFormat;
  std::string result;
  for (std::size_t i = 0; i < format.size();) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(format[i])));
    std::size_t run = 1;
    while (i + run < format.size() && std::tolower(static_cast<unsigned char>(format[i + run])) == c) ++run;
    if (c == 'd') {
      result += Padded(day, run >= 2 ? 2 : 1);
    } else if (c == 'm') {
      result += Padded(month, run >= 2 ? 2 : 1);
    } else if (c == 'y') {
      result += run >= 3 ? Padded(year, 4) : Padded(year % 100, 2);
    } else {
      result.append(format, i, run);
    }
    i += run;
  }
  return result;
}
