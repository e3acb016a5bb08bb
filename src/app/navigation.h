// The main window's commands without the window: what each key and menu entry is, how the step
// keys wrap, and how the answers of the input boxes become settings.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/scans.h"
#include "common/date.h"
#include "settings/config.h"

namespace zv {

enum class Command {
  None,
  // The keys, some of them menu entries as well.
  FiveDayView,
  OneMonthView,
  ThreeMonthView,
  SixMonthView,
  OneYearView,
  NextSymbol,
  PreviousSymbol,
  Jump,
  OpenList,
  Redraw,
  RsDays,
  ToggleUnusualVolume,
  BuyMode,
  ToggleRsCheck,
  UnusualVolumePercentage,
  StopLoss,
  BackTestShown,
  BackTestHidden,
  BackTestLive,
  BatchWindow,
  LiveWindow,
  Quit,
  ZoomIn,
  ZoomOut,
  ScrollBack,
  ScrollForward,
  LogScale,
  Candlesticks,
  // The menu entries without a key.
  ImportPriceFiles,
  SaveChartPng,
  Exit,
  Screener,
  Downloader,
  BooleanOperations,
  EditCurrentWatchList,
  NewWatchList,
  AddToWatchList,
  RemoveFromWatchList,
  TodaysSignals,
  Scan52WeekHigh,
  ScanXHigh,
  ScanUnusualVolume,
  ScanZorvanes,
  ScanInBox,
  ScanBelowStopLoss,
  ScanBuySignal,
  ScanIncreasingEPS,
  ScanIncreasingRS,
  ScanTopEPSRank,
  ScanTopRSRank,
  SaveScanResults,
  FitChartToView,
  DownloadCompanyData,
  ComputeEPSRank,
  ComputeRSRank,
  ImportCompanyData,
  Options,
  KeyboardHelp,
  About,
};

struct CommandInfo;

// What the commands do: one handler a row, each given the row it stands in (the view, scan or
// back-test the row names). The desktop's main window is the one target.
class CommandTarget {
 public:
  virtual ~CommandTarget() = default;
  virtual void onView(const CommandInfo& row) = 0;
  virtual void onStep(const CommandInfo& row) = 0;
  virtual void onJump(const CommandInfo& row) = 0;
  virtual void onOpenList(const CommandInfo& row) = 0;
  virtual void onRedraw(const CommandInfo& row) = 0;
  virtual void onKeySetting(const CommandInfo& row) = 0;
  virtual void onBackTest(const CommandInfo& row) = 0;
  virtual void onBatchWindow(const CommandInfo& row) = 0;
  virtual void onLiveWindow(const CommandInfo& row) = 0;
  virtual void onQuit(const CommandInfo& row) = 0;
  virtual void onZoom(const CommandInfo& row) = 0;
  virtual void onScroll(const CommandInfo& row) = 0;
  virtual void onChartToggle(const CommandInfo& row) = 0;
  virtual void onImportPriceFiles(const CommandInfo& row) = 0;
  virtual void onSaveChartPng(const CommandInfo& row) = 0;
  virtual void onExit(const CommandInfo& row) = 0;
  virtual void onScreener(const CommandInfo& row) = 0;
  virtual void onDownloader(const CommandInfo& row) = 0;
  virtual void onBooleanOperations(const CommandInfo& row) = 0;
  virtual void onEditCurrentWatchList(const CommandInfo& row) = 0;
  virtual void onNewWatchList(const CommandInfo& row) = 0;
  virtual void onAddToWatchList(const CommandInfo& row) = 0;
  virtual void onRemoveFromWatchList(const CommandInfo& row) = 0;
  virtual void onTodaysSignals(const CommandInfo& row) = 0;
  virtual void onScan(const CommandInfo& row) = 0;
  virtual void onSaveScanResults(const CommandInfo& row) = 0;
  virtual void onFitChartToView(const CommandInfo& row) = 0;
  virtual void onDownloadCompanyData(const CommandInfo& row) = 0;
  virtual void onComputeEPSRank(const CommandInfo& row) = 0;
  virtual void onComputeRSRank(const CommandInfo& row) = 0;
  virtual void onImportCompanyData(const CommandInfo& row) = 0;
  virtual void onOptions(const CommandInfo& row) = 0;
  virtual void onKeyboardHelp(const CommandInfo& row) = 0;
  virtual void onAbout(const CommandInfo& row) = 0;
};
using CommandHandler = void (CommandTarget::*)(const CommandInfo& row);

// How a back-test key tests the stock on screen.
struct BackTestChoice {
  bool live = false;           // in live mode
  bool windowHidden = false;   // the results window hidden after
  bool statusCleared = false;  // the status bar emptied first
};

// What a row of the table does: its handler and what the handler acts on.
struct CommandAction {  // NOLINT(clang-analyzer-optin.performance.Padding)
  CommandHandler run = nullptr;
  int view = 0;                                           // the currentView (1..5) it shows; 0: none
  std::optional<ScanKind> scan = std::nullopt;            // the scan it runs
  std::optional<BackTestChoice> backTest = std::nullopt;  // the back-test it runs
  bool Config::*toggle = nullptr;                         // the setting it turns on or off, checked in its menu
  int direction = 0;  // steps and span moves: +1 forward, newer or in; -1 back, older or out
};

// A row of the table of commands, from which the key handler, the menus and the keyboard page
// are built. Its fields stand in the order the table reads best; a few bytes of padding per row
// of a table of fifty do not matter.
struct CommandInfo {  // NOLINT(clang-analyzer-optin.performance.Padding)
  Command command;
  const char* characters;   // every character that gives the command; empty: no key
  const char* key;          // the key as menus and the keyboard page show it; null: no key
  const char* description;  // for the keyboard page; null: no key
  const char* menuName;     // the object name of its menu entry; null: a key only
  const char* caption;      // the menu entry's caption, without the key
  bool readsStock;          // reads a stock or starts a run: not while a run over the list goes
  CommandAction action;
};
std::span<const CommandInfo> commandTable();
const CommandInfo* commandInfo(Command command);  // null for None

// A menu of the menu bar: its entries in order, Command::None for a separator.
struct MenuInfo {
  const char* name;
  const char* caption;
  std::span<const Command> entries;
};
std::span<const MenuInfo> menuTable();

// The command of a typed character. Letters answer to both cases, except v and u, which
// answer to the lower case only.
Command keyCommand(char32_t key);
bool readsStock(Command command);
// The caption of a command's menu entry with its key beside it ("&Jump To" and "J": "&Jump To\tJ");
// the key is shown only, the key handler acts on it.
std::string menuCaption(Command command);
// The keyboard page of Help: every key and what it does, one a line.
std::string keyboardHelpText();

// The command as the key handler takes it: the command of the key, or why it waits (a
// command that reads a stock while a run over the list goes).
struct KeyStep {
  Command command = Command::None;
  std::optional<std::string> refusal;
};
KeyStep keyStep(char32_t key, bool runInProgress);
// What the status bar says to a command that reads a stock while a run goes.
inline constexpr const char* kRunInProgressMessage = "Wait for the run over the watch list to end, or cancel it";

// The shortest view (1..5) whose days reach back to day, over the dates of a series newest
// first; the year view when none does.
int viewReaching(const std::vector<Date>& datesNewestFirst, int rowCount, Date day);

// The main window's title: "QZAR \u2014 Six Month View \u2014 Zorvanes" while a stock is drawn in a
// view, "Zorvanes" otherwise.
std::string windowTitleText(int currentView, bool drawn, const std::string& symbol);

// The list position after a step (forward: space and full stop; else comma) in a list of
// count symbols (count > 0). A position left over from a longer list wraps like one past the end.
int stepPosition(int position, int count, bool forward);

// An input-box answer turned into a setting: the new value, or why the setting stays.
template <class T>
struct Answer {
  std::optional<T> value;
  std::string reason;  // for the status bar; empty when value is set
};

// Each takes the answer as typed (a cancelled box gives the empty text) and the current value,
// which the reason quotes.
Answer<int> rsDaysAnswer(std::string_view text, int current);
Answer<int> buyModeAnswer(std::string_view text, int current);  // 1 or 2
// 0 < x < 1: x; x > 1: x / 100; x <= 0 or x = 1: unchanged.
Answer<double> unusualVolumeAnswer(std::string_view text, double current);
Answer<double> stopLossAnswer(std::string_view text, double current);

}  // namespace zv
