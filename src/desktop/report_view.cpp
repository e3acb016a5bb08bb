/*
 * Keeps a growing text report and shows it as a scrolling list of lines that can be selected and
 * copied. ReportStore holds the bytes in a temporary file, or in memory when that fails, with the
 * offset of each line's start, all under one lock. ReportLines presents the store as a list model,
 * and ReportView paints only the rows in sight. Appending does not notify the view: follow() must
 * be called to pick up new lines, and reset() to begin a new report with a fresh store.
 */
#include "desktop/report_view.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace zv {

// tmpfile returns null when it cannot create a file; the store then works from memory_ alone. The
// file is removed by the system when closed.
ReportStore::ReportStore() : file_(std::tmpfile()) {}

ReportStore::~ReportStore() {
  if (file_) std::fclose(file_);
}

// The index and size_ are updated after the bytes are stored, under the same lock, so a reader
// never sees a line whose bytes are still to come.
void ReportStore::append(std::string_view text) {
  if (text.empty()) return;
  std::lock_guard<std::mutex> hold(lock_);
  if (file_) {
    if (std::fseek(file_, 0, SEEK_END) != 0 || std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
      // A full disk: what is written so far stays readable, the rest is kept in memory.
      std::fflush(file_);
      // size_ does not yet count the new text, so a partly written piece is left out here and the
      // whole text is appended to memory_ below.
      memory_ = readLocked(0, size_);
      std::fclose(file_);
      file_ = nullptr;
    }
  }
  if (!file_) memory_.append(text);
  for (size_t i = 0; i < text.size(); ++i) {
    // A line starts with its first byte, not with the newline before it. If size_ is 10 after a
    // newline, appending "x\ny" records starts 10 and 12; a closing newline opens no empty line.
    if (lineEnded_) starts_.push_back(size_ + i);
    lineEnded_ = text[i] == '\n';
  }
  size_ += text.size();
}

int ReportStore::lineCount() const {
  std::lock_guard<std::mutex> hold(lock_);
  return static_cast<int>(starts_.size());
}

// The caller must hold lock_; taking it here would lock the mutex twice. The range is from
// inclusive to to exclusive. Reading moves the file position, which is why append seeks to the end
// each time.
std::string ReportStore::readLocked(uint64_t from, uint64_t to) const {
  if (to <= from) return {};
  if (!file_) return memory_.substr(from, to - from);
  std::string bytes(to - from, '\0');
  std::fflush(file_);
  if (fseeko(file_, static_cast<off_t>(from), SEEK_SET) != 0) return {};
  // A short read shortens the result instead of leaving zero bytes at its end.
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file_));
  return bytes;
}

std::string ReportStore::line(int row) const {
  std::lock_guard<std::mutex> hold(lock_);
  if (row < 0 || static_cast<size_t>(row) >= starts_.size()) return {};
  const auto at = static_cast<size_t>(row);
  // A line ends where the next one starts, and the last one at size_, so it may still be
  // incomplete. A row out of range gives an empty string.
  std::string text = readLocked(starts_[at], at + 1 < starts_.size() ? starts_[at + 1] : size_);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
}

std::string ReportStore::text() const {
  std::lock_guard<std::mutex> hold(lock_);
  return readLocked(0, size_);
}

uint64_t ReportStore::size() const {
  std::lock_guard<std::mutex> hold(lock_);
  return size_;
}

ReportLines::ReportLines(int tabWidth, QObject* parent)
    : QAbstractListModel(parent), tabWidth_(tabWidth), store_(std::make_shared<ReportStore>()) {}

// A new store is made instead of emptying the old one: a writer still holding the old pointer goes
// on writing there without mixing into the new report.
std::shared_ptr<ReportStore> ReportLines::reset() {
  beginResetModel();
  store_ = std::make_shared<ReportStore>();
  rows_ = 0;
  endResetModel();
  return store_;
}

// rows_ is the count the views were told, which may lag behind the store. Going from 3 to 5 lines
// announces rows 3 to 4, and rows_ must change between the begin and end calls. Returns true only
// when lines were added.
bool ReportLines::follow() {
  const int now = store_->lineCount();
  if (now == rows_) {
    // The last line may have grown.
    if (rows_ > 0) emit dataChanged(index(rows_ - 1), index(rows_ - 1));
    return false;
  }
  if (rows_ > 0) emit dataChanged(index(rows_ - 1), index(rows_ - 1));
  beginInsertRows({}, rows_, now - 1);
  rows_ = now;
  endInsertRows();
  return true;
}

QString ReportLines::shownLine(int row) const {
  QString text = QString::fromStdString(store_->line(row));
  if (!text.contains(QLatin1Char('\t'))) return text;
  // The report's columns line up at its tab stops.
  QString shown;
  shown.reserve(text.size() + qsizetype{4} * tabWidth_);
  // With a tab width of 8, "ab\tc" gets 6 spaces and puts c in column 8; a tab already on a stop
  // adds a full 8.
  for (const QChar c : text) {
    if (c == QLatin1Char('\t'))
      shown += QString(tabWidth_ - static_cast<int>(shown.size() % tabWidth_), QLatin1Char(' '));
    else
      shown += c;
  }
  return shown;
}

int ReportLines::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

// The bound is rows_, not the store's count, so lines not yet announced stay hidden.
QVariant ReportLines::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_) return {};
  return shownLine(index.row());
}

ReportView::ReportView(int tabWidth, QWidget* parent)
    : QAbstractScrollArea(parent), lines_(new ReportLines(tabWidth, this)) {
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  setFocusPolicy(Qt::StrongFocus);
  setBackgroundRole(QPalette::Base);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  connect(lines_, &QAbstractItemModel::modelReset, this, [this] {
    // The selected row numbers belong to the old report, so the selection is dropped with it.
    anchor_ = current_ = -1;
    updateScrollBars();
    viewport()->update();
  });
  updateScrollBars();
}

int ReportView::lineHeight() const { return std::max(1, fontMetrics().height()); }

// Counts whole rows only, and at least one, so that page steps and ranges stay usable in a tiny
// window.
int ReportView::rowsInSight() const { return std::max(1, viewport()->height() / lineHeight()); }

// Clamped to existing rows, so a drag past either end selects up to the first or last one. An
// empty list also gives 0, so callers check for rows first.
int ReportView::rowAt(int y) const {
  const int row = verticalScrollBar()->value() + y / lineHeight();
  return std::clamp(row, 0, std::max(0, lines_->rowCount() - 1));
}

void ReportView::updateScrollBars() {
  const int rows = lines_->rowCount(), sight = rowsInSight();
  // With 100 rows and 30 in sight the bar runs from 0 to 70, the highest first row that still
  // fills the view.
  verticalScrollBar()->setRange(0, std::max(0, rows - sight));
  verticalScrollBar()->setPageStep(sight);
  verticalScrollBar()->setSingleStep(1);
  const int width = widest_ * fontMetrics().horizontalAdvance(QLatin1Char('M')) + 8;
  horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
  horizontalScrollBar()->setSingleStep(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 4);
}

QString ReportView::shownText() const {
  QString text;
  const int rows = lines_->rowCount();
  // Tells whether the last line is finished, since the model's lines come without their newline.
  const bool ended = lines_->store()->text().ends_with('\n');
  for (int r = 0; r < rows; ++r) {
    text += lines_->shownLine(r);
    // Every line but a last one still without its end.
    if (r + 1 < rows || ended) text += QLatin1Char('\n');
  }
  return text;
}

void ReportView::follow() {
  QScrollBar* bar = verticalScrollBar();
  // Must be read before updateScrollBars raises the maximum. The view then follows new lines only
  // if it stood at the end, and a reader who scrolled up keeps the place.
  const bool atEnd = bar->value() == bar->maximum();
  const bool grew = lines_->follow();
  updateScrollBars();
  if (grew && atEnd) bar->setValue(bar->maximum());
  viewport()->update();
}

void ReportView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const int height = lineHeight(), first = verticalScrollBar()->value(), left = 4 - horizontalScrollBar()->value();
  // One row more than fits, to paint the row cut off at the bottom.
  const int last = std::min(lines_->rowCount(), first + rowsInSight() + 1);
  const int ascent = fontMetrics().ascent();
  const int widestBefore = widest_;
  for (int row = first; row < last; ++row) {
    const int y = (row - first) * height;
    const bool selected = anchor_ >= 0 && row >= selectionStart() && row <= selectionEnd();
    if (selected) painter.fillRect(0, y, viewport()->width(), height, palette().highlight());
    painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QString text = lines_->shownLine(row);
    // The widest line is learned only from rows painted so far, so the horizontal range can grow
    // while scrolling; the bars are updated after the loop, once the new width is known.
    widest_ = std::max(widest_, static_cast<int>(text.size()));
    painter.drawText(left, y + ascent, text);
  }
  if (widest_ != widestBefore) updateScrollBars();
}

void ReportView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollBars();
}

void ReportView::mousePressEvent(QMouseEvent* event) {
  if (lines_->rowCount() == 0) return;
  const int row = rowAt(static_cast<int>(event->position().y()));
  // Shift keeps the anchor: a click on row 5 and a Shift-click on row 9 select 5 to 9. A plain
  // click starts again with that single row.
  if (!(event->modifiers() & Qt::ShiftModifier) || anchor_ < 0) anchor_ = row;
  current_ = row;
  viewport()->update();
}

void ReportView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton) || anchor_ < 0) return;
  current_ = rowAt(static_cast<int>(event->position().y()));
  viewport()->update();
}

void ReportView::keyPressEvent(QKeyEvent* event) {
  // The rows selected, as the view shows them.
  if (event->matches(QKeySequence::Copy)) {
    // Without a selection the clipboard keeps its content.
    if (anchor_ < 0) return;
    QStringList rows;
    for (int row = selectionStart(); row <= selectionEnd(); ++row) rows << lines_->shownLine(row);
    QApplication::clipboard()->setText(rows.join(QLatin1Char('\n')));
    return;
  }
  if (event->matches(QKeySequence::SelectAll) && lines_->rowCount() > 0) {
    anchor_ = 0;
    current_ = lines_->rowCount() - 1;
    viewport()->update();
    return;
  }
  QScrollBar* bar = verticalScrollBar();
  // The view has no cursor row, so these keys scroll and leave the selection unchanged, by the
  // steps updateScrollBars set.
  switch (event->key()) {
    case Qt::Key_Up:
      bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
      return;
    case Qt::Key_Down:
      bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
      return;
    case Qt::Key_PageUp:
      bar->triggerAction(QAbstractSlider::SliderPageStepSub);
      return;
    case Qt::Key_PageDown:
      bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
      return;
    case Qt::Key_Home:
      bar->setValue(0);
      return;
    case Qt::Key_End:
      bar->setValue(bar->maximum());
      return;
    default:
      QAbstractScrollArea::keyPressEvent(event);
  }
}

}  // namespace zv
