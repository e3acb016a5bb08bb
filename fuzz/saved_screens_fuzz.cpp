// screens.csv of any bytes: the saved screens read, each criterion's value read back from the
// text it is written as, and the wildcard match of the text criteria on any text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "screener/library_screen.h"

using zv::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto saved = zv::parseSavedScreens(text);
  if (!saved) return 0;
  for (const zv::SavedScreen& screen : saved->screens) {
    check(!zv::screenNameProblem(screen.name));
    (void)zv::screenCriteriaText(screen.criteria);
    zv::ScreenCriteria again;
    for (const zv::ScreenCriterion& c : zv::screenCriteria()) {
      if (!screen.criteria[c.id].set) continue;
      check(!zv::setScreenCriterion(again, c.option, zv::screenValueText(screen.criteria, c.id)));
      if (c.kind == zv::ScreenKind::Text) {
        const std::string& pattern = screen.criteria[c.id].text;
        if (pattern.find('*') == std::string::npos)
          check(zv::wildcardMatch(pattern, pattern));
        else
          check(zv::wildcardMatch(pattern, "") == (pattern.find_first_not_of('*') == std::string::npos));
        (void)zv::wildcardMatch(pattern, text.substr(0, 200));
      }
    }
    check(again == screen.criteria);
  }
  return 0;
}
