// The price series of one stock: the days read from its price file (analysis/price_file.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/date.h"

namespace zv {

inline constexpr int kMaxDays = 1001;
// The largest volume a day may hold: every whole number below 2^53 is exact in a double, so
// the scales, averages and texts carry each volume exactly (and no two volumes' texts give one
// double), and sums of the 139 days of the average stay far inside 64 bits.
inline constexpr int64_t kMaxVolume = (int64_t{1} << 53) - 1;

// Why the last read of a price file gave no series.
enum class PriceFileProblem {
  None,
  Missing,         // no such file: the data was not downloaded yet
  Folder,          // the name is a folder
  NotRegularFile,  // a FIFO, device or socket
  NoPermission,
  ReadError,   // the system failed the read (the error number is kept)
  Empty,       // not even a header line
  HeaderOnly,  // a header line and no day lines
  Binary,      // bytes that are not text
  NoDayLine,   // lines, none of which is a day line
};

// Day index: day 0 is the latest day, day rowCount - 1 the oldest. Each day array holds exactly
// the rowCount days read (its capacity is kept between reads, so a warm series allocates nothing).
struct PriceSeries {
  std::vector<Date> dates;
  std::vector<double> opens;
  std::vector<double> highs;
  std::vector<double> lows;
  std::vector<double> closes;
  std::vector<int64_t> volumes;
  int rowCount = 0;  // the size of every day array; change it with resize
  std::string stockSymbol;
  std::string loadedFilePath;
  double highestHigh = 0;
  double lowestLow = 0;
  int64_t highestVolume = 0;
  Date latestDate{};
  Date oldestDate{};
  double averageVolume = 0;
  int skippedLines = 0;  // day lines of the last read that were not taken (bad fields or values)
  PriceFileProblem problem = PriceFileProblem::None;
  int systemError = 0;  // the error number behind NoPermission and ReadError
  // New for every read and every resize, unique in the process: values derived from the days
  // (the relative strength) remember it and are computed again only when it changed.
  uint64_t readStamp = 0;

  // Sizes every day array to days (new days are zero) and sets rowCount; a new readStamp.
  void resize(int days);
  // A new readStamp, for code that changes days by hand after a read.
  void markChanged();
};

// A number never handed out before in this process (never 0), for readStamp.
uint64_t nextReadStamp();

// Inline: the reader runs them once a file, right after its last line.
namespace price_series_detail {
template <typename T>
double highestOf(const T* values, int count, int& dayIndex) {
  dayIndex = 0;
  if (count < 1) return 0;
  T best = values[0];
  for (int i = 1; i < count; ++i) {
    if (values[i] > best) {
      best = values[i];
      dayIndex = i;
    }
  }
  return static_cast<double>(best);
}

template <typename T>
double lowestOf(const T* values, int count) {
  if (count < 1) return 0;
  T best = values[0];
  for (int i = 1; i < count; ++i)
    if (values[i] < best) best = values[i];
  return static_cast<double>(best);
}
}  // namespace price_series_detail

// Largest of values[0..count-1]; dayIndex gets the smallest index holding it (0 when none beats
// element 0). count < 1 gives 0 and dayIndex 0.
inline double highestValue(const double* values, int count, int& dayIndex) {
  return price_series_detail::highestOf(values, count, dayIndex);
}
inline double highestValue(const int64_t* values, int count, int& dayIndex) {
  return price_series_detail::highestOf(values, count, dayIndex);
}
inline double lowestValue(const double* values, int count) { return price_series_detail::lowestOf(values, count); }
inline double lowestValue(const int64_t* values, int count) { return price_series_detail::lowestOf(values, count); }

// Sum of the volumes of the oldest 139 days (fewer when fewer are loaded), divided by 138.
inline void computeAverageVolume(PriceSeries& series) {
  // 139 volumes of at most kMaxVolume sum to less than 2^61: the sum is exact.
  int64_t sum = 0;
  const int oldest = series.rowCount - 1;
  for (int i = oldest; i >= 0 && i >= oldest - 138; --i) sum += series.volumes[static_cast<size_t>(i)];
  series.averageVolume = static_cast<double>(sum) / 138.0;
}

}  // namespace zv
