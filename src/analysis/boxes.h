// Boxes, Zorvanes (long bases) and the box pass over the loaded series.
#pragma once
#include <string>
#include <vector>

namespace zv {

struct AnalysisContext;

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

// Days covered by the searches: the smaller of viewLength and rowCount.
int searchSpan(const AnalysisContext& ctx);

void findBoxes(AnalysisContext& ctx);
void findZorvanes(AnalysisContext& ctx);
// findBoxes, findZorvanes, open boxes marked up, lastBoxText; when draw, reports every box and
// every Zorvane to the context's overlays (when it has any).
void analyseBoxes(AnalysisContext& ctx, bool draw);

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

// Day just older than a three-day volume surge, or 0. Caps lookBack at 138 in place. A setting
// unusualVolumePercentage of 0 counts as 0.25. The surge days go to the overlays. Answered from
// ctx.unusualVolumeMemo when it holds the answer (and kept there when not).
int findUnusualVolume(AnalysisContext& ctx, int& lookBack);

}  // namespace zv
