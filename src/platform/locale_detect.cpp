// Placeholder: implemented on its own branch.
#include "platform/locale_detect.h"
namespace zv {
TextLocale detectTextLocale() { return {}; }
}  // namespace zv
