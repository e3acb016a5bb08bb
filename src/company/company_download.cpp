/*
 * Fills the company database from two web answers per symbol: a quote line with name, exchange and
 * earnings figures, and a profile page with summary and industry. getDataForStock asks for the
 * quote first and for the page only if the quote was usable, then cleans and cuts the texts and
 * writes the row. The walk does this one stock after another for a list of symbols and passes over
 * those with a stored name. A failure's reason travels up as text, from the response or the parser
 * through StockFetch to the walk's finished callback.
 */
#include "company/company_download.h"

#include <algorithm>

#include "common/csv.h"
#include "common/number_parse.h"
#include "common/text.h"
#include "company/stock_data_store.h"
#include "platform/file_system.h"
#include "platform/http_client.h"
#include "settings/config.h"
#include "settings/request_settings.h"

namespace zv {

namespace {

// These are matched exactly, case included, so a page worded otherwise yields empty texts and not
// an error.
constexpr std::string_view kSummaryMarker = "MULTEX ABRIDGED BUSINESS SUMMARY";
constexpr std::string_view kSummaryEnd = "View Key Statistics";
constexpr std::string_view kIndustryMarker = "Industry:";

// The text between the first open and the following close; nothing when either is missing.
std::string_view between(std::string_view text, std::string_view open, std::string_view close) {
  // The search for close starts after open, so an earlier close does not count. An empty result
  // can also mean that nothing stood between the two.
  const auto start = text.find(open);
  if (start == std::string_view::npos) return {};
  const auto from = start + open.size();
  const auto end = text.find(close, from);
  if (end == std::string_view::npos) return {};
  return text.substr(from, end - from);
}

// Drops every double quote, also those inside the text.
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

// Without a client the answer is a response that carries only an error text, so the null pointer
// is never followed.
HttpResponse fetch(const CompanyServices& services, const std::string& url) {
  if (!services.http) {
    HttpResponse none;
    none.error = "no HTTP client";
    return none;
  }
  HttpRequest request;
  request.url = url;
  request.userAgent = services.userAgent;
  request.timeout = std::chrono::seconds(services.timeoutSeconds);
  request.maxAnswerBytes = services.maxAnswerBytes;
  return services.http->get(request);
}

}  // namespace

// The result keeps pointers to http and log, so both must outlive it. A timeout of zero or less
// becomes 60 seconds.
CompanyServices companyServicesFrom(const Config& config, HttpClient& http, EventLog* log) {
  CompanyServices s;
  s.http = &http;
  s.quoteServiceAddress = config.quoteServiceAddress;
  s.profilePageAddress = config.profilePageAddress;
  s.userAgent = config.userAgent;
  s.timeoutSeconds = config.requestTimeout > 0 ? config.requestTimeout : 60;
  s.maxAnswerBytes = answerSizeLimitBytes(config);
  s.log = log;
  return s;
}

// The address is joined as it stands, so it must end in "/". Encoding the symbol keeps a character
// such as "&" from starting another query parameter; codes go in unencoded.
std::string quoteRequestUrl(const CompanyServices& services, std::string_view symbol, std::string_view codes) {
  return services.quoteServiceAddress + "d/quotes.csv?s=" + percentEncode(symbol) + "&f=" + std::string(codes);
}

std::string profileRequestUrl(const CompanyServices& services, std::string_view symbol) {
  return services.profilePageAddress + "q/pr?s=" + percentEncode(symbol);
}

bool isPlainText(std::string_view text) {
  // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative, count as
  // below 0x20 and be refused.
  return std::none_of(text.begin(), text.end(),
                      [](char c) { return c == '<' || c == '>' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

std::vector<std::string> quoteFields(std::string_view answer) {
  // Line 0; a line feed alone ends it too, a carriage return before it is dropped.
  std::string_view line = answer.substr(0, answer.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return csvFields(line);
}

std::string quoteLineProblem(std::string_view answer, std::string_view layout) {
  const std::vector<std::string> fields = quoteFields(answer);
  // The count is checked first, so fields[k] below stays in range for every letter of layout.
  if (fields.size() != layout.size())
    return "not a quote line: " + std::to_string(fields.size()) + " fields where " + std::to_string(layout.size()) +
           " belong";
  for (size_t k = 0; k < layout.size(); ++k) {
    const std::string_view field = trimmed(fields[k]);
    // Any letter other than 't' is checked as a number.
    if (layout[k] == 't') {
      if (!isPlainText(field))
        return "not a quote line: markup or control characters in field " + std::to_string(k + 1);
    } else {
      double value = 0;
      // The quoted field is cut to 40 bytes, which keeps the message short when the answer is
      // something else entirely.
      if (field != "N/A" && !parseDecimal(field, value))
        return "not a quote line: \"" + std::string(utf8Prefix(field, 40)) + "\" where a number belongs";
    }
  }
  return {};
}

std::optional<std::string> parseQuoteLine(std::string_view answer, std::string& name, double& eps, double& yest,
                                          double& nyest, std::string* failure) {
  // The whole line is checked before anything is assigned, so a refused answer leaves the caller's
  // values as they were.
  if (std::string why = quoteLineProblem(answer, "ttnnn"); !why.empty()) {
    if (failure) *failure = std::move(why);
    return std::nullopt;
  }
  const std::vector<std::string> fields = quoteFields(answer);
  name = fields[0];
  // In the order of fields 2, 3 and 4, so numbers[k] belongs to fields[k + 2].
  double* numbers[] = {&eps, &yest, &nyest};
  for (size_t k = 0; k < 3; ++k) {
    const std::string_view text = trimmed(fields[k + 2]);
    double value = 0;
    // After the check above only "N/A" can fail here. With 1.5, N/A, 2 in the number fields eps
    // becomes 1.5, yest and nyest keep their values, and the result is an empty string, which
    // callers must tell apart from nullopt.
    if (!parseDecimal(text, value)) {
      if (failure) *failure = "\"" + std::string(text) + "\" is not a number";
      return std::string();
    }
    *numbers[k] = value;
  }
  return fields[1];
}

std::string replaceAmpersandEntities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    // One pass that does not read its own output again: "&amp;amp;" becomes "&amp;", not "&".
    // Other entities are left alone.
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
  // Cleared first, so a page without the markers cannot leave texts from an earlier call behind.
  summary.clear();
  industry.clear();
  // Positions are those of the whole page, however long it is.
  if (const auto start = page.find(kSummaryMarker); start != std::string_view::npos) {
    const auto from = start + kSummaryMarker.size();
    // The end marker bounds the search, so a table row further down the page is not taken for the
    // summary when the expected one is missing.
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
      // The 6 covers "html" and two more characters: in x.html">Software the name starts 6 after
      // the h. The size test keeps substr from throwing when the text stops short of that.
      if (html != std::string_view::npos && html + 6 <= text.size())
        industry = replaceAmpersandEntities(text.substr(html + 6));
    }
  }
}

bool isProfilePage(std::string_view page) {
  // One marker is enough, since each text is cut out on its own.
  return page.find(kSummaryMarker) != std::string_view::npos || page.find(kIndustryMarker) != std::string_view::npos;
}

std::optional<std::string> downloadExchange(const CompanyServices& services, std::string_view symbol, std::string& name,
                                            double& eps, double& yest, double& nyest, std::string& failure) {
  const HttpResponse response = fetch(services, quoteRequestUrl(services, symbol, "nxee7e8"));
  if (!response.ok()) {
    failure = "quote: " + response.failureText();
    logFailure(services, "the quote request", symbol, response.failureText());
    return std::nullopt;
  }
  // There are three outcomes: nullopt with why set is a refusal, a value with why set is a line
  // cut short by "N/A", and a value with why empty is a full line. Only the refusal sets failure.
  std::string why;
  std::optional<std::string> exchange = parseQuoteLine(response.body, name, eps, yest, nyest, &why);
  if (!exchange) {
    failure = "quote: " + why;
    logFailure(services, "the quote line", symbol, why + ": " + answerExcerpt(response.body));
  } else if (!why.empty() && services.log) {
    // A fund's or an index's answer: taken, with what came before the "N/A".
    services.log->logEvent(LogKind::Information, "Company data for " + std::string(symbol) + ": the quote line: " +
                                                     why + "; the exchange stays empty, the numbers from there on 0");
  }
  return exchange;
}

bool getSummaryInfo(const CompanyServices& services, std::string_view symbol, std::string& summary,
                    std::string& industry, std::string& failure) {
  const HttpResponse response = fetch(services, profileRequestUrl(services, symbol));
  if (!response.ok()) {
    failure = "profile page: " + response.failureText();
    logFailure(services, "the profile page", symbol, response.failureText());
    return false;
  }
  // A fund's or an index's page has no business summary: the answer stands, with nothing to cut out.
  if (!isProfilePage(response.body) && services.log)
    services.log->logEvent(LogKind::Information, "Company data for " + std::string(symbol) +
                                                     ": no business summary or industry on the profile page");
  // Reached for a page without markers too: that case is only logged, and the call still succeeds
  // with both texts empty.
  parseProfilePage(response.body, summary, industry);
  return true;
}

StockFetch getDataForStock(StockDataStore& store, const CompanyServices& services, std::string_view symbol) {
  StockFetch result;
  std::string name, summary, industry;
  // These start at 0 because parseQuoteLine leaves the numbers from an "N/A" on untouched, and
  // they are stored as they are.
  double eps = 0, yest = 0, nyest = 0;
  const std::optional<std::string> quoted = downloadExchange(services, symbol, name, eps, yest, nyest, result.failure);
  // (A quote that failed leaves nothing the profile page could be stored with.)
  const bool answered = quoted && getSummaryInfo(services, symbol, summary, industry, result.failure);
  const std::string exchange(utf8Prefix(withoutQuotes(quoted.value_or("")), kMaxNameLength));
  // Entities are replaced before the cut, so the limit counts the stored bytes and cannot split an
  // "&amp;".
  name = utf8Prefix(replaceAmpersandEntities(withoutQuotes(name)), kMaxNameLength);
  summary = utf8Prefix(summary, kMaxDescriptionLength);
  industry = utf8Prefix(industry, kMaxIndustryLength);
  // A usable quote followed by a failed page also comes here, so a row added now can carry the
  // name and the numbers.
  if (!answered) {
    // A stock without a row gets one all the same, so the RS ranks reach it; a row there keeps
    // every column. The fetch stays a failure.
    if (!store.AddStockData(symbol, summary, 0, 0, industry, exchange, name, eps, yest, nyest, &result.rowAdded))
      result.failure += "; the company database: " + store.lastError();
    return result;
  }
  result.stored = store.SetStockData(symbol, summary, 0, 0, industry, exchange, name, eps, yest, nyest);
  // Both fetches succeeded at this point, so no earlier reason is overwritten.
  if (!result.stored) result.failure = "the company database: " + store.lastError();
  return result;
}

std::vector<StockFileEntry> stockFiles(const std::filesystem::path& folder) {
  std::vector<StockFileEntry> entries;
  for (std::string& file : listFolder(folder, ".txt")) {
    // Copied out before file is moved into the entry on the next line.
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
    // Read only between stocks: a stock already begun is finished, and stocksDone then holds the
    // number completed.
    if (options.cancel && options.cancel->load()) {
      status.cancelled = true;
      break;
    }
    const std::string& symbol = symbols[static_cast<size_t>(i)];
    if (options.progress) options.progress(i, count, symbol);
    // Declared inside the loop so that each stock starts with empty texts; a name left from the
    // one before would make this one look stored.
    std::string summary, industry, exchange, name;
    double rsRank = 0, epsRank = 0;
    const bool read = store.GetStockData(symbol, summary, rsRank, epsRank, industry, exchange, name);
    // A stock with a stored name is not fetched again.
    CompanyOutcome outcome = CompanyOutcome::Skipped;
    std::string why;
    // A failed read counts against this stock alone, and the walk goes on. It is tested first
    // because an empty name means "not stored" only after a good read.
    if (!read) {
      outcome = CompanyOutcome::Failed;
      why = "the company database: " + store.lastError();
      ++status.failed;
    } else if (!name.empty()) {
      ++status.skipped;
    } else if (StockFetch fetched = getDataForStock(store, services, symbol); fetched.stored) {
      outcome = CompanyOutcome::Fetched;
      ++status.downloaded;
    } else {
      outcome = CompanyOutcome::Failed;
      // fetched, declared in the if condition above, is still in scope in this branch, so its
      // reason can be moved out.
      why = std::move(fetched.failure);
      ++status.failed;
    }
    // Skipped and failed stocks count too, so stocksDone equals downloaded + failed + skipped.
    status.stocksDone = i + 1;
    if (options.finished) options.finished(i, count, symbol, outcome, why);
  }
  return status;
}

CompanyWalkStatus downloadCompanyData(StockDataStore& store, const CompanyServices& services,
                                      const std::filesystem::path& stockFolder, const CompanyWalkOptions& options) {
  std::vector<std::string> symbols;
  // The folder is listed once, before the walk starts, so files that appear during it are not
  // visited.
  for (StockFileEntry& entry : stockFiles(stockFolder)) symbols.push_back(std::move(entry.symbol));
  return downloadCompanyData(store, services, symbols, options);
}

}  // namespace zv
