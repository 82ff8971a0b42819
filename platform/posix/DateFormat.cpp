#include "platform/DateFormat.h"

#include <langinfo.h>
#include <locale.h>

TSystemDateFormat UserShortDateFormat() {
  // The locale the environment names (LC_ALL, LC_TIME, LANG), whatever the process itself switched to.
  locale_t user = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
  if (user == static_cast<locale_t>(0)) return DateFormatFromStrftime(nl_langinfo(D_FMT));
  const TSystemDateFormat result = DateFormatFromStrftime(nl_langinfo_l(D_FMT, user));
  freelocale(user);
  return result;
}
