// The price-history answer on arbitrary bytes: the kept lines are whole CR LF lines of six or
// more fields, and what the download would write reads back without a fault.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "analysis/price_file.h"
#include "download/price_download.h"
#include "fuzz_check.h"

using zv::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char> bytes(data, data + size);
  const std::string_view text(bytes.data(), bytes.size());
  int pieces = 0;
  const std::string kept = zv::keptHistoryLines(text, pieces);
  check(pieces == static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1);
  check(kept.size() <= text.size() + 2 * static_cast<size_t>(pieces));
  size_t from = 0;
  while (from < kept.size()) {
    const size_t lf = kept.find('\n', from);
    check(lf != std::string::npos && lf > from && kept[lf - 1] == '\r');
    const std::string_view line(kept.data() + from, lf - 1 - from);
    check(line.find('\r') == std::string_view::npos || line.back() != '\r');
    check(std::count(line.begin(), line.end(), ',') >= 5);
    from = lf + 1;
  }
  static zv::PriceSeries series;
  if (zv::parseStockText(series, kept)) check(series.rowCount > 0 && series.rowCount <= zv::kMaxDays);
  return 0;
}
