// The main window's symbol table (HotList) as the window tests read and drive it, in the rows
// it shows from the top.
#pragma once
#include <QAbstractItemModel>
#include <QFont>
#include <QItemSelectionModel>
#include <QTableView>
#include <string>

#include "support/qt_test_support.h"

namespace zv::test::hot_list {

inline QTableView* hotList(const QObject& w) { return test::child<QTableView>(w, "HotList"); }
inline int rowCountOf(const QTableView* t) { return t->model()->rowCount(); }
inline int currentRowOf(const QTableView* t) { return t->currentIndex().row(); }
// As a click on the row's symbol would make it current.
inline void setCurrentRowOf(QTableView* t, int row) { t->setCurrentIndex(t->model()->index(row, 0)); }
inline std::string textAt(const QTableView* t, int row, int column = 0) {
  return t->model()->index(row, column).data().toString().toStdString();
}
inline bool boldAt(const QTableView* t, int row) {
  return t->model()->index(row, 0).data(Qt::FontRole).value<QFont>().bold();
}
// The shown row of symbol, -1 when none.
inline int shownRowOf(const QTableView* t, const std::string& symbol) {
  for (int r = 0; r < rowCountOf(t); ++r)
    if (textAt(t, r) == symbol) return r;
  return -1;
}
inline int selectedRowCount(const QTableView* t) {
  return static_cast<int>(t->selectionModel()->selectedRows().size());
}

}  // namespace zv::test::hot_list
