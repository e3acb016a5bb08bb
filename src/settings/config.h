// Config: every tunable of the program, loaded by ReadConfig and saved by WriteConfig.
#pragma once
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/date.h"
#include "common/event_log.h"
#include "platform/settings_store.h"

namespace zv {

struct SettingInfo;

// Fields in the declaration order of the properties, named like them in camelCase. Accessors are plain fields: no range
// checks, no conversion, no persistence (range and form checks belong to the callers).
struct Config {
  int rsRankScanPercentage = 0;
  int epsRankScanPercentage = 0;
  bool enableGraphUpdate = false;
  int periodXQuantity = 0;
  int periodBoxScan = 0;
  int period52week = 0;
  int periodXweek = 0;
  int windowHeight = 0;  // twips
  int windowWidth = 0;   // twips
  int buyMode = 0;       // 1 BoxTops, 2 Bounce
  bool useUnusualVolume = false;
  double stopLossLimit = 0;
  double unusualVolumePercentage = 0;
  bool rsCheckEnabled = false;
  int currentView = 0;  // 1..5
  int rsDayCurr = 0;
  bool showRS = false;
  bool enableAutoDownload = false;
  DateTime downloadDate = 0;
  DateTime downloadTime = 0;
  std::string incFilePath;
  std::string stockFilePath;
  // Services: the outside services are reached only through these.
  std::string priceSource;          // "chart" or "classic"
  std::string priceHistoryAddress;  // + "table.csv?" + query
  std::string chartAddress;         // + symbol + "?period1=..."
  std::string quoteServiceAddress;  // + "d/quotes.csv?" + query
  std::string profilePageAddress;   // + "q/pr?s=" + symbol
  std::string screenerAddress;      // + "b?" + criteria
  std::string quotePageAddress;     // + "q?s=" + symbol
  std::string userAgent;            // sent with every request
  std::string autoDownloadLists;    // the daily download's watch lists, joined by ";"
  int requestTimeout = 0;           // seconds a request may take
  int answerSizeLimit = 0;          // kilobytes an answer may have (decompressed)
  double requestsPerSecond = 0;     // the pace of the requests to one host; 0: none
  int requestsAtOnce = 0;           // requests in flight to one host at a time
  // Chart: a trader's reading of the chart; a new settings file fits the chart to the view.
  // The fitted chart's reading aids: a log price scale, candlesticks for the bars, two moving
  // averages of the close (each on/off, its length in days) and the volumes' 50-day average.
  // (The lengths stand before the switches: the fields pack without padding.)
  int averageDays1 = 50;
  int averageDays2 = 200;
  bool fitChartToView = true;  // scales of the visible days only, labels under their days
  bool logScale = false;
  bool candlesticks = false;
  bool showAverage1 = true;
  bool showAverage2 = true;
  bool showVolumeAverage = true;
  std::string rsPairing;  // "Position": stock day i with index row i; "Date": by the days' dates
  // Signals: the live scan over the lists the daily download fetched, on by default.
  bool signalsAfterDownload = true;

  // Loads every setting in the documented order. A stored text that does not convert or lies
  // outside the setting's range (settingValueError) falls back to that setting's default, writes
  // one error entry to log (when given; the text cut to 200 characters) and the load goes on.
  // Store errors (SettingsStoreError) reach the caller. fallbacks (when given) gets one entry
  // per setting that fell back: "View/Current (out of range: ...)".
  void ReadConfig(SettingsStore& store, EventLog* log = nullptr, std::vector<std::string>* fallbacks = nullptr);
  // Saves every setting in the documented order, then flushes the store.
  void WriteConfig(SettingsStore& store) const;
  // The save of one run among others that share the store: the changed settings go over what
  // the store holds when it is flushed; every other setting is saved only where the store holds
  // no value of it, so a key this run did not change keeps the value on disk. In the documented
  // order, then flushes.
  void WriteConfig(SettingsStore& store, std::span<const SettingInfo* const> changed) const;
};

enum class SettingType { Integer, Boolean, Double, Date, String };

// The field of Config behind a setting: the one member pointer of its type, the others null.
struct SettingField {
  int Config::*integer = nullptr;
  bool Config::*boolean = nullptr;
  double Config::*number = nullptr;  // Double and Date
  std::string Config::*text = nullptr;
};

// The values a user can mean of a number setting, both ends included.
struct SettingRange {
  double min = 0, max = 0;
};

// One row of the settings table: property, store section and key, default text, the field, and
// the values it takes (a range for a number, two words for a text; none: any value of its type).
struct SettingInfo {
  const char* property;
  SettingType type;
  const char* section;
  const char* key;
  const char* defaultText;  // "" for the two folders: see settingDefaultText
  SettingField field;
  std::optional<SettingRange> range = std::nullopt;
  std::array<const char*, 2> choices{};
};

// Every setting in the store's read/write order: the 22 of Paths, Download, View, Batch and
// Scans, then those of Services, Chart and Signals.
std::span<const SettingInfo> settingsTable();
// By property name; an exact match first, then one ignoring case. Null when there is none.
// By property name ("useUnusualVolume") or by the name the settings listing shows, with or
// without its section ("Use Unusual Volume", "Batch Use Unusual Volume"), case and blanks aside.
const SettingInfo* findSetting(std::string_view name);
// The default text ReadConfig uses: the table's, or this platform's folder for the two paths.
std::string settingDefaultText(const SettingInfo& setting);

// The store's text form of a setting's current value ("12", "True", "0.125", "4:00:00 PM").
std::string settingText(const Config& config, const SettingInfo& setting);
// Converts text in the store's form and sets the field; false (field unchanged) when it does not convert.
bool setSettingFromText(Config& config, const SettingInfo& setting, std::string_view text);

// Whether text, in the store's form, is a value the user can mean for the setting: nullopt
// when it is, otherwise a message naming the values accepted ("a whole number is expected",
// "out of range: a whole number from 1 to 5 is expected"). Buy mode 1-2, views 1-5, percentages
// 0-100, periods and day counts from 1 within the 1001 days of a file, money and fractions finite
// and >= 0, the price source "chart" or "classic", the RS pairing "Position" or "Date", the
// request time-out at least 1 second. The one check behind every
// entry of a setting (the settings file, --set, settings save, the options dialog).
std::optional<std::string> settingValueError(const SettingInfo& setting, std::string_view text);

// The settings whose store text differs between before and after, in the table's order.
std::vector<const SettingInfo*> changedSettings(const Config& before, const Config& after);

// The words a text setting takes when it takes one of a few ("chart", "classic"), in the order
// shown; empty for the others.
std::vector<std::string> settingChoices(const SettingInfo& setting);

// The defaults of the table, with the stock and watch-list folders of this platform.
// (What ReadConfig yields on a fresh installation.)
Config defaultConfig();

}  // namespace zv
