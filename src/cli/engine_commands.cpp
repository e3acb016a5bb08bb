// Commands over one stock: its status line, its boxes and Zorvanes, its back-test.
#include <initializer_list>
#include <iostream>
#include <memory>

#include "analysis/price_file.h"
#include "analysis/stock_data.h"
#include "backtest/backtest_stats.h"
#include "backtest/trade_tables.h"
#include "chart/chart.h"
#include "chart/stock_run.h"
#include "cli/cli_app.h"
#include "cli/output_format.h"
#include "common/symbol.h"
#include "platform/file_system.h"

namespace zv::cli {

namespace {

// Reads the stock and puts it through the same chain as the main window (view window, box
// pass). Returns null after printing why when the stock cannot be shown.
std::unique_ptr<StockRun> loadStock(CliSession& session, const std::string& symbol) {
  // The symbol is checked before anything is looked up with it. This and a stock that cannot be
  // opened return null, which the callers turn into exit code 1.
  if (!isSafeSymbol(symbol)) {
    std::cerr << unsafeSymbolMessage(symbol) << "\n";
    return nullptr;
  }
  // A missing folder throws instead of returning null, so it passes by the callers' null test.
  stockFolderOrFail(session);
  auto ctx = session.makeContext();
  if (!openSymbol(*ctx, symbol)) {
    std::cerr << symbol << ": " << priceFileProblemText(ctx->stock.series) << "\n";
    return nullptr;
  }
  // No chart is passed, so only the figures are worked out: this call must come before the boxes,
  // the Zorvanes or the status text are read from the context.
  showStock(*ctx, nullptr, false);
  return ctx;
}

// Days are counted back from the newest (0); with dates, each day's date follows the offsets.
void printBoxes(const StockRun& ctx, bool withDates) {
  // Puts a tab before each date, so the result can be added straight to a row. An offset outside
  // the loaded days still gives its tab with nothing after it, which keeps later dates in their
  // columns; without dates the text is empty and the row is unchanged.
  const auto dates = [&](std::initializer_list<int> days) {
    std::string text;
    if (!withDates) return text;
    for (int day : days)
      text +=
          '\t' + (day >= 0 && day < ctx.stock.series.rowCount ? isoDate(ctx.stock.series.dates[day]) : std::string());
    return text;
  };
  const BoxList& bl = ctx.found.boxes;
  // The header belongs to its rows: with no boxes it is left out, and the same holds for the
  // Zorvanes below.
  if (withDates && countOf(bl) > 0)
    std::cout << "kind\tnumber\ttop day\tbottom day\tend day\tbroken up\ttop date\tbottom date\tend date\n";
  for (int b = 0; b < countOf(bl); ++b)
    std::cout << "box\t" << b << '\t' << bl[b].topDay << '\t' << bl[b].bottomDay << '\t' << bl[b].endDay << '\t'
              << bl[b].brokenUp << dates({bl[b].topDay, bl[b].bottomDay, bl[b].endDay}) << '\n';
  const ZorvaneList& zl = ctx.found.zorvanes;
  if (withDates && countOf(zl) > 0)
    std::cout << "kind\tnumber\tstart day\tlow day\tbreakout day\tstart date\tlow date\tbreakout date\n";
  for (int z = 0; z < countOf(zl); ++z)
    std::cout << "zorvane\t" << z << '\t' << zl[z].startDay << '\t' << zl[z].lowDay << '\t' << zl[z].breakoutDay
              << dates({zl[z].startDay, zl[z].lowDay, zl[z].breakoutDay}) << '\n';
  // Printed with or without boxes, so the output has at least this line.
  std::cout << "last\t" << ctx.found.lastBoxText << '\n';
}

// The newest day and box of the status line, as data.
Json showJson(const StockRun& ctx) {
  // Needs at least one day, as day 0 is read without a check; the show command tests rowCount
  // before calling.
  const PriceSeries& s = ctx.stock.series;
  const BoxList& bl = ctx.found.boxes;
  Json lastBox;  // null: no box
  if (countOf(bl) > 0) {
    // The newest box stands at the end of the list. Its days are offsets into the series: a topDay
    // of 7 takes the high of the day seven places back from the newest.
    const int last = countOf(bl) - 1;
    lastBox = {{"top", s.highs[bl[last].topDay]}, {"bottom", s.lows[bl[last].bottomDay]}};
  }
  return {{"symbol", s.stockSymbol}, {"date", jsonDate(s.dates[0])}, {"open", s.opens[0]},     {"high", s.highs[0]},
          {"low", s.lows[0]},        {"close", s.closes[0]},         {"volume", s.volumes[0]}, {"last_box", lastBox}};
}

// The boxes and Zorvanes as one table; a box fills the top, bottom and end columns, a Zorvane
// the start, low and breakout ones (days counted back from the newest, 0).
OutputTable boxesTable(const StockRun& ctx) {
  const auto day = [&](int d) { return Json(d); };
  // An offset outside the loaded days becomes null, where the text output leaves the field empty.
  const auto date = [&](int d) {
    return d >= 0 && d < ctx.stock.series.rowCount ? jsonDate(ctx.stock.series.dates[d]) : Json();
  };
  const Json none;
  const PriceSeries& s = ctx.stock.series;
  // The order of the names fixes the layout: each row below must supply 17 cells in this order,
  // with none where a column belongs to the other kind. A column added or moved here has to be
  // followed in both loops and in the fixed positions of the last row.
  OutputTable t{
      {"kind", "number", "top_day", "bottom_day", "end_day", "broken_up", "start_day", "low_day", "breakout_day",
       "top_date", "bottom_date", "end_date", "start_date", "low_date", "breakout_date", "top", "bottom"},
      {}};
  const BoxList& bl = ctx.found.boxes;
  // broken_up is turned into true or false here, while the text output prints the stored number.
  // The prices come from the days the box refers to, not from the box itself.
  for (int b = 0; b < countOf(bl); ++b)
    t.rows.push_back({"box", b, day(bl[b].topDay), day(bl[b].bottomDay), day(bl[b].endDay), bl[b].brokenUp != 0, none,
                      none, none, date(bl[b].topDay), date(bl[b].bottomDay), date(bl[b].endDay), none, none, none,
                      s.highs[bl[b].topDay], s.lows[bl[b].bottomDay]});
  const ZorvaneList& zl = ctx.found.zorvanes;
  for (int z = 0; z < countOf(zl); ++z)
    t.rows.push_back({"zorvane", z, none, none, none, none, day(zl[z].startDay), day(zl[z].lowDay),
                      day(zl[z].breakoutDay), none, none, none, date(zl[z].startDay), date(zl[z].lowDay),
                      date(zl[z].breakoutDay), none, none});
  // The text's "last" line: the newest box's top and bottom (nulls without a box).
  const int last = countOf(bl) - 1;
  // Starts as 17 nulls, sized by the column list, so only known cells need filling.
  std::vector<Json> lastRow(t.columns.size());
  lastRow[0] = "last";
  // With two boxes last is 1, and the row repeats that number with its top in cell 15 and its
  // bottom in cell 16. With no box last is -1 and the row holds just its kind.
  if (last >= 0) {
    lastRow[1] = last;
    lastRow[15] = s.highs[bl[last].topDay];
    lastRow[16] = s.lows[bl[last].bottomDay];
  }
  t.rows.push_back(std::move(lastRow));
  return t;
}

}  // namespace

// Each block has its own shared option values, captured by the callback, so they outlive this
// function and the commands do not affect one another.
void registerEngineCommands(CLI::App& app, std::vector<Command>& commands) {
  {
    auto symbol = std::make_shared<std::string>();
    auto format = std::make_shared<std::string>();
    CLI::App* sub = app.add_subcommand("show", "Print the status line of a stock with its newest box");
    sub->add_option("SYMBOL", *symbol, "Ticker symbol")->required();
    addFormatOption(sub, *format, false);
    commands.push_back({sub, [symbol, format](CliSession& session) {
                          auto ctx = loadStock(session, *symbol);
                          if (!ctx) return kExitUserMustAct;
                          // showJson reads day 0, so a stock without days takes the text branch
                          // even when JSON was asked for.
                          if (outputFormat(*format) == OutputFormat::Json && ctx->stock.series.rowCount > 0)
                            printJson(showJson(*ctx));
                          else
                            std::cout << ctx->view.bottomText << "\n";
                          return kExitOk;
                        }});
  }
  {
    auto symbol = std::make_shared<std::string>();
    // Set to false explicitly, since the flag leaves it alone when it is not given.
    auto header = std::make_shared<bool>(false);
    auto format = std::make_shared<std::string>();
    CLI::App* sub = app.add_subcommand("boxes", "List the boxes and Zorvanes of a stock in the current view");
    sub->add_option("SYMBOL", *symbol, "Ticker symbol")->required();
    sub->add_flag("--header", *header,
                  "A header line before the boxes and the Zorvanes, and the days' dates after them");
    addFormatOption(sub, *format, true);
    commands.push_back({sub, [symbol, header, format](CliSession& session) {
                          auto ctx = loadStock(session, *symbol);
                          if (!ctx) return kExitUserMustAct;
                          // Every format but text goes through the same table, which has its own
                          // column names and dates; --header therefore matters to the text output
                          // only.
                          if (outputFormat(*format) != OutputFormat::Text)
                            printTable(boxesTable(*ctx), outputFormat(*format));
                          else
                            printBoxes(*ctx, *header);
                          return kExitOk;
                        }});
  }
  {
    // The initial values are the defaults of the options. rs starts empty instead of "on", which
    // marks it as not given and lets the setting decide.
    struct Options {
      std::string symbol;
      std::string zorvane = "on";
      std::string pyramiding = "on";
      std::string rs;
      bool live = false;
      bool stats = false;
    };
    auto o = std::make_shared<Options>();
    CLI::App* sub = app.add_subcommand("backtest", "Back-test a stock and print the back-test log");
    sub->add_option("SYMBOL", o->symbol, "Ticker symbol")->required();
    sub->add_option("--zorvane", o->zorvane, "Try the Zorvane strategy (on|off, default on)");
    sub->add_option("--pyramiding", o->pyramiding, "Try the pyramiding-boxes strategy (on|off, default on)");
    sub->add_option("--rs", o->rs, "Apply the RS condition (on|off, default the setting rsCheckEnabled)");
    sub->add_flag("--live", o->live, "Signal mode: only decide whether the stock stands at a buy signal");
    sub->add_flag("--stats", o->stats, "After the log, the statistics of the back-test (not with --live)");
    // The second callback is asked before the run, when the word after --rs is not yet checked. It
    // only compares with "on"; any other word counts as no use of RS there and is left to onOff in
    // the run itself.
    commands.push_back(
        {sub,
         [o](CliSession& session) {
           // The switches are read before the stock is loaded, so a wrong word ends the command
           // without reading a price file.
           const bool zorvane = onOff(o->zorvane, "--zorvane");
           const bool pyramiding = onOff(o->pyramiding, "--pyramiding");
           const bool rs = o->rs.empty() ? session.config.rsCheckEnabled : onOff(o->rs, "--rs");
           if (o->stats && o->live) throw UsageError("--stats needs a back-test: it cannot go with --live");
           auto ctx = loadStock(session, o->symbol);
           if (!ctx) return kExitUserMustAct;
           // Built in either case, but handed to the back-test only with --stats; otherwise the
           // test gets a null pointer and records no trades.
           TradeRecorder recorder(ctx->stock.series.stockSymbol);
           backTest(*ctx, {.live = o->live, .zorvane = zorvane, .pyramiding = pyramiding, .positiveRS = rs},
                    {.trades = o->stats ? &recorder : nullptr});
           // Recorded after the test, from the same context, so that days paired with other dates
           // can be reported once the command is done.
           session.rsMisalignments.record(0, ctx->stock.series, ctx->stock.rs);
           // The back-test leaves its text in the context's log, so this must follow it.
           printReport(ctx->log);
           if (o->stats) {
             std::vector<TestedSpan> spans;
             // There may be no tested span; the statistics are then worked out with an empty list
             // and still printed.
             if (auto span = testedSpanOf(ctx->stock.series, ctx->view.dayCount)) spans.push_back(*span);
             std::cout << "\nStatistics\n" << statisticsText(backTestStats(recorder.take(), spans));
           }
           return kExitOk;
         },
         [o](const CliSession& session) { return o->rs.empty() ? session.config.rsCheckEnabled : o->rs == "on"; }});
  }
}

}  // namespace zv::cli
