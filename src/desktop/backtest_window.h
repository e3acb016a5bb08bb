// BackTestForm: the log of the last back-test of the stock on screen.
#pragma once
#include <QLabel>
#include <QPlainTextEdit>
#include <QWidget>
#include <string>

#include "backtest/backtest_stats.h"

namespace zv {

class BackTestWindow : public QWidget {
  Q_OBJECT
 public:
  explicit BackTestWindow(QWidget* parent = nullptr);
  // Replaces the text by the log (CR LF line ends, as the core writes it).
  void setLog(const std::string& log);
  // The header above the log: the period tested and the main figures (only the period for a
  // signal run, which trades nothing).
  void setStatistics(const BackTestStats& stats, bool periodOnly);
  QPlainTextEdit* results() const { return results_; }
  QLabel* summary() const { return summary_; }

 private:
  QLabel* summary_;
  QPlainTextEdit* results_;
};

// The log with its CR LF line ends turned into LF.
QString logText(const std::string& log);

}  // namespace zv
