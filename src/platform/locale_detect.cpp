/*
 * Works out the number and date forms of the text locale from the environment. Numbers and dates
 * go separately: a locale name is looked up, its C-library description is read through a temporary
 * locale object, and the result is translated into the fields of one TextLocale. Plain and en_US
 * names, and names newlocale cannot load, skip that step and leave the defaults. The process's own
 * locale stays unchanged.
 */
#include "platform/locale_detect.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <string>

namespace zv {

namespace {

// The first non-empty of the variables: LC_ALL, then the category's, then LANG.
std::string localeName(const char* category) {
  for (const char* var : {"LC_ALL", category, "LANG"}) {
    const char* v = std::getenv(var);
    // A variable set to an empty text counts as unset, so the next one is tried.
    if (v && *v) return v;
  }
  return {};
}

bool isEnglishUs(const std::string& name) { return name.rfind("en_US", 0) == 0; }
bool isPlain(const std::string& name) {
  return name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

bool asciiChar(std::string_view s) { return s.size() == 1 && static_cast<unsigned char>(s[0]) < 0x80 && s[0] != '\0'; }

}  // namespace

void numbersFromLanginfo(TextLocale& locale, std::string_view radix, std::string_view thousands) {
  TextLocale fallback;
  locale.decimalSeparator = asciiChar(radix) ? radix[0] : fallback.decimalSeparator;
  if (thousands.empty())
    locale.groupSeparator = '\0';
  else if (asciiChar(thousands))
    locale.groupSeparator = thousands[0];
  else
    locale.groupSeparator = ' ';  // a no-break or thin space
  // One sign cannot serve both purposes, so the group sign gives way: to '.' when the radix is
  // ',', otherwise to ','.
  if (locale.groupSeparator == locale.decimalSeparator)
    locale.groupSeparator = locale.decimalSeparator == ',' ? '.' : ',';
}

void datesFromLanginfo(TextLocale& locale, std::string_view dateFormat, std::string_view timeFormat) {
  std::string pattern;
  char separator = 0;
  bool day = false, month = false, year = false;
  for (size_t i = 0; i < dateFormat.size(); ++i) {
    char c = dateFormat[i];
    if (c == '%' && i + 1 < dateFormat.size()) {
      char f = dateFormat[++i];
      // Flags and modifiers are skipped, so "%-d" counts as "%d".
      while ((f == '-' || f == '_' || f == '0' || f == 'E' || f == 'O') && i + 1 < dateFormat.size())
        f = dateFormat[++i];
      const char* part = nullptr;
      if ((f == 'd' || f == 'e') && !day) part = "d", day = true;
      if ((f == 'm') && !month) part = "M", month = true;
      if ((f == 'y' || f == 'Y') && !year) part = "yyyy", year = true;
      if (part) {
        if (!pattern.empty()) pattern += separator ? separator : '/';
        pattern += part;
      }
    } else if (!pattern.empty() && !separator && c != ' ' && static_cast<unsigned char>(c) < 0x80) {
      // The first ASCII sign other than a blank joins the parts that follow: "%d.%m.%Y" gives
      // d.M.yyyy, while "%d %m %Y" finds none and gives d/M/yyyy.
      separator = c;
    }
  }
  // Without all three numeric parts, as in "%d %b %Y", the pattern stays as it was.
  if (day && month && year) locale.shortDatePattern = pattern;
  locale.twelveHourClock = timeFormat.find("%r") != std::string_view::npos ||
                           timeFormat.find("%p") != std::string_view::npos ||
                           timeFormat.find("%I") != std::string_view::npos;
}

TextLocale detectTextLocale() {
  TextLocale result;
  std::string numeric = localeName("LC_NUMERIC");
  if (!isPlain(numeric) && !isEnglishUs(numeric)) {
    if (locale_t loc = newlocale(LC_NUMERIC_MASK, numeric.c_str(), locale_t(0))) {
      // The texts belong to loc, so they must be used before freelocale.
      numbersFromLanginfo(result, nl_langinfo_l(RADIXCHAR, loc), nl_langinfo_l(THOUSEP, loc));
      freelocale(loc);
    }
  }
  std::string time = localeName("LC_TIME");
  if (!isPlain(time) && !isEnglishUs(time)) {
    if (locale_t loc = newlocale(LC_TIME_MASK, time.c_str(), locale_t(0))) {
      datesFromLanginfo(result, nl_langinfo_l(D_FMT, loc), nl_langinfo_l(T_FMT, loc));
      freelocale(loc);
    }
  }
  return result;
}

}  // namespace zv
