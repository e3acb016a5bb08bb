// Commands that fill the price library: download a watch list, show a request address, import
// price files the user already has.
#include <iostream>

#include "app/company_actions.h"
#include "cli/cli_app.h"
#include "cli/progress.h"
#include "common/date.h"
#include "download/price_download.h"
#include "download/price_import.h"
#include "platform/http_client.h"
#include "watchlists/watch_list.h"

namespace zv::cli {

namespace {

// Fills the price library, either by downloading a watch list or by importing price files, and can
// print the request address for one symbol without sending it. The download and the address
// command share one pair of date options and one rule for their defaults, so both work out the
// same range from the same options. Each command checks its options and folders first and then
// hands the work to the downloader or the importer. Results of single stocks are reported as they
// come in, and one failure among them is enough for exit code 1.
struct RangeArgs {
  std::string from, to;
};

// The option's name is passed in only for the message, so the user sees which of the two dates was
// wrong.
Date dayArgument(const std::string& text, const char* option) {
  const auto day = parseIsoDate(text);
  if (!day) throw UsageError(std::string(option) + " takes a date YYYY-MM-DD, not \"" + text + "\"");
  return *day;
}

// The range of the options; by default the last twelve months to today.
std::pair<Date, Date> rangeOf(const RangeArgs& a) {
  // Cut to the day, so the time at which the command runs does not enter the range.
  const Date today = datePart(currentDateTime());
  const Date to = a.to.empty() ? today : dayArgument(a.to, "--to");
  // Counted back from the end of the range and not from today: "--to 2020-06-30" alone starts at
  // 2019-06-30.
  const Date from = a.from.empty() ? monthsBefore(to, 12) : dayArgument(a.from, "--from");
  // Only a given --from can lie after the end, since the default start lies before it; the message
  // can therefore quote it. Equal dates pass and ask for a single day.
  if (from > to) throw UsageError("--from " + a.from + " lies after the end of the range");
  return {from, to};
}

// resume goes with list alone: runDownload refuses it next to a date or either of the other flags.
struct DownloadArgs {
  std::string list;
  RangeArgs range;
  bool skipExisting = false;
  bool update = false;
  bool resume = false;
};

int runDownload(CliSession& s, const DownloadArgs& a) {
  // With --resume this yields only the default range, which the saved one replaces below. Bound by
  // value and not const for that reason.
  auto [from, to] = rangeOf(a.range);
  bool skipExisting = a.skipExisting, update = a.update;
  stockFolderOrFail(s, FolderUse::Write);
  const std::filesystem::path list = a.list.find('/') != std::string::npos
                                         ? std::filesystem::path(a.list)
                                         : watchListPath(s.config.incFilePath, a.list);
  // Read only to find out whether it can be read; the symbols are dropped here, and the downloader
  // gets the path.
  if (!readWatchList(list)) throw UserError("cannot read the watch list \"" + list.string() + "\"");
  if (a.resume) {
    // The interrupted run's range and flags, so that what it did counts.
    if (!a.range.from.empty() || !a.range.to.empty() || a.skipExisting || a.update)
      throw UsageError("--resume goes on with the range and the flags of the interrupted run; give none of them");
    // The progress belongs to this one list, so the list has to be named again to resume it.
    const auto progress = readDownloadProgress(list);
    if (!progress) throw UserError("no interrupted download of \"" + list.string() + "\" to go on from");
    from = progress->start;
    to = progress->end;
    skipExisting = progress->skipExisting;
    update = progress->update;
  }
  // Made after the checks above, so a usage error or an unreadable list is reported without
  // loading the HTTP library.
  auto http = httpClientOrFail("download");
  SymbolProgress progress;
  DownloaderOptions options;
  options.update = update;
  // Still passed on although the range and flags are already restored, since finding the first
  // symbol not yet done is left to the downloader.
  options.resume = a.resume;
  // Lets the downloader make clients of its own besides the one it is given.
  options.makeHttpClient = [] { return makeCurlHttpClient(); };
  options.onDone = [&progress](const SymbolReport& r) {
    progress.finished(symbolReportLine(r), r.index + 1, r.count, r.outcome == StockOutcome::Failed);
  };
  // The names the chart answers give go to the company database, opened when the first arrives.
  bool opened = false;
  std::string namesRefused;
  // The database is opened at most once, even when that fails: opened is set first, and later
  // names then only find it unavailable. A refusal does not stop the download; the latest reason
  // is kept and printed once at the end.
  options.onInstrument = [&](const std::string& symbol, const ChartInstrument& instrument) {
    if (!opened) {
      opened = true;
      s.openCompanyData();
    }
    if (!s.stockData.available()) {
      namesRefused = s.companyDataMessage;
    } else if (!storeInstrumentNames(s.stockData, symbol, instrument)) {
      namesRefused = s.stockData.lastError();
    }
  };
  Downloader downloader(s.config, *http, &s.log, options);
  const bool ok = downloader.DownloadWatchList(list, from, to, skipExisting);
  progress.clear();
  // A warning only: the exit code depends on the prices, so names that were not stored do not
  // change it.
  if (!namesRefused.empty())
    std::cerr << "zorvanes-cli: the names of the stocks were not stored: " << namesRefused << "\n";
  printReport(downloader.downloadLog);
  std::cout << downloadSummary(downloader.counts) << "\n";
  if (!downloader.fetchedInFull.empty()) std::cout << fetchedInFullText(downloader.fetchedInFull) << "\n";
  // 0 only when every symbol was fetched or skipped.
  return ok ? kExitOk : kExitUserMustAct;
}

// An empty decimal leaves the mark to be decided from the file, and an empty list adds the symbols
// to no list.
struct ImportArgs {
  std::vector<std::string> inputs;
  std::string symbol;
  std::string list;
  bool replace = false;
  std::string decimal;
};

// Gathers the files first, checks the options against them, then imports file by file. A failed
// file does not stop the ones after it.
int runImport(CliSession& s, const ImportArgs& a) {
  const std::filesystem::path folder = stockFolderOrFail(s, FolderUse::Write);
  // A list that cannot be written is found before anything is imported.
  const std::filesystem::path list =
      a.list.empty() ? std::filesystem::path() : listFileOrFail(s, a.list, FolderUse::Write);
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const std::string& input : a.inputs) {
    // With an error code the test does not throw, and a path that does not exist counts as no
    // folder. It goes on as a file, so the importer gets to report it.
    if (std::filesystem::is_directory(input, ec)) {
      for (auto& f : importCandidates(input)) files.push_back(std::move(f));
    } else {
      files.emplace_back(input);
    }
  }
  // Counts files after the folders are expanded: a folder with one candidate may be given with
  // --symbol, a folder with none or two may not.
  if (!a.symbol.empty() && files.size() != 1) throw UsageError("--symbol names the stock of a single file");
  if (!a.decimal.empty() && a.decimal != "." && a.decimal != ",")
    throw UsageError("--decimal takes . or , not \"" + a.decimal + "\"");
  ImportOptions options;
  options.symbol = a.symbol;
  options.replace = a.replace;
  // The check above leaves only "." or "," here, so the first character is the whole value.
  if (!a.decimal.empty()) options.decimalMark = a.decimal[0];
  // The list of every row left out goes to the list folder, when there is one to write to.
  if (!s.config.incFilePath.empty() && std::filesystem::is_directory(s.config.incFilePath, ec))
    options.reportFolder = s.config.incFilePath;
  int failed = 0;
  WatchListChange imported{.kind = WatchListChangeKind::Add, .symbols = {}};
  for (const auto& file : files) {
    // One file can yield several results, so failed counts results and not files.
    for (const ImportResult& r : importPriceFile(file, folder, options)) {
      if (r.ok) {
        std::cout << importReportText(r);
        imported.symbols.push_back(r.symbol);
      } else {
        ++failed;
        std::cerr << "zorvanes-cli: " << importReportText(r);
        if (r.decimalMarkOpen) std::cerr << "  say which with --decimal . or --decimal ,\n";
      }
    }
  }
  if (files.empty()) std::cerr << "zorvanes-cli: no .csv or .txt file to import\n";
  imported.symbols = importedStocks(imported.symbols);
  // The list is changed once, after all files, with the stocks that were imported. When none was,
  // it is left alone.
  if (!list.empty() && !imported.symbols.empty()) printWatchListChange(list, imported);
  // Finding no file at all counts as a failure. Three imported and one failed also gives exit code
  // 1, though the three stay in the library.
  return failed == 0 && !files.empty() ? kExitOk : kExitUserMustAct;
}

// Binds the options by reference, so range must live until the command line is parsed; the callers
// pass a member of an object held by a shared pointer.
void addRange(CLI::App* app, RangeArgs& range) {
  app->add_option("--from", range.from, "First day, YYYY-MM-DD (default: twelve months before the end)");
  app->add_option("--to", range.to, "Last day, YYYY-MM-DD (default: today)");
}

}  // namespace

void registerDownloadCommands(CLI::App& app, std::vector<Command>& commands) {
  auto* download = app.add_subcommand("download", "Download the price files of a watch list");
  auto args = std::make_shared<DownloadArgs>();
  download->add_option("--list", args->list, "Watch list, with or without .inc, or a path")->required();
  addRange(download, args->range);
  download->add_flag("--skip-existing", args->skipExisting, "Leave the price files that exist alone");
  download->add_flag("--update", args->update,
                     "Ask each symbol only for the days after its file's newest and add them to the file");
  download->add_flag("--resume", args->resume,
                     "Go on with an interrupted download of the list from the first symbol it did not do");
  commands.push_back({download, [args](CliSession& s) { return runDownload(s, *args); }});

  auto* url = app.add_subcommand("download-url", "The address a download would ask for one symbol (not sent)");
  struct UrlArgs {
    std::string symbol;
    RangeArgs range;
  };
  auto urlArgs = std::make_shared<UrlArgs>();
  url->add_option("SYMBOL", urlArgs->symbol, "Ticker symbol")->required();
  addRange(url, urlArgs->range);
  // Needs neither the stock folder nor an HTTP client, so the address can be shown where a
  // download could not run.
  commands.push_back({url, [urlArgs](CliSession& s) {
                        const auto [from, to] = rangeOf(urlArgs->range);
                        std::cout << requestAddressFor(s.config, urlArgs->symbol, from, to) << "\n";
                        return kExitOk;
                      }});

  auto* import = app.add_subcommand("import", "Import CSV files of daily prices into the price library");
  auto importArgs = std::make_shared<ImportArgs>();
  import->add_option("FILE", importArgs->inputs, "Price files, or folders of .csv and .txt files")->required();
  import->add_option("--symbol", importArgs->symbol,
                     "Symbol of the single file (default: the file name in upper case)");
  import->add_option("--list", importArgs->list, "Add the imported symbols to this watch list (made when missing)");
  import->add_flag("--replace", importArgs->replace,
                   "Replace the library's price file instead of adding the imported days to it");
  import->add_option("--decimal", importArgs->decimal,
                     "The decimal mark of the file's numbers, . or , (default: decided from the file)");
  commands.push_back({import, [importArgs](CliSession& s) { return runImport(s, *importArgs); }});
}

}  // namespace zv::cli
