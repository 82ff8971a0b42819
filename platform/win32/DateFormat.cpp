#include "platform/DateFormat.h"

#include <windows.h>

#include "platform/win32/Utf16Text.h"

namespace {

std::string LocaleText(LCTYPE AType) {
  wchar_t buffer[128] = {};
  const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, AType, buffer, 128);
  return length > 1 ? Utf8FromWide(buffer, static_cast<std::size_t>(length - 1)) : std::string();
}

}  // namespace

TSystemDateFormat UserShortDateFormat() {
  TSystemDateFormat result;
  const std::string picture = LocaleText(LOCALE_SSHORTDATE);
  const std::string separator = LocaleText(LOCALE_SDATE);
  if (picture.empty()) return result;
  result.ShortDateFormat.clear();
  // Windows writes the month as M and quotes literal text; eras (g) carry no number.
  bool quoted = false;
  for (char c : picture) {
    if (c == '\'') {
      quoted = !quoted;
    } else if (quoted) {
      result.ShortDateFormat += c;
    } else if (c == 'M') {
      result.ShortDateFormat += 'm';
    } else if (c != 'g') {
      result.ShortDateFormat += c;
    }
  }
  if (!separator.empty()) result.DateSeparator = separator.front();
  return result;
}
