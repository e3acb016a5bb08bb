// The screener's answers: the total count, the result pages, the request's page loop with its
// progress, and the watch list it writes.
#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http_client.h"
#include "screener/choices.h"

namespace zv {

class HttpClient;

inline constexpr const char* kScreenerNoFileNameMessage = "Please specify a file name";
inline constexpr const char* kScreenerNoCriteriaMessage = "Please specify one or more parameters.";
inline constexpr const char* kScreenerNoResultsMessage = "Sorry, no search results were found.";
inline constexpr const char* kScreenerUnknownResponseMessage =
    "Unknown response received. Please make sure you have connection to Yahoo.";

// The progress bar: a full bar is this many "|".
inline constexpr int kProgressBarLength = 78;

// What opens the results of a result page.
inline constexpr std::string_view kScreenerPageMarker = "<b>Stock Screener Search Results</b>";

// The start of a result row up to the symbol: the link to the quote page of the same service.
std::string screenerRowMarker(std::string_view quotePageAddress);

// Every LF becomes a space, then every "&nbsp;" a space.
void cleanScreenerPage(std::string& html);

// The number of results a first answer announces ("(1 - 20 of 345)" after the page marker gives
// 345; "1,234" gives 1; no number 0). -1 when the page marker is missing, or the count text lacks
// its "(", its ")" or its "of", or the number is negative or beyond 64 bits. Cleans the text in
// place and drops what comes before the page marker.
std::int64_t GetTotalCount(std::string& sHTML);

// Stores the symbol of row i of page PageNum into results[PageNum * pageSize + i] for up to
// pageSize rows; entries beyond the size of results are not stored. A symbol runs from the row
// marker to the first "&" (or to the end of the link, when it has no "&"); a row whose link does
// not end, or whose symbol holds a control character, leaves its entry empty. Returns 0, or -1
// when the page marker is missing; rowsFound (when given) receives the number of row markers
// read. Cleans the text in place and drops what comes before the page marker.
int ParsePage(std::string& CurrHTML, std::int64_t PageNum, std::string_view rowMarker, int pageSize,
              std::vector<std::string>& results, int* rowsFound = nullptr);

// The most result pages one request reads (20,000 results at 20 a page): a screener that
// announces more than it serves must not keep a request going.
inline constexpr std::int64_t kMaxScreenerPages = 1000;

// The run of "|" after pagesRead of pageCount pages: N(pagesRead * 77 / pageCount + 1), halves
// to even (27, 52, 78 for three pages).
int progressBarLength(std::int64_t pagesRead, std::int64_t pageCount);

// name + ".inc", unless its last four characters are exactly ".inc" (so "list.INC" gets one too).
std::string withIncExtension(std::string_view name);

// The file the window writes for the name typed or browsed: ".inc" as above, and a name without a
// folder is a file of incFolder (when that is set); a path is used as it stands.
std::filesystem::path screenerListFile(std::string_view textFileName, const std::filesystem::path& incFolder);

struct ScreenerRequestOptions {
  std::string screenerAddress;   // + "b?" + criteria
  std::string quotePageAddress;  // the row marker's link: + "q?s="
  std::string userAgent;
  int timeoutSeconds = 60;
  size_t maxAnswerBytes = kDefaultMaxAnswerBytes;  // each page
  int pageSize = 20;
  std::int64_t maxPages = kMaxScreenerPages;
  const std::atomic<bool>* cancel = nullptr;  // checked during and between fetches
  std::function<void(int bars)> progress;     // the new length of the blue run
};

enum class ScreenerOutcome { Written, NoCriteria, NoResults, UnknownResponse, WriteFailed, Cancelled };

struct ScreenerResult {
  ScreenerOutcome outcome = ScreenerOutcome::Cancelled;
  std::string message;               // what the user is told; empty when cancelled
  std::string fetchFailure;          // why a fetch brought no answer (refused, time-out, HTTP status)
  std::int64_t totalCount = 0;       // as announced
  std::int64_t written = 0;          // symbols in the file
  std::vector<std::string> results;  // entry p * pageSize + i; empty where no row came
  int bars = 0;                      // the last length of the blue run
};

// The whole request: the first answer for the count, the result pages one after another
// (b=1, 21, 41, ...), then the non-empty entries written atomically to file, one per line, CR LF.
// The pages end early at the first page without rows, and after kMaxScreenerPages. Nothing is
// written when a page is not a result page.
ScreenerResult ProcessRequest(HttpClient& client, const ScreenerSelection& selection, const std::filesystem::path& file,
                              const ScreenerRequestOptions& options);

}  // namespace zv
