// zorvanes-cli chart: the chart of one stock rendered to a PNG file.
#include <charconv>
#include <iostream>
#include <memory>
#include <string>

#include "analysis/price_file.h"
#include "analysis/stock_data.h"
#include "chart/chart.h"
#include "cli/cli_app.h"
#include "cli/pictures.h"
#include "settings/config.h"

namespace zv::cli {

namespace {

// Draws one stock's chart into a picture file and prints the stock's status text. The options are
// bound to a shared argument object when the subcommand is registered, and are read once the
// command runs. Size, span and averages are parsed first, so a wrong value ends the command before
// painting starts. Options that stand in for a setting are written into the session's settings,
// which must happen before the context is made from them. The drawing itself runs inside the
// callback given to paintPng, which hands its exit code and status text back through captured
// locals.
struct ChartArgs {
  std::string symbol;
  int view = 0;
  CLI::Option* viewOption = nullptr;  // not given: the setting currentView
  std::string output;
  std::string size = "1600x900";
  std::string span;      // days shown from the latest, or "all"; empty: the view's
  bool log = false;      // on; off: the setting logScale
  bool candles = false;  // on; off: the setting candlesticks
  std::string averages;  // "off", or one or two lengths ("50,200"); empty: the settings
};

// Both limits also go into the error text of parseSize, so the check and the message stay in step.
constexpr int kMinSide = 50;
constexpr int kMaxSide = 10000;

// Takes the whole text or nothing: "1600" passes, while "1600px" stops at the p and is refused, as
// are an empty text and a number too large for int. out may already be written when this returns
// false.
bool parseSide(std::string_view text, int& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out >= kMinSide && out <= kMaxSide;
}

// "WxH", each side 50..10000.
void parseSize(const std::string& text, int& width, int& height) {
  // Splits at the first x: "1600x900" gives "1600" and "900". In "1600x900x2" the second part is
  // "900x2", which parseSide refuses.
  auto x = text.find_first_of("xX");
  if (x == std::string::npos || !parseSide(std::string_view(text).substr(0, x), width) ||
      !parseSide(std::string_view(text).substr(x + 1), height))
    throw UsageError("--size takes WIDTHxHEIGHT with sides of " + std::to_string(kMinSide) + " to " +
                     std::to_string(kMaxSide) + ", not \"" + text + "\"");
}

// "--span": 5 to 1001 days, or "all" (every day loaded); 0 for the view's own days.
int parseSpan(const std::string& text) {
  // A typed 0 lies below the smallest span and is refused, so 0 can stand for "not given".
  if (text.empty()) return 0;
  // The stock is not loaded yet, so its number of days is unknown here; the upper limit stands in
  // for it.
  if (text == "all") return kMaxDays;
  int days = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), days);
  if (ec != std::errc() || end != text.data() + text.size() || days < kFewestSpanDays || days > kMaxDays)
    throw UsageError("--span takes " + std::to_string(kFewestSpanDays) + " to " + std::to_string(kMaxDays) +
                     " days or \"all\", not \"" + text + "\"");
  return days;
}

// "--averages": "off", or one or two lengths of 2 to 1001 days; the ones not given are off.
void applyAverages(const std::string& text, Config& config) {
  if (text.empty()) return;
  // Both go off first, so "--averages 50" hides the second average even when the settings show it.
  config.showAverage1 = config.showAverage2 = false;
  if (text == "off") return;
  // "50,200" has its comma at 2 and splits into "50" and "200". Without a comma the first part is
  // the whole text, since substr takes a length of npos as "to the end".
  const auto comma = text.find(',');
  const std::string parts[] = {text.substr(0, comma),
                               comma == std::string::npos ? std::string() : text.substr(comma + 1)};
  // The lengths go through the settings' own checks, so the option accepts what those settings
  // accept. Both names must exist in the settings table, as the entries are dereferenced below.
  const SettingInfo* settings[] = {findSetting("averageDays1"), findSetting("averageDays2")};
  bool* shown[] = {&config.showAverage1, &config.showAverage2};
  for (size_t i = 0; i < 2; ++i) {
    // Tests the comma and not an empty part: "50" ends here, while "50," sends its empty second
    // part on to the check.
    if (i == 1 && comma == std::string::npos) break;
    if (settingValueError(*settings[i], parts[i]) || !setSettingFromText(config, *settings[i], parts[i]))
      throw UsageError("--averages takes \"off\" or one or two lengths of 2 to " + std::to_string(kMaxDays) +
                       " days joined by a comma, not \"" + text + "\"");
    *shown[i] = true;
  }
}

int runChart(CliSession& s, const ChartArgs& args) {
  int width = 0, height = 0;
  parseSize(args.size, width, height);
  const int spanDays = parseSpan(args.span);
  applyAverages(args.averages, s.config);
  // The flags can only switch on; without them the setting stays as it is.
  if (args.log) s.config.logScale = true;
  if (args.candles) s.config.candlesticks = true;
  // Asks whether the option was given, not what it holds, so "--view 0" is refused and not
  // mistaken for a missing option.
  if (args.viewOption && args.viewOption->count() > 0) {
    if (args.view < 1 || args.view > 5) throw UsageError("--view takes 1 to 5, not " + std::to_string(args.view));
    s.config.currentView = args.view;
  }

  int code = kExitOk;
  std::string status;
  paintPng(args.output, width, height, [&](Surface& surface) {
    auto ctx = s.makeContext();
    StockChart chart(*ctx, &surface);
    chart.span.days = spanDays;
    // The context points to a chart on this callback's stack, so neither may be used after the
    // callback returns.
    ctx->overlays = &chart;
    initChart(chart);
    layoutChart(chart, width, height);
    // On failure status stays empty, so the run prints its reason on stderr, nothing on standard
    // output, and ends with exit code 1.
    if (!openSymbol(*ctx, args.symbol)) {
      std::cerr << args.symbol << ": " << priceFileProblemText(ctx->stock.series) << "\n";
      code = kExitUserMustAct;
      return false;
    }
    showStock(*ctx, &chart, true);
    // Comes after showStock, so that the tally receives the RS of the finished stock.
    s.rsMisalignments.record(0, ctx->stock.series, ctx->stock.rs);
    // Copied out as text because the chart and the context end with the callback.
    status = chart.state.statusPanel1 + '\n' + ctx->view.bottomText + '\n';
    return true;
  });
  // Printed after paintPng has returned, so an exception from it leaves standard output empty.
  std::cout << status;
  return code;
}

}  // namespace

// Gives other commands the same parser; its error text names --size whichever command calls it.
void parsePictureSize(const std::string& text, int& width, int& height) { parseSize(text, width, height); }

void registerChartCommands(CLI::App& app, std::vector<Command>& commands) {
  auto* chart = app.add_subcommand("chart", "Render a stock's chart to a PNG file");
  // CLI11 writes into these fields during parsing, after this function has returned. The copy of
  // the pointer in the run callback keeps them alive until then.
  auto args = std::make_shared<ChartArgs>();
  chart->add_option("SYMBOL", args->symbol, "Ticker symbol")->required();
  args->viewOption =
      chart->add_option("--view", args->view, "1 five days, 2 a month, 3 three months, 4 six months, 5 a year");
  outputFile(chart->add_option("-o,--output", args->output, "PNG file to write"))->required();
  chart->add_option("--size", args->size, "WIDTHxHEIGHT in pixels (default 1600x900)");
  chart->add_option("--span", args->span, "days shown from the latest (5 to 1001, or all); default: the view's");
  chart->add_flag("--log", args->log, "log price scale (fitted chart)");
  chart->add_flag("--candles", args->candles, "candlesticks for the bars (fitted chart)");
  chart->add_option("--averages", args->averages, "moving averages of the close: off, or LENGTH[,LENGTH]");
  // The chart draws the RS line whenever there is an index.
  commands.push_back({chart, [args](CliSession& s) { return runChart(s, *args); },
                      [](const CliSession& s) { return s.config.showRS || !s.indexFound; }});
}

}  // namespace zv::cli
