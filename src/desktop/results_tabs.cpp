// The Trades, Sweep and Equity tabs, drawn on the chart surface in the palette's colours.
#include "desktop/results_tabs.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <numeric>
#include <optional>

#include "backtest/trade_tables.h"
#include "common/text_forms.h"
#include "desktop/qpainter_surface_qt.h"

namespace zv {

namespace {

// Converts a palette colour for the chart surface, which takes its colours as rgb values; the
// alpha of the QColor is dropped.
Colour colourOf(const QColor& c) { return rgb(c.red(), c.green(), c.blue()); }

ResultsColours paletteColours(const QPalette& p) {
  return {colourOf(p.color(QPalette::Base)), colourOf(p.color(QPalette::Text)), colourOf(p.color(QPalette::Mid))};
}

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The order here is the column numbering: the cases in tradeText and tradeNumber count from 0
// through this list, and columnCount is its size, so a new column needs all three changed
// together.
const QStringList kTradeColumns{"Symbol",    "Catalyst",   "Buy date",    "Buy price", "Shares",
                                "Sell date", "Sell price", "Profit/Loss", "End"};
// Position of "Profit/Loss" in kTradeColumns, counted from 0; it has to move when a column is put
// in before it.
constexpr int kProfitColumn = 7;

QString tradeText(const Trade& t, int column) {
  switch (column) {
    case 0:
      return qs(t.symbol);
    case 1:
      return catalystText(t.pass);
    case 2:
      return qs(isoDate(t.buyDate));
    case 3:
      return qs(formatGeneral(t.buyPrice));
    case 4:
      return QString::number(t.shares);
    case 5:
      // An open trade shows a blank sell date, while its sell price and profit are still written.
      return t.open() ? QString() : qs(isoDate(t.sellDate));
    case 6:
      return qs(formatGeneral(t.sellPrice));
    case kProfitColumn:
      return qs(formatMoney(t.profitLoss()));
    case 8:
      return tradeEndText(t.end);
    default:
      return {};
  }
}

// The value a numeric column sorts by; nullopt for the columns that sort by their text.
std::optional<double> tradeNumber(const Trade& t, int column) {
  // As text, 10 shares would sort before 9; as numbers 9 comes first. Whether a value comes back
  // depends on the column alone, never on the trade, and applySort relies on that.
  switch (column) {
    case 2:
      return t.buyDate.serial;
    case 3:
      return t.buyPrice;
    case 4:
      return static_cast<double>(t.shares);
    case 5:
      return t.sellDate.serial;
    case 6:
      return t.sellPrice;
    case kProfitColumn:
      return t.profitLoss();
    default:
      return std::nullopt;
  }
}

}  // namespace

// Keeps only the pointer, so the vector must stay alive and unchanged until the next call; null
// gives an empty table. The sort column chosen earlier is applied to the new trades too.
void TradesModel::setTrades(const std::vector<Trade>* trades) {
  beginResetModel();
  trades_ = trades;
  order_.resize(trades ? trades->size() : 0);
  // Starts from the report's own order, so that trades equal in the sort column stay in that order
  // after the stable sort.
  std::iota(order_.begin(), order_.end(), size_t{0});
  if (sortColumn_ >= 0) applySort();
  endResetModel();
}

// Goes from a shown row to its trade through order_: with order_ {2, 0, 1}, row 0 is trade 2. The
// result points into the vector given to setTrades and lives no longer than that.
const Trade* TradesModel::tradeAt(int row) const {
  if (!trades_ || row < 0 || row >= rowCount()) return nullptr;
  return &(*trades_)[order_[static_cast<size_t>(row)]];
}

int TradesModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells of a flat table have no children.
  return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int TradesModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(kTradeColumns.size());
}

QVariant TradesModel::data(const QModelIndex& index, int role) const {
  const Trade* t = tradeAt(index.row());
  if (!t) return {};
  if (role == Qt::DisplayRole) return tradeText(*t, index.column());
  if (role == Qt::TextAlignmentRole && index.column() == kProfitColumn)
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

QVariant TradesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= kTradeColumns.size())
    return QAbstractTableModel::headerData(section, orientation, role);
  return kTradeColumns[section];
}

// A column out of range, such as -1 for no sort column, leaves the order as it is. order_ changes
// only between the two signals, which tell an attached view to lay its rows out again.
void TradesModel::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= columnCount()) return;
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  sortColumn_ = column;
  sortOrder_ = order;
  applySort();
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Sorts the row numbers in order_, not the trades, which belong to the report and are const here.
void TradesModel::applySort() {
  if (!trades_) return;
  const std::vector<Trade>& trades = *trades_;
  const int column = sortColumn_;
  auto less = [&](size_t a, size_t b) {
    const std::optional<double> x = tradeNumber(trades[a], column);
    if (x) return *x < *tradeNumber(trades[b], column);
    return tradeText(trades[a], column) < tradeText(trades[b], column);
  };
  // Descending order swaps the arguments instead of negating the result, so equal trades still
  // compare as equal and keep their order: profits 5 (a), 5 (b), 9 become 9, 5 (a), 5 (b).
  if (sortOrder_ == Qt::AscendingOrder)
    std::stable_sort(order_.begin(), order_.end(), less);
  else
    std::stable_sort(order_.begin(), order_.end(), [&](size_t a, size_t b) { return less(b, a); });
}

// Draws the whole picture anew on an image of the widget's size and then copies it over, taking
// the palette's colours at each paint. Without a draw callback, or below 2 pixels either way,
// nothing is painted.
void ResultsPicture::paintEvent(QPaintEvent*) {
  if (!draw || width() < 2 || height() < 2) return;
  QPainterSurface surface(width(), height());
  draw(surface, paletteColours(palette()));
  QPainter(this).drawImage(0, 0, surface.image());
}

// Answers tool tip events from tipAt and hides a tip still showing when the point has none. Other
// events, and tool tips without a tipAt, go to QWidget.
bool ResultsPicture::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip && tipAt) {
    auto* help = static_cast<QHelpEvent*>(event);
    const std::string tip = tipAt(help->pos().x(), help->pos().y());
    if (tip.empty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), qs(tip), this);
    return true;
  }
  return QWidget::event(event);
}

void ResultsPicture::mousePressEvent(QMouseEvent* event) {
  if (clicked) clicked(static_cast<int>(event->position().x()), static_cast<int>(event->position().y()));
}

ResultsTabs::ResultsTabs(QWidget* report, QWidget* parent) : QTabWidget(parent) {
  setObjectName("ResultsTabs");
  addTab(report, "Report");
  trades_ = new QTableView(this);
  trades_->setObjectName("Trades");
  tradesModel_ = new TradesModel(trades_);
  trades_->setModel(tradesModel_);
  trades_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  trades_->setSelectionBehavior(QAbstractItemView::SelectRows);
  trades_->setSortingEnabled(true);
  trades_->verticalHeader()->hide();
  // Column widths from the first few hundred rows: measuring every trade of a big sweep's step
  // would hold the window up.
  trades_->horizontalHeader()->setResizeContentsPrecision(300);
  // This is tab 1, the index selectStep uses to change the title; a tab put in before it would get
  // that title instead.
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
  heatMap_->tipAt = [this](int x, int y) -> std::string {
    if (!report_) return {};
    // Lays the map out at the widget's present size, as the painting does, so that the cell found
    // is the one drawn under the pointer.
    const HeatMap map = heatMapOf(*report_);
    return heatMapCellText(map, heatMapCellAt(map, layoutHeatMap(map, heatMap_->width(), heatMap_->height()), x, y));
  };
  heatMap_->clicked = [this](int x, int y) {
    if (!report_) return;
    const HeatMap map = heatMapOf(*report_);
    const int step = heatMapCellAt(map, layoutHeatMap(map, heatMap_->width(), heatMap_->height()), x, y);
    // A click beside the cells gives a negative step and leaves the selection alone.
    if (step >= 0) selectStep(step);
  };
  equity_->draw = [this](Surface& s, const ResultsColours& c) { drawEquityCurve(s, equityOf(stepTrades()), c); };
  connect(trades_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    const Trade* trade = tradesModel_->tradeAt(index.row());
    if (trade && tradeOpened) tradeOpened(*trade);
  });
}

// Selects the last step: 11 of 12 steps, or -1 without any. The table's model points into the old
// report until selectStep has run, so no events may be handled between these lines.
void ResultsTabs::setReport(std::shared_ptr<const SweepReport> report) {
  report_ = std::move(report);
  stepReports_.clear();
  selectStep(report_ && !report_->steps.empty() ? static_cast<int>(report_->steps.size()) - 1 : -1);
}

void ResultsTabs::setStepReport(int step, std::shared_ptr<const SweepReport> stepReport) {
  if (!report_ || !stepReport || stepReport->steps.empty()) return;
  // Trades that come back after another step was selected are kept here and shown once their step
  // is selected again.
  stepReports_[step] = std::move(stepReport);
  if (step == step_) selectStep(step);
}

const SweepReport* ResultsTabs::stepReport() const {
  const auto at = stepReports_.find(step_);
  return at == stepReports_.end() ? nullptr : at->second.get();
}

const std::vector<Trade>& ResultsTabs::stepTrades() const {
  // Static because the model keeps the address of the returned vector after this call.
  static const std::vector<Trade> none;
  if (!report_ || step_ < 0 || step_ >= static_cast<int>(report_->steps.size())) return none;
  // A step's own report holds that one step first, whatever its number in the sweep; setStepReport
  // lets no report without steps in.
  if (const SweepReport* own = stepReport()) return own->steps.front().trades;
  return report_->steps[static_cast<size_t>(step_)].trades;
}

void ResultsTabs::selectStep(int step) {
  // Set before the fills, since both read step_.
  step_ = step;
  fillTrades();
  fillStatistics();
  if (report_ && step >= 0 && step < static_cast<int>(report_->steps.size())) {
    const SweepStep& s = report_->steps[static_cast<size_t>(step)].step;
    // Asks only while the step has no report of its own. When that arrives, setStepReport selects
    // the step again, and this test then keeps it from asking a second time.
    if (!report_->tradesKept && !stepReports_.contains(step) && stepTradesWanted) stepTradesWanted(step, s);
    setTabText(1, qs("Trades (stop loss " + formatGeneral(s.stopLossLimit) + ", RS days " +
                     std::to_string(s.rsDayCurr) + ")"));
  } else {
    setTabText(1, "Trades");
  }
  heatMap_->update();
  equity_->update();
}

void ResultsTabs::fillStatistics() {
  // Clears the old figures first, so that the table is empty when no step is selected.
  statistics_->setRowCount(0);
  if (!report_ || step_ < 0 || step_ >= static_cast<int>(report_->steps.size())) return;
  const SweepReport* own = stepReport();
  const auto rows =
      statisticsRows(own ? stepStatistics(*own, 0) : stepStatistics(*report_, static_cast<size_t>(step_)));
  statistics_->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    statistics_->setItem(r, 0, new QTableWidgetItem(qs(rows[static_cast<size_t>(r)].first)));
    statistics_->setItem(r, 1, new QTableWidgetItem(qs(rows[static_cast<size_t>(r)].second)));
  }
  statistics_->resizeColumnToContents(0);
}

void ResultsTabs::fillTrades() {
  tradesModel_->setTrades(&stepTrades());
  trades_->resizeColumnsToContents();
}

}  // namespace zv
