// WatchListFrame: the main window's drop-down of the watch lists (IncListBox) over the table of
// the list chosen (HotList): a row per symbol with its figures, sortable by any column, the stock
// on screen in bold. It tells of the user's choices and leaves what they do to its owner; nothing
// it is told to show counts as a choice. Rows are the list's own rows whatever the table's order.
#pragma once
#include <QGroupBox>
#include <functional>
#include <string>
#include <vector>

#include "app/list_figures.h"

class QComboBox;
class QSortFilterProxyModel;
class QTableView;

namespace zv {

class WatchListPanel : public QGroupBox {
 public:
  explicit WatchListPanel(QWidget* parent = nullptr);

  // The names into the drop-down, the entry chosen selected (none when there is no such entry).
  void showLists(const std::vector<std::string>& names, const std::string& chosen);
  void chooseFirstList();
  int chosenIndex() const;         // -1 when none is chosen
  std::string chosenList() const;  // empty when none is chosen
  int listCount() const;

  // The symbols, no row marked, their figures empty; the table keeps its sorting.
  void showSymbols(const std::vector<std::string>& symbols);
  // The figures of rows first .. first + figures.size() - 1.
  void showFigures(int first, const std::vector<ListFigures>& figures);
  // The rows from the top of the table as it is sorted now.
  std::vector<int> rowsInOrder() const;
  int symbolCount() const;
  std::string symbolAt(int row) const;
  int rowOf(const std::string& symbol) const;  // in letters of either case; -1 when absent
  void selectRow(int row);
  void clearSelection();
  // The stock on screen in bold; -1: it is not in the list.
  void markShownRow(int row);
  // While a run over the list goes the user chooses neither list nor symbol.
  void setChoicesEnabled(bool enabled);
  void focusSymbols();

  QComboBox* listBox() const { return listBox_; }
  QTableView* symbolList() const { return table_; }

  std::function<void()> listChosen;
  // A row chosen with the keys as it becomes current, with the mouse when the button is released
  // (so that a click on the current row chooses it again).
  std::function<void(int row)> symbolChosen;
  // The table's order changed: a sort, or figures that moved rows under one.
  std::function<void()> orderChanged;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QComboBox* listBox_;
  class Model;
  int viewRow(int row) const;
  int listRow(int viewRow) const;

  QTableView* table_;
  Model* model_;
  QSortFilterProxyModel* sorted_;
};

}  // namespace zv
