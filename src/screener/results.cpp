/*
 * Carries a screener request from the chosen criteria to a watch list file. ProcessRequest reads
 * the first answer just for its count, then fetches the result pages from page 0 on, and ParsePage
 * puts their symbols into one shared list by position. The parsers change the page text in place,
 * so a caller hands over a text it no longer needs. The file is written after the page loop has
 * ended without a failed page, and each way out of ProcessRequest sets its outcome through finish.
 */
#include "screener/results.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/http_client.h"
#include "screener/query.h"
#include "watchlists/watch_list.h"

namespace zv {

namespace {

// The number a text starts with, read as the count's reader always has: blanks anywhere are
// skipped, an optional sign, digits with one ".", an exponent; reading stops at the first
// character that cannot continue the number. No number: 0.
double leadingNumber(std::string_view text) {
  // The accepted characters are gathered into a clean copy because from_chars takes neither blanks
  // nor a leading "+": " +1 234,5" becomes "1234" and reading ends at the comma.
  std::string number;
  bool digits = false, point = false;
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  };
  skipBlanks();
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') number += '-';
    ++i;
  }
  for (;; ++i) {
    skipBlanks();
    if (i >= text.size()) break;
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      number += c;
      digits = true;
    } else if (c == '.' && !point) {
      number += c;
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return 0;
  // An exponent counts only with digits after it.
  skipBlanks();
  // A "d" marks an exponent too and is rewritten as "e", a letter from_chars knows: "2d3" gives
  // 2000, while "5 east" stays 5.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
    std::string exponent = "e";
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    size_t k = j;
    while (k < text.size() && text[k] >= '0' && text[k] <= '9') exponent += text[k++];
    if (k > j) number += exponent;
  }
  double value = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  (void)end;
  // from_chars leaves value at 0 when the number is too large, and a 0 would read as no results;
  // the infinity is refused by GetTotalCount instead.
  if (ec == std::errc::result_out_of_range) return number.front() == '-' ? -HUGE_VAL : HUGE_VAL;
  return value;
}

bool cancelled(const ScreenerRequestOptions& options) { return options.cancel && options.cancel->load(); }

// One GET; false (with why) when no 2xx answer came.
bool fetch(HttpClient& client, const std::string& url, const ScreenerRequestOptions& options, std::string& body,
           std::string& failure) {
  HttpRequest request{url, options.userAgent, std::chrono::seconds(options.timeoutSeconds)};
  request.cancel = options.cancel;
  request.maxAnswerBytes = options.maxAnswerBytes;
  HttpResponse response = client.get(request);
  if (!response.ok()) {
    failure = response.failureText();
    return false;
  }
  body = std::move(response.body);
  return true;
}

struct PageLoop {
  HttpClient& client;
  const ScreenerRequestOptions& options;
  std::string rowMarker;
  ScreenerResult& result;
};

// Page p starts at result p * pageSize + 1; a fetch that fails reads as an unknown answer.
int ProcessPage(PageLoop& loop, const std::string& sURL, std::int64_t PageNum, int& rows) {
  rows = 0;
  const std::int64_t first = PageNum * loop.options.pageSize + 1;
  std::string page;
  if (!fetch(loop.client, sURL + "&b=" + std::to_string(first), loop.options, page, loop.result.fetchFailure))
    return -1;
  return ParsePage(page, PageNum, loop.rowMarker, loop.options.pageSize, loop.result.results, &rows);
}

ScreenerResult& finish(ScreenerResult& result, ScreenerOutcome outcome, std::string message) {
  result.outcome = outcome;
  result.message = std::move(message);
  return result;
}

std::string writtenMessage(const ScreenerResult& result, const std::filesystem::path& file) {
  std::string text = " " + std::to_string(result.written);
  if (result.written != result.totalCount) text += " of " + std::to_string(result.totalCount);
  return text + " stocks were retrieved and written to " + file.string();
}

}  // namespace

// ParsePage looks for this text byte for byte in a cleaned page, so it must hold no LF and no
// "&nbsp;", and the symbol has to follow its last character.
std::string screenerRowMarker(std::string_view quotePageAddress) {
  std::string marker = "<tr><td><font face=arial size=-1><a href=\"";
  marker += quotePageAddress;
  marker += "q?s=";
  return marker;
}

void cleanScreenerPage(std::string& html) {
  constexpr std::string_view nbsp = "&nbsp;";
  // One pass compacts the text in place: each step reads at least the one character it writes, so
  // out cannot overtake in. "a&nbsp;b" shrinks from 8 characters to 3.
  size_t out = 0;
  for (size_t in = 0; in < html.size();) {
    const char c = html[in];
    if (c == '\n') {
      html[out++] = ' ';
      ++in;
    } else if (c == '&' && html.compare(in, nbsp.size(), nbsp) == 0) {
      html[out++] = ' ';
      in += nbsp.size();
    } else {
      html[out++] = c;
      ++in;
    }
  }
  html.resize(out);
}

std::int64_t GetTotalCount(std::string& sHTML) {
  cleanScreenerPage(sHTML);
  const size_t marker = sHTML.find(kScreenerPageMarker);
  if (marker == std::string::npos) return -1;
  sHTML.erase(0, marker);
  // The count text runs from the first "(" to the ")" that closes it: "(1 - 20 of 345)".
  const size_t open = sHTML.find('(');
  if (open == std::string::npos) return -1;
  const size_t close = sHTML.find(')', open);
  if (close == std::string::npos) return -1;
  const std::string_view count = std::string_view(sHTML).substr(open, close - open + 1);
  const size_t of = count.find("of");
  if (of == std::string_view::npos) return -1;
  // Skips "of" and the one character after it: in "(1 - 20 of 345)" the "of" is at 8, so the
  // number is read from 11 up to the ")" at 14.
  const size_t start = of + 3;
  const size_t end = count.size() - 1;  // before the ")"
  const double value = start < end ? leadingNumber(count.substr(start, end - start)) : 0.0;
  const double whole = std::nearbyint(value);  // halves to even
  // The negated test would turn away a NaN as well, and the upper limit lies below 2^63, about
  // 9.22e18, so the cast that follows is defined.
  if (!(whole >= 0) || whole >= 9.0e18) return -1;
  return static_cast<std::int64_t>(whole);
}

int ParsePage(std::string& CurrHTML, std::int64_t PageNum, std::string_view rowMarker, int pageSize,
              std::vector<std::string>& results, int* rowsFound) {
  if (rowsFound) *rowsFound = 0;
  cleanScreenerPage(CurrHTML);
  const size_t marker = CurrHTML.find(kScreenerPageMarker);
  if (marker == std::string::npos) return -1;
  CurrHTML.erase(0, marker);
  const std::string_view page = CurrHTML;
  size_t from = 0;
  for (int i = 0; i < pageSize; ++i) {
    const size_t row = page.find(rowMarker, from);
    if (row == std::string_view::npos) break;  // no later row either
    // Moved on before the row is judged, so a row that is skipped is not found again; i still
    // advances and later rows keep their places.
    from = row + rowMarker.size();
    if (rowsFound) ++*rowsFound;
    const size_t end = page.find_first_of("&\"", from);
    if (end == std::string_view::npos) continue;
    const std::string_view symbol = page.substr(from, end - from);
    if (std::any_of(symbol.begin(), symbol.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
      continue;
    // Row 3 of page 2 at 20 a page is entry 43. With 45 results announced, the list ends at 44 and
    // a sixth row on page 2 is dropped.
    const std::int64_t entry = PageNum * pageSize + i;
    if (entry >= 0 && static_cast<std::uint64_t>(entry) < results.size())
      results[static_cast<size_t>(entry)] = std::string(symbol);
  }
  return 0;
}

int progressBarLength(std::int64_t pagesRead, std::int64_t pageCount) {
  if (pageCount <= 0) return 1;
  // Exactly, in integers: (pagesRead * 77 + pageCount) / pageCount, halves to the even neighbour.
  const __int128 num = static_cast<__int128>(pagesRead) * (kProgressBarLength - 1) + pageCount;
  // One page of three gives 80 / 3, so 26 with rest 2, and rounds to 27; one of two gives 79 / 2,
  // an exact half after the odd 39, and becomes 40. The 128 bits keep the product by 77 from
  // overflowing.
  __int128 q = num / pageCount;
  const __int128 twiceRest = 2 * (num % pageCount);
  if (twiceRest > pageCount || (twiceRest == pageCount && q % 2 != 0)) ++q;
  return static_cast<int>(std::clamp<__int128>(q, 0, kProgressBarLength));
}

std::string withIncExtension(std::string_view name) {
  std::string file(name);
  if (!name.ends_with(".inc")) file += ".inc";
  return file;
}

std::filesystem::path screenerListFile(std::string_view textFileName, const std::filesystem::path& incFolder) {
  std::filesystem::path file = withIncExtension(textFileName);  // not const: returned by move
  if (file.has_parent_path() || incFolder.empty()) return file;
  return incFolder / file;
}

ScreenerResult ProcessRequest(HttpClient& client, const ScreenerSelection& selection, const std::filesystem::path& file,
                              const ScreenerRequestOptions& requestOptions) {
  ScreenerRequestOptions options = requestOptions;
  // The page size divides the count below and sets the step between pages, so zero or less must
  // not get that far.
  if (options.pageSize <= 0) options.pageSize = 20;
  ScreenerResult result;
  auto progress = [&](int bars) {
    result.bars = bars;
    if (options.progress) options.progress(bars);
  };
  progress(0);

  const std::string url = ConstructURL(options.screenerAddress, selection);
  if (url.empty()) return finish(result, ScreenerOutcome::NoCriteria, kScreenerNoCriteriaMessage);

  std::string first;
  const bool answered = fetch(client, url, options, first, result.fetchFailure);
  // Cancelling is tested before the answer is judged, since an interrupted fetch that fails would
  // otherwise be reported as an unknown response.
  if (cancelled(options)) return finish(result, ScreenerOutcome::Cancelled, {});
  const std::int64_t count = answered ? GetTotalCount(first) : -1;
  if (count == 0) return finish(result, ScreenerOutcome::NoResults, kScreenerNoResultsMessage);
  if (count < 0) return finish(result, ScreenerOutcome::UnknownResponse, kScreenerUnknownResponseMessage);
  result.totalCount = count;

  progress(1);
  // Rounds up without adding to count first, which could overflow near the limit: 345 at 20 a page
  // gives 17 + 1 pages.
  const std::int64_t pageCount = count / options.pageSize + (count % options.pageSize != 0);
  PageLoop loop{client, options, screenerRowMarker(options.quotePageAddress), result};
  // The result list grows with the pages read, so an announced count costs nothing until served.
  int status = 0;
  for (std::int64_t p = 0; p < std::min(pageCount, options.maxPages) && status != -1; ++p) {
    // The list must reach this page's end before ParsePage runs, because entries beyond its size
    // are dropped: 20, 40, ... and 345 at the last of 18 pages.
    result.results.resize(static_cast<size_t>(std::min<std::int64_t>(count, (p + 1) * options.pageSize)));
    int rows = 0;
    status = ProcessPage(loop, url, p, rows);
    if (cancelled(options)) return finish(result, ScreenerOutcome::Cancelled, {});
    if (status != -1) progress(progressBarLength(p + 1, pageCount));
    if (status != -1 && rows == 0) break;  // the screener has served all it holds
  }
  if (status == -1) return finish(result, ScreenerOutcome::UnknownResponse, kScreenerUnknownResponseMessage);

  // Entries the screener announced but never served are left out of the list.
  std::vector<std::string> symbols;
  for (const std::string& symbol : result.results)
    if (!symbol.empty()) symbols.push_back(symbol);
  std::string error;
  if (!writeWatchListFile(file, watchListText(symbols, false), &error))
    return finish(result, ScreenerOutcome::WriteFailed,
                  error.empty() ? "The watch list could not be written: " + file.string() : error);
  // Set after the write has succeeded, so it stays 0 with WriteFailed.
  result.written = static_cast<std::int64_t>(symbols.size());
  return finish(result, ScreenerOutcome::Written, writtenMessage(result, file));
}

}  // namespace zv
