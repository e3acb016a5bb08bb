// What the analysis would show on a chart while it runs: each overlay reported as it occurs, by
// day and box, never by position or colour (those are the chart's). With no sink nothing is shown.
#pragma once

namespace zv {

enum class PassMode;  // simulation.h

enum class TradeMark { Buy, Sell };

class OverlaySink {
 public:
  virtual ~OverlaySink() = default;
  // The box pass: every box, then every Zorvane.
  virtual void boxOutline(int box) = 0;
  virtual void zorvaneOutline(int zorvane) = 0;
  // One of the three days of a volume surge that was found.
  virtual void unusualVolumeBar(int day) = 0;
  // The trade passes: the first box of a Zorvane trade, a stop level from fromDay to toDay, a trade.
  virtual void boxHighlight(int box) = 0;
  virtual void levelLine(int fromDay, int toDay, double price) = 0;
  virtual void tradeMark(int day, TradeMark kind, PassMode pass) = 0;
};

}  // namespace zv
