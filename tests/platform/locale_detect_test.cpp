/*
 * Checks how locale data becomes a TextLocale. Two tests hand format strings and separators
 * straight to the converters; the third runs the whole detection under several LC_ALL values and
 * restores the variable at the end, since the environment belongs to the whole process.
 */
#include "platform/locale_detect.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace zv {
namespace {

TEST(LocaleDetectTest, ShortDateAndClockFromTheLocaleFormats) {
  struct Case {
    const char *dateFormat, *timeFormat, *pattern;
    bool twelveHours;
  } cases[] = {
      {"%m/%d/%Y", "%r", "M/d/yyyy", true},
      {"%d/%m/%Y", "%T", "d/M/yyyy", false},
      {"%d.%m.%Y", "%T", "d.M.yyyy", false},
      {"%Y-%m-%d", "%H:%M:%S", "yyyy-M-d", false},
      {"%d/%m/%y", "%I:%M:%S %p", "d/M/yyyy", true},
      {"%Y\xe5\xb9\xb4%m\xe6\x9c\x88%d\xe6\x97\xa5", "%H\xe6\x99\x82", "yyyy/M/d", false},
      {"%x", "%T", "M/d/yyyy", false},  // nothing usable: the default pattern stays
  };
  for (const Case& c : cases) {
    TextLocale l;
    datesFromLanginfo(l, c.dateFormat, c.timeFormat);
    EXPECT_EQ(l.shortDatePattern, c.pattern) << c.dateFormat;
    EXPECT_EQ(l.twelveHourClock, c.twelveHours) << c.timeFormat;
  }
}

TEST(LocaleDetectTest, SeparatorsFromTheLocale) {
  TextLocale l;
  numbersFromLanginfo(l, ",", ".");
  EXPECT_EQ(l.decimalSeparator, ',');
  EXPECT_EQ(l.groupSeparator, '.');
  numbersFromLanginfo(l, ",", "\xe2\x80\xaf");  // narrow no-break space
  EXPECT_EQ(l.groupSeparator, ' ');
  // An empty separator must overwrite the blank left by the call before, as all three calls fill
  // the same l.
  numbersFromLanginfo(l, ".", "");
  EXPECT_EQ(l.groupSeparator, '\0');
}

TEST(LocaleDetectTest, PlainOrUnknownLocalesGiveTheEnUsForms) {
  std::optional<std::string> old;
  if (const char* v = std::getenv("LC_ALL")) old = v;
  // The C locale itself has no group separator and a 24-hour clock, so the expected comma and
  // twelve hours cannot come from its own formats.
  for (const char* name : {"C", "POSIX", "C.UTF-8", "xx_NOWHERE.bogus", "en_US.UTF-8"}) {
    setenv("LC_ALL", name, 1);
    TextLocale l = detectTextLocale();
    EXPECT_EQ(l.decimalSeparator, '.') << name;
    EXPECT_EQ(l.groupSeparator, ',') << name;
    EXPECT_EQ(l.shortDatePattern, "M/d/yyyy") << name;
    EXPECT_TRUE(l.twelveHourClock) << name;
  }
  old ? setenv("LC_ALL", old->c_str(), 1) : unsetenv("LC_ALL");
}

}  // namespace
}  // namespace zv
