// zorvanes-cli chart: the chart of one stock rendered to a PNG file.
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "cli/cli_app.h"

#ifdef ZORVANES_HAVE_QT
#include <QGuiApplication>

#include "analysis/stock_view.h"
#include "chart/chart.h"
#include "desktop/qpainter_surface_qt.h"
#endif

namespace zv::cli {

namespace {

struct ChartArgs {
  std::string symbol;
  int view = 0;
  CLI::Option* viewOption = nullptr;  // not given: the setting currentView
  std::string output;
  std::string size = "1600x900";
};

constexpr int kMinSide = 50;
constexpr int kMaxSide = 10000;

bool parseSide(std::string_view text, int& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out >= kMinSide && out <= kMaxSide;
}

// "WxH", each side 50..10000.
void parseSize(const std::string& text, int& width, int& height) {
  auto x = text.find_first_of("xX");
  if (x == std::string::npos || !parseSide(std::string_view(text).substr(0, x), width) ||
      !parseSide(std::string_view(text).substr(x + 1), height))
    throw UsageError("--size takes WIDTHxHEIGHT with sides of " + std::to_string(kMinSide) + " to " +
                     std::to_string(kMaxSide) + ", not \"" + text + "\"");
}

#ifdef ZORVANES_HAVE_QT
int runChart(CliSession& s, const ChartArgs& args) {
  int width = 0, height = 0;
  parseSize(args.size, width, height);
  if (args.viewOption && args.viewOption->count() > 0) {
    if (args.view < 1 || args.view > 5) throw UsageError("--view takes 1 to 5, not " + std::to_string(args.view));
    s.config.currentView = args.view;
  }

  const auto app = applicationForPainting();

  QPainterSurface surface(width, height);
  auto ctx = s.makeContext();
  StockChart chart(*ctx, &surface);
  ctx->overlays = &chart;
  initChart(chart);
  layoutChart(chart, width, height);
  if (!openSymbol(*ctx, args.symbol)) {
    std::cerr << args.symbol << ": " << priceFileProblemText(ctx->series) << "\n";
    return kExitUserMustAct;
  }
  showStock(*ctx, &chart, true);
  s.rsMisalignments.record(0, ctx->series, ctx->rs);
  std::string error;
  if (!savePng(surface.image(), args.output, &error)) throw UserError("cannot write " + args.output + ": " + error);
  std::cout << chart.state.statusPanel1 << '\n' << ctx->bottomText << '\n';
  return kExitOk;
}
#else
int runChart(CliSession&, const ChartArgs&) {
  throw UserError("this zorvanes-cli was built without Qt and cannot render charts");
}
#endif

}  // namespace

#ifdef ZORVANES_HAVE_QT
std::unique_ptr<QGuiApplication> applicationForPainting() {
  if (QGuiApplication::instance()) return nullptr;
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "zorvanes-cli";
  static char* argv[] = {name, nullptr};
  return std::make_unique<QGuiApplication>(argc, argv);
}
#endif

void parsePictureSize(const std::string& text, int& width, int& height) { parseSize(text, width, height); }

#ifndef ZORVANES_HAVE_QT
int handOverToChartRenderer(char** argv) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Beside this program in a build folder; in lib/zorvanes of an installation.
  std::filesystem::path renderer = self.parent_path() / kChartRendererProgram;
  if (!ec && !std::filesystem::exists(renderer))
    renderer = self.parent_path().parent_path() / "lib" / "zorvanes" / kChartRendererProgram;
  if (!ec) execv(renderer.c_str(), argv);
  std::cerr << "zorvanes-cli: cannot start the chart renderer " << renderer.string() << ": "
            << (ec ? ec.message() : std::string(std::strerror(errno))) << "\n";
  return kExitUserMustAct;
}
#endif

void registerChartCommands(CLI::App& app, std::vector<Command>& commands) {
  auto* chart = app.add_subcommand("chart", "Render a stock's chart to a PNG file");
  auto args = std::make_shared<ChartArgs>();
  chart->add_option("SYMBOL", args->symbol, "Ticker symbol")->required();
  args->viewOption =
      chart->add_option("--view", args->view, "1 five days, 2 a month, 3 three months, 4 six months, 5 a year");
  outputFile(chart->add_option("-o,--output", args->output, "PNG file to write"))->required();
  chart->add_option("--size", args->size, "WIDTHxHEIGHT in pixels (default 1600x900)");
  // The chart draws the RS line whenever there is an index.
  commands.push_back({chart, [args](CliSession& s) { return runChart(s, *args); },
                      [](const CliSession& s) { return s.config.showRS || !s.indexFound; }});
}

}  // namespace zv::cli
