/*
 * Shows the day's buy signals in a table and runs the scan that finds them. scan starts the work
 * on the host's run controller and passes the result to show when it ends; open reads signals
 * already kept and passes them to the same show. The window deletes itself on close, and a
 * QPointer tells show when it has to make a new one.
 */
#include "desktop/todays_signals_window.h"

#include <QHeaderView>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "app/session.h"
#include "common/text_forms.h"
#include "desktop/list_run_host.h"
#include "desktop/window_placement.h"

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
    // Column 1 holds the symbol, whichever cell of the row was clicked.
    const QTableWidgetItem* item = table_->item(row, 1);
    if (item && stockOpened) stockOpened(item->text().toStdString());
  });
  resize(520, 360);
}

// Replaces the whole table: setRowCount drops surplus rows, and setItem takes ownership of each
// new item and deletes the one it replaces. The order of cells must match the header labels.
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

TodaysSignalsShow::TodaysSignalsShow(ListRunHost& host, QWidget& owner,
                                     std::function<void(const std::string&)> stockOpened,
                                     std::function<void(const std::string&)> status)
    : QObject(&owner), host_(host), owner_(owner), stockOpened_(std::move(stockOpened)), status_(std::move(status)) {}

void TodaysSignalsShow::show(const TodaysSignals& found) {
  // A window still open is filled again where it stands; after a close window_ is null and the
  // callback and placement are set up anew.
  if (!window_) {
    window_ = new TodaysSignalsWindow(&owner_);
    window_->setAttribute(Qt::WA_DeleteOnClose);
    window_->stockOpened = stockOpened_;
    placeOverOwner(window_, &owner_);
  }
  window_->setSignals(found);
  window_->show();
  window_->raise();
}

void TodaysSignalsShow::open() {
  std::string why;
  const auto found = readTodaysSignals(host_.session().config.incFilePath, datePart(currentDateTime()), &why);
  if (!found) {
    status_("No signals for today yet (" + why +
            "): they are found after the daily download, or with zorvanes-cli signals --run");
    return;
  }
  status_({});
  show(*found);
}

void TodaysSignalsShow::scan(const std::vector<std::string>& lists) {
  Session& session = host_.session();
  if (!session.config.signalsAfterDownload || lists.empty()) return;
  auto config = std::make_shared<const Config>(session.config);
  auto found = std::make_shared<TodaysSignals>();
  const Date day = datePart(currentDateTime());
  // Read by the run without a copy, so it must stay unchanged until the end. The callback uses
  // this, so this object has to last as long.
  const IndexSeries& index = session.index;
  const bool started = host_.startListRun(
      [=, &index](const RunOptions& options) {
        *found = scanAndKeepTodaysSignals(lists, *config, index, day, options);
      },
      {},
      [this, found](const std::string& error) {
        // An error of the run itself joins the failures of the scan, so one loop logs them all.
        // The window is shown even then, with whatever was found.
        if (!error.empty()) found->failures.push_back(error);
        for (const std::string& failure : found->failures)
          host_.session().log.logEvent(LogKind::Error, "Today's signals: " + failure);
        host_.offerNewWatchLists();
        show(*found);
        if (QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages()) {
          auto* tray = new QSystemTrayIcon(owner_.windowIcon(), this);
          tray->show();
          for (const std::string& notice : todaysSignalsNotices(*found))
            tray->showMessage("Today's Signals", QString::fromStdString(notice));
          // The icon has to stay while its notices are up, so it is deleted 30 seconds later. With
          // tray as the context, the call lapses if the icon is gone sooner.
          QTimer::singleShot(30000, tray, &QObject::deleteLater);
        }
      });
  // The scan is not queued or tried again; the log entry is its only trace.
  if (!started) session.log.logEvent(LogKind::Error, "Today's signals were not scanned: another run was going");
}

}  // namespace zv
