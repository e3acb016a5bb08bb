// The screen of the price library: criteria over each stock's price file (the days read, its
// boxes on the current view) and its row of the company database, run on every core like the
// scans. It needs no outside service.
#pragma once
#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "analysis/stock_figures.h"
#include "company/stock_data_store.h"
#include "run/list_run.h"

namespace zv {

struct Config;
struct IndexSeries;

// Every criterion, in the order the window lists them and a screen tests them.
enum class ScreenId {
  PriceMin,
  PriceMax,
  AvgVolumeMin,
  VolumeRatioMin,
  Change1DayMin,
  Change1DayMax,
  Change1MonthMin,
  Change1MonthMax,
  Change3MonthsMin,
  Change3MonthsMax,
  Change6MonthsMin,
  Change6MonthsMax,
  Change12MonthsMin,
  Change12MonthsMax,
  NearHigh,
  NewHigh,
  AboveMovingAverage,
  BelowMovingAverage,
  RSRankMin,
  EPSRankMin,
  RSRising,
  EPSMin,
  EstimateRising,
  InBox,
  BreakoutDays,
  Zorvane,
  UnusualVolume,
  Exchange,
  Industry,
};
inline constexpr int kScreenCriterionCount = static_cast<int>(ScreenId::Industry) + 1;

// What a criterion takes.
enum class ScreenKind {
  Number,         // a decimal within [low, high]
  Whole,          // a whole number within [low, high]
  Flag,           // set or not
  MovingAverage,  // one of kMovingAverageDays
  Text,           // a pattern: case ignored, "*" stands for any run of characters
};

inline constexpr std::array<int, 5> kMovingAverageDays = {10, 20, 50, 150, 200};
// The days behind "1 month", "3 months", ... and the 52 weeks of the high.
inline constexpr int kTradingDaysPerMonth = 21;
inline constexpr int kYearHighDays = 52 * 5;

struct ScreenCriterion {
  ScreenId id;
  std::string_view option;  // "price-min": the command line's --price-min, the saved screens' name
  std::string_view label;   // what the window shows beside its field
  ScreenKind kind;
  double low = 0, high = 0;  // the values a Number or Whole takes
  std::string_view field;    // the name of its value in the output ("close"); MA: "ma_" + days
  bool company = false;      // read from the company database
};

std::span<const ScreenCriterion, kScreenCriterionCount> screenCriteria();
const ScreenCriterion& screenCriterion(ScreenId id);
// By option name (without "--"); null when there is none.
const ScreenCriterion* findScreenCriterion(std::string_view option);
// "a number from 0 to 1000000", "one of 10, 20, 50, 150 or 200", ...: what the criterion takes.
std::string acceptedValues(const ScreenCriterion& criterion);

// A screen's criteria as values: each one set or not, with its number or its text.
struct ScreenCriteria {
  struct Value {
    bool set = false;
    double number = 0;  // Number, Whole, MovingAverage
    std::string text;   // Text
    bool operator==(const Value&) const = default;
  };
  std::array<Value, kScreenCriterionCount> values{};

  const Value& operator[](ScreenId id) const { return values[static_cast<size_t>(id)]; }
  Value& operator[](ScreenId id) { return values[static_cast<size_t>(id)]; }
  bool empty() const;
  // Any criterion set that reads the company database.
  bool usesCompany() const;
  bool operator==(const ScreenCriteria&) const = default;
};

// Sets the criterion named option from value text (a Flag takes "", "on" or "off"; "off" clears
// it); nullopt when done, else why not: "takes a number from 0 to 1000000, not \"abc\"" (the
// caller puts the option's name or label before it), or "no criterion named ...".
std::optional<std::string> setScreenCriterion(ScreenCriteria& criteria, std::string_view option,
                                              std::string_view value);
// The text of a set criterion's value as setScreenCriterion takes it ("on" for a flag).
std::string screenValueText(const ScreenCriteria& criteria, ScreenId id);
// "--price-min 5 --in-box --industry 'soft*'": the criteria as the command line takes them.
std::string screenCriteriaText(const ScreenCriteria& criteria);

// Whether text matches pattern whole, case ignored, "*" matching any run of characters.
bool wildcardMatch(std::string_view pattern, std::string_view text);

// The company database read once for a screen, by symbol in upper case.
struct CompanyTable {
  std::unordered_map<std::string, CompanyRecord> bySymbol;
  const CompanyRecord* find(std::string_view symbol) const;
};
// Every row of the store; nullopt when it has no database or its table could not be read.
std::optional<CompanyTable> readCompanyTable(StockDataStore& store);

// The company database of the settings' list folder read for a screen (a screen never makes
// one); nullopt with whyNot when there is none, it holds no rows or it cannot be read.
std::optional<CompanyTable> readScreenCompanyData(const Config& config, std::string& whyNot);

// The value of a criterion for a stock, as the output gives it: none (not known), a number, a
// yes or no, a text.
using ScreenValue = std::variant<std::monostate, double, bool, std::string>;

struct ScreenMatch {
  std::string symbol;
  std::vector<ScreenValue> values;  // one per column of the result
};

struct ScreenResult {
  // The output names of the values of the criteria used, each once, in criterion order.
  std::vector<std::string> columns;
  std::vector<ScreenMatch> matches;  // in list order
  RunStatus status;
  std::vector<std::string> unreadSymbols;  // the stocks whose files could not be read, in list order
  // Why the company criteria were left out (no database); empty when they were applied.
  std::string companyNotice;
};

// Screens symbols: each stock read as the scans read it (prepareStock: the boxes of the current
// view), then every criterion set tested in criterion order. A stock lacking a value a criterion
// needs (too few days, no company row, a NULL column) fails it. Without company data (null) the
// company criteria are left out, and companyNotice says so with noCompanyReason.
ScreenResult runLibraryScreen(const std::vector<std::string>& symbols, const ScreenCriteria& criteria,
                              const CompanyTable* company, const Config& config, const IndexSeries& index,
                              const RunOptions& options = {}, std::string_view noCompanyReason = {});

// The symbols of every price file of the stock folder but the market index's, in folder order.
std::vector<std::string> libraryStockSymbols(const std::filesystem::path& stockFolder);

// The matches as a watch list: each symbol + CR LF.
std::string screenListText(const ScreenResult& result);

// ---- saved screens ----

// "screens.csv" of the list folder: one row per criterion of a screen (screen, criterion, value)
// under a header row, and a row "after-daily-download" for a screen run after the daily download.
inline constexpr const char* kSavedScreensFileName = "screens.csv";
std::filesystem::path savedScreensPath(const std::filesystem::path& listFolder);

struct SavedScreen {
  std::string name;
  ScreenCriteria criteria;
  bool afterDownload = false;  // run after the daily download (its row "after-daily-download,on")
  // Why a row of it could not be taken (the first such row); such a screen is not to be run.
  std::string problem;
};

struct SavedScreens {
  std::vector<SavedScreen> screens;   // in the order of the file
  std::vector<std::string> problems;  // rows that could not be taken, with their line and why
};

// The saved screens of the text of such a file; nullopt with error when a quoted field never ends.
std::optional<SavedScreens> parseSavedScreens(std::string_view text, std::string* error = nullptr);
// The saved screens of file (none when it does not exist); nullopt with error when it cannot be read.
std::optional<SavedScreens> readSavedScreens(const std::filesystem::path& file, std::string* error = nullptr);
// The screen named name (case ignored) of screens; null when there is none.
const SavedScreen* findSavedScreen(const SavedScreens& screens, std::string_view name);
// Stores screen in file under its name, in place of a screen of that name (case ignored), under
// the file's lock; other rows stay as they are. False with error (the file as it was).
bool saveScreen(const std::filesystem::path& file, const SavedScreen& screen, std::string* error = nullptr);
// Removes the screen named name; false with error when there is none or the file cannot be written.
bool deleteSavedScreen(const std::filesystem::path& file, std::string_view name, std::string* error = nullptr);
// The screens marked to run after the daily download, each over every price file, their matches
// written as the watch list screen-NAME.inc of the list folder (screenListFileName). What was
// written, one line per screen ("screen cheap: 12 stocks in screen-cheap.inc"), and one line per
// screen that could not be run or written.
struct ScreensAfterDownload {
  std::vector<std::string> written;
  std::vector<std::string> failures;
};
ScreensAfterDownload runScreensAfterDownload(const Config& config, const IndexSeries& index,
                                             const RunOptions& options = {});
// "screen-NAME.inc", every character of the name but letters, digits, "-" and "_" made "_".
std::string screenListFileName(std::string_view screenName);

// A screen name: not empty, at most 100 bytes, no control characters; why not otherwise.
std::optional<std::string> screenNameProblem(std::string_view name);

}  // namespace zv
