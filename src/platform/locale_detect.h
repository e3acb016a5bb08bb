// The user's text locale from the environment (LC_ALL, LC_NUMERIC/LC_TIME, LANG);
// C, POSIX or unset give the en-US forms.
#pragma once
#include "common/text_forms.h"

namespace zv {
TextLocale detectTextLocale();
}
