// A surface that keeps every call it receives, for tests and for looking at a chart as text.
#pragma once
#include <string>
#include <vector>

#include "chart/surface.h"

namespace zv {

struct RecordedCall {
  enum class Op { Clear, PenWidth, Line, Rectangle, Fill, Text };
  Op op = Op::Clear;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // PenWidth: x1 is the width; Text: (x1, y1)
  Colour colour = 0;
  std::string text;
  int penWidth = 1;  // the pen width in force for this call

  // One line: "clear", "pen 2", "line 5,5 10,20 #ff00ff w1", "rect ...", "fill ...", "text 7,9 #ffffff \"1.00\"".
  std::string str() const;
};

class RecordingSurface : public Surface {
 public:
  RecordingSurface(int width, int height) : width_(width), height_(height) {}
  int scaleWidth() const override { return width_; }
  int scaleHeight() const override { return height_; }
  void clear() override;
  void setPenWidth(int width) override;
  int penWidth() const override { return penWidth_; }
  void line(int x1, int y1, int x2, int y2, Colour colour) override;
  void rectangle(int x1, int y1, int x2, int y2, Colour colour) override;
  void fillRectangle(int x1, int y1, int x2, int y2, Colour colour) override;
  void text(int x, int y, std::string_view text, Colour colour) override;

  const std::vector<RecordedCall>& calls() const { return calls_; }
  // The calls of one kind (and, when given, one colour), in order.
  std::vector<RecordedCall> only(RecordedCall::Op op) const;
  std::vector<RecordedCall> only(RecordedCall::Op op, Colour colour) const;
  std::vector<std::string> lines() const;  // str() of every call
  void reset() { calls_.clear(); }

 private:
  int width_, height_;
  int penWidth_ = 1;
  std::vector<RecordedCall> calls_;
};

}  // namespace zv
