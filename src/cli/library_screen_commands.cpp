// The screen of the price library on the command line: one option per criterion, saved screens.
#include <iostream>
#include <memory>

#include "cli/cli_app.h"
#include "cli/output_format.h"
#include "platform/file_system.h"
#include "screener/library_screen.h"

namespace zv::cli {

namespace {

// Runs the screen command: it builds criteria from a saved screen and the command line, then
// either stores them or tests the price library or one watch list against them. Registration fills
// this holder's option pointers, parsing fills its strings, and runScreen reads both. Listing,
// deleting, marking and saving each return before any stock is read. Matches go to stdout or a
// file, while notices and unreadable stocks go to stderr, so piped results stay unmixed.
struct ScreenArgs {
  // Indexed by the criterion's id, as is given; registration and criteriaOf must use the same
  // index.
  std::array<std::string, kScreenCriterionCount> values;
  // Null until registration. The option's count tells a criterion that was given from one left
  // out, which the text in values cannot do.
  std::array<CLI::Option*, kScreenCriterionCount> given{};
  std::string saved;
  bool list = false;
  std::string save;
  std::string remove;
  std::string afterDownload;
  std::string watchList;
  std::string output;
  std::string format;
};

// The criteria of --saved, then those given on the line over them.
ScreenCriteria criteriaOf(const CliSession& s, const ScreenArgs& a) {
  ScreenCriteria criteria;
  if (!a.saved.empty()) {
    std::string error;
    // Read only when --saved is used, so a plain screen needs no watch-list folder here.
    const auto screens = readSavedScreens(savedScreensPath(listFolderOrFail(s)), &error);
    if (!screens) throw UserError(error);
    const SavedScreen* screen = findSavedScreen(*screens, a.saved);
    if (!screen) throw UserError("no saved screen named \"" + a.saved + "\" (screen --list shows them)");
    // A saved screen can be found and still be unusable; it is refused here rather than run with
    // part of its criteria.
    if (!screen->problem.empty())
      throw UserError("the saved screen \"" + screen->name + "\" cannot be run: " + kSavedScreensFileName + " " +
                      screen->problem);
    criteria = screen->criteria;
  }
  // Criteria not given on the line are skipped, so those of the saved screen stay as they were.
  for (const ScreenCriterion& c : screenCriteria()) {
    const size_t i = static_cast<size_t>(c.id);
    if (!a.given[i] || a.given[i]->count() == 0) continue;
    // A flag has no text bound to it in values, so its presence is passed on as "on".
    const std::string value = c.kind == ScreenKind::Flag ? "on" : a.values[i];
    if (auto why = setScreenCriterion(criteria, c.option, value))
      throw UsageError("--" + std::string(c.option) + " " + *why);
  }
  return criteria;
}

// Keeps numbers and booleans as such instead of turning them into text; a value holding none of
// the three types becomes an empty Json.
Json jsonValue(const ScreenValue& v) {
  if (const double* d = std::get_if<double>(&v)) return *d;
  if (const bool* b = std::get_if<bool>(&v)) return *b;
  if (const std::string* t = std::get_if<std::string>(&v)) return *t;
  return Json();
}

int listScreens(const CliSession& s, OutputFormat form) {
  std::string error;
  const auto screens = readSavedScreens(savedScreensPath(listFolderOrFail(s)), &error);
  if (!screens) throw UserError(error);
  // Problems go to stderr and the readable screens are still listed; the exit status at the end
  // reports that something was wrong.
  for (const std::string& problem : screens->problems) std::cerr << kSavedScreensFileName << " " << problem << "\n";
  if (form == OutputFormat::Text) {
    for (const SavedScreen& screen : screens->screens)
      std::cout << screen.name << '\t' << screenCriteriaText(screen.criteria)
                << (screen.afterDownload ? "\t(after the daily download)" : "") << '\n';
  } else {
    OutputTable table{{"name", "criteria", "after_download"}, {}};
    for (const SavedScreen& screen : screens->screens)
      table.rows.push_back({screen.name, screenCriteriaText(screen.criteria), screen.afterDownload});
    printTable(table, form);
  }
  return screens->problems.empty() ? kExitOk : kExitUserMustAct;
}

// --saved NAME --after-download on|off: the screen stored again with the mark.
int markSavedScreen(const CliSession& s, const ScreenArgs& a, bool after) {
  // Refused because criteriaOf would merge them into the screen, and storing the mark would then
  // change its criteria too.
  for (const CLI::Option* option : a.given)
    if (option && option->count() > 0)
      throw UsageError("--after-download with --saved changes the mark only: give the criteria with --save");
  // With no criteria on the line, criteriaOf returns exactly the saved ones, and throws if the
  // screen is missing or unusable.
  SavedScreen screen{a.saved, criteriaOf(s, a), after, {}};
  std::string error;
  const auto file = savedScreensPath(listFolderOrFail(s, FolderUse::Write));
  const auto screens = readSavedScreens(file, &error);
  // Keeps the name as stored rather than as typed, in case the lookup matched a different
  // spelling.
  if (const SavedScreen* found = screens ? findSavedScreen(*screens, a.saved) : nullptr) screen.name = found->name;
  if (!saveScreen(file, screen, &error)) throw UserError(error);
  std::cout << "The screen \"" << screen.name << "\" runs " << (after ? "" : "no longer ")
            << "after the daily download\n";
  return kExitOk;
}

// The order of the tests decides which action wins: list, delete, mark, save, and only then a
// screening run.
int runScreen(CliSession& s, const ScreenArgs& a) {
  const OutputFormat form = outputFormat(a.format);
  if (a.list) return listScreens(s, form);
  if (!a.remove.empty()) {
    std::string error;
    if (!deleteSavedScreen(savedScreensPath(listFolderOrFail(s, FolderUse::Write)), a.remove, &error))
      throw UserError(error);
    std::cout << "Deleted the screen \"" << a.remove << "\"\n";
    return kExitOk;
  }
  if (!a.afterDownload.empty()) {
    // Done for --save as well, so that the later comparison with "on" can only meet "on", "off" or
    // no value.
    const bool after = onOff(a.afterDownload, "--after-download");
    if (a.save.empty() && a.saved.empty())
      throw UsageError("--after-download marks a screen: use it with --save or --saved");
    // With --save the mark is stored together with the criteria further down, so only --saved
    // alone is handled here.
    if (a.save.empty()) return markSavedScreen(s, a, after);
  }
  const ScreenCriteria criteria = criteriaOf(s, a);
  if (criteria.empty()) throw UsageError("screen needs at least one criterion (see screen --help), or --saved NAME");
  // Saves without screening. With --saved A --save B, the criteria of A plus those on the line are
  // stored as B.
  if (!a.save.empty()) {
    std::string error;
    const SavedScreen screen{a.save, criteria, a.afterDownload == "on", {}};
    if (!saveScreen(savedScreensPath(listFolderOrFail(s, FolderUse::Write)), screen, &error)) throw UserError(error);
    std::cout << "Saved the screen \"" << a.save << "\": " << screenCriteriaText(criteria) << "\n";
    return kExitOk;
  }

  // Comes after the saving branch, so a screen can be saved without a usable stock folder.
  const auto folder = stockFolderOrFail(s);
  const std::vector<std::string> symbols =
      a.watchList.empty() ? libraryStockSymbols(folder) : readListOrFail(s, a.watchList);
  std::optional<CompanyTable> company;
  std::string whyNot;
  // The company data is read only when a criterion needs it. If that fails, company stays empty
  // and whyNot carries the reason into the run.
  if (criteria.usesCompany()) company = readScreenCompanyData(s.config, whyNot);
  const ScreenResult result =
      runLibraryScreen(symbols, criteria, company ? &*company : nullptr, s.config, s.index, s.runOptions(), whyNot);
  if (!result.companyNotice.empty()) std::cerr << result.companyNotice << "\n";
  if (!result.unreadSymbols.empty()) {
    std::string names;
    // The separator goes before every name but the first, giving "A, B, C".
    for (const std::string& symbol : result.unreadSymbols) names += (names.empty() ? "" : ", ") + symbol;
    std::cerr << "Could not read " << result.unreadSymbols.size() << " of " << symbols.size() << " stocks: " << names
              << "\n";
  }
  // An output file takes precedence over --format: it is written as a watch list whichever format
  // was asked for.
  if (!a.output.empty()) {
    std::string error;
    if (!writeFileAtomic(listFileOrFail(s, a.output, FolderUse::Write), screenListText(result), &error))
      throw UserError(error);
  } else if (form == OutputFormat::Text) {
    for (const ScreenMatch& m : result.matches) std::cout << m.symbol << '\n';
  } else {
    OutputTable table{{"symbol"}, {}};
    // The symbol column comes first and the result's columns follow, so each row below must start
    // with the symbol and keep its values in the result's order.
    table.columns.insert(table.columns.end(), result.columns.begin(), result.columns.end());
    for (const ScreenMatch& m : result.matches) {
      std::vector<Json> row{m.symbol};
      for (const ScreenValue& v : m.values) row.push_back(jsonValue(v));
      table.rows.push_back(std::move(row));
    }
    printTable(table, form);
  }
  // A company notice makes the status non-zero even though the matches were printed; unreadable
  // stocks alone do not.
  return result.companyNotice.empty() ? kExitOk : kExitUserMustAct;
}

}  // namespace

void registerLibraryScreenCommands(CLI::App& app, std::vector<Command>& commands) {
  // The options refer to strings inside this object, so it must stay at one address until the
  // command has run; the callback shares its ownership.
  auto a = std::make_shared<ScreenArgs>();
  CLI::App* sub = app.add_subcommand(
      "screen", "Screen the price library (or a watch list) by price, volume, box and company criteria");
  // Options come from the criteria table, so an entry added there gets its option and help text
  // here without further code.
  for (const ScreenCriterion& c : screenCriteria()) {
    const size_t i = static_cast<size_t>(c.id);
    const std::string name = "--" + std::string(c.option);
    const std::string help = std::string(c.label) + (c.company ? " (company database)" : "");
    if (c.kind == ScreenKind::Flag)
      a->given[i] = sub->add_flag(name, help);
    else
      a->given[i] = sub->add_option(name, a->values[i], help + ": " + acceptedValues(c));
  }
  sub->add_option("--watch-list", a->watchList, "Screen this watch list instead of every price file");
  sub->add_option("--saved", a->saved, "Run the saved screen NAME (criteria given too are added to it)");
  sub->add_flag("--list", a->list, "List the saved screens");
  sub->add_option("--save", a->save, "Save the criteria given as the screen NAME (replacing one of that name)");
  sub->add_option("--delete", a->remove, "Delete the saved screen NAME");
  sub->add_option("--after-download", a->afterDownload,
                  "on or off: with --save or --saved, whether the screen runs after the daily download (its list "
                  "then written as screen-NAME.inc beside the day's signals)");
  outputFile(sub->add_option(
      "-o,--output", a->output,
      "Write the matches as a watch list instead of printing them (a name alone: into the watch-list folder)"));
  addFormatOption(sub, a->format, true);
  // No third member is given, so runCommand prints no RS warnings around this command.
  commands.push_back({sub, [a](CliSession& s) { return runScreen(s, *a); }});
}

}  // namespace zv::cli
