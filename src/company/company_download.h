// The company-data download: the quote-service line ("nxee7e8"), the company-profile page, and
// the walk of the stock-file folder that fills the company database.
#pragma once
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/event_log.h"

namespace zv {

class HttpClient;
struct Config;
class StockDataStore;

// Where the outside services are and how to reach them.
struct CompanyServices {
  HttpClient* http = nullptr;
  std::string quoteServiceAddress;  // + "d/quotes.csv?" + query
  std::string profilePageAddress;   // + "q/pr?s=" + symbol
  std::string userAgent;
  int timeoutSeconds = 60;
  EventLog* log = nullptr;  // failures of the fetches; may be null
};
CompanyServices companyServicesFrom(const Config& config, HttpClient& http, EventLog* log);

// The request addresses; the symbol is percent-encoded.
std::string quoteRequestUrl(const CompanyServices& services, std::string_view symbol, std::string_view codes);
std::string profileRequestUrl(const CompanyServices& services, std::string_view symbol);

// The CSV fields of line 0 of a quote answer (a comma between double quotes does not split).
std::vector<std::string> quoteFields(std::string_view answer);

// The quote line's fields in order: exchange (field 1), then name (0), eps (2), yest (3) and
// nyest (4). The first field that is missing or not a number ends it: the result is then empty,
// the outputs assigned before keep their values and failure (when given) says why.
std::string parseQuoteLine(std::string_view answer, std::string& name, double& eps, double& yest, double& nyest,
                           std::string* failure = nullptr);

// The business summary and the industry cut out of a profile page; a marker missing from the
// page leaves its output empty.
void parseProfilePage(std::string_view page, std::string& summary, std::string& industry);

// Every "&amp;" replaced by "&".
std::string replaceAmpersandEntities(std::string_view text);

// Fetches the quote line of symbol for the codes "nxee7e8" and parses it; a failed fetch
// (refused, time-out, a status other than 2xx) or line is written to the log, the result empty.
std::string downloadExchange(const CompanyServices& services, std::string_view symbol, std::string& name, double& eps,
                             double& yest, double& nyest);
// Fetches the profile page of symbol and cuts out summary and industry; a failed fetch is logged
// and leaves both as they were.
void getSummaryInfo(const CompanyServices& services, std::string_view symbol, std::string& summary,
                    std::string& industry);
// Both fetches, then the row: the quotes taken out of exchange and name, "&amp;" of the name
// made "&", both ranks reset to 0. A failed fetch stores what it left.
bool getDataForStock(StockDataStore& store, const CompanyServices& services, std::string_view symbol);

// The price files of folder in name order ignoring case, each as its symbol (the name up to its
// first ".") and its file name.
struct StockFileEntry {
  std::string symbol;
  std::string fileName;
};
std::vector<StockFileEntry> stockFiles(const std::filesystem::path& folder);

struct CompanyWalkOptions {
  // Before stock i of count is started (its symbol for the caption).
  std::function<void(int i, int count, const std::string& symbol)> progress;
  const std::atomic<bool>* cancel = nullptr;  // read before each stock
};

struct CompanyWalkStatus {
  int stocksDone = 0;
  int downloaded = 0;  // stocks fetched (those without a stored name)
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
