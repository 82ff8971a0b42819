#pragma once
// The program-wide date settings with which the file helper reads and writes dates, and the date
// reading and writing themselves.

#include <chrono>
#include <string>

struct TFormatSettings {
  char DateSeparator = '/';
  // Picture of the short date in the letters d, m and y (dd.mm.yyyy); other characters are copied.
  std::string ShortDateFormat = "mm/dd/yyyy";
  // One- and two-digit years fall into the 100 years that begin this many years before the current one.
  int TwoDigitYearCenturyWindow = 50;
};

// The program's settings, filled from the user's regional settings on first use. Tests assign their own.
TFormatSettings& FormatSettings();

// German settings: day.month.four-digit year.
TFormatSettings GermanFormatSettings();

using TDate = std::chrono::sys_days;

// Reads up to three numbers separated by the date separator (blanks before a number skipped), in the
// order of whichever of d, m and y comes first in the short date format; two numbers are day and month
// of the current year. One trailing separator and trailing blanks are accepted.
bool TryStrToDate(const std::string& AText, TDate& ADate, const TFormatSettings& ASettings);
// As TryStrToDate; a text that is no valid date raises EConvertError.
TDate StrToDate(const std::string& AText, const TFormatSettings& ASettings);
// The date in the short date format.
std::string DateToStr(TDate ADate, const TFormatSettings& ASettings);
