// Commands over the settings, the watch lists and one stock's price series.
#include <cstdio>
#include <iostream>
#include <tuple>

#include "analysis/price_file.h"
#include "analysis/relative_strength.h"
#include "app/first_start.h"
#include "app/list_actions.h"
#include "app/startup.h"
#include "cli/cli_app.h"
#include "cli/output_format.h"
#include "common/nearest.h"
#include "common/symbol.h"
#include "common/text_forms.h"
#include "platform/file_system.h"
#include "watchlists/set_ops.h"
#include "watchlists/watch_list.h"
#include "watchlists/watch_list_change.h"

namespace zv::cli {

namespace {

// Carries out the settings, lists, list, setop and info commands, and supplies the "OrFail"
// helpers that other commands call too. Registration ties each option to a shared argument holder
// and stores a callback; parsing fills the holder, and the callback runs later with the started
// session. Folders, files, lists and settings are resolved through the helpers, which throw
// UsageError for a badly formed request and UserError for something the user must put right. main
// turns these into exit codes, so a runner that returns normally has its results on stdout and
// returns the status itself.
int runSettings(CliSession& s, CLI::App* save, const std::vector<std::string>& assignments) {
  if (save->parsed()) {
    // The copy starts from savedConfig, not config, because config also carries this run's --set
    // values and folder options, which must not reach the file. Working on a copy also means that
    // a throw on any assignment leaves both the session and the file untouched.
    Config changed = s.savedConfig;
    std::vector<const SettingInfo*> named;
    for (const auto& assignment : assignments) {
      const SettingInfo* info = applySettingAssignment(changed, assignment, "settings save");
      // The "=" is known to exist here, as applySettingAssignment has already thrown without one.
      // Both split at the first "=", so NAME=a=b gives the value "a=b".
      const std::string value = assignment.substr(assignment.find('=') + 1);
      if (auto why = startupOverride(*info, value))
        throw UserError(std::string(info->property) + "=" + value + " was not saved: " + *why + " (--set " +
                        info->property + "=VALUE changes it for one run)");
      named.push_back(info);
    }
    // Only the named settings go over the file: what another run saved meanwhile stays.
    changed.WriteConfig(*s.store, named);
    return kExitOk;
  }
  // The property name last: what --set and settings save take, as well as the key.
  for (const SettingInfo& info : settingsTable())
    std::cout << info.section << '\t' << info.key << '\t' << settingText(s.config, info) << '\t' << info.property
              << '\n';
  return kExitOk;
}

// A column of names: one a line as text, or a table of one column.
void printNames(const std::vector<std::string>& names, const char* column, OutputFormat format) {
  if (format == OutputFormat::Text) {
    for (const auto& name : names) std::cout << name << '\n';
    return;
  }
  // The column name appears only here; the text form has no heading, so its output can be read as
  // bare names.
  OutputTable table{{column}, {}};
  for (const auto& name : names) table.rows.push_back({name});
  printTable(table, format);
}

int runLists(CliSession& s, OutputFormat format) {
  printNames(watchListCatalogue(listFolderOrFail(s)), "name", format);
  return kExitOk;
}

// Filled by the parser and read by runList. One string in the vectors may hold several symbols,
// which are split only when the change is built.
struct ListArgs {
  std::string name;
  std::string format;
  std::vector<std::string> add, remove, create;
};

// Prints the list when no change option was given, and otherwise gathers the symbols into one
// WatchListChange and applies it.
int runList(CliSession& s, const ListArgs& a, const CLI::App& list) {
  WatchListChange change;
  const std::vector<std::string>* given = nullptr;
  for (auto [option, kind, symbols] : {std::tuple{"--add", WatchListChangeKind::Add, &a.add},
                                       std::tuple{"--remove", WatchListChangeKind::Remove, &a.remove},
                                       std::tuple{"--create", WatchListChangeKind::Create, &a.create}}) {
    // Asks whether the option was given, not whether its vector has entries: --create with no
    // symbols is a valid request for an empty list. At most one of the three can pass, since
    // registration makes them exclude each other.
    if (list.count(option) == 0) continue;
    change.kind = kind;
    given = symbols;
  }
  if (!given) {
    printNames(readListOrFail(s, a.name), "symbol", outputFormat(a.format));
    return kExitOk;
  }
  // Checked before the file is touched, so a refused command changes nothing.
  if (outputFormat(a.format) != OutputFormat::Text)
    throw UsageError("--format is for printing a list, not changing it");
  for (const std::string& argument : *given)
    for (std::string& symbol : splitSymbols(argument)) change.symbols.push_back(std::move(symbol));
  printWatchListChange(listFileOrFail(s, a.name, FolderUse::Write), change);
  return kExitOk;
}

int runSetOp(CliSession& s, const std::string& op, const std::string& a, const std::string& b, const std::string& out) {
  std::string error;
  // Only the output is resolved for writing, so its name is checked and its folder may be made;
  // the two inputs are not held to the naming rule. The operation word was already limited to
  // three choices by the parser.
  if (!combineWatchLists(listFileOrFail(s, a), op, listFileOrFail(s, b), listFileOrFail(s, out, FolderUse::Write),
                         &error))
    throw UserError(error);
  return kExitOk;
}

int runInfo(CliSession& s, const std::string& symbol, OutputFormat format) {
  // The symbol becomes part of a file name, so it is checked before findPriceFile sees it.
  if (!isSafeSymbol(symbol)) throw UserError(unsafeSymbolMessage(symbol));
  auto path = findPriceFile(stockFolderOrFail(s), symbol);
  PriceSeries series;
  std::string buffer;
  // When no file is found, the parse is skipped and series keeps its initial state;
  // priceFileProblemText then words the problem from that state, as it does from a failed parse.
  if (!path || !parseStockFile(series, path->string(), buffer)) {
    std::cerr << symbol << ": " << priceFileProblemText(series) << "\n";
    return kExitUserMustAct;
  }
  RSSeries rs;
  // With the RS display off, rs keeps its initial values and the averages below are printed from
  // those.
  if (s.config.showRS) ensureRelativeStrength(rs, series, s.index, rsPairingOf(s.config));
  // Recorded as stock 0, the only one of this run; runCommand reads the record afterwards to print
  // its warnings about RS dates.
  s.rsMisalignments.record(0, series, rs);
  if (format == OutputFormat::Json) {
    printJson({{"symbol", series.stockSymbol},
               {"days", series.rowCount},
               {"skipped_lines", series.skippedLines},
               {"latest_date", jsonDate(series.latestDate)},
               {"oldest_date", jsonDate(series.oldestDate)},
               {"highest_high", series.highestHigh},
               {"lowest_low", series.lowestLow},
               {"highest_volume", series.highestVolume},
               {"average_volume", series.averageVolume},
               {"rs_average", rs.rsAverage},
               {"rs_average_partial", rs.rsAveragePartial}});
    return kExitOk;
  }
  // Every format other than JSON ends up here, as name, tab and value. The row names differ from
  // the JSON keys, such as rowCount against days, so a new value needs adding in both places.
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

// The folder a path setting names, made when the use allows; how to set it goes into the message.
std::filesystem::path folderOrFail(const CliSession& s, LibraryFolder folder, FolderUse use) {
  // A returned text means the folder cannot be used; the remedy added to it names the option and
  // the setting that belong to the folder asked for.
  if (auto why = prepareLibraryFolder(s.config, folder, use)) {
    const bool stock = folder == LibraryFolder::Stock;
    throw UserError(*why + "; set it with " + (stock ? "--stock-dir" : "--list-dir") + " or the setting " +
                    (stock ? "StockFilePath" : "IncFilePath"));
  }
  return folder == LibraryFolder::Stock ? s.config.stockFilePath : s.config.incFilePath;
}

}  // namespace

// Looks up the name, checks the value and only then sets it, so config is unchanged whenever this
// throws. Both --set and settings save come through here, and option is the wording used for
// whichever it was. The returned entry is never null.
const SettingInfo* applySettingAssignment(Config& config, const std::string& assignment, const std::string& option) {
  // Splits at the first "=": rsPairing=Date gives the name rsPairing and the value Date.
  const size_t eq = assignment.find('=');
  if (eq == std::string::npos) throw UsageError(option + " takes NAME=VALUE, not \"" + assignment + "\"");
  const std::string name = assignment.substr(0, eq);
  const SettingInfo* info = findSetting(name);
  if (!info) {
    std::vector<std::string> names;
    for (const SettingInfo& setting : settingsTable()) names.push_back(setting.property);
    throw UsageError("no setting named \"" + name + "\"" + didYouMean(nearestWords(name, names)) +
                     "; zorvanes-cli settings lists them");
  }
  const std::string value = assignment.substr(eq + 1);
  if (auto why = settingValueError(*info, value))
    throw UsageError("\"" + value + "\" is not a value of " + name + ": " + *why);
  setSettingFromText(config, *info, value);
  return info;
}

std::filesystem::path listFolderOrFail(const CliSession& s, FolderUse use) {
  return folderOrFail(s, LibraryFolder::WatchList, use);
}

std::filesystem::path stockFolderOrFail(const CliSession& s, FolderUse use) {
  return folderOrFail(s, LibraryFolder::Stock, use);
}

// Turns a list argument into a file path. A name with a slash is taken as a path and needs no
// watch-list folder; a bare name goes into that folder, which is prepared for the given use.
std::filesystem::path listFileOrFail(const CliSession& s, const std::string& name, FolderUse use) {
  // A list about to be written is checked by the name it will be listed by (a path's file name).
  const std::string listed = watchListName(std::filesystem::path(name).filename().string());
  // Runs before the slash test, so paths are checked as well: for out/tech.inc the name is taken
  // from tech.inc alone.
  if (use == FolderUse::Write)
    if (auto problem = listNameProblem(listed)) throw UsageError(*problem);
  if (name.find('/') != std::string::npos) return name;
  return watchListPath(listFolderOrFail(s, use), name);
}

// The outcome's text serves both ways, as the error message when the change failed and as the
// report when it worked.
void printWatchListChange(const std::filesystem::path& file, const WatchListChange& change) {
  const ListChangeOutcome outcome = applyListChange(file, change);
  if (!outcome.ok) throw UserError(outcome.text);
  std::cout << outcome.text << '\n';
}

std::vector<std::string> readListOrFail(const CliSession& s, const std::string& name) {
  const auto file = listFileOrFail(s, name);
  std::string why;
  // An empty result means the file could not be read, and why then completes the sentence "it ..."
  // below.
  auto symbols = readWatchList(file, &why);
  if (!symbols) throw UserError("cannot read the watch list \"" + file.string() + "\": it " + why);
  return std::move(*symbols);
}

// Asks for the reason first, so a command without network support stops with a message before a
// client is made.
std::unique_ptr<HttpClient> httpClientOrFail(const std::string& command) {
  const std::string why = httpUnavailableReason();
  if (!why.empty()) throw UserError(command + " needs the network, but " + why);
  return makeCurlHttpClient();
}

// Only declares options and stores callbacks; nothing runs until main has parsed the line and
// started the session.
void registerFoundationCommands(CLI::App& app, std::vector<Command>& commands) {
  auto* settings = app.add_subcommand("settings", "List every setting (section, key, value)");
  auto* save = settings->add_subcommand("save", "Change settings and save them all");
  // The option keeps a reference to this vector and the callback runs after this function has
  // returned, so it must live on the heap. The callback's shared_ptr keeps it alive; the other
  // holders below work the same way.
  auto assignments = std::make_shared<std::vector<std::string>>();
  save->add_option("assignments", *assignments, "NAME=VALUE by property name")->required();
  // Only the outer command is listed, since save is nested in it; runSettings tells the two apart
  // by save->parsed().
  commands.push_back({settings, [save, assignments](CliSession& s) { return runSettings(s, save, *assignments); }});

  auto* lists = app.add_subcommand("lists", "The watch lists of the watch-list folder");
  auto listsFormat = std::make_shared<std::string>();
  addFormatOption(lists, *listsFormat, true);
  commands.push_back({lists, [listsFormat](CliSession& s) { return runLists(s, outputFormat(*listsFormat)); }});

  auto* list = app.add_subcommand("list", "The symbols of a watch list, or a change to it");
  auto listArgs = std::make_shared<ListArgs>();
  list->add_option("NAME", listArgs->name, "Watch list, with or without .inc, or a path")->required();
  auto* add = list->add_option("--add", listArgs->add, "Append these symbols (the list is made when missing)");
  auto* remove = list->add_option("--remove", listArgs->remove, "Take these symbols out of the list");
  // Zero or more values, so a new list may start empty.
  auto* create = list->add_option("--create", listArgs->create, "Make a new list of these symbols")->expected(0, -1);
  addFormatOption(list, listArgs->format, true);
  // These two lines cover all three pairs, which runList relies on to see a single kind of change.
  add->excludes(remove)->excludes(create);
  remove->excludes(create);
  commands.push_back({list, [listArgs, list](CliSession& s) { return runList(s, *listArgs, *list); }});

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
  // Through outputFile, "-" becomes /dev/stdout, whose slash makes listFileOrFail use it as it
  // stands.
  outputFile(setop->add_option("-o,--output", args->out, "Result list"))->required();
  commands.push_back({setop, [args](CliSession& s) { return runSetOp(s, args->op, args->a, args->b, args->out); }});

  auto* info = app.add_subcommand("info", "One stock's price series: days, dates, extremes, averages");
  auto symbol = std::make_shared<std::string>();
  auto infoFormat = std::make_shared<std::string>();
  info->add_option("SYMBOL", *symbol, "Ticker symbol")->required();
  addFormatOption(info, *infoFormat, false);
  // The third member says that this command uses RS, so runCommand warns of a missing index before
  // it and of date mismatches after it.
  commands.push_back({info,
                      [symbol, infoFormat](CliSession& s) { return runInfo(s, *symbol, outputFormat(*infoFormat)); },
                      [](const CliSession&) { return true; }});
}

}  // namespace zv::cli
