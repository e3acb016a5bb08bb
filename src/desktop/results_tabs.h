// The batch window's results beside its report: the trades of a step, the sweep's heat map and
// the equity curve and the statistics; a click on a heat-map cell selects that step for the other two.
#pragma once
#include <QAbstractTableModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "backtest/sweep_run.h"
#include "chart/results_charts.h"

namespace zv {

// A results picture drawn on the chart surface in the palette's colours, at the widget's size.
class ResultsPicture : public QWidget {
  Q_OBJECT
 public:
  explicit ResultsPicture(QWidget* parent) : QWidget(parent) {}
  // Draws onto a surface of the widget's size.
  std::function<void(Surface& surface, const ResultsColours& colours)> draw;
  std::function<void(int x, int y)> clicked;
  // The tool tip at (x, y); empty: none.
  std::function<std::string(int x, int y)> tipAt;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
};

// A step's trades as a table, read from the report where they are kept: a row's texts are made
// when the view shows it, so a step of many thousand trades costs nothing to show. Sorted by a
// column's value (numbers and dates as numbers), equal values keeping their order.
class TradesModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;
  void setTrades(const std::vector<Trade>* trades);
  // The trade of a row, whatever the sorting; null outside the table.
  const Trade* tradeAt(int row) const;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void sort(int column, Qt::SortOrder order) override;

 private:
  void applySort();

  const std::vector<Trade>* trades_ = nullptr;
  std::vector<size_t> order_;  // row -> trade
  int sortColumn_ = -1;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

class ResultsTabs : public QTabWidget {
  Q_OBJECT
 public:
  // report: the text report, the first tab.
  ResultsTabs(QWidget* report, QWidget* parent);
  void setReport(std::shared_ptr<const SweepReport> report);
  // The step the Trades and Equity tabs show (the last one after a run).
  void selectStep(int step);
  int selectedStep() const { return step_; }
  const SweepReport* report() const { return report_.get(); }
  QTableView* trades() const { return trades_; }
  const TradesModel* tradesModel() const { return tradesModel_; }
  ResultsPicture* heatMap() const { return heatMap_; }
  ResultsPicture* equity() const { return equity_; }
  QTableWidget* statistics() const { return statistics_; }
  // A double-clicked trade: its symbol and buy date.
  std::function<void(const Trade& trade)> tradeOpened;
  // A sweep too big to keep its trades: a step selected asks for them; they come back as a
  // one-step report of that step's values (setStepReport).
  std::function<void(int step, const SweepStep& values)> stepTradesWanted;
  void setStepReport(int step, std::shared_ptr<const SweepReport> stepReport);

 private:
  void fillTrades();
  void fillStatistics();
  const std::vector<Trade>& stepTrades() const;

  // The report of the step shown, when its trades were run again for it; null otherwise.
  const SweepReport* stepReport() const;

  std::shared_ptr<const SweepReport> report_;
  std::map<int, std::shared_ptr<const SweepReport>> stepReports_;  // of a report that kept no trades
  int step_ = -1;
  QTableView* trades_;
  TradesModel* tradesModel_;
  ResultsPicture* heatMap_;
  ResultsPicture* equity_;
  QTableWidget* statistics_;
};

}  // namespace zv
