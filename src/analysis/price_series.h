// The price series of one stock and its price file: header line, then one day per line,
// newest first, "Date,Open,High,Low,Close,Volume[,...]".
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/date.h"

namespace zv {

inline constexpr int kMaxDays = 1001;

// Day index: day 0 is the latest day, day rowCount - 1 the oldest. Slots at and beyond
// rowCount keep what an earlier read left there; readers never look past rowCount - 1.
struct PriceSeries {
  std::array<Date, kMaxDays> dates{};
  std::array<double, kMaxDays> opens{};
  std::array<double, kMaxDays> highs{};
  std::array<double, kMaxDays> lows{};
  std::array<double, kMaxDays> closes{};
  std::array<int32_t, kMaxDays> volumes{};
  int rowCount = 0;
  std::string stockSymbol;
  std::string loadedFilePath;
  double highestHigh = 0;
  double lowestLow = 0;
  int32_t highestVolume = 0;
  Date latestDate{};
  Date oldestDate{};
  double averageVolume = 0;
};

// Reads the price file into series. True when the file existed and held at least one valid
// day line. A day line that does not convert is skipped; more than 1001 day lines keep the
// first (newest) 1001. buffer is reused between reads (one read of the file, no per-line
// allocation). A missing file sets rowCount 0 and changes nothing else but the symbol and path.
bool parseStockFile(PriceSeries& series, const std::string& path, std::string& buffer);
bool parseStockFile(PriceSeries& series, const std::string& path);

// Parses the content of a price file (header line first) into series. Sets the derived values.
// False (rowCount 0) when no valid day line was found.
bool parseStockText(PriceSeries& series, std::string_view text);

// The file name without extension: everything from the last "." is cut, then only the text
// after the last "\" or "/" remains.
std::string stockNameFromPath(std::string_view path);

// Largest of values[0..count-1]; dayIndex gets the smallest index holding it (0 when none beats
// element 0). count < 1 gives 0 and dayIndex 0.
double highestValue(const double* values, int count, int& dayIndex);
double highestValue(const int32_t* values, int count, int& dayIndex);
double lowestValue(const double* values, int count);
double lowestValue(const int32_t* values, int count);

// Sum of the volumes of the oldest 139 days (fewer when fewer are loaded), divided by 138.
void computeAverageVolume(PriceSeries& series);

}  // namespace zv
