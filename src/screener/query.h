// The screener query: the criteria text of the chosen items and the first request address.
#pragma once
#include <string>
#include <string_view>

#include "screener/choices.h"

namespace zv {

// "key=value&" for every criterion whose chosen item has a value, in query order; "" when
// every control is on "Any" or a separator. A position outside its table sends nothing.
std::string ConstructParams(const ScreenerSelection& selection);

// screenerAddress + "b?" + the criteria + "vw=1&db=stocks&s=tk"; "" when no criterion is set.
std::string ConstructURL(std::string_view screenerAddress, const ScreenerSelection& selection);

}  // namespace zv
