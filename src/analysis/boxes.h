// Boxes, Zorvanes (long bases) and the box pass over the loaded series.
#pragma once
#include <array>
#include <string>

namespace zv {

struct AnalysisContext;

inline constexpr int kMaxBoxes = 366;
inline constexpr int kMaxZorvanes = 101;

// Box 0 is the oldest. The box top price is highs[boxTopDay[b]], the bottom lows[boxBottomDay[b]].
struct BoxList {
  std::array<int, kMaxBoxes> boxTopDay{};
  std::array<int, kMaxBoxes> boxBottomDay{};
  std::array<int, kMaxBoxes> boxEndDay{};    // -1 while open
  std::array<int, kMaxBoxes> boxBrokenUp{};  // 1 up or open, 0 down
  int boxCount = 0;
  std::string lastBoxText;  // "top,bottom" of the newest box; empty with no box
};

struct ZorvaneList {
  std::array<int, kMaxZorvanes> zorvaneStartDay{};
  std::array<int, kMaxZorvanes> zorvaneLowDay{};
  std::array<int, kMaxZorvanes> zorvaneBreakoutDay{};
  int zorvaneCount = 0;
};

// Days covered by the searches: the smaller of viewLength and rowCount.
int searchSpan(const AnalysisContext& ctx);

void findBoxes(AnalysisContext& ctx);
void findZorvanes(AnalysisContext& ctx);
// findBoxes, findZorvanes, open boxes marked up, lastBoxText; when draw, reports every box and
// every Zorvane to the context's overlays (when it has any).
void analyseBoxes(AnalysisContext& ctx, bool draw);

// Day just older than a three-day volume surge, or 0. Caps lookBack at 138 in place. A setting
// unusualVolumePercentage of 0 counts as 0.25. The surge days go to the overlays.
int findUnusualVolume(AnalysisContext& ctx, int& lookBack);

}  // namespace zv
