#include "platform/DateFormat.h"

TSystemDateFormat DateFormatFromStrftime(const std::string& AFormat) {
  TSystemDateFormat result;
  result.ShortDateFormat.clear();
  bool separatorSeen = false;
  std::string format = AFormat;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c != '%') {
      result.ShortDateFormat += c;
      if (!separatorSeen && c != ' ') {
        result.DateSeparator = c;
        separatorSeen = true;
      }
      continue;
    }
    std::size_t j = i + 1;
    while (j < format.size() &&
           (format[j] == 'E' || format[j] == 'O' || format[j] == '-' || format[j] == '_' ||
            format[j] == '0' || format[j] == '^' || format[j] == '#'))
      ++j;
    if (j >= format.size()) break;
    switch (format[j]) {
      case 'd':
        result.ShortDateFormat += "dd";
        break;
      case 'e':
        result.ShortDateFormat += "d";
        break;
      case 'm':
        result.ShortDateFormat += "mm";
        break;
      case 'y':
        result.ShortDateFormat += "yy";
        break;
      case 'Y':
      case 'G':
        result.ShortDateFormat += "yyyy";
        break;
      case 'D':
        format.replace(j + 1, 0, "%m/%d/%y");
        break;  // expands in place
      case 'F':
        format.replace(j + 1, 0, "%Y-%m-%d");
        break;
      case '%':
        result.ShortDateFormat += '%';
        break;
      default:
        break;  // weekday and month names and the like carry no day, month or year number
    }
    i = j;
  }
  return result;
}
