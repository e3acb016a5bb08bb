/*
 * Keeps drawing calls as a list of records, in call order, and paints nothing. Every drawing call
 * appends one record stamped with the pen width in force, and str() turns a record into one line
 * of text, so lines() gives the whole drawing as text. The pen width is the state the calls share:
 * set it before the shapes it is meant for. It outlasts clear() and reset().
 */
#include "chart/recording_surface.h"

#include <cstdio>

namespace zv {

namespace {
// The buffer holds exactly '#', six digits and the terminator, so each channel must fit in two hex
// digits: rgb(255, 0, 255) gives "#ff00ff".
std::string hex(Colour c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", redOf(c), greenOf(c), blueOf(c));
  return buf;
}
std::string point(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
}  // namespace

std::string RecordedCall::str() const {
  std::string w = " w" + std::to_string(penWidth);
  switch (op) {
    case Op::Clear:
      return "clear";
    case Op::PenWidth:
      return "pen " + std::to_string(x1);
    case Op::Line:
      return "line " + point(x1, y1) + " " + point(x2, y2) + " " + hex(colour) + w;
    case Op::Rectangle:
      return "rect " + point(x1, y1) + " " + point(x2, y2) + " " + hex(colour) + w;
    case Op::Fill:
      // The pen width is left out here, though the record holds it.
      return "fill " + point(x1, y1) + " " + point(x2, y2) + " " + hex(colour);
    case Op::Text:
      return "text " + point(x1, y1) + " " + hex(colour) + " \"" + text + "\"";
  }
  return {};
}

// Recorded like any other call: the earlier records stay, and only reset() drops them.
void RecordingSurface::clear() { calls_.push_back({RecordedCall::Op::Clear, 0, 0, 0, 0, 0, {}, penWidth_}); }

void RecordingSurface::setPenWidth(int width) {
  // Stored first, so that the pen record itself carries the new width.
  penWidth_ = width;
  calls_.push_back({RecordedCall::Op::PenWidth, width, 0, 0, 0, 0, {}, penWidth_});
}

void RecordingSurface::line(int x1, int y1, int x2, int y2, Colour colour) {
  calls_.push_back({RecordedCall::Op::Line, x1, y1, x2, y2, colour, {}, penWidth_});
}

void RecordingSurface::rectangle(int x1, int y1, int x2, int y2, Colour colour) {
  calls_.push_back({RecordedCall::Op::Rectangle, x1, y1, x2, y2, colour, {}, penWidth_});
}

void RecordingSurface::fillRectangle(int x1, int y1, int x2, int y2, Colour colour) {
  calls_.push_back({RecordedCall::Op::Fill, x1, y1, x2, y2, colour, {}, penWidth_});
}

void RecordingSurface::text(int x, int y, std::string_view text, Colour colour) {
  // The view is copied into a string, so the record outlives the caller's buffer.
  calls_.push_back({RecordedCall::Op::Text, x, y, 0, 0, colour, std::string(text), penWidth_});
}

std::vector<RecordedCall> RecordingSurface::only(RecordedCall::Op op) const {
  std::vector<RecordedCall> out;
  for (const auto& c : calls_)
    if (c.op == op) out.push_back(c);
  return out;
}

std::vector<RecordedCall> RecordingSurface::only(RecordedCall::Op op, Colour colour) const {
  std::vector<RecordedCall> out;
  for (const auto& c : calls_)
    if (c.op == op && c.colour == colour) out.push_back(c);
  return out;
}

std::vector<std::string> RecordingSurface::lines() const {
  std::vector<std::string> out;
  out.reserve(calls_.size());
  for (const auto& c : calls_) out.push_back(c.str());
  return out;
}

}  // namespace zv
