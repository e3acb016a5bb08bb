// The company-data download: the quote-service line ("nxee7e8"), the company-profile page, and
// the walk of the stock-file folder that fills the company database.
#pragma once
#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/event_log.h"
#include "platform/http_client.h"

namespace zv {

struct Config;
class StockDataStore;

// Where the outside services are and how to reach them.
struct CompanyServices {
  HttpClient* http = nullptr;
  std::string quoteServiceAddress;  // + "d/quotes.csv?" + query
  std::string profilePageAddress;   // + "q/pr?s=" + symbol
  std::string userAgent;
  int timeoutSeconds = 60;
  size_t maxAnswerBytes = kDefaultMaxAnswerBytes;
  EventLog* log = nullptr;  // failures of the fetches; may be null
};
CompanyServices companyServicesFrom(const Config& config, HttpClient& http, EventLog* log);

// The request addresses; the symbol is percent-encoded.
std::string quoteRequestUrl(const CompanyServices& services, std::string_view symbol, std::string_view codes);
std::string profileRequestUrl(const CompanyServices& services, std::string_view symbol);

// The longest texts stored (cut, never inside a UTF-8 character): no company has a longer name,
// industry or business summary.
inline constexpr size_t kMaxNameLength = 200;  // the name and the exchange
inline constexpr size_t kMaxIndustryLength = 200;
inline constexpr size_t kMaxDescriptionLength = 8000;

// No markup ('<', '>') and no control characters: a text fit to be stored as a name.
bool isPlainText(std::string_view text);

// The CSV fields of line 0 of a quote answer (a comma between double quotes does not split).
std::vector<std::string> quoteFields(std::string_view answer);

// Why answer is not a quote line of the given layout, one letter a field: 't' a text (no markup,
// no control characters), 'n' a number or "N/A". Line 0 must have exactly those fields. Empty
// when it is one.
std::string quoteLineProblem(std::string_view answer, std::string_view layout);

// The quote line ("nxee7e8") in order: exchange (field 1), then name (0), eps (2), yest (3) and
// nyest (4). An answer that is not such a line (quoteLineProblem) is refused: nullopt, nothing
// assigned, failure says why. A "N/A" where a number goes ends the reading as the service means
// it: the exchange empty, the numbers before it assigned, the later ones as they were, failure
// naming it.
std::optional<std::string> parseQuoteLine(std::string_view answer, std::string& name, double& eps, double& yest,
                                          double& nyest, std::string* failure = nullptr);

// The business summary and the industry cut out of a profile page; a marker missing from the
// page leaves its output empty.
void parseProfilePage(std::string_view page, std::string& summary, std::string& industry);
// A profile page holds the summary's marker or the industry's.
bool isProfilePage(std::string_view page);

// Every "&amp;" replaced by "&".
std::string replaceAmpersandEntities(std::string_view text);

// Fetches the quote line of symbol for the codes "nxee7e8" and parses it; nullopt (nothing
// assigned, failure set and logged) when the fetch failed (refused, time-out, a status other than
// 2xx, too large) or the answer is not a quote line.
std::optional<std::string> downloadExchange(const CompanyServices& services, std::string_view symbol, std::string& name,
                                            double& eps, double& yest, double& nyest, std::string& failure);
// Fetches the profile page of symbol and cuts out summary and industry (both empty on a page
// without their markers, as a fund's or an index's is); false (both as they were, failure set and
// logged) when the fetch failed.
bool getSummaryInfo(const CompanyServices& services, std::string_view symbol, std::string& summary,
                    std::string& industry, std::string& failure);

// What became of one symbol.
struct StockFetch {
  bool stored = false;    // both answers came and the row was written
  bool rowAdded = false;  // a fetch failed and a row was made for a symbol that had none
  std::string failure;    // why not stored: "quote: HTTP status 500", "profile page: answer too large", ...
};
// Both fetches, then the row: the quotes taken out of exchange and name, "&amp;" of the name
// made "&", the texts cut to their lengths, both ranks reset to 0. Unless both answers are what
// was asked for, a symbol with a row keeps every column, and one without gets a row with what the
// answers gave (empty texts and zeros elsewhere).
StockFetch getDataForStock(StockDataStore& store, const CompanyServices& services, std::string_view symbol);

// The price files of folder in name order ignoring case, each as its symbol (the name up to its
// first ".") and its file name.
struct StockFileEntry {
  std::string symbol;
  std::string fileName;
};
std::vector<StockFileEntry> stockFiles(const std::filesystem::path& folder);

enum class CompanyOutcome { Fetched, Skipped, Failed };

struct CompanyWalkOptions {
  // Before stock i of count is started (its symbol for the caption).
  std::function<void(int i, int count, const std::string& symbol)> progress;
  // After it: fetched, skipped (a stored name) or failed with why.
  std::function<void(int i, int count, const std::string& symbol, CompanyOutcome outcome, const std::string& why)>
      finished;
  const std::atomic<bool>* cancel = nullptr;  // read before each stock
};

struct CompanyWalkStatus {
  int stocksDone = 0;
  int downloaded = 0;  // stocks fetched and stored
  int failed = 0;      // stocks without a stored name whose fetch or store failed
  int skipped = 0;     // stocks with a stored name
  bool cancelled = false;
};

// "Download Company Data": every stock file of the folder whose symbol has no stored company
// name is downloaded.
CompanyWalkStatus downloadCompanyData(StockDataStore& store, const CompanyServices& services,
                                      const std::filesystem::path& stockFolder, const CompanyWalkOptions& options = {});
// The same for the symbols of a watch list.
CompanyWalkStatus downloadCompanyData(StockDataStore& store, const CompanyServices& services,
                                      const std::vector<std::string>& symbols, const CompanyWalkOptions& options = {});

}  // namespace zv
