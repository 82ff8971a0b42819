// Reading and writing dates under explicit settings, and the settings read from a locale's format.
#include <gtest/gtest.h>

#include <chrono>

#include "PlatformCases.h"
#include "foundation/Exceptions.h"
#include "foundation/FormatSettings.h"
#include "platform/DateFormat.h"

namespace {

using namespace std::chrono;

TFormatSettings Settings(char ASeparator, const char* AFormat) {
  TFormatSettings settings;
  settings.DateSeparator = ASeparator;
  settings.ShortDateFormat = AFormat;
  return settings;
}

int ThisYear() { return static_cast<int>(year_month_day{floor<days>(system_clock::now())}.year()); }

struct ReadCase {
  const char* text;
  char separator;
  const char* format;
  int year;  // 0: no valid date; -1: the current year
  unsigned month;
  unsigned day;
};

const ReadCase kReadCases[] = {
    {"12.10.2023", '.', "dd.mm.yyyy", 2023, 10, 12},
    {"1.2.2023", '.', "dd.mm.yyyy", 2023, 2, 1},
    {" 1. 2. 2023", '.', "dd.mm.yyyy", 2023, 2, 1},  // blanks before numbers
    {"1.2.2023.", '.', "dd.mm.yyyy", 2023, 2, 1},    // one trailing separator
    {"1.2.2023  ", '.', "dd.mm.yyyy", 2023, 2, 1},   // trailing blanks
    {"1.2.2023..", '.', "dd.mm.yyyy", 0, 0, 0},      // a second trailing separator
    {"1.2.2023x", '.', "dd.mm.yyyy", 0, 0, 0},
    {"1.2.2023 x", '.', "dd.mm.yyyy", 0, 0, 0},
    {"29.2.2023", '.', "dd.mm.yyyy", 0, 0, 0},  // no leap year
    {"29.2.2024", '.', "dd.mm.yyyy", 2024, 2, 29},
    {"31.4.2023", '.', "dd.mm.yyyy", 0, 0, 0},
    {"1.13.2023", '.', "dd.mm.yyyy", 0, 0, 0},
    {"0.1.2023", '.', "dd.mm.yyyy", 0, 0, 0},
    {"1.1.0", '.', "dd.mm.yyyy", 2000, 1, 1},  // one digit: windowed like two
    {"1.1.10000", '.', "dd.mm.yyyy", 0, 0, 0},
    {"1.1.0000", '.', "dd.mm.yyyy", 0, 0, 0},  // four digits are not windowed: year 0
    {"", '.', "dd.mm.yyyy", 0, 0, 0},
    {"Build 7", '.', "dd.mm.yyyy", 0, 0, 0},
    {"5", '.', "dd.mm.yyyy", 0, 0, 0},
    {"3.4", '.', "dd.mm.yyyy", -1, 4, 3},  // day first: day and month of this year
    {"3.4.", '.', "dd.mm.yyyy", -1, 4, 3},
    {"3.4", '.', "mm.dd.yyyy", -1, 3, 4},
    {"3.4", '.', "yyyy.mm.dd", -1, 3, 4},  // year first: month first
    {"12.10.2023", '.', "mm.dd.yyyy", 2023, 12, 10},
    {"2023.10.12", '.', "yyyy.mm.dd", 2023, 10, 12},
    {"01.01.1900", '.', "yyyy.mm.dd", 0, 0, 0},
    {"10/12/2023", '/', "MM/dd/yyyy", 2023, 10, 12},  // letters in either case
    {"12.10.2023", '/', "dd/mm/yyyy", 0, 0, 0},
    {"12-10-2023", '-', "d-m-yyyy", 2023, 10, 12},
};

TEST(DateReading, Table) {
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(std::string("'") + c.text + "' under " + c.format);
    TDate date;
    const bool ok = TryStrToDate(c.text, date, Settings(c.separator, c.format));
    ASSERT_EQ(ok, c.year != 0);
    if (!ok) continue;
    const int expectedYear = c.year == -1 ? ThisYear() : c.year;
    EXPECT_EQ(year_month_day{date}, (year_month_day{year{expectedYear}, month{c.month}, day{c.day}}));
  }
}

TEST(DateReading, TwoDigitYearsFallIntoTheCenturyWindow) {
  TFormatSettings settings = Settings('.', "dd.mm.yy");
  settings.TwoDigitYearCenturyWindow = 50;
  const int start = ThisYear() - 50;
  for (int two = 0; two < 100; two += 7) {
    TDate date;
    ASSERT_TRUE(TryStrToDate("1.1." + std::to_string(two), date, settings));
    const int got = static_cast<int>(year_month_day{date}.year());
    EXPECT_EQ(got % 100, two);
    EXPECT_GE(got, start);
    EXPECT_LT(got, start + 100);
  }
}

TEST(DateReading, StrToDateRaisesConvertErrorNamingTheText) {
  try {
    StrToDate("01.01.1900", Settings('/', "dd/mm/yyyy"));
    FAIL() << "no EConvertError";
  } catch (const EConvertError& e) {
    EXPECT_NE(std::string(e.what()).find("01.01.1900"), std::string::npos);
  }
}

TEST(DateWriting, Table) {
  const struct {
    const char* format;
    char separator;
    int y;
    unsigned m;
    unsigned d;
    const char* text;
  } cases[] = {
      {"dd.mm.yyyy", '.', 2023, 2, 1, "01.02.2023"},   {"d.m.yyyy", '.', 2023, 2, 1, "1.2.2023"},
      {"dd.mm.yy", '.', 2023, 2, 1, "01.02.23"},       {"mm/dd/yyyy", '/', 1900, 1, 1, "01/01/1900"},
      {"yyyy-mm-dd", '-', 2024, 12, 31, "2024-12-31"}, {"dd.MM.yyyy", '.', 2024, 12, 31, "31.12.2024"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DateToStr(sys_days{year{c.y} / month{c.m} / day{c.d}}, Settings(c.separator, c.format)), c.text)
        << c.format;
  }
}

TEST(DateFormatFromLocale, StrftimeFormatsBecomePicturesWithTheirSeparator) {
  const struct {
    const char* strftime;
    char separator;
    const char* picture;
  } cases[] = {
      {"%d.%m.%Y", '.', "dd.mm.yyyy"},                                   // de_DE
      {"%m/%d/%y", '/', "mm/dd/yy"},                                     // C, en_US
      {"%D", '/', "mm/dd/yy"},         {"%Y-%m-%d", '-', "yyyy-mm-dd"},  // sv_SE
      {"%F", '-', "yyyy-mm-dd"},       {"%e.%m.%Y", '.', "d.mm.yyyy"},
      {"%d/%m/%Y", '/', "dd/mm/yyyy"},  // en_GB
  };
  for (const auto& c : cases) {
    const TSystemDateFormat format = DateFormatFromStrftime(c.strftime);
    EXPECT_EQ(format.DateSeparator, c.separator) << c.strftime;
    EXPECT_EQ(format.ShortDateFormat, c.picture) << c.strftime;
  }
}

}  // namespace

namespace {

TEST(UserDateFormat, RegionalSettingsGiveDayMonthYearAndTheirSeparator) {
  ExpectTheCommonLocaleFormat();
  const TSystemDateFormat format = UserShortDateFormat();
  for (char letter : {'d', 'm', 'y'})
    EXPECT_NE(format.ShortDateFormat.find(letter), std::string::npos) << format.ShortDateFormat;
  EXPECT_NE(format.ShortDateFormat.find(format.DateSeparator), std::string::npos) << format.ShortDateFormat;
  // The program's settings start from them.
  EXPECT_EQ(FormatSettings().ShortDateFormat, format.ShortDateFormat);
  EXPECT_EQ(FormatSettings().DateSeparator, format.DateSeparator);
}

}  // namespace
