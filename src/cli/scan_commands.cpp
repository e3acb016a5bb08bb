// The scans, the batch back-test and the live scan on the command line.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <map>
#include <memory>

#include "app/scans.h"
#include "app/todays_signals.h"
#include "backtest/backtest_stats.h"
#include "backtest/batch_test.h"
#include "backtest/sweep.h"
#include "backtest/sweep_run.h"
#include "backtest/trade_tables.h"
#include "chart/results_charts.h"
#include "cli/cli_app.h"
#include "cli/output_format.h"
#include "cli/pictures.h"
#include "common/date.h"
#include "common/text.h"
#include "common/text_forms.h"
#include "screener/library_screen.h"
#include "watchlists/watch_list.h"

namespace zv::cli {

namespace {

// Registers the scan, batch, live and signals commands, each as a subcommand with its options, a
// function that runs it and a function that tells whether the run uses the RS condition. batch and
// live share TestOptions::run, which builds a SweepRequest, runs the sweep, prints the report as
// text, JSON or CSV and then saves the files asked for. Reports go to stdout and unread stocks to
// stderr. A run that finishes with stocks unread returns kExitUserMustAct, although the results of
// the others were printed or saved.
const std::map<std::string, ScanKind>& scanKinds() {
  static const std::map<std::string, ScanKind> kinds{
      {"52week", ScanKind::WeekHigh52}, {"xhigh", ScanKind::XHigh}, {"unusual", ScanKind::UnusualVolume},
      {"zorvane", ScanKind::Zorvane},   {"inbox", ScanKind::InBox}, {"belowstoploss", ScanKind::BelowStopLoss},
      {"buy", ScanKind::BuySignal},
  };
  return kinds;
}

// The list's name as the reports show it: without its ".inc".
void writeOrFail(const std::string& file, const std::string& text) {
  std::string error;
  // saveReportFile may fail without giving a reason; the message then names the file, so the user
  // never sees an empty one.
  if (!saveReportFile(file, text, &error)) throw UserError(error.empty() ? "cannot write " + file : error);
}

// The stocks a scan could not read, on stderr: stdout stays the list of hits.
void reportUnread(const std::vector<std::string>& unread, size_t count) {
  if (unread.empty()) return;
  std::string names;
  for (const std::string& symbol : unread) names += (names.empty() ? "" : ", ") + symbol;
  // One line for all of them, against the size of the whole list: "Could not read 2 of 40 stocks:
  // AAA, BBB".
  std::cerr << "Could not read " << unread.size() << " of " << count << " stocks: " << names << "\n";
}

// The results to take away: a batch's trades, step grid and their pictures; a live run's buy signals.
struct ResultFiles {
  // Chooses the options in add and the trades table in save. batch keeps this default, live
  // overwrites it.
  SweepReportKind kind = SweepReportKind::Batch;
  std::string tradesCsv;
  std::string gridCsv;
  std::string heatmap;
  std::string equity;
  std::string stats;
  std::string size = "1200x800";

  void add(CLI::App* sub) {
    // A live run gets this one option. The other file names stay empty, so needPictures is false
    // and save passes over them.
    if (kind == SweepReportKind::Live) {
      outputFile(sub->add_option("--trades-csv", tradesCsv, "Write the buy signals as CSV (a step column in a sweep)"));
      return;
    }
    outputFile(sub->add_option("--trades-csv", tradesCsv, "Write every trade as CSV (a step column in a sweep)"));
    outputFile(sub->add_option("--grid-csv", gridCsv, "Write the steps' totals as CSV"));
    outputFile(sub->add_option("--stats", stats, "Write the statistics of every step as CSV (one row per step)"));
    outputFile(sub->add_option("--heatmap", heatmap, "Draw the sweep's totals as a PNG heat map"));
    outputFile(sub->add_option("--equity", equity, "Draw the running profit and loss of the last step as a PNG"));
    sub->add_option("--size", size, "WIDTHxHEIGHT of the pictures in pixels (default 1200x800)");
  }
  // The run keeps its trades only when told to beforehand, so every output made from them must be
  // named here. The grid and the heat map do not ask for trades.
  bool needTrades() const { return !tradesCsv.empty() || !equity.empty() || !stats.empty(); }
  bool needPictures() const { return !heatmap.empty() || !equity.empty(); }

  // Before the run, so that a bad size costs no run.
  void checkSize() const {
    int width = 0, height = 0;
    // Only the check counts here: the two numbers are dropped and save parses the text again. A
    // size given without a picture is not looked at.
    if (needPictures()) parsePictureSize(size, width, height);
  }

  void save(const SweepReport& report) const {
    // These stay 0 without a picture; the drawing calls below run only when needPictures was true,
    // and so find the parsed size.
    int width = 0, height = 0;
    if (needPictures()) parsePictureSize(size, width, height);
    // Inside this struct the members tradesCsv and gridCsv hide the functions of the same names,
    // so those calls need the zv:: in front.
    if (!tradesCsv.empty())
      writeOrFail(tradesCsv, kind == SweepReportKind::Live ? signalsCsv(report) : zv::tradesCsv(report));
    if (!gridCsv.empty()) writeOrFail(gridCsv, zv::gridCsv(report));
    if (!stats.empty()) writeOrFail(stats, statisticsCsv(report));
    if (!heatmap.empty()) drawPng(heatmap, width, height, [&](Surface& s) { drawHeatMap(s, heatMapOf(report), {}); });
    if (!equity.empty()) {
      const std::vector<Trade> none;
      // The curve shows the last step alone. A report without steps draws an empty list, and none
      // is a named local so that the reference has something to refer to until the drawing is
      // done.
      const auto& trades = report.steps.empty() ? none : report.steps.back().trades;
      drawPng(equity, width, height, [&](Surface& s) { drawEquityCurve(s, equityOf(trades), {}); });
    }
  }

 private:
  template <class Draw>
  static void drawPng(const std::string& file, int width, int height, Draw draw) {
    // paintPng writes no file when its function returns false. The drawing functions used here
    // give no such answer, so the wrapper returns true for them.
    paintPng(file, width, height, [&](Surface& s) {
      draw(s);
      return true;
    });
  }
};

// The lines of text with CR LF line ends.
std::vector<std::string> crLfLines(const std::string& text) {
  std::vector<std::string> lines;
  // A line ends at CR LF or at the end of the text, so "AAA", CR LF, "BBB", CR LF gives two lines
  // and no empty third one. Empty text gives no lines.
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find(kCrLf, at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    // Skips the two characters of the line end. After a last line without one this goes past the
    // end: for "AAA" at becomes 5 with a size of 3, which ends the loop before substr could be
    // called with it.
    at = end + 2;
  }
  return lines;
}

// A batch's steps, one row each: the values, the report's totals, whether it is the combination
// "Maximum profit" names, and the statistics.
OutputTable batchStepsTable(const SweepReport& report) {
  // The report's "Total Trades" counts the sales too; the statistics' "trades" are the tranches.
  OutputTable t{{"step", "stop_loss_distance", "rs_days", "total_trades", "winning_stocks", "losing_stocks",
                 "total_gains", "total_losses", "total", "best"},
                {},
                {false, false, false, false, false, false, true, true, true, false}};
  // The headers come from the fields of an empty BackTestStats, so they are there even when the
  // report has no steps. The rows below take their values from the same function, and cells line
  // up with headers only while it returns the same fields in the same order for any statistics.
  for (const StatisticsField& f : statisticsFields(BackTestStats{})) {
    t.columns.emplace_back(f.name);
    // One flag for each added column keeps money as long as columns; the ten fixed columns have
    // theirs above.
    t.money.push_back(f.kind == FigureKind::Money);
  }
  for (size_t s = 0; s < report.steps.size(); ++s) {
    const SweepStepResult& step = report.steps[s];
    const BatchTotals& b = step.totals;
    // Steps are numbered from 1 for the reader but bestStep is compared with the index from 0, so
    // a bestStep of 2 marks the row whose step is 3. The total is rounded after adding, so it can
    // differ by a cent from the sum of the two rounded cells: gains of 10.004 and 20.004 show as
    // 10.00 and 20.00, their total as 30.01.
    std::vector<Json> row{static_cast<int>(s + 1),
                          step.step.stopLossLimit,
                          step.step.rsDayCurr,
                          b.totalTrades,
                          b.winningStocks,
                          b.losingStocks,
                          jsonMoney(b.totalGains),
                          jsonMoney(b.totalLosses),
                          jsonMoney(b.totalGains + b.totalLosses),
                          report.bestStep == static_cast<int>(s)};
    // The kind of a field decides its cell: a date is turned back from its serial number, money is
    // rounded to the cent, a count is cast so that it prints as an integer, and other kinds stay
    // as they are.
    for (const StatisticsField& f : statisticsFields(stepStatistics(report, s))) {
      // A statistic without a value still takes its place as a null cell, or the later values
      // would move under the wrong headers.
      if (!f.value)
        row.emplace_back();
      else if (f.kind == FigureKind::Date)
        row.push_back(jsonDate(Date{static_cast<int32_t>(*f.value)}));
      else if (f.kind == FigureKind::Money)
        row.push_back(jsonMoney(*f.value));
      else if (f.kind == FigureKind::Count)
        row.push_back(static_cast<long long>(*f.value));
      else
        row.push_back(*f.value);
    }
    t.rows.push_back(std::move(row));
  }
  return t;
}

// A batch step's result rows as the report has them, one per stock of the list: its catalyst,
// trades (buys plus sells), profit and status; an unread stock only with its symbol.
Json batchStockRows(const SweepStepResult& step) {
  // Indexed by the numeric value of the row's status, so the order here must follow that enum, and
  // a status added there needs its text here.
  static constexpr const char* kStatus[] = {"No Trades", "Completed", "Burnt", "Open"};
  Json rows = Json::array();
  for (const StockRow& r : step.rows) {
    // Every key is written first, with null where there may be no result, so that read and unread
    // stocks have the same keys in the same order. Replacing a value below keeps the key's place.
    Json row = {{"symbol", r.symbol},      {"read", r.read},         {"catalyst", nullptr},
                {"total_trades", nullptr}, {"profit_loss", nullptr}, {"status", nullptr}};
    if (r.row) {
      // Any catalyst other than Zorvane is shown as Pyramiding Boxes.
      row["catalyst"] = r.row->catalyst == Catalyst::Zorvane ? "Zorvane" : "Pyramiding Boxes";
      row["total_trades"] = r.row->tradeCount;
      row["profit_loss"] = jsonMoney(r.row->profitLoss);
      row["status"] = kStatus[static_cast<int>(r.row->status)];
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// A live run's lines as the text has them, step by step: every stock of the list with its action
// ("Buy" with the signal's levels, "Skip", or "Error" for a stock that could not be read).
OutputTable liveSignalsTable(const SweepReport& report, const std::vector<std::string>& symbols) {
  // No money flags are given, so the stop levels are not rounded to the cent in CSV, just as they
  // are not in JSON.
  OutputTable t{
      {"step", "stop_loss_distance", "rs_days", "symbol", "action", "signal_date", "stop_buy", "stop_loss_level"}, {}};
  const Json none;
  for (size_t s = 0; s < report.steps.size(); ++s) {
    const SweepStepResult& step = report.steps[s];
    // Two positions move along with the list, one in the report's unread symbols and one in this
    // step's signals, and each advances only on a match. With AAA, BBB, CCC in the list, BBB
    // unread and a signal for CCC, the rows are Skip, Error, Buy. An entry out of list order would
    // hold up its position and turn the later ones into Skip. Both start again at 0 for each step,
    // because the unread symbols belong to the whole report.
    size_t signal = 0, unread = 0;  // both in list order
    for (const std::string& symbol : symbols) {
      std::vector<Json> row{static_cast<int>(s + 1), step.step.stopLossLimit, step.step.rsDayCurr, symbol};
      // Unread symbols must match the list's spelling exactly, unlike the signals below.
      if (unread < report.unreadSymbols.size() && report.unreadSymbols[unread] == symbol) {
        ++unread;
        // The action and three more cells bring the row to the table's eight columns, as in the
        // other two branches.
        row.insert(row.end(), {"Error", none, none, none});
      } else if (signal < step.buySignals.size() &&
                 // the symbol its price file gave, found whatever the letter case
                 equalsIgnoringCase(step.buySignals[signal].symbol, symbol)) {
        const BuySignal& b = step.buySignals[signal++];
        row.insert(row.end(), {"Buy", jsonDate(b.signalDate), b.stopBuy, b.stopLoss});
      } else {
        row.insert(row.end(), {"Skip", none, none, none});
      }
      t.rows.push_back(std::move(row));
    }
  }
  return t;
}

// The options the batch and live commands share: the window's check boxes and ranges.
struct TestOptions {
  std::string list;
  // Kept as text until flags turns it into a bool, so that onOff can be given the option's name
  // along with the value.
  std::string zorvane = "on";
  std::string pyramiding = "on";
  // Empty means the option was not given; the setting rsCheckEnabled then decides.
  std::string rs;
  std::string stopLoss;
  std::string rsDays;
  std::string saveInc;
  std::string saveReport;
  std::string format;

  void add(CLI::App* sub) {
    addFormatOption(sub, format, true);
    sub->add_option("--list", list, "Watch list (name with or without .inc)")->required();
    sub->add_option("--zorvane", zorvane, "Zorvane strategy: on or off (on)");
    sub->add_option("--pyramiding", pyramiding, "Pyramiding-boxes strategy: on or off (on)");
    sub->add_option("--rs", rs, "+ve relative strength: on or off (the setting rsCheckEnabled)");
    sub->add_option("--stoploss", stopLoss, "START,END,STEP stop-loss range in dollars (one step at stopLossLimit)");
    sub->add_option("--rsdays", rsDays, "START,END,STEP relative-strength days (one step at rsDayCurr)");
    outputFile(
        sub->add_option("--save-inc", saveInc,
                        "Write the collected symbols as a watch list (a name alone: into the watch-list folder)"));
    outputFile(sub->add_option("--save-report", saveReport, "Write the report text"));
  }

  // Whether the run applies the RS condition (a value that is neither on nor off stops it anyway).
  bool usesRS(const Config& config) const { return rs.empty() ? config.rsCheckEnabled : rs == "on"; }

  // Called before the run, from request, so that a wrong on or off value stops the command before
  // any stock is read.
  BatchFlags flags(const Config& config) const {
    BatchFlags f;
    f.bZorvaneEnabled = onOff(zorvane, "--zorvane");
    f.pyramidingBoxes = onOff(pyramiding, "--pyramiding");
    // Must choose between option and setting as usesRS does, since that function gives the answer
    // for the same run without checking the word.
    f.bPositiveRSEnabled = rs.empty() ? config.rsCheckEnabled : onOff(rs, "--rs");
    return f;
  }

  SweepRanges ranges(const Config& config) const {
    // The defaults from the settings stand for each range that has no option. A parser returns the
    // reason when it cannot read the text, and the error puts the option's name before it.
    SweepRanges r = defaultSweepRanges(config);
    if (!stopLoss.empty())
      if (auto why = parseStopLossRange(stopLoss, r)) throw UsageError("--stoploss: " + *why);
    if (!rsDays.empty())
      if (auto why = parseRSDaysRange(rsDays, r)) throw UsageError("--rsdays: " + *why);
    return r;
  }

  // The request of a batch or live run over the list, the folders checked first.
  SweepRequest request(const CliSession& s, SweepReportKind kind) const {
    SweepRequest r;
    r.kind = kind;
    // Flags and ranges come before the folder and the list, so a mistyped option is reported
    // first.
    r.flags = flags(s.config);
    r.ranges = ranges(s.config);
    stockFolderOrFail(s);
    r.symbols = readListOrFail(s, list);
    r.incFile = watchListName(list);
    r.now = currentDateTime();
    return r;
  }

  // files may be null, and then nothing but the options of this struct is saved. The order is
  // check, run, print, save, and last the unread stocks and the exit code.
  int run(CliSession& s, SweepReportKind kind, const ResultFiles* files = nullptr) const {
    if (files) files->checkSize();
    SweepRequest r = request(s, kind);
    const OutputFormat form = outputFormat(format);
    // JSON and CSV need the trades even when no file does, because the statistics columns of a
    // batch are worked out from the finished report.
    r.collectTrades = (files && files->needTrades()) || form != OutputFormat::Text;
    // The rows per stock appear only in the JSON of a batch; the CSV has one line per step and no
    // place for them.
    r.collectRows = form == OutputFormat::Json;
    // The text report is printed as it is written; it is kept whole only to be saved.
    std::string text;
    // True only when stdout is the one place the text goes to; the sink then writes each piece as
    // it comes, without printReport. With --save-report the same pieces are also gathered in text.
    r.sinkTakesLf = form == OutputFormat::Text && saveReport.empty();
    SweepReport report = runSweep(r, s.config, s.index, s.runOptions(), [&](std::string_view piece) {
      if (r.sinkTakesLf) {
        // The piece is a string_view, which need not end in a zero, so its size is passed along.
        std::fwrite(piece.data(), 1, piece.size(), stdout);
        return;
      }
      // With JSON or CSV the report text must stay off stdout, or the output could not be parsed.
      // It is still gathered for --save-report, so one run can give both.
      if (form == OutputFormat::Text) printReport(piece);
      if (!saveReport.empty()) text += piece;
    });
    keepSweepSettings(report, s.config);
    if (form == OutputFormat::Json && kind == SweepReportKind::Batch) {
      // The steps as the CSV has them, each with its stocks' rows.
      const OutputTable table = batchStepsTable(report);
      Json steps = Json::array();
      // In this loop s is the step's index and hides the session of the same name. It serves both
      // table.rows and report.steps, since batchStepsTable adds one row for each step in order.
      for (size_t s = 0; s < table.rows.size(); ++s) {
        Json step = Json::object();
        for (size_t c = 0; c < table.columns.size(); ++c) step[table.columns[c]] = table.rows[s][c];
        step["rows"] = batchStockRows(report.steps[s]);
        steps.push_back(std::move(step));
      }
      printJson(steps);
    } else if (form != OutputFormat::Text) {
      // Reached by the CSV of both kinds and by the JSON of a live run. The live table needs the
      // whole list of symbols, because the report names only the signals and the unread stocks and
      // the Skip rows come from the rest.
      printTable(kind == SweepReportKind::Batch ? batchStepsTable(report) : liveSignalsTable(report, r.symbols), form);
    }
    // Saving comes after printing, so a file that cannot be written does not cost the user the
    // report on stdout.
    save(s, text, report.collectedSymbols);
    if (files) files->save(report);
    // The others were all run; the user must still bring the missing files.
    reportUnread(report.unreadSymbols, r.symbols.size());
    return report.unreadSymbols.empty() ? kExitOk : kExitUserMustAct;
  }

  void save(const CliSession& s, const std::string& text, const std::string& collected) const {
    // listFileOrFail finds the place of the list, a name alone going into the watch-list folder;
    // the report's path below is used as it was typed.
    if (!saveInc.empty()) writeOrFail(listFileOrFail(s, saveInc, FolderUse::Write).string(), saveIncText(collected));
    if (!saveReport.empty()) writeOrFail(saveReport, saveResultsText(text));
  }
};

}  // namespace

// Answers from the parsed app, so it is of use only after parsing. It looks at the same two
// options as ResultFiles::needPictures, and a new option that draws must be added to both. Live
// has neither option, so only batch is asked.
bool batchNeedsChartRenderer(const CLI::App& app) {
  if (!app.got_subcommand("batch")) return false;
  const CLI::App* batch = app.get_subcommand("batch");
  return batch->count("--heatmap") > 0 || batch->count("--equity") > 0;
}

void registerScanCommands(CLI::App& app, std::vector<Command>& commands) {
  {
    // The options keep references to these strings and fill them when the command line is parsed,
    // after this function has returned. The functions put into commands share ownership, so
    // commands must live until parsing and the run are over. The blocks below do the same with
    // their structs.
    auto kind = std::make_shared<std::string>();
    auto list = std::make_shared<std::string>();
    auto out = std::make_shared<std::string>();
    auto format = std::make_shared<std::string>();
    CLI::App* sub = app.add_subcommand("scan", "Scan a watch list for a price pattern");
    sub->add_option("KIND", *kind,
                    "52week, xhigh, unusual, zorvane, inbox, belowstoploss or buy; or over the company "
                    "database topeps, toprs, inceps or incrs")
        ->required();
    sub->add_option("--list", *list, "Watch list (name with or without .inc); not for the rank scans");
    outputFile(sub->add_option(
        "-o,--output", *out,
        "Write the hits as a watch list instead of printing them (a name alone: into the watch-list folder)"));
    addFormatOption(sub, *format, true);
    // The signal scans back-test with the RS condition of the settings; the others use no RS.
    auto usesRS = [kind](const CliSession& s) {
      // Reads KIND when it is called, not when it is made; before parsing the string is still
      // empty.
      return (*kind == "buy" || *kind == "belowstoploss") && s.config.rsCheckEnabled;
    };
    commands.push_back({sub,
                        [kind, list, out, format](CliSession& s) {
                          // The rank scans are tried first: a result means the kind was one of
                          // them and the command is finished, none means to go on with the price
                          // scans. They need no list, which is why --list is not marked as
                          // required and is checked by hand after this.
                          if (auto done = runRankScanCommand(s, *kind, *out)) return *done;
                          if (list->empty()) throw UsageError("scan " + *kind + " needs --list");
                          auto it = scanKinds().find(*kind);
                          if (it == scanKinds().end()) throw UsageError("no scan named \"" + *kind + "\"");
                          stockFolderOrFail(s);
                          auto symbols = readListOrFail(s, *list);
                          ScanResult result = runPriceScan(it->second, symbols, s.config, s.index, s.runOptions());
                          reportUnread(result.unreadSymbols, symbols.size());
                          // With -o the hits go to the file as a watch list whatever --format
                          // says; the form matters only for stdout.
                          if (out->empty() && outputFormat(*format) != OutputFormat::Text) {
                            OutputTable table{{"symbol"}, {}};
                            // The scan gives its hits as one text, and each line of it becomes a
                            // row with a single cell.
                            for (std::string& symbol : crLfLines(result.scanResults)) table.rows.push_back({symbol});
                            printTable(table, outputFormat(*format));
                          } else if (out->empty()) {
                            printReport(result.scanResults);
                          } else {
                            std::string error;
                            if (!saveScanResult(listFileOrFail(s, *out, FolderUse::Write), result.scanResults, &error))
                              throw UserError(error);
                          }
                          return result.unreadSymbols.empty() ? kExitOk : kExitUserMustAct;
                        },
                        usesRS});
  }
  {
    auto options = std::make_shared<TestOptions>();
    auto files = std::make_shared<ResultFiles>();
    CLI::App* sub = app.add_subcommand("batch", "Back-test a watch list, optionally sweeping stop loss and RS days");
    options->add(sub);
    files->add(sub);
    commands.push_back(
        {sub, [options, files](CliSession& s) { return options->run(s, SweepReportKind::Batch, files.get()); },
         [options](const CliSession& s) { return options->usesRS(s.config); }});
  }
  {
    auto options = std::make_shared<TestOptions>();
    auto files = std::make_shared<ResultFiles>();
    // Must come before files->add, which would otherwise give live the grid, statistics and
    // picture options of a batch.
    files->kind = SweepReportKind::Live;
    CLI::App* sub = app.add_subcommand("live", "List today's buy signals of a watch list");
    options->add(sub);
    files->add(sub);
    commands.push_back({sub,
                        [options, files](CliSession& s) { return options->run(s, SweepReportKind::Live, files.get()); },
                        [options](const CliSession& s) { return options->usesRS(s.config); }});
  }
  {
    struct SignalsArgs {
      std::string date;
      bool run = false;
      std::vector<std::string> lists;
      std::string format;
    };
    auto a = std::make_shared<SignalsArgs>();
    CLI::App* sub = app.add_subcommand("signals", "Today's buy signals of the daily download's watch lists");
    sub->add_option("--date", a->date, "The day, YYYY-MM-DD (default today)");
    sub->add_flag("--run", a->run, "Scan the lists now and keep the signals in the list folder");
    sub->add_option("--list", a->lists, "With --run: the lists to scan (default the setting autoDownloadLists)");
    addFormatOption(sub, a->format, true);
    commands.push_back(
        {sub,
         [a](CliSession& s) {
           Date day = datePart(currentDateTime());
           if (!a->date.empty()) {
             const auto parsed = parseDate(a->date);
             if (!parsed) throw UsageError("--date: \"" + a->date + "\" is not a date (YYYY-MM-DD)");
             day = *parsed;
           }
           // A run asks for the folder for writing before it scans, so that an unusable folder is
           // found before the work is done.
           const auto folder = listFolderOrFail(s, a->run ? FolderUse::Write : FolderUse::Read);
           TodaysSignals today;
           if (a->run) {
             stockFolderOrFail(s);
             // Lists named with --list take the place of the setting's, they are not added to it.
             // Without --run this option is not read.
             const auto lists = a->lists.empty() ? autoDownloadListNames(s.config) : a->lists;
             if (lists.empty())
               throw UserError("no watch lists: name them with --list or the setting autoDownloadLists");
             today = scanTodaysSignals(lists, s.config, s.index, day, s.runOptions());
             for (const std::string& failure : today.failures) std::cerr << failure << "\n";
             std::string error;
             // Saved before the screens run, so that trouble there cannot cost the signals. What
             // the screens add to today below is therefore not part of this save.
             if (!saveTodaysSignals(folder, today, &error)) throw UserError(error);
             // As after the daily download: the saved screens marked for it.
             ScreensAfterDownload screens = runScreensAfterDownload(s.config, s.index, s.runOptions());
             for (const std::string& failure : screens.failures) std::cerr << failure << "\n";
             today.screens = std::move(screens.written);
             // These have already gone to stderr; they join the others so that the exit code at
             // the end counts a failed screen too.
             today.failures.insert(today.failures.end(), screens.failures.begin(), screens.failures.end());
           } else {
             std::string error;
             // Without --run nothing is scanned: the signals kept for that day are read back, and
             // a day that cannot be read is an error rather than an empty list.
             auto read = readTodaysSignals(folder, day, &error);
             if (!read) throw UserError(error);
             today = std::move(*read);
           }
           const OutputFormat form = outputFormat(a->format);
           if (form == OutputFormat::Text) {
             // The notices appear in the text form only; JSON and CSV hold nothing but the
             // signals.
             for (const std::string& notice : todaysSignalsNotices(today)) std::cout << notice << "\n";
             for (const TodaysSignal& t : today.found)
               std::cout << t.list << '\t' << t.signal.symbol << '\t' << isoDate(t.signal.signalDate) << '\t'
                         << formatGeneral(t.signal.stopBuy) << '\t' << formatGeneral(t.signal.stopLoss) << "\n";
           } else {
             // The cells below must follow the order of these names. A day without signals still
             // prints a table: the header row in CSV, an empty array in JSON.
             OutputTable table{{"list", "symbol", "signal_date", "stop_buy", "stop_loss_level"}, {}};
             for (const TodaysSignal& t : today.found)
               table.rows.push_back(
                   {t.list, t.signal.symbol, jsonDate(t.signal.signalDate), t.signal.stopBuy, t.signal.stopLoss});
             printTable(table, form);
           }
           return today.failures.empty() ? kExitOk : kExitUserMustAct;
         },
         [a](const CliSession& s) { return a->run && s.config.rsCheckEnabled; }});
  }
}

}  // namespace zv::cli
