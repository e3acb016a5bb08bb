// InfoBox: the company data of the stock on screen, from the company database, under its symbol.
#pragma once
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>
#include <string>

namespace zv {

// What the company database holds for a symbol; the defaults are what a symbol without a row shows.
struct CompanyInfo {
  std::string symbol;  // the stock these are of
  std::string summary = "Not yet downloaded";
  double rsRank = 0;
  double epsRank = 0;
  std::string industry = "N/A";
  std::string exchange = "N/A";
  std::string name;
};

class StockDataStore;

// GetStockData of symbol into the panel's values (an empty symbol: the defaults).
CompanyInfo companyInfoFor(StockDataStore& store, const std::string& symbol);

class InfoPanelWidget : public QWidget {
  Q_OBJECT
 public:
  explicit InfoPanelWidget(QWidget* parent = nullptr);
  void setInfo(const CompanyInfo& info);

 private:
  QLabel* symbol_;
  QLabel* companyName_;
  QLineEdit* exchange_;
  QLineEdit* industry_;
  QLineEdit* epsRank_;
  QLineEdit* rsRank_;
  QPlainTextEdit* summary_;
};

}  // namespace zv
