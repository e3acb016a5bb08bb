// Placeholder: implemented on its own branch.
#include "common/date.h"
namespace zv {
std::optional<Date> parseDate(std::string_view) { return {}; }
}  // namespace zv
