// The company database, the EPS cache, the ranks and the company-data download on the command line.
#include <iostream>
#include <memory>

#include "app/company_actions.h"
#include "app/rank_scans.h"
#include "cli/cli_app.h"
#include "cli/output_format.h"
#include "cli/progress.h"
#include "common/text_forms.h"
#include "company/company_csv.h"
#include "company/company_download.h"
#include "company/eps_store.h"
#include "company/ranking.h"
#include "company/stock_data_store.h"
#include "download/price_download.h"
#include "platform/file_system.h"
#include "platform/http_client.h"

namespace zv::cli {

namespace {

// The session's database, or a UserError saying why there is none.
std::unique_ptr<StockDataStore> openStoreOrFail(CliSession& s) {
  // A missing list folder ends the command here, with a message about the folder and not about the
  // database.
  listFolderOrFail(s);
  auto store = std::make_unique<StockDataStore>();
  const auto path = stockDataPath(s.config);
  const StockDataInit result = store->Init(path, &s.log);
  // available() decides whether the store can be used; the result of Init only shapes the message.
  if (!store->available()) throw UserError(stockDataInitMessage(result, path, store->lastError()));
  return store;
}

// A failed operation of the database, with SQLite's reason.
UserError databaseError(StockDataStore& store, const std::string& what) {
  // Only builds the exception, the caller throws it. The reason is read from the store at this
  // moment, so call it right after the operation that failed, before the store is used again.
  return UserError(what + ": " + store.lastError());
}

std::string rankText(double rank) { return formatGeneral(rank); }

// Both formats start with GetStockData, so an unreadable database ends either one the same way.
// The text form then prints the strings and ranks that call filled in, while the JSON form reads
// the stored record itself.
int showCompany(CliSession& s, const std::string& symbol, OutputFormat format) {
  auto store = openStoreOrFail(s);
  std::string summary, industry, exchange, name;
  double rsRank = 0, epsRank = 0;
  if (!store->GetStockData(symbol, summary, rsRank, epsRank, industry, exchange, name))
    throw databaseError(*store, "the company database could not be read");
  if (format == OutputFormat::Json) {
    // What is stored, null for what is not: not the panel's "N/A" or "Not yet downloaded".
    const std::optional<CompanyRecord> row = store->record(symbol);
    // A default Json is null, so a stored empty text or a rank of 0 stays distinct from a value
    // that is not stored.
    const auto text = [](const std::optional<std::string>& v) { return v ? Json(*v) : Json(); };
    const auto number = [](const std::optional<double>& v) { return v ? Json(*v) : Json(); };
    // Stands in when the symbol has no row: the output then keeps all its keys, with the symbol
    // filled in and null for the rest. r is a reference to this or to the row, so both must stay
    // in scope until the JSON is printed.
    const CompanyRecord none{};
    const CompanyRecord& r = row ? *row : none;
    printJson({{"symbol", symbol},
               {"name", text(r.name)},
               {"exchange", text(r.exchange)},
               {"industry", text(r.industry)},
               {"eps_rank", number(r.epsRank)},
               {"rs_rank", number(r.rsRank)},
               {"business_summary", text(r.description)}});
    return kExitOk;
  }
  std::cout << "Company : " << name << "\nExchange : " << exchange << "\nIndustry : " << industry
            << "\nEPS Rank : " << rankText(epsRank) << "\nRS Rank : " << rankText(rsRank)
            << "\nBusiness Summary : " << summary << "\n";
  return kExitOk;
}

// Does not report a failed read itself; that stays in the store. A caller that means to write the
// file back must ask unreadableReason() first, as downloadEPSLines does.
EPSStore loadEPS(const CliSession& s) {
  EPSStore eps;
  eps.ReadEPSData(epsDataPath(s.config));
  return eps;
}

// The line of one symbol on stderr, in the form the price download uses.
void reportSymbol(SymbolProgress& progress, const std::string& symbol, int i, int count, StockOutcome outcome,
                  const std::string& why) {
  // i counts from 0 and the progress from 1: the first of three symbols has i = 0 and is passed on
  // as 1 of 3.
  progress.finished(symbolReportLine({symbol, i, count, outcome, why}), i + 1, count, outcome == StockOutcome::Failed);
}

// Failed leaves the switch and reaches the last return, as would a value without a case, so an
// outcome added later counts as failed until it gets a case of its own.
StockOutcome stockOutcome(CompanyOutcome outcome) {
  switch (outcome) {
    case CompanyOutcome::Fetched:
      return StockOutcome::Fetched;
    case CompanyOutcome::Skipped:
      return StockOutcome::Skipped;
    case CompanyOutcome::Failed:
      break;
  }
  return StockOutcome::Failed;
}

// Walks either the stock files or a list and sums up the outcome. The services are built over the
// HTTP client and the callback refers to progress, so both locals must outlive the walk.
int downloadCompanies(CliSession& s, const std::string& list) {
  auto store = openStoreOrFail(s);
  auto http = httpClientOrFail("company-data");
  const CompanyServices services = companyServicesFrom(s.config, *http, &s.log);
  SymbolProgress progress;
  CompanyWalkOptions options;
  options.finished = [&progress](int i, int count, const std::string& symbol, CompanyOutcome outcome,
                                 const std::string& why) {
    reportSymbol(progress, symbol, i, count, stockOutcome(outcome), why);
  };
  CompanyWalkStatus status;
  // The two calls pick different overloads: a folder path walks the stock files, a vector of
  // symbols walks just those.
  if (list.empty()) {
    status = downloadCompanyData(*store, services, stockFolderOrFail(s), options);
  } else {
    status = downloadCompanyData(*store, services, readListOrFail(s, list), options);
  }
  // Ends the progress display before the summary is printed.
  progress.clear();
  std::cout << status.stocksDone << " stocks, " << status.downloaded << " downloaded, " << status.failed << " failed, "
            << status.skipped << " with a stored name\n";
  // Skipped stocks are no failure: 3 downloaded and 7 skipped gives exit code 0, while a single
  // failed one gives 1.
  return status.failed == 0 ? kExitOk : kExitUserMustAct;
}

// Every symbol's quote line into eps.dat, which is written once at the end and never when it
// could not be read whole.
int downloadEPSLines(CliSession& s, const std::vector<std::string>& symbols) {
  // The cache is loaded before the download, so the new values join the ones the file already
  // holds.
  EPSStore eps = loadEPS(s);
  // Checked before the HTTP client is made, so no request goes out for values that could not be
  // saved.
  if (!eps.unreadableReason().empty())
    throw UserError(eps.filePath().string() + " could not be read (" + eps.unreadableReason() +
                    "); it is left as it is");
  auto http = httpClientOrFail("eps-download");
  const CompanyServices services = companyServicesFrom(s.config, *http, &s.log);
  const int count = static_cast<int>(symbols.size());
  std::vector<std::string> fetched;
  SymbolProgress progress;
  for (int i = 0; i < count; ++i) {
    const std::string& symbol = symbols[static_cast<size_t>(i)];
    // Fresh for each symbol, so one symbol's reason cannot show up on the next one's line.
    std::string why;
    const bool ok = eps.downloadEPS(services, symbol, &why);
    if (ok) fetched.push_back(symbol);
    reportSymbol(progress, symbol, i, count, ok ? StockOutcome::Fetched : StockOutcome::Failed, why);
  }
  progress.clear();
  std::string error;
  // When no symbol was fetched the file is not written at all. A failed write throws before the
  // values are listed, so the values on standard output are ones whose write succeeded.
  if (!fetched.empty() && !eps.WriteEPSData(&error)) throw UserError(error);
  for (const std::string& symbol : fetched) std::cout << symbol << " " << formatGeneral(eps.GetEPS(symbol)) << "\n";
  // Whatever was not fetched has failed: 3 symbols with 2 fetched leaves 1, and exit code 1.
  const int failed = count - static_cast<int>(fetched.size());
  std::cout << "Fetched " << fetched.size() << ", failed " << failed << "\n";
  return failed == 0 ? kExitOk : kExitUserMustAct;
}

// The word is checked before the database is opened, so a typing error is a usage error even where
// there is no database. EPS ranks are computed within the store alone; the RS ranks also need the
// settings, the index and the price files behind them.
int computeRank(CliSession& s, const std::string& which) {
  if (which != "eps" && which != "rs") throw UsageError("rank takes eps or rs, not \"" + which + "\"");
  auto store = openStoreOrFail(s);
  if (which == "eps") {
    if (!store->ComputeEPSRank()) throw databaseError(*store, "the EPS ranks could not be computed");
    std::cout << "EPS ranks computed\n";
    return kExitOk;
  }
  RSAverageOptions options;
  // Worker count and tally come from the session, as in CliSession::runOptions(), so --threads and
  // the report on wrongly paired days cover this command too.
  options.threads = s.threads;
  options.rsMisalignments = &s.rsMisalignments;
  const RSAverageStatus status = computeRSRanks(*store, s.config, s.index, options);
  // The database failure is tested first. The test after it covers a ranking that went through
  // with no stock to rank, which is told as an error with the steps to take and not as a success.
  if (!status.ranked) throw databaseError(*store, "the RS ranks could not be computed");
  if (noStockFileHasARow(status))
    throw UserError("none of the " + std::to_string(status.filesRead) +
                    " stock files has a row in the company database, so no stock was ranked: make the rows with "
                    "company-data (or company-import FILE.csv), then run rank rs again");
  std::cout << "RS averages of " << status.filesRead << " stock files; RS ranks computed\n";
  return kExitOk;
}

// The file is read whole before the database is opened, so a wrong path ends the command without
// touching the database.
int importCompanies(CliSession& s, const std::string& file) {
  std::string text;
  if (!readWholeFile(file, text)) throw UserError("cannot read " + file);
  auto store = openStoreOrFail(s);
  const CompanyImportReport report = importCompanyCsv(*store, text);
  // The report is printed in either case, so the user sees it even when the import ended with an
  // error; only the exit code differs.
  printReport(report.text());
  return report.error.empty() ? kExitOk : kExitUserMustAct;
}

// The complete text is built before the file is written, so a failed read of the database leaves
// an existing file as it was.
int exportCompanies(CliSession& s, const std::string& file) {
  auto store = openStoreOrFail(s);
  const auto text = exportCompanyCsv(*store);
  if (!text) throw databaseError(*store, "the company database could not be read");
  std::string error;
  // The writer may fail without giving a reason; the message then at least names the file.
  if (!writeFileAtomic(file, *text, &error)) throw UserError(error.empty() ? "cannot write " + file : error);
  return kExitOk;
}

}  // namespace

// An unknown kind returns nullopt before the database is opened, so the caller can go on to other
// scans without needing one.
std::optional<int> runRankScanCommand(CliSession& s, const std::string& kind, const std::string& out) {
  const auto scan = rankScanNamed(kind);
  if (!scan) return std::nullopt;
  auto store = openStoreOrFail(s);
  std::string results;
  if (!runRankScan(*scan, *store, s.config, results))
    throw databaseError(*store, "the company database could not be read");
  // Without an output name the result goes to standard output. Otherwise the name is resolved like
  // that of a watch list, but only after the scan has succeeded, so a failed scan leaves the list
  // file alone.
  if (out.empty()) {
    printReport(results);
  } else {
    std::string error;
    if (!saveScanResult(listFileOrFail(s, out, FolderUse::Write), results, &error)) throw UserError(error);
  }
  return kExitOk;
}

// The subcommands with one plain argument share this string, which relies on just one of them
// being used per command line. The callbacks hold copies of the pointer, which keep the string
// alive after this function returns.
void registerCompanyCommands(CLI::App& app, std::vector<Command>& commands) {
  auto text = std::make_shared<std::string>();
  {
    CLI::App* sub = app.add_subcommand("company", "Show what the company database holds for a symbol");
    sub->add_option("SYMBOL", *text, "Ticker symbol")->required();
    auto format = std::make_shared<std::string>();
    // Passes false, as show does: the command prints text or JSON and has no table to offer.
    addFormatOption(sub, *format, false);
    commands.push_back({sub, [text, format](CliSession& s) { return showCompany(s, *text, outputFormat(*format)); }});
  }
  {
    auto list = std::make_shared<std::string>();
    CLI::App* sub = app.add_subcommand(
        "company-data", "Download the company data of every stock file (or a list's symbols) without a stored name");
    sub->add_option("--list", *list, "Watch list (name with or without .inc) instead of the stock files");
    commands.push_back({sub, [list](CliSession& s) { return downloadCompanies(s, *list); }});
  }
  {
    CLI::App* sub = app.add_subcommand("eps", "Show the EPS cached in eps.dat for a symbol");
    sub->add_option("SYMBOL", *text, "Ticker symbol")->required();
    commands.push_back({sub, [text](CliSession& s) {
                          std::cout << formatGeneral(loadEPS(s).GetEPS(*text)) << "\n";
                          return kExitOk;
                        }});
  }
  {
    auto symbols = std::make_shared<std::vector<std::string>>();
    CLI::App* sub = app.add_subcommand("eps-download", "Download the symbols' EPS lines into eps.dat");
    sub->add_option("SYMBOL", *symbols, "Ticker symbols")->required();
    commands.push_back({sub, [symbols](CliSession& s) { return downloadEPSLines(s, *symbols); }});
  }
  {
    CLI::App* sub = app.add_subcommand("rank", "Compute the EPS ranks, or the RS averages and ranks");
    sub->add_option("WHICH", *text, "eps or rs")->required();
    // The second callback reads the word when it is called, after parsing. Only "rs" needs the
    // index, so "rank eps" runs without a report about a missing one.
    commands.push_back({sub, [text](CliSession& s) { return computeRank(s, *text); },
                        [text](const CliSession&) { return *text == "rs"; }});
  }
  {
    CLI::App* sub = app.add_subcommand("company-import", "Import company data from a CSV file with a header row");
    sub->add_option("FILE", *text, "CSV file")->required();
    commands.push_back({sub, [text](CliSession& s) { return importCompanies(s, *text); }});
  }
  {
    CLI::App* sub = app.add_subcommand("company-export", "Write the company database as a CSV file");
    outputFile(sub->add_option("FILE", *text, "CSV file to write"))->required();
    commands.push_back({sub, [text](CliSession& s) { return exportCompanies(s, *text); }});
  }
}

}  // namespace zv::cli
