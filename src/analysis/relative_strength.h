// The market index closes and the relative-strength series close / index close.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/price_series.h"

namespace zv {

inline constexpr int kMaxIndexRows = 31001;
inline constexpr const char* kIndexFileName = "^ixic.txt";
inline constexpr const char* kIndexMissingMessage = "Unable to read ^IXIC.txt, Relative Strength Not Available";

struct IndexSeries {
  std::vector<double> indexCloses = std::vector<double>(kMaxIndexRows, 0.0);  // row i pairs with day i
  bool indexAvailable = false;
  uint64_t readStamp = 0;  // new for every read (see PriceSeries::readStamp)
};

struct RSSeries {
  std::vector<double> rsValues;  // one per day read (none when no index was read); capacity kept

  double rsAverage = 0;
  double rsAveragePartial = 0;
  double rsMin = 10000;
  double rsMax = 0;

  // What the values were computed from: the stamps of the series and the index, and whether the
  // index was available then (tests switch it by hand).
  uint64_t seriesStamp = 0;
  uint64_t indexStamp = 0;
  bool indexAvailable = false;
  bool computed = false;
};

// Fills indexCloses from field 4 of each day line and sets indexAvailable. Returns false when
// the file does not exist (indexAvailable is left as it was); the caller shows
// kIndexMissingMessage and turns showRS off. Rows beyond 31001 are ignored; a line with fewer
// than five fields or a close that does not convert leaves that row 0.
bool readIndexFile(IndexSeries& index, const std::string& path);

// rsValues, rsAverage, rsAveragePartial, rsMin, rsMax from the series and the index.
void computeRelativeStrength(RSSeries& rs, const PriceSeries& series, const IndexSeries& index);

// computeRelativeStrength unless rs already holds the values of this read of the series and this
// index: a sweep computes them once per stock read, not once per step.
void ensureRelativeStrength(RSSeries& rs, const PriceSeries& series, const IndexSeries& index);

}  // namespace zv
