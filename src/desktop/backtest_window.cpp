/*
 * Shows the log of a back-test as read-only text under a line of figures. The two setters fill
 * separate widgets, so either can be called without the other.
 */
#include "desktop/backtest_window.h"

#include <QFontDatabase>
#include <QVBoxLayout>

#include "common/text.h"

namespace zv {

QString logText(const std::string& log) {
  // dropCarriageReturns edits its argument in place, so it gets a copy and the caller's log keeps
  // its CR LF line ends.
  std::string text = log;
  dropCarriageReturns(text);
  return QString::fromStdString(text);
}

BackTestWindow::BackTestWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("BackTestForm");
  setWindowTitle("Back Test");
  summary_ = new QLabel(this);
  summary_->setObjectName("Summary");
  summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  summary_->setWordWrap(true);
  results_ = new QPlainTextEdit(this);
  results_->setObjectName("Results");
  results_->setReadOnly(true);
  results_->setLineWrapMode(QPlainTextEdit::NoWrap);
  results_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(summary_);
  layout->addWidget(results_);
  resize(560, 480);
}

void BackTestWindow::setLog(const std::string& log) { results_->setPlainText(logText(log)); }

void BackTestWindow::setStatistics(const BackTestStats& stats, bool periodOnly) {
  // A period-only header is built from the first row alone, as "label: value", so statisticsRows
  // must put the period first and never return an empty list.
  const auto rows = statisticsRows(stats);
  summary_->setText(QString::fromStdString(periodOnly ? rows.front().first + ": " + rows.front().second
                                                      : statisticsSummaryLine(stats)));
}

}  // namespace zv
