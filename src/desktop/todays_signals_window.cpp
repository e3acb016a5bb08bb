#include "desktop/todays_signals_window.h"

#include <QHeaderView>
#include <QVBoxLayout>

#include "common/text_forms.h"

namespace zv {

TodaysSignalsWindow::TodaysSignalsWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("TodaysSignals");
  setWindowTitle("Today's Signals");
  table_ = new QTableWidget(0, 5, this);
  table_->setObjectName("Signals");
  table_->setHorizontalHeaderLabels({"List", "Symbol", "Signal date", "Stop buy", "Stop loss"});
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->verticalHeader()->hide();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(table_);
  connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
    const QTableWidgetItem* item = table_->item(row, 1);
    if (item && stockOpened) stockOpened(item->text().toStdString());
  });
  resize(520, 360);
}

void TodaysSignalsWindow::setSignals(const TodaysSignals& found) {
  setWindowTitle(QString::fromStdString("Today's Signals - " + formatShortDate(found.day)));
  table_->setRowCount(static_cast<int>(found.found.size()));
  for (int r = 0; r < table_->rowCount(); ++r) {
    const TodaysSignal& s = found.found[static_cast<size_t>(r)];
    const std::string cells[] = {s.list, s.signal.symbol, formatShortDate(s.signal.signalDate),
                                 formatGeneral(s.signal.stopBuy), formatGeneral(s.signal.stopLoss)};
    for (int c = 0; c < 5; ++c) table_->setItem(r, c, new QTableWidgetItem(QString::fromStdString(cells[c])));
  }
  table_->resizeColumnsToContents();
}

}  // namespace zv
