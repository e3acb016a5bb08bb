// The import of CSV price files on arbitrary bytes: never a fault; a conversion gives days that
// the price-file reader reads back, newest first and one per date.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "analysis/price_series.h"
#include "download/price_import.h"
#include "fuzz_check.h"

using zv::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char> bytes(data, data + size);
  const zv::ConvertedPrices c = zv::convertPriceCsv(std::string_view(bytes.data(), bytes.size()));
  if (!c.ok) {
    check(!c.error.empty() && c.days == 0);
    return 0;
  }
  check(c.days > 0);
  static zv::PriceSeries series;
  check(zv::parseStockText(series, c.text));
  check(series.rowCount == std::min(c.days, zv::kMaxDays));
  for (int i = 1; i < series.rowCount; ++i) check(series.dates[i] < series.dates[i - 1]);
  return 0;
}
