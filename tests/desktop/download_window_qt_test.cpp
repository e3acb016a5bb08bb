// The downloader window and the daily download, against a test server on 127.0.0.1.
#include "desktop/download_window.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <future>
#include <mutex>
#include <set>

#include "app/todays_signals.h"
#include "company/stock_data_store.h"
#include "settings/config.h"
#include "support/qt_test_support.h"
#include "support/scripted_prompter.h"
#include "support/test_http_server.h"
#include "support/test_support.h"

namespace zv {
namespace {

using test::readFile;
using test::ScriptedPrompter;
using test::TempDir;
using test::TestHttpServer;
using test::writeFile;

// Runs the downloader window and the daily schedule against a local server that gives twenty days
// of prices for the symbols in known and 404 for others. The hooks lend the window the fixture's
// config, log and prompter, and a clock that reads now, so a test moves time by assigning now and
// sees changed settings directly in config. A click or tick() starts a run, running() tells when
// it has ended, and then the request count, files, report and messages are compared. The recording
// log locks its list so that texts can arrive from another thread.
struct RecordingLog : EventLog {
  std::mutex mutex;
  std::vector<std::string> texts;
  void logEvent(LogKind, std::string_view text) override {
    std::lock_guard lock(mutex);
    texts.emplace_back(text);
  }
  // Matches whole texts, not parts of them: "Error Downloading WatchList : alpha.inc" does not
  // count as "Downloading WatchList : alpha.inc".
  int count(const std::string& text) {
    std::lock_guard lock(mutex);
    return static_cast<int>(std::count(texts.begin(), texts.end(), text));
  }
};

// Builds a price table with the newest day first, going back one calendar day per row from 28
// March 2024, weekends included. With 20 days the last row is 9 March.
std::string classicAnswer(int days) {
  std::string text = "Date,Open,High,Low,Close,Volume,Adj Close\n";
  const Date newest = dateFromYmd(2024, 3, 28);
  for (int i = 0; i < days; ++i) {
    // Subtracting from the serial number and converting back lets a long table cross month ends
    // without special cases.
    const YearMonthDay d = ymdFromDate(Date{newest.serial - i});
    char line[96];
    std::snprintf(line, sizeof line, "%04d-%02d-%02d,10,11,9,10.5,1000,10.5\n", d.year, d.month, d.day);
    text += line;
  }
  return text;
}

// The time of day is a fraction of a day: 16:01 is 961 minutes, so 961/1440 is added. The divisor
// must be a floating-point number, as integer division would turn every time into midnight.
DateTime at(int y, int m, int d, int hour, int minute) {
  return toDateTime(dateFromYmd(y, m, d)) + (hour * 60 + minute) / 1440.0;
}

class DownloadWindowTest : public ::testing::Test {
 protected:
  TempDir dir;
  TestHttpServer server{100, std::chrono::seconds(40)};
  std::set<std::string> known;  // symbols the server has prices for
  Config config = defaultConfig();
  ScriptedPrompter prompter;
  RecordingLog log;
  // The tests' clock. It starts at 10:00 on 31 March, a date whose previous month is shorter,
  // which the "Last Month" choice depends on.
  DateTime now = at(2024, 3, 31, 10, 0);
  int saves = 0;

  void SetUp() override {
    // The blanks around BBB check that symbols are trimmed. AAA stands in both lists, so fetching
    // both takes three requests, not two.
    writeFile(dir / "lists" / "alpha.inc", "AAA\r\n BBB \r\n");
    writeFile(dir / "lists" / "beta.inc", "AAA\r\n");
    std::filesystem::create_directories(dir / "data");
    server.server().Get("/table.csv", [this](const httplib::Request& req, httplib::Response& res) {
      // Looked up at each request, so a test can change the known symbols between runs. The server
      // reads the set without a lock, so it must not change during a run.
      if (known.count(req.get_param_value("s"))) {
        res.set_content(classicAnswer(20), "text/csv");
      } else {
        res.status = 404;
      }
    });
    config.priceSource = "classic";
    config.priceHistoryAddress = server.start();
    config.stockFilePath = (dir / "data").string();
    config.incFilePath = (dir / "lists").string();
    config.requestTimeout = 10;
  }

  // The returned hooks point into the fixture, so a window or schedule built from them must not
  // outlive it. Tests that need the company store or the completion callbacks add them to the copy
  // they get.
  DownloadHooks hooks() {
    DownloadHooks h;
    h.config = &config;
    // Counts the save and reports success in one expression: the count is at least 1 after the
    // increment, so the result is true.
    h.writeConfig = [this] { return ++saves > 0; };
    h.log = &log;
    h.prompter = &prompter;
    // Reads the member at the time of the call, so a window that already exists sees a time
    // assigned later.
    h.now = [this] { return now; };
    return h;
  }
};

TEST_F(DownloadWindowTest, OpensWithItsControlsTheLastYearAndAnUnknownLastDownload) {
  DownloadWindow w(hooks());
  EXPECT_EQ(w.windowTitle(), "Downloader");
  EXPECT_EQ(w.downloadDate()->text().toStdString(), " Data last downloaded on : \r\nUnknown");
  EXPECT_EQ(w.statusPanel1()->text(), "Ready");
  EXPECT_EQ(w.downloadBtn()->text(), "&Download");
  EXPECT_EQ(w.existingFileCheck()->text(), "Skip Existing Files");
  EXPECT_FALSE(w.existingFileCheck()->isChecked());
  EXPECT_EQ(w.autoDownloadEnabled()->text(), "Enable Automatic Downloading ");
  ASSERT_EQ(w.autoPickList()->count(), 4);
  EXPECT_EQ(w.autoPickList()->itemText(3), "Last Month");
  // The item data of row 3 is 4, so the data must not be mistaken for the row index.
  EXPECT_EQ(w.autoPickList()->itemData(3).toInt(), 4);
  ASSERT_EQ(w.incList()->count(), 2);
  EXPECT_EQ(w.incList()->item(0)->text(), "alpha.inc");
  // The default range is one year that ends on the clock's date, not on the computer's.
  EXPECT_EQ(w.fromDate()->date(), QDate(2023, 3, 31));
  EXPECT_EQ(w.toDate()->date(), QDate(2024, 3, 31));

  // "Last Month" on 31 March: the last day of February; leaving the list keeps it.
  w.autoPickList()->setCurrentIndex(3);
  // Qt sends activated for a choice made by the user but not for setCurrentIndex, so the test has
  // to emit it itself.
  emit w.autoPickList()->activated(3);
  // One month back from 31 March would be 31 February, which is cut to the 29th because 2024 is a
  // leap year.
  EXPECT_EQ(w.fromDate()->date(), QDate(2024, 2, 29));
  QFocusEvent out(QEvent::FocusOut);
  // sendEvent delivers at once and does not take ownership, so an event on the stack will do.
  QCoreApplication::sendEvent(w.autoPickList(), &out);
  EXPECT_EQ(w.fromDate()->date(), QDate(2024, 2, 29));
  EXPECT_EQ(w.toDate()->date(), QDate(2024, 3, 31));

  config.downloadDate = toDateTime(dateFromYmd(2024, 3, 5));
  // The setting was changed behind the first window's back, so a newly opened one is used to read
  // it. Month and day appear without leading zeros.
  DownloadWindow again(hooks());
  EXPECT_EQ(again.downloadDate()->text().toStdString(), " Data last downloaded on : \r\n3/5/2024");
}

TEST_F(DownloadWindowTest, ManualDownloadReportsTheFailedSymbols) {
  DownloadWindow w(hooks());
  w.show();
  w.downloadBtn()->click();
  // With no list selected the click ends in a message, before any request is made.
  ASSERT_EQ(prompter.errors.size(), 1u);
  EXPECT_EQ(prompter.errors[0].second, "Please select an inc list first");
  EXPECT_EQ(server.requests(), 0);

  known = {"AAA"};
  // An older file for the symbol that will fail, to show that a failed fetch leaves existing
  // prices alone.
  writeFile(dir / "data" / "BBB.txt", "old BBB");
  w.incList()->setCurrentRow(0);
  w.downloadBtn()->click();
  // The click returns before the download is done, so the buttons can be checked in their running
  // state.
  EXPECT_FALSE(w.downloadBtn()->isEnabled());  // while the run goes
  EXPECT_TRUE(w.cancelBtn()->isEnabled());
  ASSERT_TRUE(test::waitUntil([&] { return !w.running(); }));
  ASSERT_EQ(prompter.errors.size(), 2u);
  EXPECT_EQ(prompter.errors[1].second, "Error downloading inc list - Failed to download BBB\r\n");
  EXPECT_EQ(readFile(dir / "data" / "BBB.txt"), "old BBB");
  EXPECT_TRUE(std::filesystem::exists(dir / "data" / "AAA.txt"));
  EXPECT_EQ(log.count("Downloading WatchList : alpha.inc"), 1);
  EXPECT_EQ(log.count("Error Downloading WatchList : alpha.inc"), 1);
  // The report gives a failed symbol its own line with its place in the list. AAA succeeded and
  // appears only in the total.
  EXPECT_EQ(w.downloadReport()->toPlainText(),
            "BBB (2 of 2) failed: HTTP status 404\nalpha.inc: Fetched 1, skipped 0, failed 1");
  // The date is recorded although one of the two symbols failed.
  EXPECT_EQ(w.downloadDate()->text().toStdString(), " Data last downloaded on : \r\n3/31/2024");
  EXPECT_TRUE(w.downloadBtn()->isEnabled());
  EXPECT_EQ(w.statusPanel1()->text(), "Ready");
  EXPECT_EQ(w.statusPanel2()->text(), "");

  known = {"AAA", "BBB"};
  w.downloadBtn()->click();
  ASSERT_TRUE(test::waitUntil([&] { return !w.running(); }));
  ASSERT_EQ(prompter.informs.size(), 1u);
  EXPECT_EQ(prompter.informs[0].second, "Inc List Successfully download");
  EXPECT_EQ(log.count("Done Downloading WatchList : alpha.inc"), 1);
  // "Skip Existing Files" is off, so the second run replaces the old file now that the server
  // knows BBB.
  EXPECT_NE(readFile(dir / "data" / "BBB.txt"), "old BBB");
}

// The chart answer names the stock: the company database gets the name, and the main window is
// told when the run is done.
TEST_F(DownloadWindowTest, ChartAnswersNameTheStocksInTheCompanyDatabase) {
  TestHttpServer chart(10, std::chrono::seconds(30));
  // The pattern captures the symbol between the slash and any query, and the answer is made for
  // that symbol.
  chart.server().Get(R"(/chart/([^/?]+))", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(test::chartAnswer(req.matches[1].str(), 15), "application/json");
  });
  config.priceSource = "chart";
  // The address from start() already ends in a slash, so the path is added without one in front.
  config.chartAddress = chart.start() + "chart/";
  StockDataStore store;
  const std::filesystem::path db = dir / "lists" / kStockDataFileName;
  // The fixture makes no database, so Init has to create one.
  ASSERT_EQ(store.Init(db), StockDataInit::Created);
  int runsDone = 0;
  DownloadHooks h = hooks();
  h.stockData = &store;
  h.runDone = [&] { ++runsDone; };
  // The window keeps the hooks, which refer to the store and to runsDone. Both are declared before
  // it and so are destroyed after it.
  DownloadWindow w(std::move(h));
  w.show();
  w.fromDate()->setDate(QDate(2024, 1, 1));
  w.toDate()->setDate(QDate(2024, 1, 31));
  w.incList()->setCurrentRow(1);  // beta.inc: AAA
  w.downloadBtn()->click();
  ASSERT_TRUE(test::waitUntil([&] { return !w.running(); }));
  EXPECT_EQ(w.downloadReport()->toPlainText(), "beta.inc: Fetched 1, skipped 0, failed 0");
  EXPECT_EQ(runsDone, 1);
  // A second store on the same path shows that the name reached the disk and not just the first
  // store's memory.
  StockDataStore file;  // the file as another run sees it
  file.Init(db);
  const auto row = file.record("AAA");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->name, "Qazar Tools Inc.");
  EXPECT_EQ(row->exchange, "NasdaqGS");
  // The description is absent, not empty: the run stored a name and an exchange but no summary.
  EXPECT_FALSE(row->description);
}

// Moves the clock through one day and calls tick() by hand, so no real minute has to pass.
TEST_F(DownloadWindowTest, TheDailyDownloadRunsOnceAtTheFirstTickAfterTheSetTime) {
  known = {"AAA", "BBB"};
  config.enableAutoDownload = true;
  // Times of day are kept as fractions of a day: 16/24 is 4:00 PM. The last download is set to the
  // day before, so one is due today.
  config.downloadTime = 16 / 24.0;
  config.downloadDate = toDateTime(dateFromYmd(2024, 3, 30));
  QWidget mainWindow;
  DownloadHooks withSignals = hooks();
  std::vector<std::vector<std::string>> fetchedLists;  // what each daily download hands on
  withSignals.dailyDownloadDone = [&](const std::vector<std::string>& lists) { fetchedLists.push_back(lists); };
  DownloadSchedule schedule(std::move(withSignals), &mainWindow);
  EXPECT_EQ(schedule.downloadTimer()->interval(), 60000);
  EXPECT_TRUE(schedule.downloadTimer()->isActive());

  // No lists chosen yet: nothing starts, and the log says so once that day.
  now = at(2024, 3, 31, 16, 1);
  // Two ticks at the same time: the second must not repeat the log entry.
  schedule.tick();
  schedule.tick();
  EXPECT_EQ(schedule.window(), nullptr);
  EXPECT_EQ(server.requests(), 0);
  // The text is searched for a part of it, which count() cannot do because it compares whole
  // texts.
  EXPECT_EQ(std::count_if(log.texts.begin(), log.texts.end(),
                          [](const std::string& t) { return t.find("no watch lists") != std::string::npos; }),
            1);

  config.autoDownloadLists = "alpha.inc;beta.inc";
  // Back to one minute before the set time. The ticks without lists at 16:01 must not have used up
  // the day.
  now = at(2024, 3, 31, 15, 59);
  schedule.tick();
  EXPECT_EQ(schedule.window(), nullptr);

  now = at(2024, 3, 31, 16, 1);
  schedule.tick();
  ASSERT_NE(schedule.window(), nullptr);
  EXPECT_TRUE(schedule.window()->isVisible());
  ASSERT_TRUE(test::waitUntil([&] { return !schedule.window()->running(); }));
  // Two symbols in alpha.inc and one in beta.inc: AAA is fetched once for each list.
  EXPECT_EQ(server.requests(), 3);
  // The callback came once, with both lists together, not once per list.
  EXPECT_EQ(fetchedLists, (std::vector<std::vector<std::string>>{autoDownloadListNames(config)}));
  EXPECT_EQ(datePart(config.downloadDate), dateFromYmd(2024, 3, 31));
  EXPECT_EQ(schedule.window()->downloadDate()->text().toStdString(), " Data last downloaded on : \r\n3/31/2024");
  // A daily download reports in its window and opens no message, neither for success nor for
  // failure.
  EXPECT_TRUE(prompter.errors.empty());
  EXPECT_TRUE(prompter.informs.empty());

  now = at(2024, 3, 31, 16, 2);
  // Today's date is recorded by now, so later ticks on the same day start nothing, even at its
  // last minute.
  schedule.tick();
  now = at(2024, 3, 31, 23, 59);
  schedule.tick();
  // Gives anything the ticks may have queued a chance to start before the counts are checked.
  QCoreApplication::processEvents();
  EXPECT_FALSE(schedule.window()->running());
  EXPECT_EQ(server.requests(), 3);

  // Switched off: nothing, whatever the time and date.
  config.enableAutoDownload = false;
  // The next day and past the set time, so a run would be due if the setting were on.
  now = at(2024, 4, 1, 17, 0);
  schedule.tick();
  EXPECT_FALSE(schedule.window()->running());
  EXPECT_EQ(server.requests(), 3);
}

TEST_F(DownloadWindowTest, ATickWhileAnotherWindowIsModalWaitsForTheNextTick) {
  known = {"AAA"};
  config.enableAutoDownload = true;
  config.downloadTime = 16 / 24.0;
  config.autoDownloadLists = "beta.inc";
  now = at(2024, 3, 31, 17, 0);
  QWidget mainWindow;
  DownloadSchedule schedule(hooks(), &mainWindow);
  {
    // The inner block ends the dialog's life, and with it the modal state, before the next tick.
    QDialog other(&mainWindow);
    other.setModal(true);
    other.show();
    // Makes sure the dialog really counts as modal. Otherwise the tick below would test nothing.
    ASSERT_EQ(QApplication::activeModalWidget(), &other);
    schedule.tick();
    EXPECT_EQ(schedule.window(), nullptr);
  }
  // The clock has not moved since the refused tick, so the closed dialog alone accounts for the
  // start.
  schedule.tick();
  ASSERT_NE(schedule.window(), nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return !schedule.window()->running(); }));
  EXPECT_EQ(server.requests(), 1);
  EXPECT_EQ(datePart(config.downloadDate), dateFromYmd(2024, 3, 31));
}

TEST_F(DownloadWindowTest, TheTimeBoxReadsWhatIsTyped) {
  DownloadWindow w(hooks());
  w.show();
  QLineEdit* box = w.downloadTime();
  EXPECT_EQ(box->text(), "4:00 PM");
  // The order of the cases matters: the last text is not a time, so it must leave the 16:30 of the
  // case before it. "7:05" without a suffix is read as morning, 425 minutes after midnight.
  const struct {
    const char* typed;
    int minutes;  // of the setting afterwards
    const char* shown;
  } cases[] = {{"10:01 PM", 22 * 60 + 1, "10:01 PM"},
               {"7:05", 7 * 60 + 5, "7:05 AM"},
               {"16:30", 16 * 60 + 30, "4:30 PM"},
               {"half past four", 16 * 60 + 30, "4:30 PM"}};
  for (const auto& c : cases) {
    box->setFocus();
    // Selecting everything lets the typed keys replace the old time instead of being added to it.
    box->selectAll();
    QTest::keyClicks(box, c.typed);
    QTest::keyClick(box, Qt::Key_Return);
    // A fraction such as 425/1440 is not exact in binary, so the product is rounded before it is
    // compared.
    EXPECT_EQ(std::lround(config.downloadTime * 1440), c.minutes) << c.typed;
    EXPECT_EQ(box->text().toStdString(), c.shown) << c.typed;
  }
  EXPECT_EQ(w.statusPanel1()->text().toStdString(), "Not a time of day: half past four");
  // Three valid times, three saves: the text that was refused saves nothing.
  EXPECT_EQ(saves, 3);
}

TEST_F(DownloadWindowTest, TheDailyListsChangeOnlyWithTheDailySettings) {
  config.autoDownloadLists = "beta.inc";
  DownloadWindow w(hooks());
  w.show();
  EXPECT_EQ(w.autoDownloadLists()->text(), "Daily watch lists: beta.inc");
  // A current item without a selection is no choice: nothing is fetched and nothing saved.
  w.incList()->setCurrentRow(0, QItemSelectionModel::NoUpdate);
  // Confirms the state under test: a current row exists although nothing is selected.
  ASSERT_NE(w.incList()->currentItem(), nullptr);
  w.downloadBtn()->click();
  ASSERT_EQ(prompter.errors.size(), 1u);
  EXPECT_EQ(prompter.errors[0].second, "Please select an inc list first");
  EXPECT_EQ(server.requests(), 0);
  EXPECT_EQ(saves, 0);
  // Switching the daily download on with nothing selected keeps its lists.
  w.autoDownloadEnabled()->click();
  EXPECT_TRUE(config.enableAutoDownload);
  EXPECT_EQ(config.autoDownloadLists, "beta.inc");
  // A download by hand leaves them too.
  known = {"AAA", "BBB"};
  w.incList()->setCurrentRow(0);
  w.downloadBtn()->click();
  ASSERT_TRUE(test::waitUntil([&] { return !w.running(); }));
  // The selected alpha.inc was fetched by hand, yet the daily setting still names beta.inc.
  EXPECT_EQ(config.autoDownloadLists, "beta.inc");
  // The selection goes to the daily download with a change of its settings.
  w.incList()->item(1)->setSelected(true);
  // This click switches the daily download off again, which is also a change of its settings and
  // so takes over the selection. Row 0 is still selected from the download by hand, so both lists
  // are stored.
  w.autoDownloadEnabled()->click();
  EXPECT_EQ(config.autoDownloadLists, "alpha.inc;beta.inc");
  EXPECT_EQ(w.autoDownloadLists()->text(), "Daily watch lists: alpha.inc; beta.inc");
}

TEST_F(DownloadWindowTest, ADailyDownloadThatFetchesNothingTriesAgainAFewTimesThatDay) {
  config.enableAutoDownload = true;
  config.downloadTime = 16 / 24.0;
  config.autoDownloadLists = "beta.inc";  // AAA, which the server does not know: every run fails
  QWidget mainWindow;
  DownloadSchedule schedule(hooks(), &mainWindow);
  int runs = 0;
  // Sets the clock, ticks and waits for a run that may have started. A rise in the request count
  // marks a run, which works because beta.inc holds a symbol and so causes a request. The window
  // does not exist before the first run, hence the null check.
  const auto tickAt = [&](int hour, int minute) {
    now = at(2024, 3, 31, hour, minute);
    const int before = server.requests();
    schedule.tick();
    if (schedule.window()) {
      EXPECT_TRUE(test::waitUntil([&] { return !schedule.window()->running(); }));
    }
    if (server.requests() > before) ++runs;
  };
  tickAt(16, 1);
  ASSERT_NE(schedule.window(), nullptr);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(datePart(config.downloadDate), dateFromYmd(2024, 3, 31));  // recorded, though nothing came
  // The first try was at 16:01 and the first pause is 10 minutes, so the next is due at 16:11.
  EXPECT_EQ(schedule.window()->statusPanel1()->text(), "Nothing could be fetched; trying again at 4:11:00 PM");
  EXPECT_NE(schedule.window()->downloadReport()->toPlainText().indexOf("AAA (1 of 1) failed: HTTP status 404"), -1);
  // Minute ticks do nothing until the next try is due; the pauses grow: 10, 20, 40 minutes.
  for (int m = 2; m < 11; ++m) tickAt(16, m);
  EXPECT_EQ(runs, 1);
  // The second run is at 16:11. Twenty minutes later is 16:31, so 16:30 does nothing, and forty
  // after that is 17:11, so 17:10 does nothing. With the first run that makes four.
  tickAt(16, 11);
  tickAt(16, 30);
  tickAt(16, 31);
  tickAt(17, 10);
  tickAt(17, 11);
  EXPECT_EQ(runs, 4);
  EXPECT_EQ(schedule.window()->statusPanel1()->text(), "Nothing could be fetched; no more tries today");
  // After the fourth failure the day is closed, however late it gets.
  tickAt(18, 0);
  tickAt(23, 59);
  EXPECT_EQ(runs, 4);
  EXPECT_TRUE(prompter.errors.empty());

  // A list that cannot be read is no cause for a run every minute either.
  config.autoDownloadLists = "gone.inc";
  now = at(2024, 4, 1, 16, 5);
  schedule.tick();
  // A new day begins with a fresh set of tries: 16:05 and the first pause of 10 minutes give 4:15.
  ASSERT_TRUE(test::waitUntil([&] { return !schedule.window()->running(); }));
  EXPECT_EQ(datePart(config.downloadDate), dateFromYmd(2024, 4, 1));
  EXPECT_EQ(schedule.window()->statusPanel1()->text(), "Nothing could be fetched; trying again at 4:15:00 PM");
}

TEST_F(DownloadWindowTest, CancelShowsWhatTheRunDid) {
  // The first answer is held until Cancel has been clicked, so the click comes mid-run.
  std::promise<void> clicked;
  // The handler needs a copyable future because the server stores it as a copyable function, so
  // the future is shared.
  const std::shared_future<void> afterClick = clicked.get_future().share();
  TestHttpServer slow(10, std::chrono::seconds(20));
  slow.server().Get("/table.csv", [afterClick](const httplib::Request&, httplib::Response& res) {
    // The wait is limited so that the handler can return if an assertion ends the test before
    // set_value: the server is destroyed before the promise.
    afterClick.wait_for(std::chrono::seconds(10));
    res.set_content(classicAnswer(20), "text/csv");
  });
  config.priceHistoryAddress = slow.start();
  DownloadWindow w(hooks());
  w.show();
  w.incList()->setCurrentRow(0);
  w.downloadBtn()->click();
  // The request is counted while its answer is still held back, so the run is certain to be in
  // progress when Cancel is clicked.
  ASSERT_TRUE(test::waitUntil([&] { return slow.requests() == 1; }));
  w.cancelBtn()->click();
  clicked.set_value();
  ASSERT_TRUE(test::waitUntil([&] { return !w.running(); }));
  EXPECT_EQ(w.statusPanel1()->text(), "Cancelled");
  // The stock under way at the click is still finished and counted. Cancelling keeps the run from
  // going on to BBB, which is why one request was made.
  EXPECT_EQ(w.statusPanel2()->text(), "Fetched 1, skipped 0, failed 0, cancelled after 1 of 2");
  EXPECT_EQ(w.downloadReport()->toPlainText(), "alpha.inc: Fetched 1, skipped 0, failed 0, cancelled after 1 of 2");
  EXPECT_EQ(slow.requests(), 1);
  // Cancelling is neither a failure nor a success, so no message appears.
  EXPECT_TRUE(prompter.errors.empty());
  EXPECT_TRUE(prompter.informs.empty());
}

}  // namespace
}  // namespace zv
