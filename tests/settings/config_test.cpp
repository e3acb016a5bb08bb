/*
 * Tests how a Config is loaded from an INI settings store, checked, changed by property name and
 * saved again. The tests meet in settingsTable(): its rows give the store's order, each row's
 * section, key and property, and the text form through which two configs are compared. Most tests
 * put a file in their own temporary folder, open an IniSettingsStore on it, call ReadConfig or
 * WriteConfig, and then look at the fields, the log entries or the bytes on disk. A second store
 * on the same path stands for a later start or another running program, so what it sees has gone
 * through the file.
 */
#include "settings/config.h"
#include "common/version.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text_forms.h"
#include "platform/settings_store.h"
#include "support/test_support.h"

namespace zv {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// Keeps entries in the order they were logged, so a test can match an index to a position in the
// settings table. The text is copied into a string because the view it arrives in need not outlive
// the call.
struct RecordingLog : EventLog {
  std::vector<std::pair<LogKind, std::string>> entries;
  void logEvent(LogKind kind, std::string_view text) override { entries.emplace_back(kind, std::string(text)); }
};

// Every setting's stored text, in the store's order: two configs with the same texts hold the same values.
std::vector<std::string> texts(const Config& c) {
  std::vector<std::string> out;
  // The property name in front of each text makes a failed comparison show which setting differs,
  // not just two unequal values.
  for (const SettingInfo& s : settingsTable()) out.push_back(std::string(s.property) + "=" + settingText(c, s));
  return out;
}

// A settings file that does not exist is a normal first start, not an error: every field takes its
// default and nothing is logged. The last comparison covers the rows that have no expectation of
// their own here.
TEST(ConfigTest, AFreshInstallationYieldsTheDefaults) {
  TempDir dir;
  IniSettingsStore store(dir / "missing.ini");
  RecordingLog log;
  Config c;
  c.ReadConfig(store, &log);
  EXPECT_TRUE(log.entries.empty());
  EXPECT_EQ(c.stockFilePath, defaultStockFolder().string());
  EXPECT_EQ(c.incFilePath, defaultWatchListFolder().string());
  // Times are fractions of a day: 16 of 24 hours is 0.666..., which the store writes as 4:00:00
  // PM.
  EXPECT_EQ(c.downloadTime, 16.0 / 24);
  EXPECT_EQ(c.downloadDate, toDateTime(dateFromYmd(2000, 1, 1)));
  EXPECT_FALSE(c.enableAutoDownload);
  EXPECT_FALSE(c.showRS);
  EXPECT_EQ(c.currentView, 4);
  // The default height and width are also the smallest sizes a load accepts, as the clamping test
  // shows.
  EXPECT_EQ(c.windowHeight, 5010);
  EXPECT_EQ(c.windowWidth, 12255);
  EXPECT_EQ(c.rsDayCurr, 10);
  EXPECT_TRUE(c.rsCheckEnabled);  // the default text "10"
  EXPECT_TRUE(c.useUnusualVolume);
  EXPECT_EQ(c.buyMode, 1);
  EXPECT_EQ(c.unusualVolumePercentage, 0.25);
  EXPECT_EQ(c.stopLossLimit, 0.125);
  EXPECT_EQ(c.period52week, 12);
  EXPECT_EQ(c.periodXweek, 12);
  EXPECT_EQ(c.periodXQuantity, 4);
  EXPECT_EQ(c.periodBoxScan, 12);
  EXPECT_TRUE(c.enableGraphUpdate);
  EXPECT_EQ(c.epsRankScanPercentage, 20);
  EXPECT_EQ(c.rsRankScanPercentage, 20);
  EXPECT_TRUE(c.fitChartToView);  // a new settings file fits the chart to the view
  EXPECT_EQ(c.rsPairing, "Position");
  EXPECT_EQ(texts(c), texts(defaultConfig()));
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.ini"));  // reading creates nothing
}

// Compares the whole file byte for byte, so section order, key order, CRLF line ends and the
// spelling of each value are all fixed here. Adding, moving or renaming a setting means changing
// this text too.
TEST(ConfigTest, WriteConfigStoresEveryKeyInOrder) {
  TempDir dir;
  // The Quillmark folder does not exist yet, so saving has to create it as well as the file.
  IniSettingsStore store(dir / "Quillmark/Zorvanes.ini");
  Config c;
  c.ReadConfig(store);
  // Without a list of settings every key is written, defaults included, and an empty value still
  // gets its line. The file is read right afterwards with no separate flush, so WriteConfig itself
  // must bring the values to disk.
  c.WriteConfig(store);
  EXPECT_EQ(readFile(dir / "Quillmark/Zorvanes.ini"),
            "[Paths]\r\n"
            "Stock File Path=" +
                defaultStockFolder().string() +
                "\r\n"
                "Inc File Path=" +
                defaultWatchListFolder().string() +
                "\r\n"
                "[Download]\r\n"
                "Time=4:00:00 PM\r\n"
                "Date=1/1/2000\r\n"
                "Enabled=False\r\n"
                "[View]\r\n"
                "ShowRS=False\r\n"
                "Current=4\r\n"
                "Height=5010\r\n"
                "Width=12255\r\n"
                "[Batch]\r\n"
                "RS Days=10\r\n"
                "RS Check=True\r\n"
                "Use Unusual Volume=True\r\n"
                "BuyMode=1\r\n"
                "Unusual Volume Percentage=0.25\r\n"
                "Stop Loss Limit=0.125\r\n"
                "[Scans]\r\n"
                "52 Week Period=12\r\n"
                "X Week Period=12\r\n"
                "X Week Quantity=4\r\n"
                "Box scan Period=12\r\n"
                "Enable Graph Update=True\r\n"
                "Rank Scan Percentage=20\r\n"
                "RS Rank Scan Percentage=20\r\n"
                "[Services]\r\n"
                "Price Source=chart\r\n"
                "Price History Address=http://ichart.finance.yahoo.com/\r\n"
                "Chart Address=https://query1.finance.yahoo.com/v8/finance/chart/\r\n"
                "Quote Service Address=http://download.finance.yahoo.com/\r\n"
                "Profile Page Address=http://finance.yahoo.com/\r\n"
                "Screener Address=http://screen.finance.yahoo.com/\r\n"
                "Quote Page Address=http://finance.yahoo.com/\r\n"
                "User Agent=Mozilla/5.0 (X11; Linux x86_64) Zorvanes/" +
                std::string(programVersion()) +
                "\r\n"
                "Auto Download Lists=\r\n"
                "Request Timeout=60\r\n"
                "Answer Size Limit=4096\r\n"
                "Requests Per Second=2\r\n"
                "Requests At Once=1\r\n"
                "[Chart]\r\n"
                "Fit Chart To View=True\r\n"
                "RS Pairing=Position\r\n"
                "Log Scale=False\r\n"
                "Candlesticks=False\r\n"
                "Average 1=True\r\n"
                "Average 1 Days=50\r\n"
                "Average 2=True\r\n"
                "Average 2 Days=200\r\n"
                "Volume Average=True\r\n"
                "[Signals]\r\n"
                "After Daily Download=True\r\n");
}

// Sizes below the minimum are raised to it when read, and larger ones are kept: 12254, one short
// of the limit, becomes 12255, while 6000 by 20000 stays. A negative height is a valid number, so
// it is clamped as well.
TEST(ConfigTest, WindowSizesAreClampedOnLoadOnly) {
  struct Case {
    const char* height;
    const char* width;
    int wantHeight, wantWidth;
  } cases[] = {{"4000", "100", 5010, 12255}, {"6000", "20000", 6000, 20000}, {"-5", "12254", 5010, 12255}};
  for (const Case& k : cases) {
    TempDir dir;
    writeFile(dir / "s.ini", std::string("[View]\nHeight=") + k.height + "\nWidth=" + k.width + "\n");
    IniSettingsStore store(dir / "s.ini");
    Config c;
    c.ReadConfig(store);
    EXPECT_EQ(c.windowHeight, k.wantHeight) << k.height;
    EXPECT_EQ(c.windowWidth, k.wantWidth) << k.width;
  }
  TempDir dir;
  IniSettingsStore store(dir / "s.ini");
  Config c = defaultConfig();
  c.windowHeight = 100;  // the setter takes any value, and so does the store
  c.WriteConfig(store);
  // A new store reads the value back from the file. The empty fallback makes a missing key fail
  // the test instead of passing as some default.
  EXPECT_EQ(IniSettingsStore(dir / "s.ini").value("View", "Height", ""), "100");
}

// One bad value must not stop the load: each falls back by itself and leaves one Error entry. RS
// Check and X Week Quantity convert, which leaves six entries from the eight stored lines.
TEST(ConfigTest, TextsThatDoNotConvertFallBackToTheDefaultAndAreLogged) {
  TempDir dir;
  writeFile(dir / "s.ini",
            "[Download]\nDate=someday\n"
            "[View]\nShowRS=maybe\nCurrent=\nHeight=abc\n"
            "[Batch]\nRS Days=40000\nRS Check=0\nStop Loss Limit=1/8\n"
            "[Scans]\nX Week Quantity=7\n");
  IniSettingsStore store(dir / "s.ini");
  RecordingLog log;
  Config c;
  c.ReadConfig(store, &log);
  EXPECT_EQ(c.downloadDate, toDateTime(dateFromYmd(2000, 1, 1)));
  EXPECT_FALSE(c.showRS);
  EXPECT_EQ(c.currentView, 4);  // an empty text is no number
  EXPECT_EQ(c.windowHeight, 5010);
  EXPECT_EQ(c.rsDayCurr, 10);
  EXPECT_FALSE(c.rsCheckEnabled);  // stored "0" converts
  EXPECT_EQ(c.stopLossLimit, 0.125);
  EXPECT_EQ(c.periodXQuantity, 7);  // the load went on
  ASSERT_EQ(log.entries.size(), 6u);
  for (const auto& [kind, text] : log.entries) EXPECT_EQ(kind, LogKind::Error);
  // Entries follow the settings table: Date is 0, ShowRS 1, Current 2, Height 3, RS Days 4 and
  // Stop Loss Limit 5. Each message names section and key, and quotes the rejected text.
  EXPECT_NE(log.entries[0].second.find("Download/Date"), std::string::npos) << log.entries[0].second;
  EXPECT_NE(log.entries[0].second.find("\"someday\""), std::string::npos);
  EXPECT_NE(log.entries[3].second.find("View/Height"), std::string::npos) << log.entries[3].second;
  EXPECT_NE(log.entries[4].second.find("\"40000\""), std::string::npos) << log.entries[4].second;
}

// Uses values that a careless text form would lose: a path with a space, an empty path that must
// not turn back into the default folder, a date with a time of day, and fractions that have no
// exact binary form.
TEST(ConfigTest, EveryValueSurvivesWriteAndRead) {
  TempDir dir;
  Config c = defaultConfig();
  c.stockFilePath = "/data/My Stocks";
  c.incFilePath = "";
  // 9:30 in the morning as a fraction of a day: 34200 of 86400 seconds, about 0.3958.
  c.downloadTime = (9 * 3600 + 30 * 60) / 86400.0;
  // The whole part is the day and .75 is 18:00, so the date's text has to carry the time as well.
  c.downloadDate = toDateTime(dateFromYmd(2024, 3, 15)) + 0.75;
  c.enableAutoDownload = true;
  c.showRS = true;
  c.currentView = 2;
  c.rsDayCurr = 1000;
  c.rsCheckEnabled = false;
  c.buyMode = 2;
  c.unusualVolumePercentage = 0.3;
  c.stopLossLimit = 1.0 / 3;
  c.rsRankScanPercentage = 100;
  c.fitChartToView = true;
  c.rsPairing = "Date";
  {
    // This store is gone before the next one opens, so the values read back can come only from the
    // file.
    IniSettingsStore store(dir / "s.ini");
    c.WriteConfig(store);
  }
  IniSettingsStore store(dir / "s.ini");
  Config back;
  back.ReadConfig(store);
  // Settings are compared as texts, so 1.0 / 3 has to give the same text after the round trip. The
  // two checks below also demand the exact double.
  EXPECT_EQ(texts(back), texts(c));
  EXPECT_EQ(back.downloadDate, c.downloadDate);
  EXPECT_EQ(back.unusualVolumePercentage, 0.3);
}

// A folder stands where the file should be, so it can be neither read nor written as one. Unlike a
// bad value, which is logged and replaced, such a failure is thrown to the caller.
TEST(ConfigTest, StoreErrorsReachTheCaller) {
  TempDir dir;
  std::filesystem::create_directories(dir / "s.ini");
  IniSettingsStore store(dir / "s.ini");
  Config c;
  EXPECT_THROW(c.ReadConfig(store), SettingsStoreError);
  EXPECT_THROW(defaultConfig().WriteConfig(store), SettingsStoreError);
}

TEST(ConfigTest, SettingsByPropertyName) {
  // The five sections of the classic settings keep their 22 keys; Services, Chart and Signals come after them.
  int classic = 0, services = 0, chart = 0, signals = 0;
  // Any section other than the three named ones counts as classic, so a row added under a new
  // section breaks the count of 22.
  for (const SettingInfo& row : settingsTable()) {
    const std::string_view section = row.section;
    (section == "Services" ? services : section == "Chart" ? chart : section == "Signals" ? signals : classic)++;
  }
  EXPECT_EQ(classic, 22);
  EXPECT_EQ(services, 13);
  EXPECT_EQ(chart, 9);
  EXPECT_EQ(signals, 1);
  EXPECT_STREQ(settingsTable().back().key, "After Daily Download");
  // Index 21 is the last of the 22 classic rows, which shows that the newer sections come after
  // them and not in between.
  EXPECT_STREQ(settingsTable()[21].property, "RSRankScanPercentage");
  EXPECT_EQ(defaultConfig().userAgent, std::string("Mozilla/5.0 (X11; Linux x86_64) Zorvanes/") + programVersion());
  // Lookup ignores letter case and gives a pointer to the table's own row, so both spellings must
  // yield the same address. An unknown name gives null, which has to be checked before use.
  const SettingInfo* s = findSetting("periodBoxScan");
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->key, "Box scan Period");
  EXPECT_EQ(findSetting("PERIODBOXSCAN"), s);
  EXPECT_EQ(findSetting("nothing"), nullptr);

  Config c = defaultConfig();
  // A text that does not convert returns false and leaves the field as it was, so a caller can
  // refuse the input without restoring anything.
  EXPECT_FALSE(setSettingFromText(c, *findSetting("buyMode"), "two"));
  EXPECT_EQ(c.buyMode, 1);  // unchanged
  EXPECT_TRUE(setSettingFromText(c, *findSetting("stopLossLimit"), "0.5"));
  EXPECT_EQ(settingText(c, *findSetting("stopLossLimit")), "0.5");
  SettingInfo copy = *findSetting("showRS");  // a copy of a row still names its field
  EXPECT_TRUE(setSettingFromText(c, copy, "true"));
  EXPECT_EQ(settingText(c, copy), "True");
}

// Pins both the limits and the exact wording of the errors. Cases sit on or just past a limit,
// such as 200 against 201. A text that is no number gets a different message from a number out of
// range, and named choices such as "Chart" are case-sensitive.
TEST(ConfigTest, EachSettingTakesTheValuesAUserCanMean) {
  struct Case {
    const char* property;
    const char* text;
    const char* error;  // nullptr: accepted
  } cases[] = {
      {"buyMode", "2", nullptr},
      {"buyMode", "3", "out of range: a whole number from 1 to 2 is expected"},
      {"buyMode", "two", "a whole number is expected"},
      {"currentView", "0", "out of range: a whole number from 1 to 5 is expected"},
      {"currentView", "5", nullptr},
      {"unusualVolumePercentage", "-1", "out of range: a number from 0 to 100 is expected"},
      {"unusualVolumePercentage", "0", nullptr},
      {"stopLossLimit", "1e308", "out of range: a number from 0 to 1000000 is expected"},
      {"stopLossLimit", "-0.01", "out of range: a number from 0 to 1000000 is expected"},
      {"stopLossLimit", "0", nullptr},
      {"EPSRankScanPercentage", "101", "out of range: a whole number from 0 to 100 is expected"},
      {"RSRankScanPercentage", "0", nullptr},
      {"period52week", "0", "out of range: a whole number from 1 to 1001 is expected"},
      {"periodBoxScan", "1001", nullptr},
      {"periodXQuantity", "201", "out of range: a whole number from 1 to 200 is expected"},
      {"rsDayCurr", "1001", "out of range: a whole number from 1 to 1000 is expected"},
      {"requestTimeout", "0", "out of range: a whole number from 1 to 32767 is expected"},
      {"priceSource", "classic", nullptr},
      {"priceSource", "Chart", "out of range: \"chart\" or \"classic\" is expected"},
      {"rsPairing", "Date", nullptr},
      {"rsPairing", "date", "out of range: \"Position\" or \"Date\" is expected"},
      {"windowHeight", "-5", nullptr},  // clamped on load instead
      {"windowHeight", "2147483647", nullptr},
      {"windowHeight", "2147483648", "out of range: a whole number from -2147483648 to 2147483647 is expected"},
      {"answerSizeLimit", "40000", nullptr},
      {"answerSizeLimit", "1048577", "out of range: a whole number from 1 to 1048576 is expected"},
      {"requestsPerSecond", "0", nullptr},  // no pace
      {"requestsPerSecond", "0.5", nullptr},
      {"requestsPerSecond", "-1", "out of range: a number from 0 to 1000 is expected"},
      {"requestsAtOnce", "0", "out of range: a whole number from 1 to 16 is expected"},
      {"requestsAtOnce", "17", "out of range: a whole number from 1 to 16 is expected"},
      {"answerSizeLimit", "99999999999", "out of range: a whole number from 1 to 1048576 is expected"},
      {"StockFilePath", "", nullptr},
  };
  for (const Case& c : cases) {
    // An empty result means the text is acceptable. Otherwise it holds the message, and value_or
    // keeps the failure output readable when a case goes the other way.
    const auto why = settingValueError(*findSetting(c.property), c.text);
    if (c.error) {
      EXPECT_EQ(why.value_or("accepted"), c.error) << c.property << "=" << c.text;
    } else {
      EXPECT_FALSE(why) << c.property << "=" << c.text << ": " << why.value_or("");
    }
  }
  // Guards new rows: a default outside its own setting's range would be rejected here.
  for (const SettingInfo& row : settingsTable())  // every default is a value a user can mean
    EXPECT_FALSE(settingValueError(row, settingDefaultText(row))) << row.property;
}

// Values that convert but lie outside their range are treated like unreadable ones: the default is
// used and one entry is logged for each of the five.
TEST(ConfigTest, StoredValuesOutOfRangeTakeTheirDefaultAndAreLoggedOnce) {
  TempDir dir;
  // 301 digits, or 9e300, still fit in a double, so this value is refused for its range and not as
  // unreadable. Its length also tests the shortening in the log.
  const std::string longText = "9" + std::string(300, '0');
  writeFile(dir / "s.ini",
            "[View]\nCurrent=0\n[Batch]\nBuyMode=3\nUnusual Volume Percentage=-1\n"
            "Stop Loss Limit=" +
                longText + "\n[Services]\nPrice Source=elsewhere\n");
  IniSettingsStore store(dir / "s.ini");
  RecordingLog log;
  Config c;
  c.ReadConfig(store, &log);
  EXPECT_EQ(c.currentView, 4);
  EXPECT_EQ(c.buyMode, 1);
  EXPECT_EQ(c.unusualVolumePercentage, 0.25);
  EXPECT_EQ(c.stopLossLimit, 0.125);
  EXPECT_EQ(c.priceSource, "chart");
  ASSERT_EQ(log.entries.size(), 5u);
  EXPECT_NE(log.entries[0].second.find("View/Current: the stored text \"0\" is out of range"), std::string::npos)
      << log.entries[0].second;
  const std::string& cut = log.entries[3].second;
  // The log quotes the first 200 characters followed by "...". The next check looks for 201 and
  // must not find them, so the cut is exactly at 200.
  EXPECT_NE(cut.find("\"" + longText.substr(0, 200) + "...\""), std::string::npos) << cut;
  EXPECT_EQ(cut.find(longText.substr(0, 201)), std::string::npos);
}

// Two runs share one file. A save must write what this run's user changed, even over the other
// run's value, and leave the other run's remaining changes alone.
TEST(ConfigTest, ASaveOfTheChangedSettingsGoesOverWhatAnotherRunSaved) {
  TempDir dir;
  writeFile(dir / "s.ini", "[Batch]\r\nRS Days=30\r\n");
  IniSettingsStore store(dir / "s.ini");
  Config c;
  c.ReadConfig(store);
  c.rsDayCurr = 10;  // forced at start-up: no change of the user's
  // Taken after the forced value, so changes are measured from 10 and not from the stored 30.
  // Taken any earlier, setting RS Days back to 30 would look like no change.
  const Config asStarted = c;
  {
    IniSettingsStore other(dir / "s.ini");
    other.setValue("Batch", "RS Days", "50");
    other.setValue("Batch", "BuyMode", "2");
    // Puts 50 and 2 on disk before this run saves, while the first store was read when the file
    // still held 30.
    other.flush();
  }
  c.rsDayCurr = 30;  // the user's, though the store read 30 at first
  c.currentView = 2;
  // RS Days went from 10 to 30 and Current from 4 to 2. BuyMode is still 1 in this config, so it
  // stays off the list and the other run's 2 survives.
  const auto changed = changedSettings(asStarted, c);
  ASSERT_EQ(changed.size(), 2u);  // RS Days and Current; BuyMode this run did not change
  c.WriteConfig(store, changed);
  const std::string ini = readFile(dir / "s.ini");
  // The save has to replace the other run's 50. Comparing with the 30 this store first read would
  // wrongly conclude that there is nothing to write.
  EXPECT_NE(ini.find("RS Days=30\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("BuyMode=2\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Current=2\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Rank Scan Percentage=20\r\n"), std::string::npos) << ini;  // a missing key is filled in
}

}  // namespace
}  // namespace zv
