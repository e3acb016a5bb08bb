// The chart surface painted with QPainter onto a QImage (black background, no anti-aliasing).
#pragma once
#include <QImage>
#include <string>

#include "chart/surface.h"

namespace zv {

class QPainterSurface : public Surface {
 public:
  QPainterSurface(int width, int height);
  int scaleWidth() const override;
  int scaleHeight() const override;
  void resize(int width, int height);  // a new, cleared image
  void clear() override;
  void setPenWidth(int width) override;
  int penWidth() const override;
  void line(int x1, int y1, int x2, int y2, Colour colour) override;
  void rectangle(int x1, int y1, int x2, int y2, Colour colour) override;
  void text(int x, int y, std::string_view text, Colour colour) override;
  const QImage& image() const { return image_; }

 private:
  QImage image_;
  int penWidth_ = 1;
};

// Writes the image as PNG; false with a message on failure (an existing file is kept).
bool savePng(const QImage& image, const std::string& path, std::string* error = nullptr);

}  // namespace zv
