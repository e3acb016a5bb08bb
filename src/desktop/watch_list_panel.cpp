/*
 * Shows the watch lists in a drop-down above the symbols of the chosen one and turns the user's
 * input into two callbacks, listChosen and symbolChosen. Keyboard moves report through the
 * row-change signal, mouse clicks through an event filter on the list's viewport, so that one
 * click is not reported twice. The methods that fill or select block the widgets' signals, which
 * keeps the owner's own updates from coming back as choices. A callback that has not been set is
 * skipped. Filling the symbols forgets the bold row, so the owner marks it afterwards.
 */
#include "desktop/watch_list_panel.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace zv {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

WatchListPanel::WatchListPanel(QWidget* parent) : QGroupBox("Watch List", parent) {
  setObjectName("WatchListFrame");
  setFixedWidth(180);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  listBox_ = new QComboBox(this);
  listBox_->setObjectName("IncListBox");
  listBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  symbols_ = new QListWidget(this);
  symbols_->setObjectName("HotList");
  symbols_->setUniformItemSizes(true);
  layout->addWidget(listBox_);
  layout->addWidget(symbols_, 1);

  // Qt emits activated only for the user's choice, even of the entry already current. The focus
  // then moves to the symbols, so the arrow keys walk the new list.
  connect(listBox_, &QComboBox::activated, this, [this](int) {
    if (listChosen) listChosen();
    symbols_->setFocus();
  });
  // A mouse press changes the current row while the button is still down; that case is left to the
  // event filter, which acts on the release.
  connect(symbols_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0 && QApplication::mouseButtons() == Qt::NoButton && symbolChosen) symbolChosen(row);
  });
  // The viewport, not the list widget itself, receives the mouse events of an item view.
  symbols_->viewport()->installEventFilter(this);
}

bool WatchListPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == symbols_->viewport() && event->type() == QEvent::MouseButtonRelease) {
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    if (symbols_->itemAt(at))
      QTimer::singleShot(0, this, [this] {
        // Runs from the event loop, after the list has handled the release itself, and takes the
        // row that is current by then. The list may have been emptied meanwhile, hence the check.
        if (symbols_->currentRow() >= 0 && symbolChosen) symbolChosen(symbols_->currentRow());
      });
  }
  // The event is only watched; returning true would keep the release from the list.
  return false;
}

void WatchListPanel::showLists(const std::vector<std::string>& names, const std::string& chosen) {
  const QSignalBlocker block(listBox_);
  listBox_->clear();
  for (const std::string& name : names) listBox_->addItem(qs(name));
  // findText gives -1 for an unknown name, which leaves the drop-down with nothing chosen.
  listBox_->setCurrentIndex(listBox_->findText(qs(chosen)));
}

void WatchListPanel::chooseFirstList() {
  if (listBox_->count() == 0) return;
  const QSignalBlocker block(listBox_);
  listBox_->setCurrentIndex(0);
}

int WatchListPanel::chosenIndex() const { return listBox_->currentIndex(); }

std::string WatchListPanel::chosenList() const {
  return listBox_->currentIndex() < 0 ? std::string() : listBox_->currentText().toStdString();
}

int WatchListPanel::listCount() const { return listBox_->count(); }

void WatchListPanel::showSymbols(const std::vector<std::string>& symbols) {
  const QSignalBlocker block(symbols_);
  symbols_->clear();
  // The old row number would point at an unrelated symbol in the new list.
  markedRow_ = -1;
  for (const std::string& symbol : symbols) symbols_->addItem(qs(symbol));
}

int WatchListPanel::symbolCount() const { return symbols_->count(); }

std::string WatchListPanel::symbolAt(int row) const {
  const QListWidgetItem* item = symbols_->item(row);
  return item ? item->text().toStdString() : std::string();
}

// MatchFixedString compares the whole text without regard to case; of several equal entries the
// first row counts.
int WatchListPanel::rowOf(const std::string& symbol) const {
  const QList<QListWidgetItem*> rows = symbols_->findItems(qs(symbol), Qt::MatchFixedString);
  return rows.isEmpty() ? -1 : symbols_->row(rows.front());
}

void WatchListPanel::selectRow(int row) {
  const QSignalBlocker block(symbols_);
  symbols_->setCurrentRow(row);
}

void WatchListPanel::clearSelection() { symbols_->clearSelection(); }

// Visits the old row, then the new one: going from 2 to 5 makes row 2 plain and row 5 bold. Row -1
// has no item and is passed over, and when both are the same row it stays bold.
void WatchListPanel::markShownRow(int row) {
  // The selection stays where the user put it.
  for (int r : {markedRow_, row}) {
    if (QListWidgetItem* item = symbols_->item(r)) {
      QFont font = item->font();
      font.setBold(r == row);
      item->setFont(font);
    }
  }
  markedRow_ = row;
}

void WatchListPanel::setChoicesEnabled(bool enabled) {
  listBox_->setEnabled(enabled);
  symbols_->setEnabled(enabled);
}

void WatchListPanel::focusSymbols() { symbols_->setFocus(); }

}  // namespace zv
