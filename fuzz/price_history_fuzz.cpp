// The price-history answer on arbitrary bytes: the kept lines are whole CR LF lines of six or
// more fields, and what the download would write reads back without a fault. Held to the days
// asked for, an answer keeps only pieces it had, every row it keeps dated within the range (or
// not dated), and holding it to them again changes nothing; an answer called whole ends its
// last line.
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

  if (zv::historyWholenessProblem(text).empty()) check(text.empty() || text.back() == '\n');
  static const zv::Date start = zv::dateFromYmd(2024, 1, 1), end = zv::dateFromYmd(2024, 3, 31);
  const zv::ClassicRange held = zv::classicAnswerInRange(text, start, end);
  if (!held.ok) {
    check(held.error == zv::kOutsideTheRange && held.text.empty());
    return 0;
  }
  check(held.text.size() <= text.size());
  bool header = true;
  for (size_t at = 0; at < held.text.size();) {
    const size_t lf = held.text.find('\n', at);
    const size_t next = lf == std::string::npos ? held.text.size() : lf + 1;
    const std::string_view piece(held.text.data() + at, next - at);
    at = next;
    check(text.find(piece) != std::string_view::npos);
    if (std::count(piece.begin(), piece.end(), ',') < 5) continue;
    if (header) {
      header = false;
      continue;
    }
    if (const auto date = zv::parseDate(piece.substr(0, piece.find(',')))) check(*date >= start && *date <= end);
  }
  const zv::ClassicRange again = zv::classicAnswerInRange(held.text, start, end);
  check(again.ok && again.text == held.text);
  return 0;
}
