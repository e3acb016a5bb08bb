// "Today's Signals": the buy signals the live scan found after the daily download, one row each;
// a double-click opens the stock.
#pragma once
#include <QTableWidget>
#include <QWidget>
#include <functional>
#include <string>

#include "app/todays_signals.h"

namespace zv {

class TodaysSignalsWindow : public QWidget {
  Q_OBJECT
 public:
  explicit TodaysSignalsWindow(QWidget* parent = nullptr);
  void setSignals(const TodaysSignals& found);
  QTableWidget* table() const { return table_; }
  std::function<void(const std::string& symbol)> stockOpened;

 private:
  QTableWidget* table_;
};

}  // namespace zv
