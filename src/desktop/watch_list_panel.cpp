/*
 * Puts a drop-down of lists over a sortable table and keeps two row numberings apart. Model holds
 * symbols and figures in list order, a proxy sorts over it, and viewRow() and listRow() convert
 * between them, so callers deal in list rows only. The user's choices and changes of order leave
 * through the callbacks. Methods that change the drop-down or the current row block the signals of
 * the object concerned, so that showing something is not reported as a choice. Keyboard choices
 * come from the change of current row, mouse choices from the button release caught in
 * eventFilter().
 */
#include "desktop/watch_list_panel.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QMouseEvent>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <limits>

namespace zv {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// A role of its own lets the proxy sort by value while the cells show formatted text.
constexpr int kSortRole = Qt::UserRole;

}  // namespace

// The list's symbols and their figures, in list order; the table sorts a proxy over it.
class WatchListPanel::Model : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  // symbols_ and figures_ keep the same length, which lets data() index both with one row. The
  // mark is dropped because its row number belonged to the old list.
  void reset(const std::vector<std::string>& symbols) {
    beginResetModel();
    symbols_ = symbols;
    figures_.assign(symbols.size(), {});
    marked_ = -1;
    endResetModel();
  }
  void setFigures(int first, const std::vector<ListFigures>& figures) {
    // Figures past the end are cut off: with 10 rows, first 8 and 5 figures, last is min(13, 10) -
    // 1 = 9 and two are copied. Empty figures, or a first beyond the last row, make last smaller
    // than first and change nothing.
    const int last = std::min(first + static_cast<int>(figures.size()), rowCount({})) - 1;
    if (first < 0 || last < first) return;
    std::copy_n(figures.begin(), last - first + 1, figures_.begin() + first);
    // Starts at column 1, as new figures leave the symbols alone; under a sort this signal is what
    // makes the proxy move the rows.
    emit dataChanged(index(first, 1), index(last, kListColumnCount - 1));
  }
  void mark(int row) {
    // Both rows are announced, the one losing the bold font and the one gaining it; -1 stands for
    // no row and is skipped.
    const int before = std::exchange(marked_, row);
    for (int r : {before, row})
      if (r >= 0 && r < rowCount({})) emit dataChanged(index(r, 0), index(r, kListColumnCount - 1), {Qt::FontRole});
  }
  const std::string& symbol(int row) const { return symbols_[static_cast<size_t>(row)]; }

  int rowCount(const QModelIndex& parent) const override {
    // A valid parent means a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(symbols_.size());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : kListColumnCount; }

  QVariant data(const QModelIndex& at, int role) const override {
    if (!at.isValid()) return {};
    const auto row = static_cast<size_t>(at.row());
    const auto column = static_cast<ListColumn>(at.column());
    switch (role) {
      case Qt::DisplayRole:
        return column == ListColumn::Symbol ? qs(symbols_[row]) : qs(listFigureText(figures_[row], column));
      // Figures are compared as numbers, so 9 sorts before 10, where their texts would sort the
      // other way round. Symbols are compared in upper case, so letter case does not affect their
      // order.
      case kSortRole: {
        if (column == ListColumn::Symbol) return qs(symbols_[row]).toUpper();
        // A row without the figure sorts below every row with one.
        return listFigure(figures_[row], column).value_or(-std::numeric_limits<double>::infinity());
      }
      case Qt::TextAlignmentRole:
        return column == ListColumn::Symbol ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                            : QVariant(Qt::AlignRight | Qt::AlignVCenter);
      case Qt::FontRole: {
        if (at.row() != marked_) return {};
        QFont font;
        font.setBold(true);
        return font;
      }
      default:
        return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return QString(listColumnTitle(static_cast<ListColumn>(section)));
  }

 private:
  std::vector<std::string> symbols_;
  std::vector<ListFigures> figures_;
  int marked_ = -1;
};

WatchListPanel::WatchListPanel(QWidget* parent) : QGroupBox("Watch List", parent) {
  setObjectName("WatchListFrame");
  setFixedWidth(340);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  listBox_ = new QComboBox(this);
  listBox_->setObjectName("IncListBox");
  listBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  model_ = new Model(this);
  sorted_ = new QSortFilterProxyModel(this);
  sorted_->setSourceModel(model_);
  sorted_->setSortRole(kSortRole);
  sorted_->setDynamicSortFilter(true);
  table_ = new QTableView(this);
  table_->setObjectName("HotList");
  table_->setModel(sorted_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setTabKeyNavigation(false);
  table_->setWordWrap(false);
  table_->setShowGrid(false);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 4);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  table_->horizontalHeader()->setSortIndicatorShown(true);
  // Section -1 means no sort column. It has to be set before sorting is enabled, because enabling
  // sorts at once by the current indicator; this way the table starts in list order.
  table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  table_->setSortingEnabled(true);
  layout->addWidget(listBox_);
  layout->addWidget(table_, 1);

  // activated comes only from the user, also when the same entry is picked again. Focus then moves
  // to the table, ready for the arrow keys.
  connect(listBox_, &QComboBox::activated, this, [this](int) {
    if (listChosen) listChosen();
    table_->setFocus();
  });
  connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current, const QModelIndex&) {
            const int row = listRow(current.row());
            // With a mouse button down the change is not reported here; the release does it,
            // otherwise one click would choose the row twice.
            if (row >= 0 && QApplication::mouseButtons() == Qt::NoButton && symbolChosen) symbolChosen(row);
          });
  // The proxy emits this both when the user sorts and when changed figures move rows.
  connect(sorted_, &QAbstractItemModel::layoutChanged, this, [this] {
    if (orderChanged) orderChanged();
  });
  // Mouse events of a table arrive at its viewport, so a filter on the table itself would not see
  // the release.
  table_->viewport()->installEventFilter(this);
}

bool WatchListPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == table_->viewport() && event->type() == QEvent::MouseButtonRelease) {
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    // A release over the empty area below the rows chooses nothing.
    if (table_->indexAt(at).isValid())
      QTimer::singleShot(0, this, [this] {
        // Runs from the event loop, after the table has handled the release itself, so the current
        // row is settled when it is read.
        const int row = listRow(table_->currentIndex().row());
        if (row >= 0 && symbolChosen) symbolChosen(row);
      });
  }
  // The event is only observed; returning true would keep it from the table.
  return false;
}

// List row to table row, -1 when out of range. With the list ZED, ABC, MOP sorted upwards by
// symbol, viewRow(0) is 2 and listRow(0) is 1.
int WatchListPanel::viewRow(int row) const {
  if (row < 0 || row >= model_->rowCount({})) return -1;
  return sorted_->mapFromSource(model_->index(row, 0)).row();
}

int WatchListPanel::listRow(int viewRow) const {
  if (viewRow < 0) return -1;
  return sorted_->mapToSource(sorted_->index(viewRow, 0)).row();
}

void WatchListPanel::showLists(const std::vector<std::string>& names, const std::string& chosen) {
  const QSignalBlocker block(listBox_);
  listBox_->clear();
  for (const std::string& name : names) listBox_->addItem(qs(name));
  // findText() gives -1 for a name that is not there, which leaves the drop-down with no entry
  // chosen.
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
  const QSignalBlocker block(table_->selectionModel());
  model_->reset(symbols);
  // A reset does not arrive as layoutChanged, so the new order is announced by hand.
  if (orderChanged) orderChanged();
}

void WatchListPanel::showFigures(int first, const std::vector<ListFigures>& figures) {
  // The current row stays the current row when the figures move it under a sort.
  const QSignalBlocker block(table_->selectionModel());
  // Only the selection model is silenced; if rows move, the proxy's layoutChanged still reaches
  // orderChanged.
  model_->setFigures(first, figures);
}

// Lists the list rows from top to bottom of the table: for ZED, ABC, MOP sorted upwards by symbol
// that is 1, 2, 0.
std::vector<int> WatchListPanel::rowsInOrder() const {
  std::vector<int> rows;
  const int count = sorted_->rowCount();
  rows.reserve(static_cast<size_t>(count));
  for (int r = 0; r < count; ++r) rows.push_back(listRow(r));
  return rows;
}

int WatchListPanel::symbolCount() const { return model_->rowCount({}); }

std::string WatchListPanel::symbolAt(int row) const {
  return row >= 0 && row < model_->rowCount({}) ? model_->symbol(row) : std::string();
}

// Searches in list order, so the first of several equal symbols wins, whatever the table's
// sorting.
int WatchListPanel::rowOf(const std::string& symbol) const {
  const QString wanted = qs(symbol);
  for (int r = 0; r < model_->rowCount({}); ++r)
    if (qs(model_->symbol(r)).compare(wanted, Qt::CaseInsensitive) == 0) return r;
  return -1;
}

void WatchListPanel::selectRow(int row) {
  const QSignalBlocker block(table_->selectionModel());
  const int at = viewRow(row);
  if (at < 0) {
    // Drops the current row as well as the selection, whereas clearSelection() leaves the current
    // row in place.
    table_->selectionModel()->clear();
    return;
  }
  table_->selectionModel()->setCurrentIndex(sorted_->index(at, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  table_->scrollTo(sorted_->index(at, 0));
}

void WatchListPanel::clearSelection() { table_->clearSelection(); }

void WatchListPanel::markShownRow(int row) { model_->mark(row); }

void WatchListPanel::setChoicesEnabled(bool enabled) {
  listBox_->setEnabled(enabled);
  table_->setEnabled(enabled);
}

void WatchListPanel::focusSymbols() { table_->setFocus(); }

}  // namespace zv
