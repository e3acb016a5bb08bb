// The command line: one session of settings, index and log shared by the commands.
#pragma once
#include <CLI/CLI.hpp>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/first_start.h"
#include "app/session.h"
#include "chart/stock_run.h"
#include "platform/debug_log.h"
#include "platform/http_client.h"
#include "platform/settings_store.h"
#include "run/list_run.h"
#include "settings/config.h"
#include "watchlists/watch_list_change.h"

namespace zv::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitUserMustAct = 1;
inline constexpr int kExitUsage = 2;

// Thrown by a command for bad usage found after parsing (exit 2, one line on stderr).
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// Thrown when the user must act: missing folder, unreadable list (exit 1).
struct UserError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The session of one command: config as the start-up rules leave it with the --set values
// applied; savedConfig as read and forced, before --set and the folder options.
struct CliSession : Session {
  // The stocks of this run whose RS paired days with index rows of other dates.
  RSMisalignmentTally rsMisalignments;
  int threads = 0;  // --threads; 0: one per CPU this process may run on

  // The options of a run over a list: this session's worker count; the stocks' RS goes to rsMisalignments.
  RunOptions runOptions() {
    RunOptions options;
    options.threads = threads;
    options.rsMisalignments = &rsMisalignments;
    return options;
  }

  // A context over this session's settings and index, with no surface.
  std::unique_ptr<StockRun> makeContext() { return std::make_unique<StockRun>(config, index); }
};

// A command: its CLI11 subcommand, what runs once start-up is done, and whether this run of it
// uses relative strength (then a missing index is reported before it runs, and days paired with
// index rows of other dates after). Null: it never does.
struct Command {
  CLI::App* app;
  std::function<int(CliSession&)> run;
  std::function<bool(const CliSession&)> usesRS = nullptr;
};

// Each group adds its subcommands to app and appends them to commands.
void registerFoundationCommands(CLI::App& app, std::vector<Command>& commands);
void registerEngineCommands(CLI::App& app, std::vector<Command>& commands);
void registerChartCommands(CLI::App& app, std::vector<Command>& commands);
void registerScanCommands(CLI::App& app, std::vector<Command>& commands);
void registerScreenerCommands(CLI::App& app, std::vector<Command>& commands);
void registerLibraryScreenCommands(CLI::App& app, std::vector<Command>& commands);
void registerBoolCommands(CLI::App& app, std::vector<Command>& commands);
void registerCompanyCommands(CLI::App& app, std::vector<Command>& commands);
// The rank scans of "scan" (topeps, toprs, inceps, incrs): nullopt when kind is none of them.
std::optional<int> runRankScanCommand(CliSession& s, const std::string& kind, const std::string& out);

// The folders of the settings stockFilePath and incFilePath, made when missing as the use allows
// (prepareLibraryFolder); throw UserError naming the folder and how to set it otherwise.
std::filesystem::path stockFolderOrFail(const CliSession& s, FolderUse use = FolderUse::Read);
std::filesystem::path listFolderOrFail(const CliSession& s, FolderUse use = FolderUse::Read);
void registerDownloadCommands(CLI::App& app, std::vector<Command>& commands);

// A watch list given by name in the list folder (".inc" added when missing), or by path when it
// holds a "/" (as it stands): where lists are read, and where a list written by name goes. The
// folder is made as the use allows (a UserError when it cannot be used).
std::filesystem::path listFileOrFail(const CliSession& s, const std::string& name, FolderUse use = FolderUse::Read);
// Makes the change to the list file and prints what it did; a UserError when it was refused.
void printWatchListChange(const std::filesystem::path& file, const WatchListChange& change);

// The symbols of a watch list given by name in the list folder (with or without ".inc"), or by
// path when it holds a "/". Throws UserError when the folder is missing or the list unreadable.
std::vector<std::string> readListOrFail(const CliSession& s, const std::string& name);

// The HTTP client of a command that makes requests. The HTTP library is loaded here, by the
// commands that use the network only; when it cannot be, a UserError naming the command and why.
std::unique_ptr<HttpClient> httpClientOrFail(const std::string& command);

// Whether the command line asks batch for a picture (--heatmap, --equity), which only the chart
// renderer paints (cli/pictures.h).
bool batchNeedsChartRenderer(const CLI::App& app);
// "WxH", each side 50..10000; a UsageError otherwise.
void parsePictureSize(const std::string& text, int& width, int& height);

// Sets the setting NAME=VALUE names (by property name or the name the listing shows) in config and
// returns it; a UsageError naming option when the name, the form or the value is wrong.
const SettingInfo* applySettingAssignment(Config& config, const std::string& assignment, const std::string& option);

// Makes option an output file: "-" names standard output (written through /dev/stdout).
CLI::Option* outputFile(CLI::Option* option);

// Prints text whose lines end in CR LF with LF line ends.
void printReport(std::string_view text);
// Parses "on"/"off" flags of the commands.
bool onOff(const std::string& value, const std::string& option);

}  // namespace zv::cli
