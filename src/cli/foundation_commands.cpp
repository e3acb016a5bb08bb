// Commands over the settings, the watch lists and one stock's price series.
#include <cstdio>
#include <iostream>

#include "analysis/price_series.h"
#include "analysis/relative_strength.h"
#include "cli/cli_app.h"
#include "common/symbol.h"
#include "common/text_forms.h"
#include "platform/file_system.h"
#include "watchlists/set_ops.h"
#include "watchlists/watch_list.h"

namespace zv::cli {

namespace {

// A list argument: a name in the watch-list folder (with or without ".inc"), or a path when it
// holds a folder separator.

int runSettings(CliSession& s, CLI::App* save, const std::vector<std::string>& assignments) {
  if (save->parsed()) {
    Config changed = s.storedConfig;
    std::vector<const SettingInfo*> named;
    for (const auto& assignment : assignments) {
      auto eq = assignment.find('=');
      if (eq == std::string::npos) throw UsageError("settings save takes NAME=VALUE, not \"" + assignment + "\"");
      const std::string name = assignment.substr(0, eq);
      const SettingInfo* info = findSetting(name);
      if (!info) throw UsageError("no setting named \"" + name + "\"");
      const std::string value = assignment.substr(eq + 1);
      if (auto why = settingValueError(*info, value))
        throw UsageError("\"" + value + "\" is not a value of " + name + ": " + *why);
      setSettingFromText(changed, *info, value);
      named.push_back(info);
    }
    // Only the named settings go over the file: what another run saved meanwhile stays.
    changed.WriteConfig(*s.store, named);
    return kExitOk;
  }
  for (const SettingInfo& info : settingsTable())
    std::cout << info.section << '\t' << info.key << '\t' << settingText(s.config, info) << '\n';
  return kExitOk;
}

int runLists(CliSession& s) {
  for (const auto& name : watchListCatalogue(listFolderOrFail(s))) std::cout << name << '\n';
  return kExitOk;
}

int runList(CliSession& s, const std::string& name) {
  for (const auto& symbol : readListOrFail(s, name)) std::cout << symbol << '\n';
  return kExitOk;
}

int runSetOp(CliSession& s, const std::string& op, const std::string& a, const std::string& b, const std::string& out) {
  std::string error;
  if (!combineWatchLists(watchListFile(s, a), op, watchListFile(s, b), watchListFile(s, out), &error))
    throw UserError(error);
  return kExitOk;
}

int runInfo(CliSession& s, const std::string& symbol) {
  if (!isSafeSymbol(symbol)) throw UserError(unsafeSymbolMessage(symbol));
  auto path = stockFilePathFor(stockFolderOrFail(s), symbol);
  PriceSeries series;
  std::string buffer;
  if (!path || !parseStockFile(series, path->string(), buffer)) {
    std::cerr << symbol << ": " << priceFileProblemText(series) << "\n";
    return kExitUserMustAct;
  }
  RSSeries rs;
  if (s.config.showRS) ensureRelativeStrength(rs, series, s.index, rsPairingOf(s.config));
  s.rsMisalignments.record(0, series, rs);
  auto row = [](const char* name, const std::string& value) { std::cout << name << '\t' << value << '\n'; };
  row("stockSymbol", series.stockSymbol);
  row("rowCount", std::to_string(series.rowCount));
  row("skippedLines", std::to_string(series.skippedLines));
  row("latestDate", formatShortDate(series.latestDate));
  row("oldestDate", formatShortDate(series.oldestDate));
  row("highestHigh", formatGeneral(series.highestHigh));
  row("lowestLow", formatGeneral(series.lowestLow));
  row("highestVolume", formatGeneral(static_cast<long long>(series.highestVolume)));
  row("averageVolume", formatGeneral(series.averageVolume));
  row("rsAverage", formatGeneral(rs.rsAverage));
  row("rsAveragePartial", formatGeneral(rs.rsAveragePartial));
  return kExitOk;
}

}  // namespace

namespace {

// The folder a path setting names; what it holds and how to set it go into the message.
std::filesystem::path existingFolderOrFail(const std::filesystem::path& folder, const char* what, const char* option,
                                           const char* setting) {
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(folder, ec))
    throw UserError(std::string("the ") + what + " folder \"" + folder.string() + "\" does not exist; set it with " +
                    option + " or the setting " + setting);
  return folder;
}

}  // namespace

std::filesystem::path watchListFile(const CliSession& s, const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  return watchListPath(listFolderOrFail(s), name);
}

std::filesystem::path listFolderOrFail(const CliSession& s) {
  return existingFolderOrFail(s.config.IncFilePath, "watch-list", "--list-dir", "IncFilePath");
}

std::filesystem::path stockFolderOrFail(const CliSession& s) {
  return existingFolderOrFail(s.config.StockFilePath, "stock-file", "--stock-dir", "StockFilePath");
}

std::vector<std::string> readListOrFail(const CliSession& s, const std::string& name) {
  const auto file = watchListFile(s, name);
  std::string why;
  auto symbols = readWatchList(file, &why);
  if (!symbols) throw UserError("cannot read the watch list \"" + file.string() + "\": it " + why);
  return std::move(*symbols);
}

void registerFoundationCommands(CLI::App& app, std::vector<Command>& commands) {
  auto* settings = app.add_subcommand("settings", "List every setting (section, key, value)");
  auto* save = settings->add_subcommand("save", "Change settings and save them all");
  auto assignments = std::make_shared<std::vector<std::string>>();
  save->add_option("assignments", *assignments, "NAME=VALUE by property name")->required();
  commands.push_back({settings, [save, assignments](CliSession& s) { return runSettings(s, save, *assignments); }});

  auto* lists = app.add_subcommand("lists", "The watch lists of the watch-list folder");
  commands.push_back({lists, [](CliSession& s) { return runLists(s); }});

  auto* list = app.add_subcommand("list", "The symbols of a watch list");
  auto listName = std::make_shared<std::string>();
  list->add_option("NAME", *listName, "Watch list, with or without .inc")->required();
  commands.push_back({list, [listName](CliSession& s) { return runList(s, *listName); }});

  auto* setop = app.add_subcommand("setop", "Combine two watch lists into a third");
  struct SetOpArgs {
    std::string op, a, b, out;
  };
  auto args = std::make_shared<SetOpArgs>();
  setop->add_option("OP", args->op, "union, intersect or difference")
      ->required()
      ->check(CLI::IsMember({"union", "intersect", "difference"}));
  setop->add_option("A", args->a, "First list")->required();
  setop->add_option("B", args->b, "Second list")->required();
  outputFile(setop->add_option("-o,--output", args->out, "Result list"))->required();
  commands.push_back({setop, [args](CliSession& s) { return runSetOp(s, args->op, args->a, args->b, args->out); }});

  auto* info = app.add_subcommand("info", "One stock's price series: days, dates, extremes, averages");
  auto symbol = std::make_shared<std::string>();
  info->add_option("SYMBOL", *symbol, "Ticker symbol")->required();
  commands.push_back(
      {info, [symbol](CliSession& s) { return runInfo(s, *symbol); }, [](const CliSession&) { return true; }});
}

}  // namespace zv::cli
