/*
 * Draws chart lines, boxes and text into an in-memory image, or for a while through another
 * painter, and writes images as PNG. Drawing calls fetch their painter from painter(), which
 * starts one on first use and keeps it until endPainting. Whatever replaces, clears or hands out
 * the image ends that painter first. The pen last set is remembered to spare Qt calls, so code
 * that changes the painter's pen directly must reset painterPenWidth_.
 */
#include "desktop/qpainter_surface_qt.h"

#include <QBuffer>
#include <QByteArray>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <algorithm>
#include <cstdlib>

#include "platform/file_system.h"

namespace zv {

namespace {
QColor toQColor(Colour c) { return QColor(redOf(c), greenOf(c), blueOf(c)); }

// Far beyond any picture, small enough that no size computed from it overflows.
int bounded(int v) { return std::clamp(v, -(1 << 20), 1 << 20); }

// A size in pixels keeps labels equally high at any screen resolution; the style hint picks a
// substitute when the named font is absent.
QFont chartFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(11);
  font.setStyleHint(QFont::SansSerif);
  // Lines stay aliased, but small labels read better smoothed.
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}
}  // namespace

// Sizes below 1 are raised to 1, because QImage makes a null image of an empty size and nothing
// can be painted on that.
QPainterSurface::QPainterSurface(int width, int height)
    : image_(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32), font_(chartFont()) {
  image_.fill(Qt::black);
}

QPainterSurface::~QPainterSurface() { endPainting(); }

int QPainterSurface::scaleWidth() const { return image_.width(); }
int QPainterSurface::scaleHeight() const { return image_.height(); }

// The painter has to end before the image under it is replaced. The pen width and font carry over
// to the new image.
void QPainterSurface::resize(int width, int height) {
  endPainting();
  image_ = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
  image_.fill(Qt::black);
}

// A new painter starts with Qt's defaults, so hints, brush and font are set each time one is made.
// The pen is left to setPen, which does not trust its memory while painter_ is null.
QPainter& QPainterSurface::painter() {
  if (target_) return *target_;
  if (!painter_) {
    painter_ = std::make_unique<QPainter>(&image_);
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::TextAntialiasing, true);
    painter_->setBrush(Qt::NoBrush);
    painter_->setFont(font_);
  }
  return *painter_;
}

// Const so that image() can call it, which is why painter_ is mutable. Calling it with no painter
// running does nothing.
void QPainterSurface::endPainting() const {
  if (painter_) {
    painter_->end();
    painter_.reset();
  }
}

const QImage& QPainterSurface::image() const {
  endPainting();
  return image_;
}

void QPainterSurface::setFont(const QFont& font) {
  font_ = font;
  if (painter_) painter_->setFont(font_);
}

// Ending the image's own painter leaves painter_ null, so setPen sets the pen on every call while
// target is in use. The target's state and this surface's pen width are put back afterwards, so
// changes made by draw do not leak out.
void QPainterSurface::drawOn(QPainter& target, const std::function<void(Surface&)>& draw) {
  endPainting();
  const int savedWidth = penWidth_;
  target.save();
  target.setRenderHint(QPainter::Antialiasing, false);
  target.setBrush(Qt::NoBrush);
  target.setFont(font_);
  target_ = &target;
  painterPenWidth_ = 0;  // the target's pen is set afresh
  draw(*this);
  target_ = nullptr;
  painterPenWidth_ = 0;
  penWidth_ = savedWidth;
  target.restore();
}

void QPainterSurface::clear() {
  endPainting();
  image_.fill(Qt::black);
}

// Widths stay at 1 or more, which lets painterPenWidth_ = 0 mean that no known pen is set.
void QPainterSurface::setPenWidth(int width) { penWidth_ = width < 1 ? 1 : width; }
int QPainterSurface::penWidth() const { return penWidth_; }

void QPainterSurface::setPen(Colour colour) {
  if (painter_ && penColour_ == colour && painterPenWidth_ == penWidth_) return;
  penColour_ = colour;
  painterPenWidth_ = penWidth_;
  QPen pen(toQColor(colour));
  pen.setWidth(penWidth_);
  // A cosmetic pen keeps its width in device pixels even if the target painter is scaled.
  pen.setCosmetic(true);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  painter().setPen(pen);
}

// Nearly every chart line is horizontal or vertical: those are filled as rectangles, both end
// points included and the pen's width centred on the line, which is several times faster than
// stroking them and keeps them exact.
void QPainterSurface::fillSpan(int x1, int y1, int x2, int y2, Colour colour, int extend) {
  // With pen width 3, (10,20) to (50,20) fills x 10 to 50 and y 19 to 21. With extend 1 it fills x
  // 9 to 51, covering the vertical sides' width at both ends. The end points may come in either
  // order.
  x1 = bounded(x1), y1 = bounded(y1), x2 = bounded(x2), y2 = bounded(y2);
  const int before = penWidth_ / 2;
  QRect r;
  if (x1 == x2)
    r = QRect(x1 - before, std::min(y1, y2), penWidth_, std::abs(y2 - y1) + 1);
  else
    r = QRect(std::min(x1, x2) - extend * before, y1 - before, std::abs(x2 - x1) + 1 + extend * (penWidth_ - 1),
              penWidth_);
  painter().fillRect(r, toQColor(colour));
}

void QPainterSurface::line(int x1, int y1, int x2, int y2, Colour colour) {
  if (x1 == x2 || y1 == y2) {
    fillSpan(x1, y1, x2, y2, colour, 0);
    return;
  }
  setPen(colour);
  painter().drawLine(bounded(x1), bounded(y1), bounded(x2), bounded(y2));
}

void QPainterSurface::rectangle(int x1, int y1, int x2, int y2, Colour colour) {
  // The horizontal sides reach over the vertical ones so the corners are filled.
  fillSpan(x1, y1, x2, y1, colour, 1);
  fillSpan(x1, y2, x2, y2, colour, 1);
  fillSpan(x1, y1, x1, y2, colour, 0);
  fillSpan(x2, y1, x2, y2, colour, 0);
}

void QPainterSurface::fillRectangle(int x1, int y1, int x2, int y2, Colour colour) {
  // Both corners are included and may come in any order: (10,10) and (19,14) fill 10 by 5 pixels.
  x1 = bounded(x1), y1 = bounded(y1), x2 = bounded(x2), y2 = bounded(y2);
  painter().fillRect(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2))),
                     toQColor(colour));
}

void QPainterSurface::text(int x, int y, std::string_view text, Colour colour) {
  if (text.empty()) return;
  QPainter& p = painter();
  p.setPen(toQColor(colour));
  painterPenWidth_ = 0;  // the line pen must be set again
  // The caller's y is the top of the text, but drawText expects the baseline, hence the ascent.
  p.drawText(bounded(x), bounded(y) + p.fontMetrics().ascent(),
             QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

int QPainterSurface::textWidth(std::string_view text) const {
  return QFontMetrics(font_).horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

int QPainterSurface::textHeight() const { return QFontMetrics(font_).height(); }

// The picture is encoded in memory first, so a failed encoding touches no file. The format is PNG
// whatever the path's suffix, and error may be null.
bool savePng(const QImage& image, const std::string& path, std::string* error) {
  if (path.empty()) {
    if (error) *error = "no file name for the picture";
    return false;
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (image.isNull() || !image.save(&buffer, "PNG")) {
    if (error) *error = "the picture could not be encoded as PNG";
    return false;
  }
  return writeFileAtomic(path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), error);
}

}  // namespace zv
