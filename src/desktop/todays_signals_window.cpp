/*
 * Shows the day's buy signals in a table and runs the scan that finds them. open() first tries the
 * result already stored for today; failing that, it offers the lists that can be scanned, while
 * scan() goes ahead without asking. Both meet in runScan(), which hands the work to the host's
 * list run and, once that ends, logs the failures, sets the status text, shows the window and
 * posts the tray notices. Stored and fresh results alike pass through show(), which makes the
 * window when there is none and otherwise refills the one that is open.
 */
#include "desktop/todays_signals_window.h"

#include <QHeaderView>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "app/prompter.h"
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
  // A double-click or Enter on a row.
  connect(table_, &QTableWidget::activated, this, [this](const QModelIndex& index) {
    // Column 1 is the symbol in the cell order that setSignals() writes; the two must change
    // together.
    const QTableWidgetItem* item = table_->item(index.row(), 1);
    if (item && stockOpened) stockOpened(item->text().toStdString());
  });
  resize(520, 360);
}

void TodaysSignalsWindow::setSignals(const TodaysSignals& found) {
  setWindowTitle(QString::fromStdString("Today's Signals - " + formatShortDate(found.day)));
  // The row count follows the new result, so rows left from a longer earlier one disappear; the
  // loop below then replaces the items of the rows that stay.
  table_->setRowCount(static_cast<int>(found.found.size()));
  for (int r = 0; r < table_->rowCount(); ++r) {
    const TodaysSignal& s = found.found[static_cast<size_t>(r)];
    // The order has to match the header labels set in the constructor, and the five entries match
    // the column loop's bound.
    const std::string cells[] = {s.list, s.signal.symbol, formatShortDate(s.signal.signalDate),
                                 formatGeneral(s.signal.stopBuy), formatGeneral(s.signal.stopLoss)};
    for (int c = 0; c < 5; ++c) table_->setItem(r, c, new QTableWidgetItem(QString::fromStdString(cells[c])));
  }
  table_->resizeColumnsToContents();
}

// As a child of owner this object is destroyed with it, and it keeps only references to host and
// owner, so both must outlive its use of them.
TodaysSignalsShow::TodaysSignalsShow(ListRunHost& host, QWidget& owner,
                                     std::function<void(const std::string&)> stockOpened,
                                     std::function<void(const std::string&)> status)
    : QObject(&owner), host_(host), owner_(owner), stockOpened_(std::move(stockOpened)), status_(std::move(status)) {}

void TodaysSignalsShow::show(const TodaysSignals& found) {
  // window_ is a QPointer: closing the window deletes it (WA_DeleteOnClose) and the pointer turns
  // null, so the next call builds and places a new one. A window still open keeps its position.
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
  // On failure why receives the reason, which ends up in the status text below.
  const auto found = readTodaysSignals(host_.session().config.incFilePath, datePart(currentDateTime()), &why);
  if (found) {
    status_({});
    show(*found);
    return;
  }
  const std::vector<std::string> daily = autoDownloadListNames(host_.session().config);
  const std::string& current = host_.session().hotListName();
  // choices and lists grow in step, so the position of the chosen text is also the position of the
  // lists to scan.
  std::vector<std::string> choices;
  std::vector<std::vector<std::string>> lists;
  if (!daily.empty()) {
    std::string names;
    for (const std::string& name : daily) names += (names.empty() ? "" : ", ") + name;
    choices.push_back("The daily download's lists (" + names + ")");
    lists.push_back(daily);
  }
  // A list without symbols is not offered, as there would be nothing to scan.
  if (!current.empty() && !host_.session().hotList().empty()) {
    choices.push_back("The current list (" + current + ")");
    lists.push_back({current});
  }
  const std::string none = "No signals for today yet (" + why + ")";
  if (choices.empty()) {
    status_(none + ": they are found after the daily download, or with zorvanes-cli signals --run");
    return;
  }
  const auto answer = host_.prompter().choose("Today's Signals", "No signals for today yet. Scan now:", choices, false);
  // A dismissed prompt is treated as an answer that matches no choice: both give end() and leave
  // only the status message.
  const auto chosen = answer ? std::find(choices.begin(), choices.end(), *answer) : choices.end();
  if (chosen == choices.end()) {
    status_(none);
    return;
  }
  status_("Scanning for today's signals...");
  // With no daily lists, for example, the current list is entry 0 of both vectors, so the offset 0
  // picks it.
  runScan(lists[static_cast<size_t>(chosen - choices.begin())]);
}

void TodaysSignalsShow::scan(const std::vector<std::string>& lists) {
  // The setting governs only this automatic route; a scan the user asks for through open() goes
  // ahead whatever it says.
  if (!host_.session().config.signalsAfterDownload || lists.empty()) return;
  runScan(lists);
}

void TodaysSignalsShow::runScan(const std::vector<std::string>& lists) {
  Session& session = host_.session();
  // The run works on its own copy of the settings, so a change made in the session meanwhile does
  // not reach it. The index series is not copied but captured by reference, so it has to stay in
  // place until the run ends.
  auto config = std::make_shared<const Config>(session.config);
  // Shared by the two callbacks: the work fills it and the finish handler reads it, after
  // runScan() itself has returned.
  auto found = std::make_shared<TodaysSignals>();
  // Fixed before the start, so a scan that runs past midnight still belongs to the day it began.
  const Date day = datePart(currentDateTime());
  const IndexSeries& index = session.index;
  const bool started = host_.startListRun(
      [=, &index](const RunOptions& options) {
        *found = scanAndKeepTodaysSignals(lists, *config, index, day, options);
      },
      {},
      [this, found](const std::string& error) {
        // An error of the run itself joins the scan's own failures, so it is logged with them and
        // can appear in the status text.
        if (!error.empty()) found->failures.push_back(error);
        for (const std::string& failure : found->failures)
          host_.session().log.logEvent(LogKind::Error, "Today's signals: " + failure);
        host_.offerNewWatchLists();
        // One signal gives "1 buy signal today", none gives "0 buy signals today". Only the first
        // failure is appended; the log holds them all.
        status_(std::to_string(found->found.size()) + (found->found.size() == 1 ? " buy signal" : " buy signals") +
                " today" + (found->failures.empty() ? std::string() : "; " + found->failures.front()));
        show(*found);
        if (QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages()) {
          auto* tray = new QSystemTrayIcon(owner_.windowIcon(), this);
          tray->show();
          for (const std::string& notice : todaysSignalsNotices(*found))
            tray->showMessage("Today's Signals", QString::fromStdString(notice));
          // The icon must outlast this handler for its messages to be seen, so it is removed 30
          // seconds later; each finished scan makes its own.
          QTimer::singleShot(30000, tray, &QObject::deleteLater);
        }
      });
  if (!started) session.log.logEvent(LogKind::Error, "Today's signals were not scanned: another run was going");
}

}  // namespace zv
