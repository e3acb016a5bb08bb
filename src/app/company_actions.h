// What the company-database commands say and read, apart from the dialogs that ask and show:
// the symbols a walk goes over, the status line after a run, the import of a file.
#pragma once
#include <string>
#include <vector>

#include "company/company_csv.h"
#include "company/company_download.h"
#include "company/ranking.h"
#include "download/price_download.h"
#include "settings/config.h"

namespace zv {

class StockDataStore;

// The symbols of the stock folder's price files, in the order the walks go over them.
std::vector<std::string> stockFileSymbols(const Config& config);

// "12 stocks downloaded, 1 failed (cancelled); the reasons are in the debug log".
std::string companyDownloadText(const CompanyWalkStatus& status);
// After the EPS ranks: done or why not, with the database's reason.
std::string epsRankText(bool ranked, const std::string& lastError);
// After the RS averages and ranks; when no stock file had a row, how to make the rows.
std::string rsRankText(const RSAverageStatus& status, const std::string& lastError);
// Stock files were read but none has a row, so the RS ranking ranked nothing.
bool noStockFileHasARow(const RSAverageStatus& status);

// What a price download's chart answer names symbol's instrument, stored where its rows have no
// name or no exchange (a row made when there is none): the long name, else the short one, and the
// full exchange name, else the short one, each only when it is plain text, cut to its length. A
// stored name or exchange is never replaced. False when the database refused.
bool storeInstrumentNames(StockDataStore& store, const std::string& symbol, const ChartInstrument& instrument);

// text without the CR of its CR LF pairs, for a message box.
std::string withLineFeeds(const std::string& text);

// A CSV file imported into the database: the report's text for a message box, or why the
// file could not be read (ok false, the database untouched).
struct CompanyFileImport {
  bool ok = false;
  std::string text;
};
CompanyFileImport importCompanyFile(StockDataStore& store, const std::string& file);

}  // namespace zv
