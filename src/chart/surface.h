// The abstract drawing surface the chart draws on: the desktop paints it with QPainter,
// the command line renders it to PNG, tests record the calls.
#pragma once
#include <cstdint>
#include <string_view>

namespace zv {

// A colour value: red in the lowest byte, then green, then blue.
using Colour = uint32_t;
constexpr Colour rgb(int r, int g, int b) {
  return static_cast<Colour>(r & 0xFF) | (static_cast<Colour>(g & 0xFF) << 8) | (static_cast<Colour>(b & 0xFF) << 16);
}
constexpr int redOf(Colour c) { return static_cast<int>(c & 0xFF); }
constexpr int greenOf(Colour c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int blueOf(Colour c) { return static_cast<int>((c >> 16) & 0xFF); }

class Surface {
 public:
  virtual ~Surface() = default;
  // Size in the surface's own units (pixels).
  virtual int scaleWidth() const = 0;
  virtual int scaleHeight() const = 0;
  virtual void clear() = 0;
  virtual void setPenWidth(int width) = 0;
  virtual int penWidth() const = 0;
  virtual void line(int x1, int y1, int x2, int y2, Colour colour) = 0;
  // Outline of the rectangle with corners (x1, y1) and (x2, y2).
  virtual void rectangle(int x1, int y1, int x2, int y2, Colour colour) = 0;
  // The rectangle with corners (x1, y1) and (x2, y2) filled.
  virtual void fillRectangle(int x1, int y1, int x2, int y2, Colour colour) = 0;
  // Text with its top-left corner at (x, y).
  virtual void text(int x, int y, std::string_view text, Colour colour) = 0;
  // The size a text takes; a surface that cannot measure its font gives an estimate.
  virtual int textWidth(std::string_view text) const { return 7 * static_cast<int>(text.size()); }
  virtual int textHeight() const { return 13; }
};

}  // namespace zv
