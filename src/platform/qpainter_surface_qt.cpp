// Placeholder: implemented on its own branch.
#include "platform/qpainter_surface_qt.h"
namespace zv {
QPainterSurface::QPainterSurface(int width, int height) : image_(width, height, QImage::Format_RGB32) {}
int QPainterSurface::scaleWidth() const { return image_.width(); }
int QPainterSurface::scaleHeight() const { return image_.height(); }
void QPainterSurface::resize(int width, int height) { image_ = QImage(width, height, QImage::Format_RGB32); }
void QPainterSurface::clear() {}
void QPainterSurface::setPenWidth(int width) { penWidth_ = width; }
int QPainterSurface::penWidth() const { return penWidth_; }
void QPainterSurface::line(int, int, int, int, Colour) {}
void QPainterSurface::rectangle(int, int, int, int, Colour) {}
void QPainterSurface::text(int, int, std::string_view, Colour) {}
bool savePng(const QImage&, const std::string&, std::string*) { return false; }
}  // namespace zv
