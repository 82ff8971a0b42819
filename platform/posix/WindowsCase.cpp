#include "platform/posix/WindowsCase.h"

#include <locale.h>
#include <wctype.h>

#include "platform/Utf16Convert.h"

namespace {

// glibc builds C.UTF-8 in (2.35 and later): its case table covers all of Unicode whatever locale the
// program runs in.
locale_t UnicodeCType() {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale;
}

char16_t UpperUnit(char16_t AUnit, locale_t ALocale) {
  if (ALocale == static_cast<locale_t>(0)) {
    if (AUnit >= u'a' && AUnit <= u'z') return static_cast<char16_t>(AUnit - (u'a' - u'A'));
    // Without a case table, any two letters beyond ASCII might be one: a needless "_2" is better than a
    // backup that overwrites another.
    return AUnit >= 0x80 ? char16_t{0x80} : AUnit;
  }
  // A surrogate is no letter: towupper_l leaves it, and a character beyond the basic plane stays as it is.
  const wint_t upper = towupper_l(static_cast<wint_t>(AUnit), ALocale);
  if (upper > 0xFFFF || towlower_l(upper, ALocale) != static_cast<wint_t>(AUnit)) return AUnit;
  return static_cast<char16_t>(upper);
}

}  // namespace

std::u16string WindowsUpperCase(std::string_view AText) {
  const locale_t locale = UnicodeCType();
  std::u16string units = Utf8ToUtf16(AText);
  for (char16_t& unit : units) unit = UpperUnit(unit, locale);
  return units;
}
