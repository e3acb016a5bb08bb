// Boxes, Zorvanes (long bases) and the box pass over the loaded series.
#pragma once
#include <string>
#include <vector>

#include "analysis/overlay_sink.h"
#include "analysis/price_series.h"

namespace zv {

inline constexpr int kMaxBoxes = 366;
inline constexpr int kMaxZorvanes = 101;

// A box of the series. Its top price is highs[topDay], its bottom lows[bottomDay].
struct Box {
  int topDay = 0;     // boxTopDay
  int bottomDay = 0;  // boxBottomDay
  int endDay = 0;     // boxEndDay: the day it was left, -1 while open
  int brokenUp = 0;   // boxBrokenUp: 1 left upwards or open, 0 downwards
  bool open() const { return endDay == -1; }
};

// A long base: from the top on startDay down to lowDay, broken out of on breakoutDay.
struct Zorvane {
  int startDay = 0;     // zorvaneStartDay
  int lowDay = 0;       // zorvaneLowDay
  int breakoutDay = 0;  // zorvaneBreakoutDay
};

// Box 0 and Zorvane 0 are the oldest. Each list holds exactly those of the stock last analysed;
// their capacity stays for the next stock.
using BoxList = std::vector<Box>;
using ZorvaneList = std::vector<Zorvane>;

// The count of a list as the day arithmetic wants it.
template <class T>
int countOf(const std::vector<T>& list) {
  return static_cast<int>(list.size());
}

// What the box pass finds over a series.
struct BoxAnalysis {
  BoxList boxes;
  ZorvaneList zorvanes;
  std::string lastBoxText;  // "top,bottom" of the newest box; empty with no box
};

// Days covered by the searches: the smaller of the view's length and the days read.
int searchSpan(int viewLength, const PriceSeries& series);

// The boxes and the Zorvanes of the latest span days of series, oldest first.
void findBoxes(const PriceSeries& series, int span, BoxList& boxes);
void findZorvanes(const PriceSeries& series, int span, ZorvaneList& zorvanes);
// findBoxes, findZorvanes, open boxes marked up, lastBoxText; reports every box and every
// Zorvane to overlays when there are any.
void analyseBoxes(const PriceSeries& series, int span, BoxAnalysis& found, OverlaySink* overlays = nullptr);

// findUnusualVolume's answers for one series at one setting, by lookBack (it depends on nothing
// else, so a sweep searches each stock once however many steps it runs).
struct UnusualVolumeMemo {
  static constexpr int kMaxLookBack = 138;
  short day[kMaxLookBack + 1];  // -1: not searched yet
  UnusualVolumeMemo() { clear(); }
  void clear() {
    for (short& d : day) d = -1;
  }
};

// Day just older than a three-day volume surge, or 0 when there is none. Caps lookBack at 138 in
// place. A percentage (the setting unusualVolumePercentage) of 0 counts as 0.25. The surge days
// go to overlays. Answered from memo when it holds the answer (and kept there when not).
int findUnusualVolume(const PriceSeries& series, double percentage, int& lookBack, UnusualVolumeMemo* memo = nullptr,
                      OverlaySink* overlays = nullptr);

}  // namespace zv
