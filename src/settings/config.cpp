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

// The store's order: Paths, Download, View, Batch, Scans, then Services (the addresses of the
// outside services, so that tests and users can point them elsewhere), then Chart.
constexpr size_t kSettingCount = 38;
constexpr std::array<SettingInfo, kSettingCount> kSettings{{
    {"StockFilePath", T::String, "Paths", "Stock File Path", ""},
    {"IncFilePath", T::String, "Paths", "Inc File Path", ""},
    {"downloadTime", T::Date, "Download", "Time", "4:00 PM"},
    {"downloadDate", T::Date, "Download", "Date", "1/1/00"},
    {"enableAutoDownload", T::Boolean, "Download", "Enabled", "False"},
    {"showRS", T::Boolean, "View", "ShowRS", "False"},
    {"currentView", T::Integer, "View", "Current", "4"},
    {"windowHeight", T::Integer, "View", "Height", "5010"},
    {"windowWidth", T::Integer, "View", "Width", "12255"},
    {"rsDayCurr", T::Integer, "Batch", "RS Days", "10"},
    {"rsCheckEnabled", T::Boolean, "Batch", "RS Check", "10"},
    {"useUnusualVolume", T::Boolean, "Batch", "Use Unusual Volume", "True"},
    {"buyMode", T::Integer, "Batch", "BuyMode", "1"},
    {"unusualVolumePercentage", T::Double, "Batch", "Unusual Volume Percentage", "0.25"},
    {"stopLossLimit", T::Double, "Batch", "Stop Loss Limit", "0.125"},
    {"period52week", T::Integer, "Scans", "52 Week Period", "12"},
    {"periodXweek", T::Integer, "Scans", "X Week Period", "12"},
    {"periodXQuantity", T::Integer, "Scans", "X Week Quantity", "4"},
    {"periodBoxScan", T::Integer, "Scans", "Box scan Period", "12"},
    {"enableGraphUpdate", T::Boolean, "Scans", "Enable Graph Update", "True"},
    {"EPSRankScanPercentage", T::Integer, "Scans", "Rank Scan Percentage", "20"},
    {"RSRankScanPercentage", T::Integer, "Scans", "RS Rank Scan Percentage", "20"},
    {"priceSource", T::String, "Services", "Price Source", "chart"},
    {"priceHistoryAddress", T::String, "Services", "Price History Address", "http://ichart.finance.yahoo.com/"},
    {"chartAddress", T::String, "Services", "Chart Address", "https://query1.finance.yahoo.com/v8/finance/chart/"},
    {"quoteServiceAddress", T::String, "Services", "Quote Service Address", "http://download.finance.yahoo.com/"},
    {"profilePageAddress", T::String, "Services", "Profile Page Address", "http://finance.yahoo.com/"},
    {"screenerAddress", T::String, "Services", "Screener Address", "http://screen.finance.yahoo.com/"},
    {"quotePageAddress", T::String, "Services", "Quote Page Address", "http://finance.yahoo.com/"},
    {"userAgent", T::String, "Services", "User Agent", ""},
    {"autoDownloadLists", T::String, "Services", "Auto Download Lists", ""},
    {"requestTimeout", T::Integer, "Services", "Request Timeout", "60"},
    {"answerSizeLimit", T::Integer, "Services", "Answer Size Limit", "4096"},
    {"requestsPerSecond", T::Double, "Services", "Requests Per Second", "2"},
    {"requestsAtOnce", T::Integer, "Services", "Requests At Once", "1"},
    {"fitChartToView", T::Boolean, "Chart", "Fit Chart To View", "True"},
    {"rsPairing", T::String, "Chart", "RS Pairing", "Position"},
    {"signalsAfterDownload", T::Boolean, "Signals", "After Daily Download", "True"},
}};

// The values a user can mean, by property; a setting not named here takes any value of its type.
// Day counts stay within the days a price file holds; money and fractions are finite.
struct ValueRange {
  const char* property;
  double min, max;
};
constexpr int kFileDays = 1001;            // the days a price file's series holds
constexpr int kFileWeeks = kFileDays / 5;  // whole weeks of five days
constexpr double kMaxMoney = 1e6;          // dollars: no share trades near it
constexpr ValueRange kRanges[] = {
    {"currentView", 1, 5},
    {"rsDayCurr", 1, kFileDays - 1},  // a distance back from day 0 that stays inside the series
    {"buyMode", 1, 2},
    {"unusualVolumePercentage", 0, 100},
    {"stopLossLimit", 0, kMaxMoney},
    {"period52week", 1, kFileDays},
    {"periodXweek", 1, kFileDays},
    {"periodXQuantity", 1, kFileWeeks},
    {"periodBoxScan", 1, kFileDays},
    {"EPSRankScanPercentage", 0, 100},
    {"RSRankScanPercentage", 0, 100},
    {"requestTimeout", 1, 32767},
    {"answerSizeLimit", 1, 1 << 20},  // kilobytes: up to 1 GiB
    {"requestsPerSecond", 0, 1000},   // 0: no wait between requests
    {"requestsAtOnce", 1, 16},
};
// The text settings that take one of a few words.
struct Choices {
  const char* property;
  std::array<const char*, 2> words;
};
constexpr Choices kChoices[] = {
    {"priceSource", {"chart", "classic"}},
    {"rsPairing", {"Position", "Date"}},
};

const Choices* choicesOf(std::string_view property) {
  for (const Choices& c : kChoices)
    if (property == c.property) return &c;
  return nullptr;
}

const ValueRange* rangeOf(std::string_view property) {
  for (const ValueRange& r : kRanges)
    if (property == r.property) return &r;
  return nullptr;
}

constexpr int kMinWindowHeight = 5010;
constexpr int kMinWindowWidth = 12255;

// The field behind each row of the table, in the same order.
struct Field {
  int Config::*integer = nullptr;
  bool Config::*boolean = nullptr;
  double Config::*number = nullptr;  // Double and Date
  std::string Config::*text = nullptr;
};

Field fieldAt(size_t row) {
  static const std::array<Field, kSettingCount> kFields{{
      {.text = &Config::stockFilePath},
      {.text = &Config::incFilePath},
      {.number = &Config::downloadTime},
      {.number = &Config::downloadDate},
      {.boolean = &Config::enableAutoDownload},
      {.boolean = &Config::showRS},
      {.integer = &Config::currentView},
      {.integer = &Config::windowHeight},
      {.integer = &Config::windowWidth},
      {.integer = &Config::rsDayCurr},
      {.boolean = &Config::rsCheckEnabled},
      {.boolean = &Config::useUnusualVolume},
      {.integer = &Config::buyMode},
      {.number = &Config::unusualVolumePercentage},
      {.number = &Config::stopLossLimit},
      {.integer = &Config::period52week},
      {.integer = &Config::periodXweek},
      {.integer = &Config::periodXQuantity},
      {.integer = &Config::periodBoxScan},
      {.boolean = &Config::enableGraphUpdate},
      {.integer = &Config::epsRankScanPercentage},
      {.integer = &Config::rsRankScanPercentage},
      {.text = &Config::priceSource},
      {.text = &Config::priceHistoryAddress},
      {.text = &Config::chartAddress},
      {.text = &Config::quoteServiceAddress},
      {.text = &Config::profilePageAddress},
      {.text = &Config::screenerAddress},
      {.text = &Config::quotePageAddress},
      {.text = &Config::userAgent},
      {.text = &Config::autoDownloadLists},
      {.integer = &Config::requestTimeout},
      {.integer = &Config::answerSizeLimit},
      {.number = &Config::requestsPerSecond},
      {.integer = &Config::requestsAtOnce},
      {.boolean = &Config::fitChartToView},
      {.text = &Config::rsPairing},
      {.boolean = &Config::signalsAfterDownload},
  }};
  return kFields[row];
}

// The row of a setting: its place in the table, or found by its property name.
size_t rowOf(const SettingInfo& setting) {
  if (&setting >= kSettings.data() && &setting < kSettings.data() + kSettings.size())
    return static_cast<size_t>(&setting - kSettings.data());
  const SettingInfo* found = findSetting(setting.property ? setting.property : "");
  return found ? static_cast<size_t>(found - kSettings.data()) : kSettings.size();
}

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
  return "value";
}

// What the log says of a stored text that gave way to the default; a long text is cut.
std::string fallbackMessage(const SettingInfo& s, std::string_view text, const std::string& why,
                            const std::string& fallback) {
  constexpr size_t kShownChars = 200;
  std::string shown(text.substr(0, kShownChars));
  if (text.size() > kShownChars) shown += "...";
  return std::string("Setting ") + s.section + "/" + s.key + ": the stored text \"" + shown + "\" is " +
         (why.rfind("out of range", 0) == 0 ? why : "not valid (" + why + ")") + "; the default \"" + fallback +
         "\" is used instead";
}

// "out of range: a whole number from 1 to 5 is expected".
std::string rangeMessage(const SettingInfo& s, const ValueRange& range) {
  return std::string("out of range: a ") + typeName(s.type) + " from " + formatGeneral(range.min) + " to " +
         formatGeneral(range.max) + " is expected";
}

}  // namespace

std::span<const SettingInfo> settingsTable() { return kSettings; }

namespace {

// A name without its blanks, in lower case: "Use Unusual Volume" and "useunusualvolume" meet.
std::string nameForm(std::string_view name) {
  std::string form;
  for (char c : name)
    if (c != ' ' && c != '\t') form += lowerChar(c);
  return form;
}

}  // namespace

const SettingInfo* findSetting(std::string_view name) {
  for (const SettingInfo& s : kSettings)
    if (name == s.property) return &s;
  const std::string form = nameForm(name);
  for (const SettingInfo& s : kSettings)
    if (form == nameForm(s.property) || form == nameForm(s.key) || form == nameForm(std::string(s.section) + s.key))
      return &s;
  return nullptr;
}

std::string settingDefaultText(const SettingInfo& setting) {
  std::string_view property = setting.property ? setting.property : "";
  if (property == "StockFilePath") return defaultStockFolder().string();
  if (property == "IncFilePath") return defaultWatchListFolder().string();
  if (property == "userAgent") return std::string("Mozilla/5.0 (X11; Linux x86_64) Zorvanes/") + programVersion();
  return setting.defaultText ? setting.defaultText : "";
}

std::string settingText(const Config& config, const SettingInfo& setting) {
  size_t row = rowOf(setting);
  if (row >= kSettings.size()) return {};
  Field f = fieldAt(row);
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

bool setSettingFromText(Config& config, const SettingInfo& setting, std::string_view text) {
  size_t row = rowOf(setting);
  if (row >= kSettings.size()) return false;
  Field f = fieldAt(row);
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

std::optional<std::string> settingValueError(const SettingInfo& setting, std::string_view text) {
  const size_t row = rowOf(setting);
  if (row >= kSettings.size()) return std::string("no such setting");
  const SettingInfo& info = kSettings[row];
  Config scratch;
  const std::string_view property = info.property;
  const ValueRange* range = rangeOf(property);
  if (!setSettingFromText(scratch, info, text)) {
    // A whole number too large for the field still has its range to be told.
    if (info.type == T::Integer && looksWhole(text)) {
      const ValueRange whole{property.data(), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
      return rangeMessage(info, range ? *range : whole);
    }
    return std::string("a ") + typeName(info.type) + " is expected";
  }
  const Field f = fieldAt(row);
  if (const Choices* choices = choicesOf(property)) {
    for (const char* word : choices->words)
      if (scratch.*f.text == word) return std::nullopt;
    return std::string("out of range: \"") + choices->words[0] + "\" or \"" + choices->words[1] + "\" is expected";
  }
  double value = 0;
  if (info.type == T::Integer)
    value = scratch.*f.integer;
  else if (info.type == T::Double || info.type == T::Date)
    value = scratch.*f.number;
  else
    return std::nullopt;
  if (!std::isfinite(value)) return std::string("out of range: a finite ") + typeName(info.type) + " is expected";
  if (!range || (value >= range->min && value <= range->max)) return std::nullopt;
  return rangeMessage(info, *range);
}

std::vector<std::string> settingChoices(const SettingInfo& setting) {
  const Choices* choices = choicesOf(setting.property ? setting.property : "");
  if (!choices) return {};
  return {choices->words.begin(), choices->words.end()};
}

void Config::ReadConfig(SettingsStore& store, EventLog* log, std::vector<std::string>* fallbacks) {
  for (size_t row = 0; row < kSettings.size(); ++row) {
    const SettingInfo& s = kSettings[row];
    const std::string fallback = settingDefaultText(s);
    const std::string text = store.value(s.section, s.key, fallback);
    const auto why = settingValueError(s, text);
    if (!why) {
      setSettingFromText(*this, s, text);
    } else {
      setSettingFromText(*this, s, fallback);
      if (log) log->logEvent(LogKind::Error, fallbackMessage(s, text, *why, fallback));
      if (fallbacks) fallbacks->push_back(std::string(s.section) + "/" + s.key + " (" + *why + ")");
    }
    applyClamps(*this, row);
  }
}

void Config::WriteConfig(SettingsStore& store) const {
  for (const SettingInfo& s : kSettings) store.setValue(s.section, s.key, settingText(*this, s));
  store.flush();
}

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

std::vector<const SettingInfo*> changedSettings(const Config& before, const Config& after) {
  std::vector<const SettingInfo*> changed;
  for (const SettingInfo& s : kSettings)
    if (settingText(before, s) != settingText(after, s)) changed.push_back(&s);
  return changed;
}

Config defaultConfig() {
  Config c;
  for (size_t row = 0; row < kSettings.size(); ++row) {
    setSettingFromText(c, kSettings[row], settingDefaultText(kSettings[row]));
    applyClamps(c, row);
  }
  return c;
}

}  // namespace zv
