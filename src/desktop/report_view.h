// A sweep's report, which can run to hundreds of megabytes: its bytes go to a temporary file as
// the run writes them, with an index of where each line starts, and the view reads only the
// lines it shows. Nothing holds the whole text.
#pragma once
#include <QAbstractListModel>
#include <QAbstractScrollArea>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// The report's text as the core wrote it (CR LF line ends), written from the run's threads and
// read from the window's.
class ReportStore {
 public:
  ReportStore();
  ~ReportStore();
  ReportStore(const ReportStore&) = delete;
  ReportStore& operator=(const ReportStore&) = delete;

  void append(std::string_view text);
  // Lines so far; the last one may still be growing.
  int lineCount() const;
  // Line row without its line end.
  std::string line(int row) const;
  std::string text() const;
  uint64_t size() const;

 private:
  std::string readLocked(uint64_t from, uint64_t to) const;

  mutable std::mutex lock_;
  std::FILE* file_;  // null when no temporary file could be made: the text is then kept in memory
  std::string memory_;
  uint64_t size_ = 0;
  std::vector<uint64_t> starts_;  // where each line starts
  bool lineEnded_ = true;         // the next byte starts a line
};

// The lines of a store as a list, tabs expanded to the report's tab stops.
class ReportLines : public QAbstractListModel {
  Q_OBJECT
 public:
  ReportLines(int tabWidth, QObject* parent);
  // A new, empty store (the old one stays with any run still writing to it).
  std::shared_ptr<ReportStore> reset();
  const std::shared_ptr<ReportStore>& store() const { return store_; }
  // Takes in the lines the store has gained; true when there were any.
  bool follow();
  QString shownLine(int row) const;
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  int tabWidth_;
  std::shared_ptr<ReportStore> store_;
  int rows_ = 0;
};

// The view paints only the rows in sight, so that its cost does not grow with the report (a list
// view lays out every row on each insertion). Rows are selected with the mouse (Shift extends)
// and copied with the copy key.
class ReportView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  ReportView(int tabWidth, QWidget* parent);
  ReportLines* lines() const { return lines_; }
  // Everything shown, one line each ending in LF (the last as the store has it).
  QString shownText() const;
  // Takes in the lines the store has gained, keeping the end in sight when it was.
  void follow();
  // The rows selected, first and last; -1 when none.
  int selectionStart() const { return std::min(anchor_, current_); }
  int selectionEnd() const { return std::max(anchor_, current_); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  int lineHeight() const;
  int rowsInSight() const;
  int rowAt(int y) const;
  void updateScrollBars();

  ReportLines* lines_;
  int anchor_ = -1, current_ = -1;
  int widest_ = 80;  // characters of the widest row painted so far
};

}  // namespace zv
