// The chart service's JSON answer on arbitrary bytes, asked for SPY over every date a price file
// can hold: never a fault; a conversion gives the header and rows newest first, one per date,
// every one of which the price-file reader takes. (chart_ask_fuzz varies the request.)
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
  static const zv::ChartAsk asked{"SPY", zv::dateFromYmd(1970, 1, 2), zv::dateFromYmd(2100, 12, 31)};
  const zv::ChartConversion c = zv::chartAnswerToHistory(std::string_view(bytes.data(), bytes.size()), asked);
  if (!c.ok) {
    check(!c.error.empty());
    return 0;
  }
  check(c.text.rfind("Date,Open,High,Low,Close,Volume,Adj Close\n", 0) == 0);
  int rows = -1;
  for (char ch : c.text) rows += ch == '\n';
  int pieces = 0;
  const std::string kept = zv::keptHistoryLines(c.text, pieces);
  static zv::PriceSeries series;
  const bool read = zv::parseStockText(series, kept);
  check(read == (rows > 0));
  if (!read) return 0;
  check(series.rowCount == std::min(rows, zv::kMaxDays));
  for (int i = 1; i < series.rowCount; ++i) check(series.dates[i] < series.dates[i - 1]);
  return 0;
}
