#pragma once
// The user's short date format from the regional settings (Windows: LOCALE_SSHORTDATE and LOCALE_SDATE;
// Linux: nl_langinfo(D_FMT) of the locale the environment names).

#include <string>

struct TSystemDateFormat {
  char DateSeparator = '/';
  // The picture in the letters d, m and y (dd.mm.yyyy); other characters stand for themselves.
  std::string ShortDateFormat = "mm/dd/yyyy";
};

TSystemDateFormat UserShortDateFormat();

// A strftime date format (%d.%m.%Y) as the picture above, with the separator it uses. Shared by the
// Linux reading and its tests.
TSystemDateFormat DateFormatFromStrftime(const std::string& AFormat);
