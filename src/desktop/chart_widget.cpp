/*
 * Paints the stock chart and turns the mouse position into a day for listeners. The chart draws
 * into surface_, and paintEvent only copies that image, or the frame given to showFrame until
 * endFrames drops it, so moving the cross line needs no new chart drawing. While a frame or the
 * notice is showing, hovering finds no day. The StockRun is shared by reference and must outlive
 * the widget, whose destructor still reads it.
 */
#include "desktop/chart_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

#include "analysis/price_file.h"
#include "chart/stock_run.h"
#include "chart/view_window.h"

namespace zv {

ChartWidget::ChartWidget(StockRun& ctx, QWidget* parent)
    : QWidget(parent), ctx_(ctx), surface_(std::max(1, width()), std::max(1, height())), chart_(ctx, &surface_) {
  setObjectName("StockGraph");
  // Qt no longer clears the background, so paintEvent has to fill the whole rectangle itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(400, 240);
  setFocusPolicy(Qt::ClickFocus);
  // Without tracking, move events arrive only while a button is held.
  setMouseTracking(true);
  ctx_.overlays = &chart_;

  notice_ = new QLabel("Data Not Downloaded Yet", this);
  notice_->setObjectName("notDownloadedError");
  notice_->setAlignment(Qt::AlignCenter);
  notice_->setWordWrap(true);
  QFont font = notice_->font();
  font.setPointSizeF(font.pointSizeF() * 1.5);
  font.setBold(true);
  notice_->setFont(font);
  notice_->setStyleSheet("color: rgb(255, 255, 0); background: transparent;");
  notice_->setAttribute(Qt::WA_TransparentForMouseEvents);
  notice_->hide();
}

ChartWidget::~ChartWidget() {
  // Another chart may have registered itself since; only a pointer to this one is cleared, so that
  // it does not dangle.
  if (ctx_.overlays == &chart_) ctx_.overlays = nullptr;
}

void ChartWidget::setNoticeVisible(bool visible, const std::string& symbol) {
  // "Data Not Downloaded Yet" where the file is missing; what is wrong with it where it is not.
  if (visible) {
    std::string text = priceFileProblemText(ctx_.stock.series);
    if (!symbol.empty())
      text =
          ctx_.stock.series.problem == PriceFileProblem::Missing || ctx_.stock.series.problem == PriceFileProblem::None
              ? text + "\n" + symbol + ": there is no price file " + ctx_.stock.series.loadedFilePath
              : symbol + ": " + text;
    notice_->setText(QString::fromStdString(text));
  }
  notice_->setVisible(visible);
  if (visible) notice_->raise();
}

void ChartWidget::showFrame(const QImage& frame) {
  frame_ = frame;
  notice_->hide();
  update();
}

void ChartWidget::endFrames() {
  frame_ = QImage();
  update();
}

void ChartWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.fillRect(rect(), Qt::black);
  painter.drawImage(QPoint(0, 0), frame_.isNull() ? surface_.image() : frame_);
  // Over the picture, not in it: the surface stays as the chart drew it.
  if (crossX_ >= 0 && frame_.isNull()) {
    painter.setPen(QColor(160, 160, 160));
    painter.drawLine(crossX_, 0, crossX_, height() - 1);
  }
}

// Finds the shown day drawn nearest to x, however far away, and gives -1 only when no day is
// shown. The comparison is strict, so with days 0 and 1 at 10 and 20, x = 15 gives day 0.
int ChartWidget::dayAt(int x) const {
  const int shown = std::min(ctx_.view.dayCount, std::clamp(ctx_.stock.series.rowCount, 0, kMaxDays));
  int best = -1;
  int bestDistance = 0;
  for (int d = 0; d < shown; ++d) {
    const int distance = std::abs(priceX(chart_, dayPosition(ctx_.view, d)) - x);
    if (best < 0 || distance < bestDistance) {
      best = d;
      bestDistance = distance;
    }
  }
  return best;
}

void ChartWidget::mouseMoveEvent(QMouseEvent* event) {
  QWidget::mouseMoveEvent(event);
  const int day = notice_->isVisible() || !frame_.isNull() ? -1 : dayAt(event->position().toPoint().x());
  crossX_ = day < 0 ? -1 : priceX(chart_, dayPosition(ctx_.view, day));
  update();
  if (day >= 0)
    emit dayHovered(day);
  else
    emit hoverEnded();
}

void ChartWidget::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  crossX_ = -1;
  update();
  emit hoverEnded();
}

void ChartWidget::resizeEvent(QResizeEvent* event) {
  const int w = std::max(1, event->size().width());
  const int h = std::max(1, event->size().height());
  // Surface and layout take the new size before resized() goes out, so a listener that redraws the
  // chart then works with the final geometry.
  surface_.resize(w, h);
  layoutChart(chart_, w, h);
  notice_->setGeometry(0, 0, w, h);
  emit resized();
  update();
}

}  // namespace zv
