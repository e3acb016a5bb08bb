// The chart surface painted with QPainter onto a QImage (black background, no anti-aliasing).
#pragma once
#include <QFont>
#include <QImage>
#include <functional>
#include <memory>
#include <string>

#include "chart/surface.h"

class QPainter;

namespace zv {

class QPainterSurface : public Surface {
 public:
  QPainterSurface(int width, int height);
  ~QPainterSurface() override;
  QPainterSurface(const QPainterSurface&) = delete;
  QPainterSurface& operator=(const QPainterSurface&) = delete;
  int scaleWidth() const override;
  int scaleHeight() const override;
  void resize(int width, int height);  // a new, cleared image
  void clear() override;
  void setPenWidth(int width) override;
  int penWidth() const override;
  void line(int x1, int y1, int x2, int y2, Colour colour) override;
  void rectangle(int x1, int y1, int x2, int y2, Colour colour) override;
  void fillRectangle(int x1, int y1, int x2, int y2, Colour colour) override;
  void text(int x, int y, std::string_view text, Colour colour) override;
  int textWidth(std::string_view text) const override;
  int textHeight() const override;
  // The picture so far; ends the painting in progress (the next call starts a new one).
  const QImage& image() const;
  void setFont(const QFont& font);
  // Runs draw with this surface's calls painted through target (a widget's painter, over the
  // picture) instead of into the picture.
  void drawOn(QPainter& target, const std::function<void(Surface&)>& draw);

 private:
  QPainter& painter();
  void setPen(Colour colour);
  void fillSpan(int x1, int y1, int x2, int y2, Colour colour, int extend);
  void endPainting() const;

  QImage image_;
  int penWidth_ = 1;
  QFont font_;
  Colour penColour_ = 0;  // the pen the painter holds, to skip setting it again
  int painterPenWidth_ = 0;
  // One painter across calls: starting a painter per line costs more than the line.
  mutable std::unique_ptr<QPainter> painter_;
  QPainter* target_ = nullptr;  // while drawOn runs
};

// Writes the image as PNG; false with a message on failure (an existing file is kept).
bool savePng(const QImage& image, const std::string& path, std::string* error = nullptr);

}  // namespace zv
