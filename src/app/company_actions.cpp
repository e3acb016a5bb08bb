/*
 * Turns the outcome of the company-database commands into text for the user and gathers the
 * symbols they work on. The text functions only format the status they are handed; the import
 * reads a whole file into memory before it passes the content to the store.
 */
#include "app/company_actions.h"

#include "common/text.h"
#include "company/stock_data_store.h"
#include "platform/file_system.h"

namespace zv {

std::vector<std::string> stockFileSymbols(const Config& config) {
  std::vector<std::string> symbols;
  // With no folder set the list is empty and no folder is read.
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
  // Tested before ranked, so a cancelled run is not reported as a failure with lastError.
  if (status.cancelled) return "RS ranks not computed: cancelled";
  return status.ranked ? "RS ranks computed" : "The RS ranks could not be computed: " + lastError;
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
