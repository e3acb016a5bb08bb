// "Today's Signals": the buy signals the live scan found after the daily download, one row each;
// a double-click opens the stock. TodaysSignalsShow runs that scan for the main window.
#pragma once
#include <QPointer>
#include <QTableWidget>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "app/todays_signals.h"

namespace zv {

class ListRunHost;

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

// The scan after the daily download on the host's run controller, kept in the list folder; the
// window, made on first use, shows the day's signals; the tray gives one notice per list where
// the desktop can post one. A failure goes to the debug log.
class TodaysSignalsShow : public QObject {
 public:
  // owner: the window's; stockOpened: a double-click on a row; status: the status bar's message.
  TodaysSignalsShow(ListRunHost& host, QWidget& owner, std::function<void(const std::string&)> stockOpened,
                    std::function<void(const std::string&)> status);
  // The scan over lists, unless the setting signalsAfterDownload is off or there are none.
  void scan(const std::vector<std::string>& lists);
  // Trade > Today's Signals: the signals found today, read back from their file; with none yet,
  // the offer to scan now the daily download's lists or the current one.
  void open();
  TodaysSignalsWindow* window() const { return window_; }  // null until shown

 private:
  void show(const TodaysSignals& found);
  void runScan(const std::vector<std::string>& lists);

  ListRunHost& host_;
  QWidget& owner_;
  std::function<void(const std::string&)> stockOpened_;
  std::function<void(const std::string&)> status_;
  QPointer<TodaysSignalsWindow> window_;
};

}  // namespace zv
