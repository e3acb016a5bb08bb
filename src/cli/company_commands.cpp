// The company database, the EPS cache, the ranks and the company-data download on the command line.
#include <iostream>
#include <memory>

#include "app/rank_scans.h"
#include "cli/cli_app.h"
#include "cli/output_format.h"
#include "common/text_forms.h"
#include "company/company_csv.h"
#include "company/company_download.h"
#include "company/eps_store.h"
#include "company/ranking.h"
#include "company/stock_data_store.h"
#include "platform/file_system.h"
#include "platform/http_client.h"

namespace zv::cli {

namespace {

// The session's database, or a UserError saying why there is none.
std::unique_ptr<StockDataStore> openStoreOrFail(CliSession& s) {
  listFolderOrFail(s);
  auto store = std::make_unique<StockDataStore>();
  const auto path = stockDataPath(s.config);
  const StockDataInit result = store->Init(path, &s.log);
  if (!store->available()) throw UserError(stockDataInitMessage(result, path));
  return store;
}

std::string rankText(double rank) { return formatGeneral(rank); }

int showCompany(CliSession& s, const std::string& symbol, OutputFormat format) {
  auto store = openStoreOrFail(s);
  std::string summary, industry, exchange, name;
  double rsRank = 0, epsRank = 0;
  if (!store->GetStockData(symbol, summary, rsRank, epsRank, industry, exchange, name))
    throw UserError("the company database could not be read (see the debug log)");
  if (format == OutputFormat::Json) {
    printJson({{"symbol", symbol},
               {"name", name},
               {"exchange", exchange},
               {"industry", industry},
               {"eps_rank", epsRank},
               {"rs_rank", rsRank},
               {"business_summary", summary}});
    return kExitOk;
  }
  std::cout << "Company : " << name << "\nExchange : " << exchange << "\nIndustry : " << industry
            << "\nEPS Rank : " << rankText(epsRank) << "\nRS Rank : " << rankText(rsRank)
            << "\nBusiness Summary : " << summary << "\n";
  return kExitOk;
}

int downloadCompanies(CliSession& s, const std::string& list) {
  auto store = openStoreOrFail(s);
  auto http = makeCurlHttpClient();
  const CompanyServices services = companyServicesFrom(s.config, *http, &s.log);
  CompanyWalkOptions options;
  options.progress = [](int, int, const std::string& symbol) {
    std::cerr << "Downloading Company Data for " << symbol << "\n";
  };
  CompanyWalkStatus status;
  if (list.empty()) {
    status = downloadCompanyData(*store, services, stockFolderOrFail(s), options);
  } else {
    status = downloadCompanyData(*store, services, readListOrFail(s, list), options);
  }
  std::cout << status.stocksDone << " stocks, " << status.downloaded
            << " downloaded (failed requests are in the debug log)\n";
  return kExitOk;
}

int computeRank(CliSession& s, const std::string& which) {
  if (which != "eps" && which != "rs") throw UsageError("rank takes eps or rs, not \"" + which + "\"");
  auto store = openStoreOrFail(s);
  if (which == "eps") {
    if (!store->ComputeEPSRank()) throw UserError("the EPS ranks could not be computed (see the debug log)");
    std::cout << "EPS ranks computed\n";
    return kExitOk;
  }
  RSAverageOptions options;
  options.rsMisalignments = &s.rsMisalignments;
  const RSAverageStatus status = computeRSRanks(*store, s.config, s.index, options);
  if (!status.ranked) throw UserError("the RS ranks could not be computed (see the debug log)");
  std::cout << "RS averages of " << status.filesRead << " stock files; RS ranks computed\n";
  return kExitOk;
}

EPSStore loadEPS(const CliSession& s) {
  EPSStore eps;
  eps.ReadEPSData(epsDataPath(s.config));
  return eps;
}

int importCompanies(CliSession& s, const std::string& file) {
  std::string text;
  if (!readWholeFile(file, text)) throw UserError("cannot read " + file);
  auto store = openStoreOrFail(s);
  const CompanyImportReport report = importCompanyCsv(*store, text);
  printReport(report.text());
  return report.error.empty() ? kExitOk : kExitUserMustAct;
}

int exportCompanies(CliSession& s, const std::string& file) {
  auto store = openStoreOrFail(s);
  const auto text = exportCompanyCsv(*store);
  if (!text) throw UserError("the company database could not be read (see the debug log)");
  std::string error;
  if (!writeFileAtomic(file, *text, &error)) throw UserError(error.empty() ? "cannot write " + file : error);
  return kExitOk;
}

}  // namespace

std::optional<int> runRankScanCommand(CliSession& s, const std::string& kind, const std::string& out) {
  const auto scan = rankScanNamed(kind);
  if (!scan) return std::nullopt;
  auto store = openStoreOrFail(s);
  std::string results;
  if (!runRankScan(*scan, *store, s.config, results))
    throw UserError("the company database could not be read (see the debug log)");
  if (out.empty()) {
    printReport(results);
  } else {
    std::string error;
    if (!saveScanResult(listFileOrFail(s, out, FolderUse::Write), results, &error)) throw UserError(error);
  }
  return kExitOk;
}

void registerCompanyCommands(CLI::App& app, std::vector<Command>& commands) {
  auto text = std::make_shared<std::string>();
  {
    CLI::App* sub = app.add_subcommand("company", "Show what the company database holds for a symbol");
    sub->add_option("SYMBOL", *text, "Ticker symbol")->required();
    auto format = std::make_shared<std::string>();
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
    CLI::App* sub = app.add_subcommand("eps-download", "Download a symbol's EPS line into eps.dat");
    sub->add_option("SYMBOL", *text, "Ticker symbol")->required();
    commands.push_back({sub, [text](CliSession& s) {
                          EPSStore eps = loadEPS(s);
                          auto http = makeCurlHttpClient();
                          if (!eps.downloadEPS(companyServicesFrom(s.config, *http, &s.log), *text))
                            throw UserError("the EPS of " + *text + " could not be downloaded (see the debug log)");
                          std::string error;
                          if (!eps.WriteEPSData(&error)) throw UserError(error);
                          std::cout << formatGeneral(eps.GetEPS(*text)) << "\n";
                          return kExitOk;
                        }});
  }
  {
    CLI::App* sub = app.add_subcommand("rank", "Compute the EPS ranks, or the RS averages and ranks");
    sub->add_option("WHICH", *text, "eps or rs")->required();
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
