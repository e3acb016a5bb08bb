// The chart surface of the main window (StockGraph): owns the QPainter surface of the
// context it shows and holds the notice of a stock that could not be read ("Data Not Downloaded Yet").
#pragma once
#include <QImage>
#include <QLabel>
#include <QWidget>

#include "chart/chart.h"
#include "desktop/qpainter_surface_qt.h"

namespace zv {

struct StockRun;

class ChartWidget : public QWidget {
  Q_OBJECT
 public:
  // Makes this widget's chart the overlays of ctx for the widget's lifetime.
  explicit ChartWidget(StockRun& ctx, QWidget* parent = nullptr);
  ~ChartWidget() override;

  QPainterSurface& surface() { return surface_; }
  StockChart& stockChart() { return chart_; }
  QLabel* notice() const { return notice_; }
  // symbol: the one that could not be read, named in the notice; empty for none.
  void setNoticeVisible(bool visible, const std::string& symbol = {});
  // While a run draws its stocks elsewhere: show its latest picture instead of the surface.
  void showFrame(const QImage& frame);
  void endFrames();
  bool showingFrames() const { return !frame_.isNull(); }
  QSize sizeHint() const override { return {900, 560}; }
  // The shown day nearest to x in the panes (0 = the newest); -1 when no day is shown.
  int dayAt(int x) const;

 signals:
  // The mouse moved over the day shown (dayAt), or left the chart.
  void dayHovered(int day);
  void hoverEnded();
  // The surface has the new size and the chart layout follows it: redraw now.
  void resized();
  // The wheel or a drag scrolled or zoomed the chart's span: redraw now.
  void spanChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  StockRun& ctx_;
  QPainterSurface surface_;
  StockChart chart_;
  QLabel* notice_;
  QImage frame_;
  bool drawn() const { return !notice_->isVisible() && frame_.isNull(); }
  // The cross-hair and the hovered day at the mouse position at.
  void hoverAt(QPoint at);
  int crossX_ = -1;  // the cross-hair over the day under the mouse; -1: none
  int crossY_ = -1;
  int crossDay_ = -1;
  // A drag with the left button: where it started and the span then.
  int dragX_ = -1;
  ChartSpan dragSpan_;
  int wheelAngle_ = 0;  // eighths of a degree not yet a whole step
};

}  // namespace zv
