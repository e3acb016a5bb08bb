// zorvanes-cli: the program's commands without windows.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <new>

#include "analysis/price_file.h"
#include "analysis/relative_strength.h"
#include "app/startup.h"
#include "cli/cli_app.h"
#include "cli/pictures.h"
#include "common/nearest.h"
#include "common/text_forms.h"
#include "common/version.h"
#include "platform/file_system.h"
#include "platform/locale_detect.h"

namespace zv::cli {

void printReport(std::string_view text) {
  // Written in runs between the CRs of CR LF, with no copy of the text.
  size_t from = 0;
  for (size_t i = text.find("\r\n"); i != std::string_view::npos; i = text.find("\r\n", i + 2)) {
    std::fwrite(text.data() + from, 1, i - from, stdout);
    from = i + 1;
  }
  std::fwrite(text.data() + from, 1, text.size() - from, stdout);
}

CLI::Option* outputFile(CLI::Option* option) {
  return option->transform([](const std::string& name) { return name == "-" ? std::string("/dev/stdout") : name; });
}

bool onOff(const std::string& value, const std::string& option) {
  if (value == "on") return true;
  if (value == "off") return false;
  throw UsageError(option + " takes on or off, not \"" + value + "\"");
}

namespace {

struct GlobalOptions {
  std::string stockDir;
  std::string listDir;
  std::string settingsFile;
  std::vector<std::string> sets;
  int threads = 0;
  bool creatingSettings = false;  // settings save may make the --settings file
};

// Lines of a price file that were not taken are worth a word, whichever command read it.
void warnOfSkippedLines(const std::string& path, int skippedLines) {
  const std::string text = "zorvanes-cli: warning: " + std::to_string(skippedLines) + " line" +
                           (skippedLines == 1 ? "" : "s") + " of " + path + " skipped (not day lines)\n";
  std::fputs(text.c_str(), stderr);  // one call, so lines of several threads stay whole
}

// The start-up rules: read the settings, force the RS check and its days, read the index
// (a missing one turns the RS display off; the commands that use RS say so), then this run's
// --set values.
void startUp(CliSession& s, const GlobalOptions& g) {
  zv::setSkippedLinesReport(warnOfSkippedLines);
  s.threads = g.threads;
  s.log.open(defaultDebugLogFile());
  std::filesystem::path file = g.settingsFile.empty() ? defaultSettingsFile() : std::filesystem::path(g.settingsFile);
  // A mistyped --settings must not run on the defaults unseen.
  if (!g.settingsFile.empty() && !g.creatingSettings && !fileExists(file))
    throw UserError("the settings file " + file.string() + " does not exist (settings save NAME=VALUE makes it)");
  std::vector<std::string> fallbacks;
  s.readSettings(file, &fallbacks);
  // A value of the file that is not used must not pass unseen (the debug log is not read).
  if (!fallbacks.empty())
    std::fputs(("zorvanes-cli: warning: " + file.string() + ": " + Session::fallbacksText(fallbacks) + "\n").c_str(),
               stderr);
  s.markSaved();
  if (!g.stockDir.empty()) s.config.stockFilePath = g.stockDir;
  if (!g.listDir.empty()) s.config.incFilePath = g.listDir;
  s.readIndex();
  // What a save writes: the settings as read, with the values start-up forces.
  s.savedConfig.showRS = s.config.showRS;
  s.savedConfig.rsCheckEnabled = s.config.rsCheckEnabled;
  s.savedConfig.rsDayCurr = s.config.rsDayCurr;
  for (const auto& assignment : g.sets) applySettingAssignment(s.config, assignment, "--set");
}

// What a parse failure says, with the nearest command or option to a mistyped one.
std::string parseErrorText(CLI::App& app, const CLI::ParseError& e) {
  std::vector<CLI::App*> chain = app.get_subcommands();  // the commands taken, outermost first
  while (!chain.empty() && !chain.back()->get_subcommands().empty())
    chain.push_back(chain.back()->get_subcommands()[0]);
  std::vector<std::string> leftOver = app.remaining();  // a command's unknown words come up to here
  for (CLI::App* sub : chain)
    for (const std::string& word : sub->remaining()) leftOver.push_back(word);
  CLI::App* command = chain.empty() ? &app : chain.back();
  const auto longNames = [](const CLI::App* owner) {
    std::vector<std::string> names;
    for (const CLI::Option* option : owner->get_options())
      for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    return names;
  };
  for (const std::string& word : leftOver) {
    if (word.starts_with("-")) {
      const std::string name = word.substr(0, word.find('='));
      std::vector<std::string> near = nearestWords(name, longNames(command));
      const bool global = near.empty() && command != &app;  // maybe an option before the command
      if (global) near = nearestWords(name, longNames(&app));
      return "no option " + name + (global || command == &app ? "" : " for " + command->get_name()) + didYouMean(near) +
             "; see --help";
    }
    if (command->get_subcommands({}).empty()) continue;  // a stray value, not a command
    std::vector<std::string> names;
    for (const CLI::App* sub : command->get_subcommands({})) names.push_back(sub->get_name());
    return "no command named \"" + word + "\"" + didYouMean(nearestWords(word, names)) + "; see --help";
  }
  return e.what();
}

// Before a command that uses RS: without the index it has none, and the user can add one. (Without
// the stock folder the command says that, which is news enough.)
void warnOfMissingIndex(const CliSession& s) {
  std::error_code ec;
  if (s.indexFound || !std::filesystem::is_directory(s.config.stockFilePath, ec)) return;
  std::cerr << "Error: " << kIndexMissingMessage
            << " (add the market index to the stock folder with: zorvanes-cli import FILE --symbol ^IXIC)\n";
}

// After a command that uses RS, once: the stocks whose days met index rows of other dates.
void warnOfRSMisalignment(const CliSession& s) {
  const auto first = s.rsMisalignments.first();
  if (!first) return;
  const int checked = s.rsMisalignments.checked();
  const std::string text =
      "zorvanes-cli: warning: RS pairs stock days with index rows by position, and the dates "
      "differ for " +
      std::to_string(s.rsMisalignments.misaligned()) + " of " + std::to_string(checked) +
      (checked == 1 ? " stock" : " stocks") + " (" + (s.rsMisalignments.misaligned() == 1 ? "" : "the first, ") +
      first->first + ": " + misalignmentText(first->second) +
      "); the setting RS Pairing = Date (--set rsPairing=Date) pairs them by date\n";
  std::fputs(text.c_str(), stderr);
}

// After a command that uses RS paired by date, once: the stocks with days the index does not reach.
void warnOfRSUncovered(const CliSession& s) {
  const auto first = s.rsMisalignments.firstUncovered();
  if (!first) return;
  const int checked = s.rsMisalignments.checked();
  const int uncovered = s.rsMisalignments.uncovered();
  const std::string text =
      "zorvanes-cli: warning: RS pairs stock days with the index by date, and " + std::to_string(uncovered) + " of " +
      std::to_string(checked) + (checked == 1 ? " stock has" : " stocks have") +
      " days outside the index's dates, which have no RS and meet the RS condition (" +
      (uncovered == 1 ? "" : "the first, ") + first->first + ": " + uncoveredText(first->second) + ")\n";
  std::fputs(text.c_str(), stderr);
}

// Runs the command, with the word on RS before and after it when this run of it uses RS.
int runCommand(const Command& command, CliSession& s) {
  const bool usesRS = command.usesRS && command.usesRS(s);
  if (usesRS) warnOfMissingIndex(s);
  const int status = command.run(s);
  if (usesRS) {
    warnOfRSMisalignment(s);
    warnOfRSUncovered(s);
  }
  return status;
}

}  // namespace
}  // namespace zv::cli

int main(int argc, char** argv) {
  using namespace zv::cli;
  zv::setTextLocale(zv::detectTextLocale());

  CLI::App app{"Zorvanes: box charts, scans and back-tests of a local price library"};
  app.require_subcommand(1);
  GlobalOptions g;
  app.add_option("--stock-dir", g.stockDir, "Folder of the price files (this run only)");
  app.add_option("--list-dir", g.listDir, "Folder of the watch lists (this run only)");
  app.add_option("--settings", g.settingsFile, "Settings file to use instead of the user's");
  app.add_option("--set", g.sets, "NAME=VALUE: a setting by its property name, for this run only");
  app.set_version_flag("--version", std::string("zorvanes-cli ") + zv::programVersion(), "Print the version and exit");
  app.add_option("--threads", g.threads,
                 "Worker threads of the runs over a list (default: one per CPU this process may use)")
      ->check(CLI::Range(1, 1024));

  std::vector<Command> commands;
  registerFoundationCommands(app, commands);
  registerEngineCommands(app, commands);
  registerChartCommands(app, commands);
  registerScanCommands(app, commands);
  registerScreenerCommands(app, commands);
  registerLibraryScreenCommands(app, commands);
  registerBoolCommands(app, commands);
  registerCompanyCommands(app, commands);
  registerDownloadCommands(app, commands);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "zorvanes-cli: " << parseErrorText(app, e) << "\n";
    return kExitUsage;
  }

  std::string doing = "starting up";  // what an internal failure interrupted
  if (app.got_subcommand("chart") || batchNeedsChartRenderer(app))
    if (const auto code = handOverPainting(argv)) return *code;
  try {
    CliSession session;
    const CLI::App* settings = app.get_subcommand("settings");
    g.creatingSettings = settings->parsed() && settings->get_subcommand("save")->parsed();
    startUp(session, g);
    for (auto& command : commands) {
      if (!command.app->parsed()) continue;
      doing = "running the " + command.app->get_name() + " command";
      return runCommand(command, session);
    }
    return kExitUsage;
  } catch (const UsageError& e) {
    std::cerr << "zorvanes-cli: " << e.what() << "\n";
    return kExitUsage;
  } catch (const UserError& e) {
    std::cerr << "zorvanes-cli: " << e.what() << "\n";
    return kExitUserMustAct;
  } catch (const zv::SettingsStoreError& e) {
    std::cerr << "zorvanes-cli: settings: " << e.what() << "\n";
    return kExitUserMustAct;
  } catch (const std::bad_alloc&) {
    std::cerr << "zorvanes-cli: out of memory while " << doing << "\n";
    return kExitUserMustAct;
  } catch (const std::exception& e) {
    std::cerr << "zorvanes-cli: internal error while " << doing << ": " << e.what() << "\n";
    return kExitUserMustAct;
  }
}
