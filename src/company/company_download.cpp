#include "company/company_download.h"

#include <algorithm>

#include "common/csv.h"
#include "common/number_parse.h"
#include "common/text.h"
#include "company/stock_data_store.h"
#include "platform/file_system.h"
#include "platform/http_client.h"
#include "settings/config.h"

namespace zv {

namespace {

constexpr std::string_view kSummaryMarker = "MULTEX ABRIDGED BUSINESS SUMMARY";
constexpr std::string_view kSummaryEnd = "View Key Statistics";
constexpr std::string_view kIndustryMarker = "Industry:";

// The text between the first open and the following close; nothing when either is missing.
std::string_view between(std::string_view text, std::string_view open, std::string_view close) {
  const auto start = text.find(open);
  if (start == std::string_view::npos) return {};
  const auto from = start + open.size();
  const auto end = text.find(close, from);
  if (end == std::string_view::npos) return {};
  return text.substr(from, end - from);
}

std::string withoutQuotes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '"') out.push_back(c);
  return out;
}

void logFailure(const CompanyServices& services, std::string_view what, std::string_view symbol, std::string_view why) {
  if (services.log)
    services.log->logEvent(LogKind::Error, "Company data for " + std::string(symbol) + ": " + std::string(what) +
                                               " failed: " + std::string(why));
}

HttpResponse fetch(const CompanyServices& services, const std::string& url) {
  if (!services.http) {
    HttpResponse none;
    none.error = "no HTTP client";
    return none;
  }
  HttpRequest request;
  request.url = url;
  request.userAgent = services.userAgent;
  request.timeoutSeconds = services.timeoutSeconds;
  return services.http->get(request);
}

}  // namespace

CompanyServices companyServicesFrom(const Config& config, HttpClient& http, EventLog* log) {
  CompanyServices s;
  s.http = &http;
  s.quoteServiceAddress = config.quoteServiceAddress;
  s.profilePageAddress = config.profilePageAddress;
  s.userAgent = config.userAgent;
  s.timeoutSeconds = config.requestTimeout > 0 ? config.requestTimeout : 60;
  s.log = log;
  return s;
}

std::string quoteRequestUrl(const CompanyServices& services, std::string_view symbol, std::string_view codes) {
  return services.quoteServiceAddress + "d/quotes.csv?s=" + percentEncode(symbol) + "&f=" + std::string(codes);
}

std::string profileRequestUrl(const CompanyServices& services, std::string_view symbol) {
  return services.profilePageAddress + "q/pr?s=" + percentEncode(symbol);
}

std::vector<std::string> quoteFields(std::string_view answer) {
  // Line 0; a line feed alone ends it too, a carriage return before it is dropped.
  std::string_view line = answer.substr(0, answer.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return csvFields(line);
}

std::string parseQuoteLine(std::string_view answer, std::string& name, double& eps, double& yest, double& nyest,
                           std::string* failure) {
  const std::vector<std::string> fields = quoteFields(answer);
  auto fail = [&](std::string why) {
    if (failure) *failure = std::move(why);
    return std::string();
  };
  if (fields.size() < 2) return fail("the quote line has too few fields");
  std::string exchange = fields[1];
  name = fields[0];
  double* numbers[] = {&eps, &yest, &nyest};
  for (size_t k = 0; k < 3; ++k) {
    const size_t field = k + 2;
    if (field >= fields.size()) return fail("the quote line has too few fields");
    double value = 0;
    const std::string_view text = trimmed(fields[field]);
    if (!parseDecimal(text, value)) return fail("\"" + std::string(text) + "\" is not a number");
    *numbers[k] = value;
  }
  return exchange;
}

std::string replaceAmpersandEntities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, 5, "&amp;") == 0) {
      out.push_back('&');
      i += 5;
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

void parseProfilePage(std::string_view page, std::string& summary, std::string& industry) {
  summary.clear();
  industry.clear();
  // Positions are those of the whole page, however long it is.
  if (const auto start = page.find(kSummaryMarker); start != std::string_view::npos) {
    const auto from = start + kSummaryMarker.size();
    if (const auto end = page.find(kSummaryEnd, from); end != std::string_view::npos) {
      std::string_view text = page.substr(from, end - from);
      text = between(text, "<tr>", "</tr>");
      summary = std::string(between(text, "<td>", "</td>"));
    }
  }
  if (const auto start = page.find(kIndustryMarker); start != std::string_view::npos) {
    const auto from = start + kIndustryMarker.size();
    if (const auto end = page.find("</a>", from); end != std::string_view::npos) {
      const std::string_view text = page.substr(from, end - from);
      // The link's name follows "html" and the character that closes the link's address.
      const auto html = text.find("html");
      if (html != std::string_view::npos && html + 6 <= text.size())
        industry = replaceAmpersandEntities(text.substr(html + 6));
    }
  }
}

std::string downloadExchange(const CompanyServices& services, std::string_view symbol, std::string& name, double& eps,
                             double& yest, double& nyest) {
  const HttpResponse response = fetch(services, quoteRequestUrl(services, symbol, "nxee7e8"));
  if (!response.ok()) {
    logFailure(services, "the quote request", symbol, response.failureText());
    return {};
  }
  std::string why;
  std::string exchange = parseQuoteLine(response.body, name, eps, yest, nyest, &why);
  if (!why.empty()) logFailure(services, "the quote line", symbol, why);
  return exchange;
}

void getSummaryInfo(const CompanyServices& services, std::string_view symbol, std::string& summary,
                    std::string& industry) {
  const HttpResponse response = fetch(services, profileRequestUrl(services, symbol));
  if (!response.ok()) {
    logFailure(services, "the profile page", symbol, response.failureText());
    return;
  }
  parseProfilePage(response.body, summary, industry);
}

bool getDataForStock(StockDataStore& store, const CompanyServices& services, std::string_view symbol) {
  std::string name, summary, industry;
  double eps = 0, yest = 0, nyest = 0;
  const std::string exchange = withoutQuotes(downloadExchange(services, symbol, name, eps, yest, nyest));
  name = replaceAmpersandEntities(withoutQuotes(name));
  getSummaryInfo(services, symbol, summary, industry);
  return store.SetStockData(symbol, summary, 0, 0, industry, exchange, name, eps, yest, nyest);
}

std::vector<StockFileEntry> stockFiles(const std::filesystem::path& folder) {
  std::vector<StockFileEntry> entries;
  for (std::string& file : listFolder(folder, ".txt")) {
    std::string symbol = file.substr(0, file.find('.'));
    entries.push_back({std::move(symbol), std::move(file)});
  }
  return entries;
}

CompanyWalkStatus downloadCompanyData(StockDataStore& store, const CompanyServices& services,
                                      const std::vector<std::string>& symbols, const CompanyWalkOptions& options) {
  CompanyWalkStatus status;
  const int count = static_cast<int>(symbols.size());
  for (int i = 0; i < count; ++i) {
    if (options.cancel && options.cancel->load()) {
      status.cancelled = true;
      break;
    }
    const std::string& symbol = symbols[static_cast<size_t>(i)];
    if (options.progress) options.progress(i, count, symbol);
    std::string summary, industry, exchange, name;
    double rsRank = 0, epsRank = 0;
    store.GetStockData(symbol, summary, rsRank, epsRank, industry, exchange, name);
    // A stock with a stored name is not fetched again.
    if (name.empty()) {
      getDataForStock(store, services, symbol);
      ++status.downloaded;
    }
    status.stocksDone = i + 1;
  }
  return status;
}

CompanyWalkStatus downloadCompanyData(StockDataStore& store, const CompanyServices& services,
                                      const std::filesystem::path& stockFolder, const CompanyWalkOptions& options) {
  std::vector<std::string> symbols;
  for (StockFileEntry& entry : stockFiles(stockFolder)) symbols.push_back(std::move(entry.symbol));
  return downloadCompanyData(store, services, symbols, options);
}

}  // namespace zv
