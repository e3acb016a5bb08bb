// The batch window's progress during a sweep: each stock is read once for every step, so
// "Step k of N" advances with the stocks finished, and the stock count moves with them.
#include <gtest/gtest.h>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <sched.h>

#include <string>
#include <vector>

#include "desktop/main_window.h"
#include "desktop/sweep_window.h"
#include "support/main_window_support.h"
#include "support/qt_test_support.h"
#include "support/scripted_prompter.h"
#include "support/test_support.h"

namespace zv {
namespace {

using test::writeFile;

constexpr int kStocks = 12;

struct Library : test::DesktopLibrary {
  Library() {
    std::string list;
    for (int i = 0; i < kStocks; ++i) {
      const std::string symbol = "S" + std::to_string(i);
      writeFile(data / (symbol + ".txt"), test::swingingPriceFile(200 + 10 * i, 20 + i));
      list += symbol + "\r\n";
    }
    writeFile(data / "^ixic.txt", test::swingingPriceFile(400, 2000));
    writeFile(lists / "all.inc", list);
  }
};

// The texts the two labels showed, each change once, in order.
struct Observed {
  std::vector<std::string> steps, stocks;
  void record(const SweepWindow& form) {
    for (auto [seen, label] : {std::pair{&steps, form.stepCount()}, std::pair{&stocks, form.stockCount()}}) {
      const std::string text = label->text().toStdString();
      if (seen->empty() || seen->back() != text) seen->push_back(text);
    }
  }
};

class SweepProgressTest : public ::testing::Test {
 protected:
  Library lib;
  test::ScriptedPrompter prompter;

  std::unique_ptr<MainFrm> start() { return test::startMainWindow(lib.settings, &prompter); }

  // A sweep of 3 x 2 steps from the batch window, its labels observed as they change.
  Observed sweep(MainFrm& w, BatchTestWindow& form) {
    w.session().sweepRanges = SweepRanges{1, 2, 0.5, 5, 10, 5};
    Observed seen;
    form.progressShown = [&] { seen.record(form); };
    QTest::mouseClick(form.findChild<QPushButton*>("GoCommand"), Qt::LeftButton);
    EXPECT_TRUE(test::waitUntil([&] { return !w.runInProgress(); }));
    seen.record(form);
    form.progressShown = nullptr;
    return seen;
  }
};

TEST_F(SweepProgressTest, StepCountRisesWithTheStocksFinished) {
  auto w = start();
  ASSERT_EQ(w->session().hotList().size(), static_cast<size_t>(kStocks));
  w->handleKey(U'B');
  BatchTestWindow* form = w->batchTestForm();
  ASSERT_NE(form, nullptr);

  // On one core the stocks finish one by one: every step-equivalent is shown, in order.
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);  // the run's threads start from this one
  const Observed single = sweep(*w, *form);
  ASSERT_EQ(sched_setaffinity(0, sizeof(all), &all), 0);
  EXPECT_EQ(single.steps, (std::vector<std::string>{"Step 1 of 6", "Step 2 of 6", "Step 3 of 6", "Step 4 of 6",
                                                    "Step 5 of 6", "Step 6 of 6"}));
  std::vector<std::string> stocks;
  for (int i = 1; i <= kStocks; ++i) stocks.push_back(std::to_string(i) + "/" + std::to_string(kStocks));
  EXPECT_EQ(single.stocks, stocks);

  // On every core: from the first step to the last, never back.
  const Observed many = sweep(*w, *form);
  ASSERT_FALSE(many.steps.empty());
  EXPECT_EQ(many.steps.front(), "Step 1 of 6");
  EXPECT_EQ(many.steps.back(), "Step 6 of 6");
  for (size_t k = 1; k < many.steps.size(); ++k) EXPECT_LT(many.steps[k - 1], many.steps[k]);
  EXPECT_EQ(many.stocks.front(), "1/12");
  EXPECT_EQ(many.stocks.back(), "12/12");
  // The report is assembled at the end, the same on one core or all, drawing or not.
  ASSERT_TRUE(w->session().config.enableGraphUpdate);
  w->session().config.enableGraphUpdate = false;
  sweep(*w, *form);
  const std::string report = form->resultsText();
  const size_t second = report.find("Batch Testing", 1);
  ASSERT_NE(second, std::string::npos);
  const size_t third = report.find("Batch Testing", second + 1);
  ASSERT_NE(third, std::string::npos);
  const std::string firstReport = report.substr(0, second);
  EXPECT_EQ(report.substr(second, third - second), firstReport);
  EXPECT_EQ(report.substr(third), firstReport);
  EXPECT_NE(firstReport.find("Maximum profit = "), std::string::npos);
}

}  // namespace
}  // namespace zv
