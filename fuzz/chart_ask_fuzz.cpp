// The checks of a chart answer against its request, on arbitrary requests and answers. The input
// is the symbol asked for, a line break, the first and the last day ("2024-01-02 2024-03-28"), a
// line break and the answer. Never a fault; an answer taken is for that symbol and holds only
// the days asked for, newest first.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "common/date.h"
#include "download/price_download.h"
#include "fuzz_check.h"

using zv::fuzz::check;

namespace {

bool readDay(std::string_view text, zv::Date& day) {
  int y = 0, m = 0, d = 0;
  const std::string s(text);
  if (s.size() != 10 || std::sscanf(s.c_str(), "%4d-%2d-%2d", &y, &m, &d) != 3 || !zv::isValidYmd(y, m, d))
    return false;
  day = zv::dateFromYmd(y, m, d);
  return true;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t first = input.find('\n');
  if (first == std::string::npos) return 0;
  const size_t second = input.find('\n', first + 1);
  if (second == std::string::npos || second - first - 1 != 21) return 0;
  zv::Date start{}, end{};
  if (!readDay(std::string_view(input).substr(first + 1, 10), start) ||
      !readDay(std::string_view(input).substr(first + 12, 10), end) || end < start)
    return 0;
  const std::string symbol = input.substr(0, first);
  const std::string_view answer = std::string_view(input).substr(second + 1);

  const zv::ChartConversion c = zv::chartAnswerToHistory(answer, {symbol, start, end});
  if (!c.ok) {
    check(!c.error.empty());
    return 0;
  }
  // Taken only when the answer names the symbol asked for.
  const auto doc = nlohmann::json::parse(answer.begin(), answer.end(), nullptr, false);
  const auto& named = doc["chart"]["result"][0]["meta"]["symbol"];
  check(named.is_string() && sameIgnoringCase(named.get<std::string>(), symbol));
  // Every row a day of the range, newest first.
  check(c.text.rfind("Date,Open,High,Low,Close,Volume,Adj Close\n", 0) == 0);
  zv::Date previous{end.serial + 1};
  for (size_t at = c.text.find('\n') + 1; at < c.text.size(); at = c.text.find('\n', at) + 1) {
    zv::Date day{};
    check(readDay(std::string_view(c.text).substr(at, 10), day));
    check(day >= start && day <= end && day < previous);
    previous = day;
  }
  return 0;
}
