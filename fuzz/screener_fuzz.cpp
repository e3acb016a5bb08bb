// Screener answers of any bytes through the count reader and the page reader.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "screener/results.h"
#include "watchlists/watch_list.h"

using zv::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  std::string first = input;
  const std::int64_t count = zv::GetTotalCount(first);
  check(count >= -1);
  check(first.find('\n') == std::string::npos);
  if (count >= 0) check(first.starts_with(zv::kScreenerPageMarker));

  // The first byte picks the page number; the row marker is the default quote page's.
  const std::int64_t page = size > 0 ? data[0] % 4 : 0;
  std::vector<std::string> results(static_cast<size_t>(page * 20 + 20));
  std::string html = input;
  const int status = zv::ParsePage(html, page, zv::screenerRowMarker("http://finance.yahoo.com/"), 20, results);
  check(status == 0 || status == -1);
  std::vector<std::string> symbols;
  for (size_t i = 0; i < results.size(); ++i) {
    const std::string& s = results[i];
    if (s.empty()) continue;
    check(status == 0 && i >= static_cast<size_t>(page * 20));
    for (const char c : s) check(c != '&' && c != '"' && static_cast<unsigned char>(c) >= 0x20);
    symbols.push_back(s);
  }
  // The list written has one line per symbol, and reads back with as many.
  const std::string text = zv::watchListText(symbols, false);
  size_t lines = 0;
  for (const char c : text) lines += c == '\n';
  check(lines == symbols.size());
  return 0;
}
