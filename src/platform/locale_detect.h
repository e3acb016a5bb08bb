// The user's text locale from the environment (LC_ALL, LC_NUMERIC/LC_TIME, LANG);
// C, POSIX, unset or unknown give the en-US forms.
#pragma once
#include <string_view>

#include "common/text_forms.h"

namespace zv {

TextLocale detectTextLocale();

// The pieces of a locale from its C-library descriptions: the radix and thousands texts
// (RADIXCHAR, THOUSEP) and the date and time formats (D_FMT, T_FMT, e.g. "%d.%m.%Y", "%T").
// The short date keeps the order and separator of the date format with d, M and yyyy.
void numbersFromLanginfo(TextLocale& locale, std::string_view radix, std::string_view thousands);
void datesFromLanginfo(TextLocale& locale, std::string_view dateFormat, std::string_view timeFormat);

}  // namespace zv
