#include "app/navigation.h"

#include <algorithm>
#include <cmath>

#include "chart/chart.h"
#include "common/text_forms.h"

namespace zv {

namespace {

// The one table of the commands: the characters of a key, the key as menus and the keyboard page
// name it and what it does, the menu entry, and whether it reads a stock or starts a run over
// the list. The keys come first, in the order of the keyboard page.
constexpr CommandInfo kCommands[] = {
    {Command::FiveDayView, "5", "5", "Five day view", "fiveDayViewMnuItem", "&5 Day View", true},
    {Command::OneMonthView, "1", "1", "One month view", "oneMonthViewMnu", "&One Month View", true},
    {Command::ThreeMonthView, "3", "3", "Three month view", "threeMonthViewMnu", "&Three Month View", true},
    {Command::SixMonthView, "6", "6", "Six month view", "sixMonthViewMnu", "&Six Month View", true},
    {Command::OneYearView, "yY", "Y", "One year view", "oneYearViewMnu", "One &Year View", true},
    {Command::NextSymbol, " .", "Space or .", "Next symbol of the list", nullptr, nullptr, true},
    {Command::PreviousSymbol, ",", ",", "Previous symbol of the list", nullptr, nullptr, true},
    {Command::Jump, "jJ", "J", "Jump to a symbol", "jumpToMnuItem", "&Jump To", true},
    {Command::OpenList, "fF", "F", "Open a watch list by name", nullptr, nullptr, true},
    {Command::Redraw, "tT", "T", "Redraw the stock", nullptr, nullptr, true},
    {Command::RsDays, "rR", "R", "RS comparison days", nullptr, nullptr, false},
    {Command::ToggleUnusualVolume, "oO", "O", "Unusual-volume rule on or off", nullptr, nullptr, false},
    {Command::BuyMode, "u", "u", "Buy mode (1 box top, 2 bounce)", nullptr, nullptr, false},
    {Command::ToggleRsCheck, "eE", "E", "RS check on or off", nullptr, nullptr, false},
    {Command::UnusualVolumePercentage, "v", "v", "Unusual-volume percentage", nullptr, nullptr, false},
    {Command::StopLoss, "lL", "L", "Stop loss", nullptr, nullptr, false},
    {Command::BackTestShown, "mM", "M", "Back-test the stock on screen", "backTestCurrMnu", "BackTest &Current", true},
    {Command::BackTestHidden, "aA", "A", "Back-test the stock, results window hidden", nullptr, nullptr, true},
    {Command::BackTestLive, "gG", "G", "Back-test the stock in live mode", nullptr, nullptr, true},
    {Command::BatchWindow, "bB", "B", "Back Testing window of the list", "backTestMnu", "&BackTest WatchList", true},
    {Command::LiveWindow, "dD", "D", "Live Scan window of the list", "liveTradingMnuItem", "&Live Scan", true},
    {Command::Quit, "qQ", "Q", "Save the settings and quit", nullptr, nullptr, false},
    {Command::ZoomIn, "+=", "+", "Zoom in: fewer days (also Ctrl+wheel)", nullptr, nullptr, true},
    {Command::ZoomOut, "-_", "-", "Zoom out: more days, up to all loaded", nullptr, nullptr, true},
    {Command::ScrollBack, "[", "[", "Scroll to older days (also the wheel, or drag)", nullptr, nullptr, true},
    {Command::ScrollForward, "]", "]", "Scroll to newer days", nullptr, nullptr, true},
    {Command::LogScale, "sS", "S", "Log price scale on or off", "logScaleMnuItem", "&Log Price Scale", true},
    {Command::Candlesticks, "kK", "K", "Candlesticks or bars", "candlesticksMnuItem", "&Candlesticks", true},
    {Command::ImportPriceFiles, "", nullptr, nullptr, "importMnuItem", "&Import Price Files...", true},
    {Command::SaveChartPng, "", nullptr, nullptr, "saveChartPngMnuItem", "Save Chart As &PNG...", false},
    {Command::Exit, "", nullptr, nullptr, "exitMnuItem", "E&xit", false},
    {Command::Screener, "", nullptr, nullptr, "screenerMnu", "Sc&reener", false},
    {Command::Downloader, "", nullptr, nullptr, "downloaderMnu", "&Downloader", false},
    {Command::BooleanOperations, "", nullptr, nullptr, "boolOpMnu", "&Boolean Operations", true},
    {Command::EditCurrentWatchList, "", nullptr, nullptr, "editCurrentWatchListMnu", "&Edit Current", false},
    {Command::NewWatchList, "", nullptr, nullptr, "newWatchListMnuItem", "&New Watch List...", true},
    {Command::AddToWatchList, "", nullptr, nullptr, "addToWatchListMnuItem", "&Add to Watch List...", true},
    {Command::RemoveFromWatchList, "", nullptr, nullptr, "removeFromWatchListMnuItem", "Re&move from Watch List", true},
    {Command::TodaysSignals, "", nullptr, nullptr, "todaysSignalsMnuItem", "Today's &Signals", false},
    {Command::Scan52WeekHigh, "", nullptr, nullptr, "wk52HighMnu", "&52 Week High", true},
    {Command::ScanXHigh, "", nullptr, nullptr, "xHiMnu", "&X High", true},
    {Command::ScanUnusualVolume, "", nullptr, nullptr, "uvScanMnu", "&Unusual Volume", true},
    {Command::ScanZorvanes, "", nullptr, nullptr, "spBoxScanMnu", "&Zorvanes", true},
    {Command::ScanInBox, "", nullptr, nullptr, "inboxScanMnu", "&In a Box", true},
    {Command::ScanBelowStopLoss, "", nullptr, nullptr, "belowStopLossScanmnu", "Below &Stop Loss", true},
    {Command::ScanBuySignal, "", nullptr, nullptr, "bsScanMnu", "&Buy Signal Scan", true},
    {Command::ScanIncreasingEPS, "", nullptr, nullptr, "incEPSScanMnuItem", "Increasing &EPS Scan", true},
    {Command::ScanIncreasingRS, "", nullptr, nullptr, "incRSScanMnuItem", "Increasing &RS Scan", true},
    {Command::ScanTopEPSRank, "", nullptr, nullptr, "topEPSRankScanMnu", "Top E&PS Rank Scan", true},
    {Command::ScanTopRSRank, "", nullptr, nullptr, "topRSRankScanMnuItem", "Top RS Ran&k Scan", true},
    {Command::SaveScanResults, "", nullptr, nullptr, "saveScanResultsMnuItem", "Sa&ve Scan Results...", true},
    {Command::FitChartToView, "", nullptr, nullptr, "fitChartToViewMnuItem", "&Fit Chart To View", true},
    {Command::DownloadCompanyData, "", nullptr, nullptr, "downloadCompanyDataMnuItem", "Download &Company Data", true},
    {Command::ComputeEPSRank, "", nullptr, nullptr, "computeEPSRankMnuItem", "Compute &EPS Rank", true},
    {Command::ComputeRSRank, "", nullptr, nullptr, "computeRSRankMnuItem", "Compute RS &Rank", true},
    {Command::ImportCompanyData, "", nullptr, nullptr, "importCompanyDataMnuItem", "&Import Company Data...", true},
    {Command::Options, "", nullptr, nullptr, "optionsMnuItem", "&Options", true},
    {Command::KeyboardHelp, "", nullptr, nullptr, "keyboardMnuItem", "&Keyboard", false},
    {Command::About, "", nullptr, nullptr, "aboutMnuItem", "&About", false},
};

constexpr Command kFileMenu[] = {Command::ImportPriceFiles, Command::SaveChartPng, Command::Exit};
constexpr Command kListsMenu[] = {
    Command::Screener, Command::Downloader,   Command::BooleanOperations, Command::EditCurrentWatchList,
    Command::None,     Command::NewWatchList, Command::AddToWatchList,    Command::RemoveFromWatchList};
constexpr Command kTradeMenu[] = {Command::BatchWindow, Command::BackTestShown, Command::LiveWindow,
                                  Command::TodaysSignals};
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

std::span<const CommandInfo> commandTable() { return kCommands; }
std::span<const MenuInfo> menuTable() { return kMenus; }

Command keyCommand(char32_t key) {
  if (key > 0x7F) return Command::None;
  for (const CommandInfo& info : kCommands)
    if (std::string_view(info.characters).find(static_cast<char>(key)) != std::string_view::npos) return info.command;
  return Command::None;
}

const CommandInfo* commandInfo(Command command) {
  for (const CommandInfo& info : kCommands)
    if (info.command == command) return &info;
  return nullptr;
}

bool readsStock(Command command) {
  const CommandInfo* info = commandInfo(command);
  return info && info->readsStock;
}

std::string menuCaption(Command command) {
  const CommandInfo* info = commandInfo(command);
  if (!info || !info->caption) return {};
  std::string text = info->caption;
  if (info->key) text += std::string("\t") + info->key;
  return text;
}

std::string keyboardHelpText() {
  std::string text = "The keys act while the main window is active:\n\n";
  for (const CommandInfo& info : kCommands) {
    if (!info.key) continue;
    std::string key = info.key;
    key.resize(std::max<size_t>(key.size(), 12), ' ');
    text += key + info.description + "\n";
  }
  text += "\nLetters answer to both cases, except u and v (lower case only).";
  return text;
}

std::optional<ScanKind> scanOfCommand(Command command) {
  switch (command) {
    case Command::Scan52WeekHigh:
      return ScanKind::WeekHigh52;
    case Command::ScanXHigh:
      return ScanKind::XHigh;
    case Command::ScanUnusualVolume:
      return ScanKind::UnusualVolume;
    case Command::ScanZorvanes:
      return ScanKind::Zorvane;
    case Command::ScanInBox:
      return ScanKind::InBox;
    case Command::ScanBelowStopLoss:
      return ScanKind::BelowStopLoss;
    case Command::ScanBuySignal:
      return ScanKind::BuySignal;
    case Command::ScanIncreasingEPS:
      return ScanKind::IncreasingEPS;
    case Command::ScanIncreasingRS:
      return ScanKind::IncreasingRS;
    case Command::ScanTopEPSRank:
      return ScanKind::TopEPSRank;
    case Command::ScanTopRSRank:
      return ScanKind::TopRSRank;
    default:
      return std::nullopt;
  }
}

int viewOfCommand(Command command) {
  switch (command) {
    case Command::FiveDayView:
      return 1;
    case Command::OneMonthView:
      return 2;
    case Command::ThreeMonthView:
      return 3;
    case Command::SixMonthView:
      return 4;
    case Command::OneYearView:
      return 5;
    default:
      return 0;
  }
}

int viewReaching(const std::vector<Date>& datesNewestFirst, int rowCount, Date day) {
  const int rows = std::min(rowCount, static_cast<int>(datesNewestFirst.size()));
  int ago = 0;
  while (ago < rows && datesNewestFirst[static_cast<size_t>(ago)] > day) ++ago;
  for (int v = 1; v <= 5; ++v)
    if (ago < viewInfo(v)->days) return v;
  return 5;
}

std::string windowTitleText(int currentView, bool drawn, const std::string& symbol) {
  std::string title = "Zorvanes";
  const ViewInfo* view = viewInfo(currentView);
  if (!drawn || !view || symbol.empty()) return title;
  std::string name = view->statusPrefix;
  if (name.size() >= 3 && name.ends_with(" - ")) name.resize(name.size() - 3);
  return symbol + " \u2014 " + name + " \u2014 " + title;
}

int stepPosition(int position, int count, bool forward) {
  if (count <= 0) return 0;
  if (forward) {
    const int next = position + 1;
    return next >= count || next < 0 ? 0 : next;
  }
  const int previous = position - 1;
  return previous < 0 || previous >= count ? count - 1 : previous;
}

namespace {

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Why a typed text did not convert; what stays is said by the caller.
std::string notConverted(std::string_view text, const char* kind) {
  if (text.find_first_not_of(' ') == std::string_view::npos) return "Nothing entered";
  return quoted(text) + " is not " + kind;
}

std::optional<double> finiteNumber(std::string_view text) {
  auto x = parseDouble(text);
  if (x && !std::isfinite(*x)) return std::nullopt;
  return x;
}

}  // namespace

Answer<int> rsDaysAnswer(std::string_view text, int current) {
  if (auto days = parseInt16(text)) return {*days, {}};
  return {std::nullopt,
          notConverted(text, "a whole number") + ": the RS comparison stays at " + std::to_string(current) + " days"};
}

Answer<int> buyModeAnswer(std::string_view text, int current) {
  const std::string stays = ": the buy mode stays " + std::to_string(current);
  auto mode = parseInt16(text);
  if (!mode) return {std::nullopt, notConverted(text, "a whole number") + stays};
  if (*mode != 1 && *mode != 2)
    return {std::nullopt, "Buy mode " + std::to_string(*mode) + " is neither 1 (BoxTop) nor 2 (bounce)" + stays};
  return {*mode, {}};
}

Answer<double> unusualVolumeAnswer(std::string_view text, double current) {
  const std::string stays = ": the unusual volume stays " + formatGeneral(current);
  auto x = finiteNumber(text);
  if (!x) return {std::nullopt, notConverted(text, "a number") + stays};
  if (*x > 0 && *x < 1) return {*x, {}};
  if (*x > 1) return {*x / 100, {}};
  return {std::nullopt,
          "An unusual volume of " + formatGeneral(*x) + " is neither a fraction nor a percentage above 1" + stays};
}

Answer<double> stopLossAnswer(std::string_view text, double current) {
  if (auto x = finiteNumber(text)) return {*x, {}};
  return {std::nullopt, notConverted(text, "a number") + ": the stop loss stays " + formatGeneral(current)};
}

}  // namespace zv
