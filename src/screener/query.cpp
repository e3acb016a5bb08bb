/*
 * Turns the chosen positions into the criteria text and wraps it into the first request address,
 * whose fixed tail follows directly because a non-empty criteria text ends in "&".
 */
#include "screener/query.h"

namespace zv {

std::string ConstructParams(const ScreenerSelection& selection) {
  std::string params;
  const auto criteria = screenerCriteria();
  for (size_t c = 0; c < criteria.size(); ++c) {
    const int position = selection.positions[c];
    if (position < 0 || static_cast<size_t>(position) >= criteria[c].table.size()) continue;
    const Choice& choice = criteria[c].table[static_cast<size_t>(position)];
    if (choice.value.empty()) continue;
    params += criteria[c].key;
    params += '=';
    // Appended as stored: escaping here would escape a second time the values that hold URL
    // escapes.
    params += choice.value;
    params += '&';
  }
  return params;
}

std::string ConstructURL(std::string_view screenerAddress, const ScreenerSelection& selection) {
  const std::string params = ConstructParams(selection);
  if (params.empty()) return {};
  std::string url(screenerAddress);
  url += "b?";
  url += params;
  url += "vw=1&db=stocks&s=tk";
  return url;
}

}  // namespace zv
