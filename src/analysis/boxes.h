// Boxes, Zorvanes (long bases) and the box pass over the loaded series.
#pragma once
#include <string>
#include <vector>

namespace zv {

struct AnalysisContext;

inline constexpr int kMaxBoxes = 366;
inline constexpr int kMaxZorvanes = 101;

// Box 0 is the oldest. The box top price is highs[boxTopDay[b]], the bottom lows[boxBottomDay[b]].
// Each list holds exactly the boxCount boxes of the stock last analysed; their capacity stays
// for the next stock.
struct BoxList {
  std::vector<int> boxTopDay;
  std::vector<int> boxBottomDay;
  std::vector<int> boxEndDay;    // -1 while open
  std::vector<int> boxBrokenUp;  // 1 up or open, 0 down
  int boxCount = 0;
  std::string lastBoxText;  // "top,bottom" of the newest box; empty with no box

  void clear() { resize(0); }
  void add(int topDay, int bottomDay, int endDay, int brokenUp);
  void resize(int count);  // new boxes are 0
};

struct ZorvaneList {
  std::vector<int> zorvaneStartDay;
  std::vector<int> zorvaneLowDay;
  std::vector<int> zorvaneBreakoutDay;
  int zorvaneCount = 0;  // the size of each list

  void clear() { resize(0); }
  void add(int startDay, int lowDay, int breakoutDay);
  void resize(int count);
};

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
