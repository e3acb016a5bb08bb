// Boxes, Zorvanes and the unusual-volume surge over the loaded series.
#include "analysis/boxes.h"

#include <algorithm>

#include "common/text_forms.h"

namespace zv {

// Finds boxes, long bases and volume surges in daily data where day 0 is the newest, so the
// searches count down to move forward in time. searchSpan gives a span that fits the series, which
// findBoxes and findZorvanes rely on without checking. analyseBoxes runs both and then reports to
// the overlays; findUnusualVolume works apart from them and can answer from a memo.
int searchSpan(int viewLength, const PriceSeries& series) {
  int span = std::min(viewLength, series.rowCount);
  return std::clamp(span, 0, kMaxDays);
}

void findBoxes(const PriceSeries& s, int span, BoxList& bl) {
  bl.clear();

  // The box being formed joins the list once it is left (or, formed, at the latest day).
  int topDay = 0, bottomDay = 0;
  bool topSet = false;     // top known, bottom sought
  bool boxFormed = false;  // top and bottom known, waiting to be left
  bool canStart = true;    // a new top may be sought
  // Each day takes at most one step: find a top, find its bottom, or leave the box. So a bottom is
  // newer than its top, and the day that leaves a box cannot be the next top.
  for (int i = span - 1; i >= 0; --i) {
    if (boxFormed) {
      const bool below = s.lows[i] < s.lows[bottomDay];
      if (s.highs[i] > s.highs[topDay] || below) {
        bl.push_back({topDay, bottomDay, i, below ? 0 : 1});  // crossing both edges counts as downward
        if (countOf(bl) >= kMaxBoxes) break;                  // the list is full; a 277-day span never gets here
        boxFormed = false;
        canStart = true;
      }
    } else if (i >= 3 && topSet) {
      if (s.lows[i] < s.lows[i - 1] && s.lows[i] < s.lows[i - 2] && s.lows[i] < s.lows[i - 3]) {
        bottomDay = i;
        topSet = false;
        boxFormed = true;
      }
    } else if (i >= 3 && canStart) {
      // The three newer days confirm a top, hence i >= 3. Highs of 20, 19, 19.5 and 18 on days 10
      // to 7 make day 10 a top; another 20 among them would rule it out.
      if (s.highs[i] > s.highs[i - 1] && s.highs[i] > s.highs[i - 2] && s.highs[i] > s.highs[i - 3]) {
        topDay = i;
        canStart = false;
        topSet = true;
      }
    }
  }
  // After the break above boxFormed is still true; the count test keeps that box from being added
  // again as open.
  if (boxFormed && countOf(bl) < kMaxBoxes) bl.push_back({topDay, bottomDay, -1, 1});  // formed but never left: open
}

void findZorvanes(const PriceSeries& s, int span, ZorvaneList& zl) {
  zl.clear();
  if (span <= 41) return;

  int lastTopDay = -1;
  double runHigh = 0;
  int lowDay = span - 1;
  double runLow = s.lows[span - 1];
  for (int i = span - 1; i >= 41; --i) {
    if (s.highs[i] > runHigh) {
      // A top on day 130 passed on day 88 is 42 days old and counts; passed on day 89 it does not,
      // yet the top still moves. The push comes before lowDay is reset, which would lose the
      // base's low.
      if (lastTopDay - i >= 42 && countOf(zl) < kMaxZorvanes) zl.push_back({lastTopDay, lowDay, i});
      lowDay = i;
      runLow = s.lows[i];
      lastTopDay = i;
      runHigh = s.highs[i];
    }
    if (s.lows[i] < runLow) {
      lowDay = i;
      runLow = s.lows[i];
    }
  }
}

void analyseBoxes(const PriceSeries& s, int span, BoxAnalysis& found, OverlaySink* overlays) {
  findBoxes(s, span, found.boxes);
  findZorvanes(s, span, found.zorvanes);
  for (Box& box : found.boxes)
    if (box.open()) box.brokenUp = 1;

  found.lastBoxText.clear();
  if (!found.boxes.empty()) {
    const Box& last = found.boxes.back();
    found.lastBoxText = formatGeneral(s.highs[last.topDay]);
    found.lastBoxText += ',';
    found.lastBoxText += formatGeneral(s.lows[last.bottomDay]);
  }

  if (overlays == nullptr) return;
  for (int b = 0; b < countOf(found.boxes); ++b) overlays->boxOutline(b);
  for (int z = 0; z < countOf(found.zorvanes); ++z) overlays->zorvaneOutline(z);
}

namespace {

void markSurge(OverlaySink* overlays, int day) {
  if (overlays != nullptr)
    for (int d = day - 1; d >= day - 3; --d) overlays->unusualVolumeBar(d);
}

int searchUnusualVolume(const PriceSeries& s, double setting, int& lookBack) {
  const double percentage = setting == 0 ? 0.25 : setting;

  // A base of 138 days at the average volume, blended with every day examined so far.
  double sum = s.averageVolume * 23 * 6;
  int n = 138;
  if (lookBack > 138) lookBack = 138;

  const int rowCount = std::clamp(s.rowCount, 0, kMaxDays);
  for (int i = std::min(lookBack, rowCount) - 1; i >= 4; --i) {
    const auto volume = [&](int day) { return static_cast<double>(s.volumes[day]); };  // exact below 2^53
    sum += volume(i);
    n += 1;
    // The average includes day i but not the three days tested, so a surge does not raise its own
    // threshold. With averageVolume 1000 and a first volume of 2390, 140390 / 139 is 1010, and
    // 0.25 more is 1262.5.
    const double threshold = (sum / n) * (1 + percentage);
    if (!(volume(i - 1) > threshold && volume(i - 2) > threshold && volume(i - 3) > threshold)) continue;
    const double surgeClose = (s.closes[i - 1] + s.closes[i - 2] + s.closes[i - 3]) / 3;
    // Near the oldest end fewer than five days remain: with rowCount 100 and i 97, days 97 to 99
    // are averaged.
    const int priorEnd = std::min(i + 4, rowCount - 1);
    double priorSum = 0;
    for (int d = i; d <= priorEnd; ++d) priorSum += s.closes[d];
    const double priorClose = priorSum / (priorEnd - i + 1);
    if (surgeClose > priorClose) return i;
  }
  return 0;
}

}  // namespace

int findUnusualVolume(const PriceSeries& series, double percentage, int& lookBack, UnusualVolumeMemo* memo,
                      OverlaySink* overlays) {
  if (memo == nullptr) {
    const int day = searchUnusualVolume(series, percentage, lookBack);
    if (day > 0) markSurge(overlays, day);
    return day;
  }
  if (lookBack > UnusualVolumeMemo::kMaxLookBack) lookBack = UnusualVolumeMemo::kMaxLookBack;
  short& known = memo->day[std::max(lookBack, 0)];
  // A stored 0 means searched without a find, so only a negative entry starts a search.
  if (known < 0) known = static_cast<short>(searchUnusualVolume(series, percentage, lookBack));
  if (known > 0) markSurge(overlays, known);
  return known;
}

}  // namespace zv
