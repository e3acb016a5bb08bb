// Reading a screener result page: ParsePage on a page of twenty rows against copying the same
// page and searching it once for its marker, in the same run.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "screener/results.h"

namespace {

const std::string kQuote = "http://finance.yahoo.com/";

// About 40 kB: twenty rows among the page furniture, LF line ends and "&nbsp;" fillers.
std::string resultPage() {
  std::string page = "<html><head><title>Stock Screener</title></head>\n<body>\n";
  for (int i = 0; i < 200; ++i) page += "<td class=nav>&nbsp;Menu&nbsp;entry&nbsp;" + std::to_string(i) + "</td>\n";
  page += "<b>Stock Screener Search Results</b>&nbsp;(21 - 40 of 345)\n<table>\n";
  for (int k = 0; k < 20; ++k)
    page += "<tr><td><font face=arial size=-1><a href=\"" + kQuote + "q?s=SYM" + std::to_string(k) + "&d=t\">SYM" +
            std::to_string(k) +
            "</a></font></td><td><font face=arial size=-1>Company&nbsp;Name&nbsp;Incorporated</font></td>"
            "<td align=right>12.34</td><td align=right>1,234,567</td><td align=right>56.7B</td></tr>\n";
  for (int i = 0; i < 200; ++i) page += "<td class=foot>&nbsp;Footer&nbsp;link&nbsp;" + std::to_string(i) + "</td>\n";
  return page + "</table></body></html>\n";
}

void BM_ParsePage(benchmark::State& state) {
  const std::string page = resultPage();
  const std::string marker = zv::screenerRowMarker(kQuote);
  std::vector<std::string> results(40);
  for (auto _ : state) {
    std::string html = page;
    benchmark::DoNotOptimize(zv::ParsePage(html, 1, marker, 20, results));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
  if (results[39] != "SYM19") state.SkipWithError("the page was not read");
}

// The baseline: the copy every parse makes, and one search of the page.
void BM_CopyAndFindMarker(benchmark::State& state) {
  const std::string page = resultPage();
  for (auto _ : state) {
    std::string html = page;
    benchmark::DoNotOptimize(html.find(zv::kScreenerPageMarker));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

BENCHMARK(BM_ParsePage);
BENCHMARK(BM_CopyAndFindMarker);

}  // namespace

BENCHMARK_MAIN();
