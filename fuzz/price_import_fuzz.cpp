// The import of CSV price files on arbitrary bytes: never a fault; a conversion gives days that
// the price-file reader reads back, newest first and one per date.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <type_traits>
#include <vector>

#include "analysis/price_file.h"
#include "download/price_import.h"
#include "fuzz_check.h"

using zv::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char> bytes(data, data + size);
  const zv::ConvertedPrices c = zv::convertPriceCsv(std::string_view(bytes.data(), bytes.size()));
  if (!c.ok) {
    check(!c.error.empty() && c.lines.empty());
    return 0;
  }
  check(!c.lines.empty());
  static zv::PriceSeries series;
  // Every day whose volume the series' volume type holds reads back.
  using Volume = std::remove_cvref_t<decltype(series.volumes[0])>;
  const auto held = std::count_if(c.lines.begin(), c.lines.end(), [](const zv::PriceLine& l) {
    return l.day.volume <= static_cast<int64_t>(std::numeric_limits<Volume>::max());
  });
  check(zv::parseStockText(series, c.text) == (held > 0));
  check(series.rowCount == std::min(static_cast<int>(held), zv::kMaxDays));
  for (int i = 1; i < series.rowCount; ++i) check(series.dates[i] < series.dates[i - 1]);
  return 0;
}
