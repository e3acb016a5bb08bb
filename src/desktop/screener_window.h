// formYahooScreener: the screener's criteria and file name, and the progress of a request,
// which runs on a thread of its own so that the window stays responsive while pages arrive.
#pragma once
#include <QWidget>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "analysis/relative_strength.h"
#include "screener/choices.h"
#include "screener/results.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace zv {

struct Config;
class LibraryScreenPanel;
class Prompter;

class ScreenerWindow : public QWidget {
  Q_OBJECT
 public:
  // Over owner, which it hides while it is shown; config is read at each request, and
  // listsMayHaveChanged runs when the window closes, or openList with the watch list the library
  // screen saved last in the list folder. The library screen reads its stocks with index (none:
  // without relative strength).
  ScreenerWindow(QWidget& owner, const Config& config, Prompter& prompter, std::function<void()> listsMayHaveChanged,
                 const IndexSeries* index = nullptr, std::function<void(const std::string& name)> openList = {});
  ~ScreenerWindow() override;  // cancels a request and waits for its thread

  int pageSize = 20;  // results on one page of the screener

  // Every control back on "Any" and the bar emptied; the file name stays.
  void Reset();
  // The position chosen in every control, in query order.
  ScreenerSelection selection() const;
  std::string ConstructParams() const;
  std::string ConstructURL() const;
  // Starts the request of the chosen criteria for the file in textFileName.
  void ProcessRequest();
  bool requestRunning() const { return running_; }
  // The second source, "This library".
  LibraryScreenPanel& libraryScreen() { return *libraryScreen_; }

  // The buttons.
  void buttonBrowse();
  void buttonProcess();
  void buttonQuit();

 protected:
  // Any way of leaving the screener shows the main window again and relists the watch lists.
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildWindow(const IndexSeries& index);
  void buildServicePage(QWidget* page);
  void InitIndustry();
  void InitIndexMem();
  void InitSharePrice();
  void InitAvgShareVol();
  void InitMarketCap();
  void InitDividendYield();
  void Init1YrStockPerf();
  void InitBetaVolatility();
  void InitSalesRevenue();
  void InitProfitMargin();
  void InitPriceEarningsRatio();
  void InitPriceBookRatio();
  void InitPriceSalesRatio();
  void InitPEGRatio();
  void InitEst1YrEPSGrowth();
  void InitEst5YrEPSGrowth();
  void InitAvgAnalystRec();
  void fillControl(std::string_view key);
  void setBars(int count);
  void requestFinished(unsigned request, const ScreenerResult& result);
  void cancelRequest();

  QWidget& owner_;
  const Config& config_;
  Prompter& prompter_;
  std::function<void()> listsMayHaveChanged_;
  std::function<void(const std::string&)> openList_;
  IndexSeries noIndex_;
  QTabWidget* tabSource_ = nullptr;
  LibraryScreenPanel* libraryScreen_ = nullptr;
  std::string listToOpen_;                            // the library screen's last list saved in the list folder
  std::array<QWidget*, kCriterionCount> controls_{};  // in query order; the first is listIndustry
  QListWidget* listIndustry_ = nullptr;
  QLineEdit* textFileName_ = nullptr;
  QLabel* labelProgress_ = nullptr;
  QLabel* labelProgressBack_ = nullptr;
  QPushButton* buttonProcess_ = nullptr;

  std::thread worker_;
  std::shared_ptr<std::atomic<bool>> cancel_;
  bool running_ = false;
  unsigned request_ = 0;  // which request a queued call belongs to
};

// The menu entry "Sc&reener": hides the main window and shows the screener, created on first use
// and kept for the run so that its choices stay between openings.
void showScreener(QWidget& owner, const Config& config, Prompter& prompter,
                  const std::function<void()>& listsMayHaveChanged, const IndexSeries* index = nullptr,
                  const std::function<void(const std::string& name)>& openList = {});

}  // namespace zv
