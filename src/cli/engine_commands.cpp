// Commands over one stock: its status line, its boxes and Zorvanes, its back-test.
#include <iostream>
#include <memory>

#include "analysis/analysis_context.h"
#include "analysis/stock_view.h"
#include "chart/chart.h"
#include "cli/cli_app.h"
#include "common/symbol.h"
#include "platform/file_system.h"

namespace zv::cli {

namespace {

// Reads the stock and puts it through the same chain as the main window (view window, box
// pass). Returns null after printing why when the stock cannot be shown.
std::unique_ptr<AnalysisContext> loadStock(CliSession& session, const std::string& symbol) {
  if (!isSafeSymbol(symbol)) {
    std::cerr << unsafeSymbolMessage(symbol) << "\n";
    return nullptr;
  }
  stockFolderOrFail(session);
  auto ctx = session.makeContext();
  if (!openSymbol(*ctx, symbol)) {
    std::cerr << symbol << ": " << priceFileProblemText(ctx->series) << "\n";
    return nullptr;
  }
  showStock(*ctx, nullptr, false);
  return ctx;
}

}  // namespace

void registerEngineCommands(CLI::App& app, std::vector<Command>& commands) {
  {
    auto symbol = std::make_shared<std::string>();
    CLI::App* sub = app.add_subcommand("show", "Print the status line of a stock with its newest box");
    sub->add_option("SYMBOL", *symbol, "Ticker symbol")->required();
    commands.push_back({sub, [symbol](CliSession& session) {
                          auto ctx = loadStock(session, *symbol);
                          if (!ctx) return kExitUserMustAct;
                          std::cout << ctx->bottomText << "\n";
                          return kExitOk;
                        }});
  }
  {
    auto symbol = std::make_shared<std::string>();
    CLI::App* sub = app.add_subcommand("boxes", "List the boxes and Zorvanes of a stock in the current view");
    sub->add_option("SYMBOL", *symbol, "Ticker symbol")->required();
    commands.push_back({sub, [symbol](CliSession& session) {
                          auto ctx = loadStock(session, *symbol);
                          if (!ctx) return kExitUserMustAct;
                          const BoxList& bl = ctx->boxes;
                          for (int b = 0; b < bl.boxCount; ++b)
                            std::cout << "box\t" << b << '\t' << bl.boxTopDay[b] << '\t' << bl.boxBottomDay[b] << '\t'
                                      << bl.boxEndDay[b] << '\t' << bl.boxBrokenUp[b] << '\n';
                          const ZorvaneList& zl = ctx->zorvanes;
                          for (int z = 0; z < zl.zorvaneCount; ++z)
                            std::cout << "zorvane\t" << z << '\t' << zl.zorvaneStartDay[z] << '\t'
                                      << zl.zorvaneLowDay[z] << '\t' << zl.zorvaneBreakoutDay[z] << '\n';
                          std::cout << "last\t" << bl.lastBoxText << '\n';
                          return kExitOk;
                        }});
  }
  {
    struct Options {
      std::string symbol;
      std::string zorvane = "on";
      std::string pyramiding = "on";
      std::string rs;
      bool live = false;
    };
    auto o = std::make_shared<Options>();
    CLI::App* sub = app.add_subcommand("backtest", "Back-test a stock and print the back-test log");
    sub->add_option("SYMBOL", o->symbol, "Ticker symbol")->required();
    sub->add_option("--zorvane", o->zorvane, "Try the Zorvane strategy (on|off, default on)");
    sub->add_option("--pyramiding", o->pyramiding, "Try the pyramiding-boxes strategy (on|off, default on)");
    sub->add_option("--rs", o->rs, "Apply the RS condition (on|off, default the setting rsCheckEnabled)");
    sub->add_flag("--live", o->live, "Signal mode: only decide whether the stock stands at a buy signal");
    commands.push_back(
        {sub,
         [o](CliSession& session) {
           const bool zorvane = onOff(o->zorvane, "--zorvane");
           const bool pyramiding = onOff(o->pyramiding, "--pyramiding");
           const bool rs = o->rs.empty() ? session.config.rsCheckEnabled : onOff(o->rs, "--rs");
           auto ctx = loadStock(session, o->symbol);
           if (!ctx) return kExitUserMustAct;
           backTest(*ctx, {.live = o->live, .zorvane = zorvane, .pyramiding = pyramiding, .positiveRS = rs});
           session.rsMisalignments.record(0, ctx->series, ctx->rs);
           printReport(ctx->log);
           return kExitOk;
         },
         [o](const CliSession& session) { return o->rs.empty() ? session.config.rsCheckEnabled : o->rs == "on"; }});
  }
}

}  // namespace zv::cli
