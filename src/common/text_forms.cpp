// Placeholder: implemented on its own branch.
#include "common/text_forms.h"
namespace zv {
namespace { TextLocale gLocale; }
const TextLocale& textLocale() { return gLocale; }
void setTextLocale(const TextLocale& locale) { gLocale = locale; }
std::string formatGeneral(double) { return {}; }
std::string formatGeneral(long long) { return {}; }
std::string formatFixed(double, int, bool, bool) { return {}; }
std::string formatMoney(double) { return {}; }
std::string formatShortDate(Date) { return {}; }
std::string formatTime(DateTime) { return {}; }
std::string formatDateTime(DateTime) { return {}; }
std::optional<double> parseDouble(std::string_view) { return {}; }
std::optional<int> parseInt16(std::string_view) { return {}; }
std::optional<bool> parseBool(std::string_view) { return {}; }
std::optional<DateTime> parseDateTime(std::string_view) { return {}; }
}  // namespace zv
