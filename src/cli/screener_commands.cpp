// The screener on the command line: its choice tables, its first request address, and the
// watch list of a request.
#include <array>
#include <iostream>
#include <memory>

#include "cli/cli_app.h"
#include "platform/file_system.h"
#include "platform/http_client.h"
#include "screener/choices.h"
#include "screener/query.h"
#include "screener/results.h"
#include "settings/request_settings.h"

namespace zv::cli {

namespace {

// The parser writes into these fields by reference, so one instance must outlive registration and
// still exist when the command runs. Slot c of shown and of given belongs to entry c of
// screenerCriteria(), an order that registration and selectionOf both rely on.
struct ScreenerOptions {
  std::array<std::string, kCriterionCount> shown;
  std::array<CLI::Option*, kCriterionCount> given{};
  std::string output;
  bool url = false;
  std::string choices;
};

std::string keysList() {
  std::string keys;
  for (const Criterion& c : screenerCriteria()) keys += (keys.empty() ? "" : ", ") + std::string(c.key);
  return keys;
}

// An unknown key throws before anything reaches standard output, and the message carries the keys
// that would work.
int printChoices(const std::string& key) {
  const Criterion* criterion = findCriterion(key);
  if (!criterion) throw UsageError("no screener key named \"" + key + "\" (keys: " + keysList() + ")");
  for (const Choice& choice : criterion->table) std::cout << choice.shown << '\t' << choice.value << '\n';
  return kExitOk;
}

// The shown texts given, each checked against its own table.
ScreenerSelection selectionOf(const ScreenerOptions& o) {
  ScreenerSelection selection;
  const auto criteria = screenerCriteria();
  for (size_t c = 0; c < criteria.size(); ++c) {
    // Presence is judged by the option's count, not by its text: a criterion left out keeps the
    // position a fresh ScreenerSelection gives it, while a given text must match a choice.
    if (!o.given[c] || o.given[c]->count() == 0) continue;
    const int position = choicePosition(criteria[c], o.shown[c]);
    if (position < 0)
      throw UsageError("--" + std::string(criteria[c].key) + " takes one of " + shownTextsList(criteria[c]) +
                       ", not \"" + o.shown[c] + "\"");
    selection.positions[c] = position;
  }
  return selection;
}

// The modes are tried in a fixed order: --choices wins over --url, and --url over -o. The criteria
// are checked after --choices but before the other two, so a wrong text stops the run before an
// address is printed or a client is made.
int runScreener(CliSession& s, const ScreenerOptions& o) {
  if (!o.choices.empty()) return printChoices(o.choices);
  const ScreenerSelection selection = selectionOf(o);
  if (o.url) {
    const std::string url = ConstructURL(s.config.screenerAddress, selection);
    // An empty address means that the selection holds no criterion to send.
    if (url.empty()) throw UsageError(kScreenerNoCriteriaMessage);
    std::cout << url << '\n';
    return kExitOk;
  }
  if (o.output.empty()) throw UsageError("screener needs -o FILE (or --url, or --choices KEY)");
  ScreenerRequestOptions options;
  options.screenerAddress = s.config.screenerAddress;
  options.quotePageAddress = s.config.quotePageAddress;
  options.userAgent = s.config.userAgent;
  options.timeoutSeconds = s.config.requestTimeout;
  options.maxAnswerBytes = answerSizeLimitBytes(s.config);
  auto client = httpClientOrFail("screener");
  // A name alone goes to the watch-list folder; a device or standard output takes the list
  // under its own name; the message names the whole path.
  const bool inPlace = writesInPlace(o.output);
  // A slash makes the text a path: "tech" is resolved by listFileOrFail, while "./tech" only gets
  // its extension and is made absolute from the current directory.
  const bool named = o.output.find('/') == std::string::npos;
  std::filesystem::path file = o.output;
  if (!inPlace)
    file = std::filesystem::absolute(named ? listFileOrFail(s, o.output, FolderUse::Write)
                                           : std::filesystem::path(withIncExtension(o.output)));
  const ScreenerResult result = ProcessRequest(*client, selection, file, options);
  // This outcome has to be taken out before the general test below, which would report it as a
  // UserError instead of a usage error.
  if (result.outcome == ScreenerOutcome::NoCriteria) throw UsageError(result.message);
  if (result.outcome != ScreenerOutcome::Written) {
    std::string text = result.message;
    if (!result.fetchFailure.empty()) text += " (" + result.fetchFailure + ")";
    throw UserError(text);
  }
  (inPlace ? std::cerr : std::cout) << result.message << '\n';  // stdout may be the list itself
  return kExitOk;
}

}  // namespace

void registerScreenerCommands(CLI::App& app, std::vector<Command>& commands) {
  auto o = std::make_shared<ScreenerOptions>();
  CLI::App* sub = app.add_subcommand("screener", "Build a watch list from the stock screener's results");
  const auto criteria = screenerCriteria();
  for (size_t c = 0; c < criteria.size(); ++c) {
    const std::string key(criteria[c].key);
    o->given[c] =
        sub->add_option("--" + key, o->shown[c],
                        criterionTitle(criteria[c]) + ": a choice as the window shows it (--choices " + key + ")");
  }
  outputFile(sub->add_option("-o,--output", o->output,
                             "Write the results as this watch list (\".inc\" appended when missing; a name alone: into "
                             "the watch-list folder)"));
  sub->add_flag("--url", o->url, "Print the first request address instead");
  sub->add_option("--choices", o->choices, "List the choices of KEY: shown text, a tab, the value sent");
  // The lambda holds its own shared_ptr, which keeps the bound strings and flag alive after this
  // function returns.
  commands.push_back({sub, [o](CliSession& s) { return runScreener(s, *o); }});
}

}  // namespace zv::cli
