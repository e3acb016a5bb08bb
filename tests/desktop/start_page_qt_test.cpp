// The start page of a first start on an empty library, and each of its ways on to a chart.
#include "desktop/start_page_widget.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>

#include <cstdlib>
#include <optional>

#include "desktop/chart_widget.h"
#include "desktop/main_window.h"
#include "support/hot_list.h"
#include "support/main_window_support.h"
#include "support/scripted_prompter.h"
#include "support/test_support.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using namespace test::hot_list;
using test::TempDir;
using test::writeFile;

const fs::path kSample = fs::path(ZORVANES_BINARY_DIR) / "sample";

// Price files and a list arriving in the stock folder, as an import or a download leaves them.
void addPriceFiles(const fs::path& data, const fs::path& lists) {
  fs::create_directories(data);
  fs::copy_file(kSample / "data/QZAR.txt", data / "QZAR.txt");
  fs::copy_file(kSample / "data/^ixic.txt", data / "^ixic.txt");
  writeFile(lists / "mine.inc", "QZAR\r\n");
}

// A main window whose import and downloader stand in for the dialogs (which would wait for a user).
class MainFrmWithImport : public MainFrm {
  Q_OBJECT
 public:
  using MainFrm::MainFrm;
  int imports = 0;
  int downloaders = 0;
 public slots:
  void importPriceFiles() override {
    ++imports;
    addPriceFiles(session().config.stockFilePath, session().config.incFilePath);
  }
  void showDownloader() override { ++downloaders; }  // the files come later, from the downloader's window
};

class StartPageTest : public ::testing::Test {
 protected:
  TempDir dir;
  fs::path data = dir / "data";
  fs::path lists = dir / "lists";
  fs::path settings = dir / "zorvanes.ini";
  fs::path userData = dir / "xdg-data";
  std::optional<std::string> oldDataHome;
  test::ScriptedPrompter prompter;

  void SetUp() override {
    ASSERT_TRUE(fs::exists(kSample / "data/QZAR.txt")) << "the build generates the sample library";
    fs::create_directories(data);
    fs::create_directories(lists);
    writeFile(settings, "[Paths]\nStock File Path=" + data.string() + "\nInc File Path=" + lists.string() + "\n");
    if (const char* old = std::getenv("XDG_DATA_HOME")) oldDataHome = old;
    setenv("XDG_DATA_HOME", userData.c_str(), 1);
  }
  void TearDown() override {
    if (oldDataHome)
      setenv("XDG_DATA_HOME", oldDataHome->c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
  }

  template <class Window = MainFrm>
  std::unique_ptr<Window> start(fs::path sample = kSample) {
    MainFrmOptions options = test::windowOptions(settings, &prompter);
    options.sampleLibrary = std::move(sample);
    return test::startMainWindow<Window>(std::move(options));
  }
  static bool chartShown(MainFrm& w) { return w.findChild<QTabWidget*>("stockInfo")->isVisible(); }
  static bool chartDrawn(MainFrm& w) {
    const QImage& image = w.chart()->surface().image();
    for (int y = 0; y < image.height(); y += 3)
      for (int x = 0; x < image.width(); x += 3)
        if ((image.pixel(x, y) & 0xFFFFFF) != 0) return true;
    return false;
  }
  // A chart of a stock on screen, the start page gone.
  static void expectChart(MainFrm& w, const std::string& symbol = {}) {
    EXPECT_FALSE(w.startPage()->isVisible());
    EXPECT_TRUE(chartShown(w));
    EXPECT_TRUE(w.session().dataLoaded());
    if (!symbol.empty()) {
      EXPECT_EQ(w.context().stock.series.stockSymbol, symbol);
    }
    EXPECT_GT(w.context().stock.series.rowCount, 0);
    EXPECT_TRUE(chartDrawn(w));
  }
};

TEST_F(StartPageTest, AnEmptyLibraryShowsTheStartPageInPlaceOfTheChart) {
  writeFile(lists / "wanted.inc", "QZAR\r\n");  // a list without price files is still empty
  auto w = start();
  ASSERT_TRUE(w->startPage()->isVisible());
  EXPECT_FALSE(chartShown(*w));
  EXPECT_TRUE(w->startPage()->sampleButton()->isEnabled());
  EXPECT_TRUE(w->startPage()->importButton()->isEnabled());
  EXPECT_TRUE(w->startPage()->downloadButton()->isEnabled());
  EXPECT_TRUE(prompter.errors.empty()) << "no message about the missing index on a first start";

  // An index alone is no library either.
  fs::copy_file(kSample / "data/^ixic.txt", data / "^ixic.txt");
  w = start();
  EXPECT_TRUE(w->startPage()->isVisible());
}

TEST_F(StartPageTest, OpeningTheSampleCopiesItAndShowsAChart) {
  auto w = start();
  QTest::mouseClick(w->startPage()->sampleButton(), Qt::LeftButton);
  const fs::path copy = userData / "zorvanes/sample";
  expectChart(*w);
  EXPECT_EQ(w->session().config.stockFilePath, (copy / "data").string());
  EXPECT_EQ(w->session().config.incFilePath, (copy / "watchlists").string());
  EXPECT_TRUE(fs::exists(copy / "watchlists/growth.inc"));
  EXPECT_FALSE(fs::exists(copy / "zorvanes.ini"));
  EXPECT_TRUE(w->session().index.indexAvailable);
  EXPECT_TRUE(prompter.errors.empty());
  // The sample's company database came along and is open; the status bar has no complaint left.
  EXPECT_TRUE(fs::exists(copy / "watchlists/stockdata.mdb"));
  EXPECT_TRUE(w->session().stockData.available());
  EXPECT_EQ(w->findChild<QLabel*>("statusMessage")->text(), "");

  // The next start opens on the copy.
  w.reset();
  w = start();
  expectChart(*w);
  EXPECT_FALSE(w->startPage()->isVisible());
}

TEST_F(StartPageTest, WithoutASampleItsButtonIsOff) {
  auto w = start(fs::path());  // beside the test program there is no sample
  EXPECT_TRUE(w->startPage()->isVisible());
  EXPECT_FALSE(w->startPage()->sampleButton()->isEnabled());
}

TEST_F(StartPageTest, TheMainWindowsImportLeadsToAChart) {
  auto w = start<MainFrmWithImport>();
  QTest::mouseClick(w->startPage()->importButton(), Qt::LeftButton);
  EXPECT_EQ(w->imports, 1);
  EXPECT_TRUE(prompter.informs.empty());
  expectChart(*w, "QZAR");
}

TEST_F(StartPageTest, FilesTheDownloaderBringsLaterLeadToAChart) {
  auto w = start<MainFrmWithImport>();
  QTest::mouseClick(w->startPage()->downloadButton(), Qt::LeftButton);
  EXPECT_EQ(w->downloaders, 1);
  EXPECT_TRUE(w->startPage()->isVisible());
  addPriceFiles(data, lists);
  QEvent back(QEvent::WindowActivate);  // the user returns from the downloader's window
  QApplication::sendEvent(w.get(), &back);
  expectChart(*w, "QZAR");
}

// The sample's price file of symbol as a CSV file to import, named as given.
fs::path csvOf(const fs::path& folder, const std::string& symbol, const std::string& name) {
  fs::create_directories(folder);
  fs::copy_file(kSample / "data" / (symbol + ".txt"), folder / name);
  return folder / name;
}

// A first start knows no folders of its own yet: they are made, the import fills them, and the
// window leaves the start page for the first stock imported, in a new list "imported".
TEST_F(StartPageTest, AFirstImportMakesTheFoldersAndOpensTheImportedList) {
  settings = dir / "never-saved.ini";
  const fs::path ownData = userData / "zorvanes/data";
  const fs::path ownLists = userData / "zorvanes/watchlists";
  auto w = start();
  ASSERT_TRUE(w->startPage()->isVisible());
  EXPECT_TRUE(fs::is_directory(ownData));
  EXPECT_TRUE(fs::exists(ownLists / "stockdata.mdb")) << "the company database is made on first use";
  prompter.openFilesAnswers.push_back({csvOf(dir / "in", "QZAR", "QZAR.csv").string(),
                                       csvOf(dir / "in", "^ixic", "^ixic.csv").string(),
                                       csvOf(dir / "in", "BZXU", "BZXU.csv").string()});
  QTest::mouseClick(w->startPage()->importButton(), Qt::LeftButton);
  expectChart(*w, "QZAR");
  EXPECT_TRUE(w->session().index.indexAvailable);
  EXPECT_TRUE(prompter.errors.empty()) << prompter.errors.front().second;
  ASSERT_EQ(prompter.informs.size(), 1u);
  EXPECT_EQ(test::readFile(ownLists / "imported.inc"), "QZAR\r\nBZXU\r\n");  // not the index
  auto* lists = w->findChild<QComboBox*>("IncListBox");
  EXPECT_EQ(lists->currentText(), "imported.inc");
  auto* hot = hotList(*w);
  ASSERT_EQ(rowCountOf(hot), 2);
  EXPECT_EQ(currentRowOf(hot), 0);
  EXPECT_EQ(w->findChild<QLabel*>("statusMessage")->text(), "Added QZAR, BZXU to imported (2 symbols)");
}

// With a list chosen the stocks imported join it, and the window opens the first of them.
TEST_F(StartPageTest, AnImportJoinsTheCurrentList) {
  addPriceFiles(data, lists);
  auto w = start();
  ASSERT_EQ(w->findChild<QComboBox*>("IncListBox")->currentText(), "mine.inc");
  prompter.openFilesAnswers.push_back(
      {csvOf(dir / "in", "BZXU", "BZXU.csv").string(), csvOf(dir / "in", "QZAR", "QZAR.csv").string()});
  w->findChild<QAction*>("importMnuItem")->trigger();
  EXPECT_EQ(test::readFile(lists / "mine.inc"), "QZAR\r\nBZXU\r\n");
  auto* hot = hotList(*w);
  ASSERT_EQ(rowCountOf(hot), 2);
  EXPECT_EQ(currentRowOf(hot), 1);
  expectChart(*w, "BZXU");
}

TEST_F(StartPageTest, AStockFolderThatCannotBeMadeIsReported) {
  writeFile(dir / "file", "x");
  writeFile(settings,
            "[Paths]\nStock File Path=" + (dir / "file/data").string() + "\nInc File Path=" + lists.string() + "\n");
  auto w = start();
  prompter.openFilesAnswers.push_back({csvOf(dir / "in", "QZAR", "QZAR.csv").string()});
  QTest::mouseClick(w->startPage()->importButton(), Qt::LeftButton);
  ASSERT_EQ(prompter.errors.size(), 1u);
  EXPECT_NE(prompter.errors[0].second.find("cannot be imported: the stock-file folder"), std::string::npos)
      << prompter.errors[0].second;
  EXPECT_NE(prompter.errors[0].second.find("could not be created"), std::string::npos);
  EXPECT_TRUE(w->startPage()->isVisible());
  EXPECT_FALSE(fs::exists(lists / "imported.inc"));
}

}  // namespace
}  // namespace zv

#include "start_page_qt_test.moc"
