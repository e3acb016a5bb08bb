// The Trades, Sweep and Equity tabs, drawn on the chart surface in the palette's colours.
#include "desktop/results_tabs.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>

#include "backtest/trade_tables.h"
#include "common/text_forms.h"
#include "desktop/qpainter_surface_qt.h"

namespace zv {

namespace {

Colour colourOf(const QColor& c) { return rgb(c.red(), c.green(), c.blue()); }

ResultsColours paletteColours(const QPalette& p) {
  return {colourOf(p.color(QPalette::Base)), colourOf(p.color(QPalette::Text)), colourOf(p.color(QPalette::Mid))};
}

// A cell that sorts by its number, not its text.
class NumberItem : public QTableWidgetItem {
 public:
  NumberItem(const QString& text, double value) : QTableWidgetItem(text) { setData(Qt::UserRole, value); }
  bool operator<(const QTableWidgetItem& other) const override {
    return data(Qt::UserRole).toDouble() < other.data(Qt::UserRole).toDouble();
  }
};

QString qs(const std::string& s) { return QString::fromStdString(s); }

const QStringList kTradeColumns{"Symbol",    "Catalyst",   "Buy date",    "Buy price", "Shares",
                                "Sell date", "Sell price", "Profit/Loss", "End"};

}  // namespace

void ResultsPicture::paintEvent(QPaintEvent*) {
  if (!draw || width() < 2 || height() < 2) return;
  QPainterSurface surface(width(), height());
  draw(surface, paletteColours(palette()));
  QPainter(this).drawImage(0, 0, surface.image());
}

void ResultsPicture::mousePressEvent(QMouseEvent* event) {
  if (clicked) clicked(static_cast<int>(event->position().x()), static_cast<int>(event->position().y()));
}

ResultsTabs::ResultsTabs(QWidget* report, QWidget* parent) : QTabWidget(parent) {
  setObjectName("ResultsTabs");
  addTab(report, "Report");
  trades_ = new QTableWidget(0, static_cast<int>(kTradeColumns.size()), this);
  trades_->setObjectName("Trades");
  trades_->setHorizontalHeaderLabels(kTradeColumns);
  trades_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  trades_->setSelectionBehavior(QAbstractItemView::SelectRows);
  trades_->setSortingEnabled(true);
  trades_->verticalHeader()->hide();
  addTab(trades_, "Trades");
  heatMap_ = new ResultsPicture(this);
  heatMap_->setObjectName("SweepMap");
  addTab(heatMap_, "Sweep");
  equity_ = new ResultsPicture(this);
  equity_->setObjectName("Equity");
  addTab(equity_, "Equity");
  statistics_ = new QTableWidget(0, 2, this);
  statistics_->setObjectName("Statistics");
  statistics_->setHorizontalHeaderLabels({"Figure", "Value"});
  statistics_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  statistics_->verticalHeader()->hide();
  statistics_->horizontalHeader()->setStretchLastSection(true);
  addTab(statistics_, "Statistics");

  heatMap_->draw = [this](Surface& s, const ResultsColours& c) {
    if (!report_) return;
    HeatMap map = heatMapOf(*report_);
    map.selected = step_;
    drawHeatMap(s, map, c);
  };
  heatMap_->clicked = [this](int x, int y) {
    if (!report_) return;
    const HeatMap map = heatMapOf(*report_);
    const int step = heatMapCellAt(map, layoutHeatMap(map, heatMap_->width(), heatMap_->height()), x, y);
    if (step >= 0) selectStep(step);
  };
  equity_->draw = [this](Surface& s, const ResultsColours& c) { drawEquityCurve(s, equityOf(stepTrades()), c); };
  connect(trades_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
    const QTableWidgetItem* item = trades_->item(row, 0);
    if (!item || !tradeOpened) return;
    const auto& trades = stepTrades();
    const auto at = static_cast<size_t>(item->data(Qt::UserRole).toInt());
    if (at < trades.size()) tradeOpened(trades[at]);
  });
}

void ResultsTabs::setReport(std::shared_ptr<const SweepReport> report) {
  report_ = std::move(report);
  selectStep(report_ && !report_->steps.empty() ? static_cast<int>(report_->steps.size()) - 1 : -1);
}

const std::vector<Trade>& ResultsTabs::stepTrades() const {
  static const std::vector<Trade> none;
  if (!report_ || step_ < 0 || step_ >= static_cast<int>(report_->steps.size())) return none;
  return report_->steps[static_cast<size_t>(step_)].trades;
}

void ResultsTabs::selectStep(int step) {
  step_ = step;
  fillTrades();
  fillStatistics();
  if (report_ && step >= 0 && step < static_cast<int>(report_->steps.size())) {
    const SweepStep& s = report_->steps[static_cast<size_t>(step)].step;
    setTabText(1, qs("Trades (stop loss " + formatGeneral(s.stopLossLimit) + ", RS days " +
                     std::to_string(s.rsDayCurr) + ")"));
  } else {
    setTabText(1, "Trades");
  }
  heatMap_->update();
  equity_->update();
}

void ResultsTabs::fillStatistics() {
  statistics_->setRowCount(0);
  if (!report_ || step_ < 0 || step_ >= static_cast<int>(report_->steps.size())) return;
  const auto rows = statisticsRows(stepStatistics(*report_, static_cast<size_t>(step_)));
  statistics_->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    statistics_->setItem(r, 0, new QTableWidgetItem(qs(rows[static_cast<size_t>(r)].first)));
    statistics_->setItem(r, 1, new QTableWidgetItem(qs(rows[static_cast<size_t>(r)].second)));
  }
  statistics_->resizeColumnToContents(0);
}

void ResultsTabs::fillTrades() {
  const auto& trades = stepTrades();
  trades_->setSortingEnabled(false);
  trades_->setRowCount(static_cast<int>(trades.size()));
  for (int r = 0; r < static_cast<int>(trades.size()); ++r) {
    const Trade& t = trades[static_cast<size_t>(r)];
    auto* symbol = new QTableWidgetItem(qs(t.symbol));
    symbol->setData(Qt::UserRole, r);  // the trade, whatever the sorting
    trades_->setItem(r, 0, symbol);
    trades_->setItem(r, 1, new QTableWidgetItem(catalystText(t.pass)));
    trades_->setItem(r, 2, new NumberItem(qs(isoDate(t.buyDate)), t.buyDate.serial));
    trades_->setItem(r, 3, new NumberItem(qs(formatGeneral(t.buyPrice)), t.buyPrice));
    trades_->setItem(r, 4, new NumberItem(QString::number(t.shares), t.shares));
    trades_->setItem(r, 5, new NumberItem(t.open() ? QString() : qs(isoDate(t.sellDate)), t.sellDate.serial));
    trades_->setItem(r, 6, new NumberItem(qs(formatGeneral(t.sellPrice)), t.sellPrice));
    auto* profit = new NumberItem(qs(formatMoney(t.profitLoss())), t.profitLoss());
    profit->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    trades_->setItem(r, 7, profit);
    trades_->setItem(r, 8, new QTableWidgetItem(tradeEndText(t.end)));
  }
  trades_->setSortingEnabled(true);
  trades_->resizeColumnsToContents();
}

}  // namespace zv
