// The layout detection of the price import on any bytes: a layout names distinct columns
// inside its header, Date and Close among them, and Open, High and Low all or none.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>

#include "download/price_import.h"
#include "fuzz_check.h"

using zv::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const zv::PriceCsvLayout l = zv::detectPriceCsvLayout(text);
  check(l.separator == ',' || l.separator == ';' || l.separator == '\t');
  check(l.decimalMark == '.' || l.decimalMark == ',');
  if (!l.error.empty()) return 0;
  check(l.headerLine >= 0 && l.headerFields >= 1);  // 0: a file of day lines only
  std::set<int> used;
  for (int at : l.at) {
    if (at < 0) continue;
    check(at < l.headerFields);
    check(used.insert(at).second);
  }
  check(l.column(zv::PriceColumn::Date) >= 0 && l.column(zv::PriceColumn::Close) >= 0);
  const int ohl = (l.column(zv::PriceColumn::Open) >= 0) + (l.column(zv::PriceColumn::High) >= 0) +
                  (l.column(zv::PriceColumn::Low) >= 0);
  check(ohl == 0 || ohl == 3);
  // The conversion stands by the layout: every day it keeps is a day of a readable price.
  const zv::ConvertedPrices c = zv::convertPriceCsv(text);
  if (c.ok) check(!c.lines.empty() && c.rowsLeftOut * 2 <= c.rows);
  return 0;
}
