/*
 * Paints chart lines, outlines and labels onto an in-memory image and writes such images as PNG.
 * The painter is made by the first drawing call and kept for the following ones; it is ended
 * before the image is handed out, cleared or replaced. Pen width and font live in the surface, so
 * they outlast each painter.
 */
#include "platform/qpainter_surface_qt.h"

#include <QBuffer>
#include <QByteArray>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <algorithm>

#include "platform/file_system.h"

namespace zv {

namespace {
QColor toQColor(Colour c) { return QColor(redOf(c), greenOf(c), blueOf(c)); }

QFont chartFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(11);
  font.setStyleHint(QFont::SansSerif);
  // Crisp labels on the black background, like the lines.
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}
}  // namespace

// A QImage without width or height is null and cannot be painted on, hence at least 1 by 1.
QPainterSurface::QPainterSurface(int width, int height)
    : image_(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32), font_(chartFont()) {
  image_.fill(Qt::black);
}

QPainterSurface::~QPainterSurface() { endPainting(); }

int QPainterSurface::scaleWidth() const { return image_.width(); }
int QPainterSurface::scaleHeight() const { return image_.height(); }

void QPainterSurface::resize(int width, int height) {
  // The painter points at the image, so it has to end before that image is replaced.
  endPainting();
  image_ = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
  image_.fill(Qt::black);
}

QPainter& QPainterSurface::painter() {
  // A new painter starts with Qt's defaults, so hints, brush and font are set again each time.
  // Without a brush, rectangles stay outlines.
  if (!painter_) {
    painter_ = std::make_unique<QPainter>(&image_);
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::TextAntialiasing, false);
    painter_->setBrush(Qt::NoBrush);
    painter_->setFont(font_);
  }
  return *painter_;
}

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

void QPainterSurface::clear() {
  endPainting();
  image_.fill(Qt::black);
}

void QPainterSurface::setPenWidth(int width) { penWidth_ = width < 1 ? 1 : width; }
int QPainterSurface::penWidth() const { return penWidth_; }

// The pen is built anew for each shape, so a changed width takes effect with the next one. Being
// cosmetic, it keeps that width in pixels under any transformation.
void QPainterSurface::setPen(Colour colour) {
  QPen pen(toQColor(colour));
  pen.setWidth(penWidth_);
  pen.setCosmetic(true);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  painter().setPen(pen);
}

void QPainterSurface::line(int x1, int y1, int x2, int y2, Colour colour) {
  setPen(colour);
  painter().drawLine(x1, y1, x2, y2);
}

void QPainterSurface::rectangle(int x1, int y1, int x2, int y2, Colour colour) {
  setPen(colour);
  const QPoint corners[4] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
  painter().drawPolygon(corners, 4);
}

void QPainterSurface::text(int x, int y, std::string_view text, Colour colour) {
  if (text.empty()) return;
  QPainter& p = painter();
  p.setPen(toQColor(colour));
  // The caller's y is the top of the text, but drawText expects the baseline: with an ascent of
  // 10, y = 20 draws at 30.
  p.drawText(x, y + p.fontMetrics().ascent(), QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

bool savePng(const QImage& image, const std::string& path, std::string* error) {
  if (path.empty()) {
    if (error) *error = "no file name for the picture";
    return false;
  }
  // Encoding goes to memory first, so a failure there leaves the file at path untouched.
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
