/*
 * Turns the outcome of company-database work into status texts, and passes instrument names and
 * CSV files on to the store. The text functions work only from the finished status and error they
 * are given. The two functions that write do so through the store passed in, after checking that
 * there is something to write.
 */
#include "app/company_actions.h"

#include "common/text.h"
#include "company/stock_data_store.h"
#include "platform/file_system.h"

namespace zv {

std::vector<std::string> stockFileSymbols(const Config& config) {
  std::vector<std::string> symbols;
  // An unset path gives an empty list without any folder being read.
  if (!config.stockFilePath.empty())
    for (StockFileEntry& entry : stockFiles(config.stockFilePath)) symbols.push_back(std::move(entry.symbol));
  return symbols;
}

std::string companyDownloadText(const CompanyWalkStatus& status) {
  std::string text =
      std::to_string(status.downloaded) + " stocks downloaded, " + std::to_string(status.failed) + " failed";
  if (status.cancelled) text += " (cancelled)";
  if (status.failed > 0) text += "; the reasons are in the debug log";
  return text;
}

std::string epsRankText(bool ranked, const std::string& lastError) {
  return ranked ? "EPS ranks computed" : "The EPS ranks could not be computed: " + lastError;
}

std::string rsRankText(const RSAverageStatus& status, const std::string& lastError) {
  // Cancellation is tested first: a cancelled run that also has ranked false would otherwise be
  // reported as a failure with lastError as its reason.
  if (status.cancelled) return "RS ranks not computed: cancelled";
  if (!status.ranked) return "The RS ranks could not be computed: " + lastError;
  if (noStockFileHasARow(status))
    return "No stock was ranked: none of the " + std::to_string(status.filesRead) +
           " stock files has a row in the company database; Tools > Download Company Data (or Import Company "
           "Data...) makes the rows";
  return "RS ranks computed";
}

// The filesRead test keeps an empty folder out: with 0 files withRow is 0 too, and the text would
// blame missing rows.
bool noStockFileHasARow(const RSAverageStatus& status) { return status.filesRead > 0 && status.withRow == 0; }

namespace {

// The first of the texts fit to be stored as a name, cut to its length; empty when none is.
std::string firstPlainName(std::initializer_list<std::string_view> texts) {
  // The order of the texts is the order of preference. A text of blanks only is empty once
  // trimmed, so the next one gets its turn.
  for (std::string_view text : texts) {
    text = trimmed(text);
    if (!text.empty() && isPlainText(text)) return std::string(utf8Prefix(text, kMaxNameLength));
  }
  return {};
}

}  // namespace

bool storeInstrumentNames(StockDataStore& store, const std::string& symbol, const ChartInstrument& instrument) {
  const std::string name = firstPlainName({instrument.longName, instrument.shortName});
  const std::string exchange = firstPlainName({instrument.fullExchangeName, instrument.exchangeName});
  // Having nothing to store counts as success, and the store is not called.
  if (name.empty() && exchange.empty()) return true;
  return store.FillNames(symbol, name, exchange);
}

std::string withLineFeeds(const std::string& text) {
  std::string out = text;
  dropCarriageReturns(out);
  return out;
}

CompanyFileImport importCompanyFile(StockDataStore& store, const std::string& file) {
  std::string text;
  if (!readWholeFile(file, text)) return {false, "The file " + file + " could not be read"};
  return {true, withLineFeeds(importCompanyCsv(store, text).text())};
}

}  // namespace zv
