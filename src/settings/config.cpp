/*
 * Maps the program's settings between a Config object, their text form and a settings store. One
 * constant table, kSettings, ties each setting's names, type, default text and permitted values to
 * a Config field through a member pointer, and the functions below work from its rows. Reading
 * takes the stored text, checks it with settingValueError, converts it with setSettingFromText and
 * then applies the window minimums; a refused text gives way to the default. Writing goes the
 * other way through settingText. A new setting therefore needs a row here, and its type must agree
 * with the member pointer it fills.
 */
#include "settings/config.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>

#include "common/text.h"
#include "common/text_forms.h"
#include "common/version.h"

namespace zv {

namespace {

using T = SettingType;

// The values a user can mean of a number setting; a setting without a range takes any value of
// its type. Day counts stay within the days a price file holds; money and fractions are finite.
constexpr int kFileDays = 1001;            // the days a price file's series holds
// Integer division: 1001 / 5 gives 200, the upper limit of "X Week Quantity".
constexpr int kFileWeeks = kFileDays / 5;  // whole weeks of five days
constexpr double kMaxMoney = 1e6;          // dollars: no share trades near it
constexpr std::optional<SettingRange> within(double min, double max) { return SettingRange{min, max}; }

// A row of the table; the type follows from the field's.
constexpr SettingInfo setting(const char* property, const char* section, const char* key, const char* defaultText,
                              int Config::*field, std::optional<SettingRange> range = std::nullopt) {
  // The pointer must go into the member of SettingField that the type selects, because the readers
  // below switch on type and then use that one member. The overloads keep the two in step: the
  // field's own type picks both.
  return {property, T::Integer, section, key, defaultText, {.integer = field}, range};
}
constexpr SettingInfo setting(const char* property, const char* section, const char* key, const char* defaultText,
                              bool Config::*field) {
  // No range: a text that parses as a boolean is accepted as it is.
  return {property, T::Boolean, section, key, defaultText, {.boolean = field}};
}
constexpr SettingInfo setting(const char* property, const char* section, const char* key, const char* defaultText,
                              double Config::*field, std::optional<SettingRange> range = std::nullopt) {
  return {property, T::Double, section, key, defaultText, {.number = field}, range};
}
// A date-time (a double as the other numbers, in the store's date form).
constexpr SettingInfo dateSetting(const char* property, const char* section, const char* key, const char* defaultText,
                                  double Config::*field) {
  // Dates share the number member with T::Double; only the type makes settingText and
  // setSettingFromText use the date form. There is no range, so settingValueError checks just that
  // the text parses and the value is finite.
  return {property, T::Date, section, key, defaultText, {.number = field}};
}
// A text; with choices, one of those two words.
constexpr SettingInfo setting(const char* property, const char* section, const char* key, const char* defaultText,
                              std::string Config::*field, std::array<const char*, 2> choices = {}) {
  // With the default empty choices both pointers are null, and settingValueError tests choices[0]
  // to tell free text from a two-word choice.
  return {property, T::String, section, key, defaultText, {.text = field}, std::nullopt, choices};
}

// One row per setting, in the store's order: Paths, Download, View, Batch, Scans, then Services
// (the addresses of the outside services, so that tests and users can point them elsewhere),
// then Chart and Signals.
constexpr size_t kSettingCount = 45;
// kSettingCount has to equal the number of rows: one row too many does not compile, while one too
// few leaves an empty row at the end that the loops below would still visit. Row order matters as
// well, since findSetting returns the first row that matches and the store is written in this
// order.
constexpr std::array<SettingInfo, kSettingCount> kSettings{{
    setting("StockFilePath", "Paths", "Stock File Path", "", &Config::stockFilePath),
    setting("IncFilePath", "Paths", "Inc File Path", "", &Config::incFilePath),
    dateSetting("downloadTime", "Download", "Time", "4:00 PM", &Config::downloadTime),
    dateSetting("downloadDate", "Download", "Date", "1/1/00", &Config::downloadDate),
    setting("enableAutoDownload", "Download", "Enabled", "False", &Config::enableAutoDownload),
    setting("showRS", "View", "ShowRS", "False", &Config::showRS),
    setting("currentView", "View", "Current", "4", &Config::currentView, within(1, 5)),
    setting("windowHeight", "View", "Height", "5010", &Config::windowHeight),
    setting("windowWidth", "View", "Width", "12255", &Config::windowWidth),
    // a distance back from day 0 that stays inside the series
    setting("rsDayCurr", "Batch", "RS Days", "10", &Config::rsDayCurr, within(1, kFileDays - 1)),
    setting("rsCheckEnabled", "Batch", "RS Check", "10", &Config::rsCheckEnabled),
    setting("useUnusualVolume", "Batch", "Use Unusual Volume", "True", &Config::useUnusualVolume),
    setting("buyMode", "Batch", "BuyMode", "1", &Config::buyMode, within(1, 2)),
    setting("unusualVolumePercentage", "Batch", "Unusual Volume Percentage", "0.25", &Config::unusualVolumePercentage,
            within(0, 100)),
    setting("stopLossLimit", "Batch", "Stop Loss Limit", "0.125", &Config::stopLossLimit, within(0, kMaxMoney)),
    setting("period52week", "Scans", "52 Week Period", "12", &Config::period52week, within(1, kFileDays)),
    setting("periodXweek", "Scans", "X Week Period", "12", &Config::periodXweek, within(1, kFileDays)),
    setting("periodXQuantity", "Scans", "X Week Quantity", "4", &Config::periodXQuantity, within(1, kFileWeeks)),
    setting("periodBoxScan", "Scans", "Box scan Period", "12", &Config::periodBoxScan, within(1, kFileDays)),
    setting("enableGraphUpdate", "Scans", "Enable Graph Update", "True", &Config::enableGraphUpdate),
    setting("EPSRankScanPercentage", "Scans", "Rank Scan Percentage", "20", &Config::epsRankScanPercentage,
            within(0, 100)),
    setting("RSRankScanPercentage", "Scans", "RS Rank Scan Percentage", "20", &Config::rsRankScanPercentage,
            within(0, 100)),
    setting("priceSource", "Services", "Price Source", "chart", &Config::priceSource, {"chart", "classic"}),
    setting("priceHistoryAddress", "Services", "Price History Address", "http://ichart.finance.yahoo.com/",
            &Config::priceHistoryAddress),
    setting("chartAddress", "Services", "Chart Address", "https://query1.finance.yahoo.com/v8/finance/chart/",
            &Config::chartAddress),
    setting("quoteServiceAddress", "Services", "Quote Service Address", "http://download.finance.yahoo.com/",
            &Config::quoteServiceAddress),
    setting("profilePageAddress", "Services", "Profile Page Address", "http://finance.yahoo.com/",
            &Config::profilePageAddress),
    setting("screenerAddress", "Services", "Screener Address", "http://screen.finance.yahoo.com/",
            &Config::screenerAddress),
    setting("quotePageAddress", "Services", "Quote Page Address", "http://finance.yahoo.com/",
            &Config::quotePageAddress),
    setting("userAgent", "Services", "User Agent", "", &Config::userAgent),
    setting("autoDownloadLists", "Services", "Auto Download Lists", "", &Config::autoDownloadLists),
    setting("requestTimeout", "Services", "Request Timeout", "60", &Config::requestTimeout, within(1, 32767)),
    // kilobytes: up to 1 GiB
    setting("answerSizeLimit", "Services", "Answer Size Limit", "4096", &Config::answerSizeLimit, within(1, 1 << 20)),
    // 0: no wait between requests
    setting("requestsPerSecond", "Services", "Requests Per Second", "2", &Config::requestsPerSecond, within(0, 1000)),
    setting("requestsAtOnce", "Services", "Requests At Once", "1", &Config::requestsAtOnce, within(1, 16)),
    setting("fitChartToView", "Chart", "Fit Chart To View", "True", &Config::fitChartToView),
    setting("rsPairing", "Chart", "RS Pairing", "Position", &Config::rsPairing, {"Position", "Date"}),
    setting("logScale", "Chart", "Log Scale", "False", &Config::logScale),
    setting("candlesticks", "Chart", "Candlesticks", "False", &Config::candlesticks),
    setting("showAverage1", "Chart", "Average 1", "True", &Config::showAverage1),
    setting("averageDays1", "Chart", "Average 1 Days", "50", &Config::averageDays1, within(2, kFileDays)),
    setting("showAverage2", "Chart", "Average 2", "True", &Config::showAverage2),
    setting("averageDays2", "Chart", "Average 2 Days", "200", &Config::averageDays2, within(2, kFileDays)),
    setting("showVolumeAverage", "Chart", "Volume Average", "True", &Config::showVolumeAverage),
    setting("signalsAfterDownload", "Signals", "After Daily Download", "True", &Config::signalsAfterDownload),
}};

// The same numbers stand as default texts in the Height and Width rows, so a default passes
// applyClamps unchanged. Change both places together.
constexpr int kMinWindowHeight = 5010;
constexpr int kMinWindowWidth = 12255;

// The row of a setting: its place in the table, or found by its property name.
size_t rowOf(const SettingInfo& setting) {
  // An entry of kSettings itself lies inside the array, so its index is the pointer difference. A
  // copy made by a caller falls through to the lookup by property name.
  if (&setting >= kSettings.data() && &setting < kSettings.data() + kSettings.size())
    return static_cast<size_t>(&setting - kSettings.data());
  const SettingInfo* found = findSetting(setting.property ? setting.property : "");
  // kSettings.size() means "no such row"; a caller has to compare against it before indexing.
  return found ? static_cast<size_t>(found - kSettings.data()) : kSettings.size();
}

// Runs after a row's field has been set. It raises a too small window size without any message: a
// stored Height of 3000 becomes 5010 and is not reported as a fallback, because the row has no
// range to break.
void applyClamps(Config& c, size_t row) {
  const std::string_view property = kSettings[row].property;
  if (property == "windowHeight" && c.windowHeight < kMinWindowHeight) c.windowHeight = kMinWindowHeight;
  if (property == "windowWidth" && c.windowWidth < kMinWindowWidth) c.windowWidth = kMinWindowWidth;
}

const char* typeName(SettingType type) {
  switch (type) {
    case T::Integer:
      return "whole number";
    case T::Boolean:
      return "True/False value";
    case T::Double:
      return "number";
    case T::Date:
      return "date or time";
    case T::String:
      return "text";
  }
  // Reached only by a value outside the enumerators, as each of them returns above.
  return "value";
}

// What the log says of a stored text that gave way to the default; a long text is cut.
std::string fallbackMessage(const SettingInfo& s, std::string_view text, const std::string& why,
                            const std::string& fallback) {
  constexpr size_t kShownChars = 200;
  std::string shown(text.substr(0, kShownChars));
  if (text.size() > kShownChars) shown += "...";
  // The wording depends on how the reason begins. Reasons starting with "out of range" are used as
  // they stand, others are wrapped, as in "not valid (a whole number is expected)". The reasons
  // built in rangeMessage and settingValueError must keep that opening.
  return std::string("Setting ") + s.section + "/" + s.key + ": the stored text \"" + shown + "\" is " +
         (why.rfind("out of range", 0) == 0 ? why : "not valid (" + why + ")") + "; the default \"" + fallback +
         "\" is used instead";
}

// "out of range: a whole number from 1 to 5 is expected".
std::string rangeMessage(const SettingInfo& s, const SettingRange& range) {
  return std::string("out of range: a ") + typeName(s.type) + " from " + formatGeneral(range.min) + " to " +
         formatGeneral(range.max) + " is expected";
}

}  // namespace

// The span views the constant table, so it and pointers to its rows stay valid for the whole run.
std::span<const SettingInfo> settingsTable() { return kSettings; }

namespace {

// A name without its blanks, in lower case: "Use Unusual Volume" and "useunusualvolume" meet.
std::string nameForm(std::string_view name) {
  std::string form;
  // Only spaces and tabs are dropped; other punctuation stays, so "View/Current" does not meet
  // "ViewCurrent".
  for (char c : name)
    if (c != ' ' && c != '\t') form += lowerChar(c);
  return form;
}

}  // namespace

// Tries the exact property name over the whole table first, so that a loose match in an earlier
// row cannot take its place. The second pass compares blank-free lower-case forms with the
// property, the key, and section plus key: "chart rs pairing" becomes "chartrspairing" and finds
// the row of section Chart, key "RS Pairing". An empty name matches no row and gives null.
const SettingInfo* findSetting(std::string_view name) {
  for (const SettingInfo& s : kSettings)
    if (name == s.property) return &s;
  const std::string form = nameForm(name);
  for (const SettingInfo& s : kSettings)
    if (form == nameForm(s.property) || form == nameForm(s.key) || form == nameForm(std::string(s.section) + s.key))
      return &s;
  return nullptr;
}

// Three defaults are worked out at run time, from the default folders and the program version;
// their rows hold "" in the table. Code that needs a default should ask here instead of reading
// defaultText.
std::string settingDefaultText(const SettingInfo& setting) {
  std::string_view property = setting.property ? setting.property : "";
  if (property == "StockFilePath") return defaultStockFolder().string();
  if (property == "IncFilePath") return defaultWatchListFolder().string();
  if (property == "userAgent") return std::string("Mozilla/5.0 (X11; Linux x86_64) Zorvanes/") + programVersion();
  return setting.defaultText ? setting.defaultText : "";
}

// Type and field come from the table row, not from the argument, so a copied SettingInfo serves
// only to name the setting. An unknown setting gives an empty text, which looks the same as an
// empty string setting.
std::string settingText(const Config& config, const SettingInfo& setting) {
  size_t row = rowOf(setting);
  if (row >= kSettings.size()) return {};
  const SettingField& f = kSettings[row].field;
  switch (kSettings[row].type) {
    case T::Integer:
      return std::to_string(config.*f.integer);
    case T::Boolean:
      return config.*f.boolean ? "True" : "False";
    case T::Double:
      return formatGeneral(config.*f.number);
    case T::Date:
      return formatDateTime(config.*f.number);
    case T::String:
      return config.*f.text;
  }
  return {};
}

// Converts and stores, but checks neither range nor choices: "9" for the current view would be
// stored although the row allows 1 to 5. Call settingValueError first where that matters. On false
// the config is unchanged.
bool setSettingFromText(Config& config, const SettingInfo& setting, std::string_view text) {
  size_t row = rowOf(setting);
  if (row >= kSettings.size()) return false;
  const SettingField& f = kSettings[row].field;
  switch (kSettings[row].type) {
    case T::Integer:
      if (auto v = parseInt32(text)) return config.*f.integer = *v, true;
      return false;
    case T::Boolean:
      if (auto v = parseBool(text)) return config.*f.boolean = *v, true;
      return false;
    case T::Double:
      if (auto v = parseDouble(text)) return config.*f.number = *v, true;
      return false;
    case T::Date:
      if (auto v = parseDateTime(text)) return config.*f.number = *v, true;
      return false;
    case T::String:
      config.*f.text = std::string(text);
      return true;
  }
  return false;
}

// Returns nullopt when the text is acceptable, else the reason. It parses into a scratch Config
// through setSettingFromText, so a check accepts the same forms as a later store and leaves the
// caller's settings alone.
std::optional<std::string> settingValueError(const SettingInfo& setting, std::string_view text) {
  const size_t row = rowOf(setting);
  if (row >= kSettings.size()) return std::string("no such setting");
  const SettingInfo& info = kSettings[row];
  Config scratch;
  const std::optional<SettingRange>& range = info.range;
  if (!setSettingFromText(scratch, info, text)) {
    // A whole number too large for the field still has its range to be told.
    if (info.type == T::Integer && looksWhole(text)) {
      // For a setting without a range, the limits of int are what the user is told. For one with a
      // range, such as the current view, "99999999999" fails to parse but still yields "a whole
      // number from 1 to 5".
      const SettingRange whole{std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
      return rangeMessage(info, range ? *range : whole);
    }
    return std::string("a ") + typeName(info.type) + " is expected";
  }
  const SettingField& f = info.field;
  if (info.choices[0]) {
    // The comparison is exact, case included: "Chart" is refused where "chart" is expected.
    for (const char* word : info.choices)
      if (scratch.*f.text == word) return std::nullopt;
    return std::string("out of range: \"") + info.choices[0] + "\" or \"" + info.choices[1] + "\" is expected";
  }
  // Both numeric kinds are brought to a double for one range test; an int fits exactly. Booleans
  // and free texts have nothing left to check once parsed.
  double value = 0;
  if (info.type == T::Integer)
    value = scratch.*f.integer;
  else if (info.type == T::Double || info.type == T::Date)
    value = scratch.*f.number;
  else
    return std::nullopt;
  // Needed before the range test because a row without a range, such as a date, would otherwise
  // let an infinity or NaN through.
  if (!std::isfinite(value)) return std::string("out of range: a finite ") + typeName(info.type) + " is expected";
  // Both ends belong to the range: 1 and 5 are valid views, 0 and 6 are not.
  if (!range || (value >= range->min && value <= range->max)) return std::nullopt;
  return rangeMessage(info, *range);
}

// Gives the two words of a choice setting, and an empty list for any other or unknown setting.
std::vector<std::string> settingChoices(const SettingInfo& setting) {
  const size_t row = rowOf(setting);
  if (row >= kSettings.size() || !kSettings[row].choices[0]) return {};
  return {kSettings[row].choices.begin(), kSettings[row].choices.end()};
}

// Each row is handled on its own, so one bad text costs only that setting its stored value. The
// store itself is not changed here. Both log and fallbacks may be null; fallbacks receives entries
// like "View/Current (out of range: a whole number from 1 to 5 is expected)".
void Config::ReadConfig(SettingsStore& store, EventLog* log, std::vector<std::string>* fallbacks) {
  for (size_t row = 0; row < kSettings.size(); ++row) {
    const SettingInfo& s = kSettings[row];
    const std::string fallback = settingDefaultText(s);
    const std::string text = store.value(s.section, s.key, fallback);
    const auto why = settingValueError(s, text);
    if (!why) {
      setSettingFromText(*this, s, text);
    } else {
      // The result is ignored, so the default text of every row has to parse; otherwise the field
      // would keep whatever it held before.
      setSettingFromText(*this, s, fallback);
      if (log) log->logEvent(LogKind::Error, fallbackMessage(s, text, *why, fallback));
      if (fallbacks) fallbacks->push_back(std::string(s.section) + "/" + s.key + " (" + *why + ")");
    }
    // Done on both paths, after the value is in place.
    applyClamps(*this, row);
  }
}

void Config::WriteConfig(SettingsStore& store) const {
  for (const SettingInfo& s : kSettings) store.setValue(s.section, s.key, settingText(*this, s));
  store.flush();
}

// Overwrites only the settings listed in changed and hands the others to setValueIfMissing. A
// stored text that ReadConfig refused or clamped is thus not replaced merely because something
// else was saved.
void Config::WriteConfig(SettingsStore& store, std::span<const SettingInfo* const> changed) const {
  for (const SettingInfo& s : kSettings) {
    const bool isChanged =
        std::any_of(changed.begin(), changed.end(), [&](const SettingInfo* c) { return c && rowOf(*c) == rowOf(s); });
    const std::string text = settingText(*this, s);
    if (isChanged)
      store.setValue(s.section, s.key, text);
    else
      store.setValueIfMissing(s.section, s.key, text);
  }
  store.flush();
}

// Compares the text forms, the same ones WriteConfig stores, so a difference that does not show in
// the text is no change. The pointers refer to kSettings and can be passed on to the WriteConfig
// that takes a list.
std::vector<const SettingInfo*> changedSettings(const Config& before, const Config& after) {
  std::vector<const SettingInfo*> changed;
  for (const SettingInfo& s : kSettings)
    if (settingText(before, s) != settingText(after, s)) changed.push_back(&s);
  return changed;
}

// Takes the same conversion and clamping steps as ReadConfig, with the default texts in place of
// stored ones, so it needs no store.
Config defaultConfig() {
  Config c;
  for (size_t row = 0; row < kSettings.size(); ++row) {
    setSettingFromText(c, kSettings[row], settingDefaultText(kSettings[row]));
    applyClamps(c, row);
  }
  return c;
}

}  // namespace zv
