#include "platform/FileNameCompare.h"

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

// The name as Windows stores it (an invalid UTF-8 byte as U+FFFD), upper-cased per code point.
std::u32string UpperCodePoints(const std::string& AName) {
  const locale_t locale = UnicodeCType();
  std::u32string upper = Utf8ToCodePoints(AName);
  for (char32_t& c : upper) {
    if (locale != static_cast<locale_t>(0)) {
      c = static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), locale));
    } else if (c >= U'a' && c <= U'z') {
      c -= U'a' - U'A';
    } else if (c >= 0x80) {
      // Without a case table, any two letters beyond ASCII might be one: a needless "_2" is better
      // than a backup that overwrites another.
      c = 0x80;
    }
  }
  return upper;
}

}  // namespace

bool SameFileName(const std::string& AFirst, const std::string& ASecond) {
  return UpperCodePoints(AFirst) == UpperCodePoints(ASecond);
}
