/*
 * Answers what a key or menu entry means, and turns typed text into settings, without touching a
 * window. One constant table, kCommands, feeds the key lookup, the menu captions and the keyboard
 * page, so a change to a row reaches all three. A typed character goes through keyStep, which
 * finds its row by keyCommand and then holds back a command that reads a stock during a run;
 * acting on the result is left to the caller. The other functions compute a view, a title, a list
 * position or an Answer from their arguments alone. Nothing here changes shared state, so the
 * calls need no order.
 */
#include "app/navigation.h"

#include <algorithm>
#include <cmath>

#include "common/text_forms.h"
#include "settings/views.h"

namespace zv {

namespace {

using T = CommandTarget;
// This and the five builders below fill in just the fields their kind of command needs. The rest
// keep the defaults of CommandAction: view 0, no scan, no back-test, no toggle, direction 0.
constexpr CommandAction does(CommandHandler run) { return {.run = run}; }
// The view rows share one handler, which tells them apart by this number, so it has to match the
// numbering of viewInfo.
constexpr CommandAction shows(int view) { return {.run = &T::onView, .view = view}; }
constexpr CommandAction scans(ScanKind kind) { return {.run = &T::onScan, .scan = kind}; }
constexpr CommandAction backTests(BackTestChoice choice) { return {.run = &T::onBackTest, .backTest = choice}; }
// The setting is a pointer to a bool member of Config, not a value, so one handler can serve
// several settings: LogScale and Candlesticks both use onChartToggle and differ in this pointer
// alone.
constexpr CommandAction toggles(CommandHandler run, bool Config::*setting) { return {.run = run, .toggle = setting}; }
// The sign carries the sense of the move: NextSymbol and ZoomIn give +1, ScrollBack and ZoomOut
// give -1.
constexpr CommandAction moves(CommandHandler run, int direction) { return {.run = run, .direction = direction}; }

// The one table of the commands: the characters of a key, the key as menus and the keyboard page
// name it and what it does, the menu entry, whether it reads a stock or starts a run over the
// list, and its handler. The keys come first, in the order of the keyboard page.
constexpr CommandInfo kCommands[] = {
    {Command::FiveDayView, "5", "5", "Five day view", "fiveDayViewMnuItem", "&5 Day View", true, shows(1)},
    {Command::OneMonthView, "1", "1", "One month view", "oneMonthViewMnu", "&One Month View", true, shows(2)},
    {Command::ThreeMonthView, "3", "3", "Three month view", "threeMonthViewMnu", "&Three Month View", true, shows(3)},
    {Command::SixMonthView, "6", "6", "Six month view", "sixMonthViewMnu", "&Six Month View", true, shows(4)},
    {Command::OneYearView, "yY", "Y", "One year view", "oneYearViewMnu", "One &Year View", true, shows(5)},
    {Command::NextSymbol, " .", "Space or .", "Next row of the watch-list table, as it is sorted", nullptr, nullptr,
     true, moves(&T::onStep, 1)},
    {Command::PreviousSymbol, ",", ",", "Previous row of the watch-list table", nullptr, nullptr, true,
     moves(&T::onStep, -1)},
    {Command::Jump, "jJ", "J", "Jump to a symbol", "jumpToMnuItem", "&Jump To", true, does(&T::onJump)},
    {Command::OpenList, "fF", "F", "Open a watch list by name", nullptr, nullptr, true, does(&T::onOpenList)},
    {Command::Redraw, "tT", "T", "Redraw the stock", nullptr, nullptr, true, does(&T::onRedraw)},
    {Command::RsDays, "rR", "R", "RS comparison days", nullptr, nullptr, false, does(&T::onKeySetting)},
    {Command::ToggleUnusualVolume, "oO", "O", "Unusual-volume rule on or off", nullptr, nullptr, false,
     does(&T::onKeySetting)},
    {Command::BuyMode, "u", "u", "Buy mode (1 box top, 2 bounce)", nullptr, nullptr, false, does(&T::onKeySetting)},
    {Command::ToggleRsCheck, "eE", "E", "RS check on or off", nullptr, nullptr, false, does(&T::onKeySetting)},
    {Command::UnusualVolumePercentage, "v", "v", "Unusual-volume percentage", nullptr, nullptr, false,
     does(&T::onKeySetting)},
    {Command::StopLoss, "lL", "L", "Stop loss", nullptr, nullptr, false, does(&T::onKeySetting)},
    {Command::BackTestShown, "mM", "M", "Back-test the stock on screen", "backTestCurrMnu", "BackTest &Current", true,
     backTests({.live = false, .windowHidden = false, .statusCleared = true})},
    {Command::BackTestHidden, "aA", "A", "Back-test the stock, results window hidden", nullptr, nullptr, true,
     backTests({.live = false, .windowHidden = true, .statusCleared = false})},
    {Command::BackTestLive, "gG", "G", "Back-test the stock in live mode", nullptr, nullptr, true,
     backTests({.live = true, .windowHidden = false, .statusCleared = false})},
    {Command::BatchWindow, "bB", "B", "Back Testing window of the list", "backTestMnu", "&BackTest WatchList", true,
     does(&T::onBatchWindow)},
    {Command::LiveWindow, "dD", "D", "Live Scan window of the list", "liveTradingMnuItem", "&Live Scan", true,
     does(&T::onLiveWindow)},
    {Command::Quit, "qQ", "Q", "Save the settings and quit", nullptr, nullptr, false, does(&T::onQuit)},
    {Command::ZoomIn, "+=", "+", "Zoom in: fewer days (also Ctrl+wheel)", nullptr, nullptr, true, moves(&T::onZoom, 1)},
    {Command::ZoomOut, "-_", "-", "Zoom out: more days, up to all loaded", nullptr, nullptr, true,
     moves(&T::onZoom, -1)},
    {Command::ScrollBack, "[", "[", "Scroll to older days (also Left on the chart, the wheel, or drag)", nullptr,
     nullptr, true, moves(&T::onScroll, -1)},
    {Command::ScrollForward, "]", "]", "Scroll to newer days (also Right on the chart)", nullptr, nullptr, true,
     moves(&T::onScroll, 1)},
    {Command::LogScale, "sS", "S", "Log price scale on or off", "logScaleMnuItem", "&Log Price Scale", true,
     toggles(&T::onChartToggle, &Config::logScale)},
    {Command::Candlesticks, "kK", "K", "Candlesticks or bars", "candlesticksMnuItem", "&Candlesticks", true,
     toggles(&T::onChartToggle, &Config::candlesticks)},
    {Command::ImportPriceFiles, "", nullptr, nullptr, "importMnuItem", "&Import Price Files...", true,
     does(&T::onImportPriceFiles)},
    {Command::SaveChartPng, "", nullptr, nullptr, "saveChartPngMnuItem", "Save Chart As &PNG...", false,
     does(&T::onSaveChartPng)},
    {Command::Exit, "", nullptr, nullptr, "exitMnuItem", "E&xit", false, does(&T::onExit)},
    {Command::Screener, "", nullptr, nullptr, "screenerMnu", "Sc&reener", false, does(&T::onScreener)},
    {Command::Downloader, "", nullptr, nullptr, "downloaderMnu", "&Downloader", false, does(&T::onDownloader)},
    {Command::BooleanOperations, "", nullptr, nullptr, "boolOpMnu", "&Boolean Operations", true,
     does(&T::onBooleanOperations)},
    {Command::EditCurrentWatchList, "", nullptr, nullptr, "editCurrentWatchListMnu", "&Edit Current", false,
     does(&T::onEditCurrentWatchList)},
    {Command::NewWatchList, "", nullptr, nullptr, "newWatchListMnuItem", "&New Watch List...", true,
     does(&T::onNewWatchList)},
    {Command::AddToWatchList, "", nullptr, nullptr, "addToWatchListMnuItem", "&Add to Watch List...", true,
     does(&T::onAddToWatchList)},
    {Command::RemoveFromWatchList, "", nullptr, nullptr, "removeFromWatchListMnuItem", "Re&move from Watch List", true,
     does(&T::onRemoveFromWatchList)},
    {Command::TodaysSignals, "", nullptr, nullptr, "todaysSignalsMnuItem", "Today's &Signals", false,
     does(&T::onTodaysSignals)},
    {Command::Scan52WeekHigh, "", nullptr, nullptr, "wk52HighMnu", "&52 Week High", true, scans(ScanKind::WeekHigh52)},
    {Command::ScanXHigh, "", nullptr, nullptr, "xHiMnu", "&X High", true, scans(ScanKind::XHigh)},
    {Command::ScanUnusualVolume, "", nullptr, nullptr, "uvScanMnu", "&Unusual Volume", true,
     scans(ScanKind::UnusualVolume)},
    {Command::ScanZorvanes, "", nullptr, nullptr, "spBoxScanMnu", "&Zorvanes", true, scans(ScanKind::Zorvane)},
    {Command::ScanInBox, "", nullptr, nullptr, "inboxScanMnu", "&In a Box", true, scans(ScanKind::InBox)},
    {Command::ScanBelowStopLoss, "", nullptr, nullptr, "belowStopLossScanmnu", "Below &Stop Loss", true,
     scans(ScanKind::BelowStopLoss)},
    {Command::ScanBuySignal, "", nullptr, nullptr, "bsScanMnu", "&Buy Signal Scan", true, scans(ScanKind::BuySignal)},
    {Command::ScanIncreasingEPS, "", nullptr, nullptr, "incEPSScanMnuItem", "Increasing &EPS Scan", true,
     scans(ScanKind::IncreasingEPS)},
    {Command::ScanIncreasingRS, "", nullptr, nullptr, "incRSScanMnuItem", "Increasing &RS Scan", true,
     scans(ScanKind::IncreasingRS)},
    {Command::ScanTopEPSRank, "", nullptr, nullptr, "topEPSRankScanMnu", "Top E&PS Rank Scan", true,
     scans(ScanKind::TopEPSRank)},
    {Command::ScanTopRSRank, "", nullptr, nullptr, "topRSRankScanMnuItem", "Top RS Ran&k Scan", true,
     scans(ScanKind::TopRSRank)},
    {Command::SaveScanResults, "", nullptr, nullptr, "saveScanResultsMnuItem", "Sa&ve Scan Results...", true,
     does(&T::onSaveScanResults)},
    {Command::FitChartToView, "", nullptr, nullptr, "fitChartToViewMnuItem", "&Fit Chart To View", true,
     toggles(&T::onFitChartToView, &Config::fitChartToView)},
    {Command::DownloadCompanyData, "", nullptr, nullptr, "downloadCompanyDataMnuItem", "Download &Company Data", true,
     does(&T::onDownloadCompanyData)},
    {Command::ComputeEPSRank, "", nullptr, nullptr, "computeEPSRankMnuItem", "Compute &EPS Rank", true,
     does(&T::onComputeEPSRank)},
    {Command::ComputeRSRank, "", nullptr, nullptr, "computeRSRankMnuItem", "Compute RS &Rank", true,
     does(&T::onComputeRSRank)},
    {Command::ImportCompanyData, "", nullptr, nullptr, "importCompanyDataMnuItem", "&Import Company Data...", true,
     does(&T::onImportCompanyData)},
    {Command::Options, "", nullptr, nullptr, "optionsMnuItem", "&Options", true, does(&T::onOptions)},
    {Command::KeyboardHelp, "", nullptr, nullptr, "keyboardMnuItem", "&Keyboard", false, does(&T::onKeyboardHelp)},
    {Command::About, "", nullptr, nullptr, "aboutMnuItem", "&About", false, does(&T::onAbout)},
};

// A command listed in one of these menu arrays needs a caption in its kCommands row, since
// menuCaption gives an empty text without one. The arrays are static because the spans in kMenus
// point into them.
constexpr Command kFileMenu[] = {Command::ImportPriceFiles, Command::SaveChartPng, Command::Exit};
// None draws the separator between the entries above it and the three that create or change a
// watch list.
constexpr Command kListsMenu[] = {
    Command::Screener, Command::Downloader,   Command::BooleanOperations, Command::EditCurrentWatchList,
    Command::None,     Command::NewWatchList, Command::AddToWatchList,    Command::RemoveFromWatchList};
constexpr Command kTradeMenu[] = {Command::BatchWindow, Command::BackTestShown, Command::LiveWindow,
                                  Command::TodaysSignals};
// The letters after & differ within a menu so that each picks one entry: "Top RS Ran&k Scan" takes
// k because R already belongs to "Increasing &RS Scan". A new entry needs a free letter too.
constexpr Command kScansMenu[] = {Command::Scan52WeekHigh, Command::ScanXHigh,         Command::ScanUnusualVolume,
                                  Command::ScanZorvanes,   Command::ScanInBox,         Command::ScanBelowStopLoss,
                                  Command::ScanBuySignal,  Command::ScanIncreasingEPS, Command::ScanIncreasingRS,
                                  Command::ScanTopEPSRank, Command::ScanTopRSRank,     Command::None,
                                  Command::SaveScanResults};
constexpr Command kBoxesMenu[] = {Command::Jump};
// Scales of the visible days only after the views.
constexpr Command kViewMenu[] = {Command::FiveDayView,    Command::OneMonthView, Command::ThreeMonthView,
                                 Command::SixMonthView,   Command::OneYearView,  Command::None,
                                 Command::FitChartToView, Command::LogScale,     Command::Candlesticks};
constexpr Command kToolsMenu[] = {Command::DownloadCompanyData, Command::ComputeEPSRank, Command::ComputeRSRank,
                                  Command::ImportCompanyData, Command::Options};
constexpr Command kHelpMenu[] = {Command::KeyboardHelp, Command::About};

// (Alt+T belongs to the Trade menu, hence T&ools.)
constexpr MenuInfo kMenus[] = {
    {"fileMnu", "&File", kFileMenu},    {"filtersMnu", "&Watch Lists", kListsMenu},
    {"tradeMnu", "&Trade", kTradeMenu}, {"scanMnu", "&Scans", kScansMenu},
    {"boxesMnu", "&Boxes", kBoxesMenu}, {"viewMnu", "&View", kViewMenu},
    {"toolsMnu", "T&ools", kToolsMenu}, {"helpMnu", "&Help", kHelpMenu},
};

}  // namespace

// The span views a static array, so it and pointers to its rows stay valid for the whole run of
// the program.
std::span<const CommandInfo> commandTable() { return kCommands; }
std::span<const MenuInfo> menuTable() { return kMenus; }

// Gives the first row whose characters contain the key, so a character placed in two rows would
// reach the earlier one alone. Rows with empty characters match nothing, and an upper-case U or V
// finds no row and gives None.
Command keyCommand(char32_t key) {
  // Must come before the cast to char below, which could drop the high bits: U+0141 would become
  // 0x41, the letter A, and start a back-test.
  if (key > 0x7F) return Command::None;
  for (const CommandInfo& info : kCommands)
    if (std::string_view(info.characters).find(static_cast<char>(key)) != std::string_view::npos) return info.command;
  return Command::None;
}

// The result points into the table and is not owned by the caller. Command::None has no row and
// gives null, so callers test the pointer before reading it.
const CommandInfo* commandInfo(Command command) {
  for (const CommandInfo& info : kCommands)
    if (info.command == command) return &info;
  return nullptr;
}

// None counts as not reading a stock, which lets keyStep pass an unknown key through without a
// refusal.
bool readsStock(Command command) {
  const CommandInfo* info = commandInfo(command);
  return info && info->readsStock;
}

std::string menuCaption(Command command) {
  const CommandInfo* info = commandInfo(command);
  // Commands reached by key alone, such as NextSymbol, have a null caption and give an empty text,
  // as None does.
  if (!info || !info->caption) return {};
  std::string text = info->caption;
  // Qt menus draw what follows a tab in the shortcut column: BackTestShown becomes "BackTest
  // &Current", a tab, then "M".
  if (info->key) text += std::string("\t") + info->key;
  return text;
}

std::string keyboardHelpText() {
  std::string text = "The keys act while the main window is active:\n\n";
  for (const CommandInfo& info : kCommands) {
    // Leaves out the commands that exist as menu entries alone; the others appear in table order.
    if (!info.key) continue;
    std::string key = info.key;
    // Pads the key to a column of 12 characters: "Space or ." has 10 and gets two blanks. The max
    // keeps resize from cutting a longer key, though one of 12 or more would touch its
    // description. The columns line up in a fixed-width font.
    key.resize(std::max<size_t>(key.size(), 12), ' ');
    text += key + info.description + "\n";
  }
  // This sentence is fixed text, not built from the table, so it has to be changed by hand when a
  // row's characters gain or lose a case.
  text += "\nLetters answer to both cases, except u and v (lower case only).";
  return text;
}

// During a run, "j" gives None with the message, because Jump reads a stock, while "l" still gives
// StopLoss. An unknown key gives None without a refusal, so the caller can tell a key that must
// wait from one that means nothing.
KeyStep keyStep(char32_t key, bool runInProgress) {
  const Command command = keyCommand(key);
  if (runInProgress && readsStock(command)) return {Command::None, kRunInProgressMessage};
  return {command, std::nullopt};
}

int viewReaching(const std::vector<Date>& datesNewestFirst, int rowCount, Date day) {
  // The smaller of the two counts keeps the index below inside the vector, even when rowCount is
  // larger than the number of dates.
  const int rows = std::min(rowCount, static_cast<int>(datesNewestFirst.size()));
  // Counts the rows newer than day, which is also the index of the first row on or before it. With
  // dates 10, 9, 6 and day 8 it ends at 2; when all rows are newer it ends at rows.
  int ago = 0;
  while (ago < rows && datesNewestFirst[static_cast<size_t>(ago)] > day) ++ago;
  // A view of n days covers the indexes 0 to n - 1, hence the strict comparison: index 5 does not
  // fit a view of 5 days and the next is tried. The first fit is the shortest one as long as the
  // days in viewInfo grow with the view number. Views 1 to 5 must exist there, as the result is
  // dereferenced.
  for (int v = 1; v <= 5; ++v)
    if (ago < viewInfo(v)->days) return v;
  return 5;
}

std::string windowTitleText(int currentView, bool drawn, const std::string& symbol) {
  std::string title = "Zorvanes";
  const ViewInfo* view = viewInfo(currentView);
  // An unknown view number gives a null view, so this test must come before statusPrefix is read.
  if (!drawn || !view || symbol.empty()) return title;
  std::string name = view->statusPrefix;
  // The prefix is written to have a stock's name follow it; its closing " - " is cut so that the
  // title can use its own dash. "Six Month View - " becomes "Six Month View", and a prefix with
  // another ending stays whole.
  if (name.size() >= 3 && name.ends_with(" - ")) name.resize(name.size() - 3);
  return symbol + " \u2014 " + name + " \u2014 " + title;
}

int stepPosition(int position, int count, bool forward) {
  // An empty list gives 0, which is then no valid row; the caller has to check the count before
  // using it.
  if (count <= 0) return 0;
  if (forward) {
    const int next = position + 1;
    // In a list of 5, position 4 steps to 0. A leftover 9 also goes to 0, and so does a negative
    // position whose next is still below zero, such as -3.
    return next >= count || next < 0 ? 0 : next;
  }
  const int previous = position - 1;
  // In a list of 5, position 0 steps back to 4, and a leftover 9 also lands on 4, the last row,
  // because 8 is past the end.
  return previous < 0 || previous >= count ? count - 1 : previous;
}

namespace {

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Why a typed text did not convert; what stays is said by the caller.
std::string notConverted(std::string_view text, const char* kind) {
  // An empty text and one of blanks alone both count as nothing entered, so a cancelled box gets
  // this wording rather than a pair of empty quotes.
  if (text.find_first_not_of(' ') == std::string_view::npos) return "Nothing entered";
  return quoted(text) + " is not " + kind;
}

// Turns an infinity or a NaN from parseDouble into no value, so that the callers treat it like
// text that is no number. Otherwise an infinity would pass the test for a percentage above 1, and
// a NaN could become the stop loss.
std::optional<double> finiteNumber(std::string_view text) {
  auto x = parseDouble(text);
  if (x && !std::isfinite(*x)) return std::nullopt;
  return x;
}

}  // namespace

// A number that parseInt16 accepts is taken without a further range test; an empty reason goes
// with it, as Answer requires.
Answer<int> rsDaysAnswer(std::string_view text, int current) {
  if (auto days = parseInt16(text)) return {*days, {}};
  return {std::nullopt,
          notConverted(text, "a whole number") + ": the RS comparison stays at " + std::to_string(current) + " days"};
}

Answer<int> buyModeAnswer(std::string_view text, int current) {
  // Built first because both refusals below end with it: "abc" is not a whole number, while 3 is a
  // number but no buy mode, and each gets its own wording.
  const std::string stays = ": the buy mode stays " + std::to_string(current);
  auto mode = parseInt16(text);
  if (!mode) return {std::nullopt, notConverted(text, "a whole number") + stays};
  if (*mode != 1 && *mode != 2)
    return {std::nullopt, "Buy mode " + std::to_string(*mode) + " is neither 1 (BoxTop) nor 2 (bounce)" + stays};
  return {*mode, {}};
}

// The setting is kept as a fraction, but the user may type a fraction or a percentage; the size of
// the number decides which was meant.
Answer<double> unusualVolumeAnswer(std::string_view text, double current) {
  const std::string stays = ": the unusual volume stays " + formatGeneral(current);
  auto x = finiteNumber(text);
  if (!x) return {std::nullopt, notConverted(text, "a number") + stays};
  if (*x > 0 && *x < 1) return {*x, {}};
  // 40 becomes 0.4 and 150 becomes 1.5. Numbers just above 1 are percentages too, so 1.5 gives
  // 0.015.
  if (*x > 1) return {*x / 100, {}};
  // Reached by zero, negative numbers and exactly 1, which could mean the whole or one percent and
  // is therefore refused rather than guessed.
  return {std::nullopt,
          "An unusual volume of " + formatGeneral(*x) + " is neither a fraction nor a percentage above 1" + stays};
}

// Any finite number is accepted, zero and negative ones included; the text is refused only when it
// gives no such number.
Answer<double> stopLossAnswer(std::string_view text, double current) {
  if (auto x = finiteNumber(text)) return {*x, {}};
  return {std::nullopt, notConverted(text, "a number") + ": the stop loss stays " + formatGeneral(current)};
}

}  // namespace zv
