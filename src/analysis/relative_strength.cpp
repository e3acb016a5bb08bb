#include "analysis/relative_strength.h"

#include <algorithm>
#include <cstring>

#include "common/number_parse.h"
#include "platform/file_system.h"

namespace zv {

namespace {

// Field 4 of a day line, or 0 when the line has fewer than five fields or it does not convert.
double closeOfLine(const char* p, const char* end) {
  for (int field = 0; field < 4; ++field) {
    const void* comma = std::memchr(p, ',', static_cast<size_t>(end - p));
    if (!comma) return 0;
    p = static_cast<const char*>(comma) + 1;
  }
  double close = 0;
  return parseDecimalField(p, end, ',', close) ? close : 0;
}

}  // namespace

bool readIndexFile(IndexSeries& index, const std::string& path) {
  std::string buffer;
  if (!fileExists(path) || !readWholeFile(path, buffer)) return false;
  index.indexCloses.assign(kMaxIndexRows, 0.0);
  index.indexAvailable = true;
  index.readStamp = nextReadStamp();
  const char* p = buffer.data();
  const char* const end = p + buffer.size();
  const void* headerEnd = buffer.empty() ? nullptr : std::memchr(p, '\n', buffer.size());
  if (!headerEnd) return true;
  p = static_cast<const char*>(headerEnd) + 1;
  // Every line is a row, even one that does not convert, so rows stay paired with days.
  for (int row = 0; p < end && row < kMaxIndexRows; ++row) {
    const void* nl = std::memchr(p, '\n', static_cast<size_t>(end - p));
    const char* lineEnd = nl ? static_cast<const char*>(nl) : end;
    const char* next = nl ? lineEnd + 1 : end;
    if (lineEnd > p && lineEnd[-1] == '\r') --lineEnd;
    index.indexCloses[row] = closeOfLine(p, lineEnd);
    p = next;
  }
  return true;
}

void computeRelativeStrength(RSSeries& rs, const PriceSeries& series, const IndexSeries& index) {
  rs.rsAverage = 0;
  rs.rsAveragePartial = 0;
  rs.rsMin = 10000;
  rs.rsMax = 0;
  rs.rsValues.clear();
  rs.seriesStamp = series.readStamp;
  rs.indexStamp = index.readStamp;
  rs.indexAvailable = index.indexAvailable;
  rs.computed = true;
  if (!index.indexAvailable) return;
  const int days = std::clamp(series.rowCount, 0, kMaxDays);
  rs.rsValues.resize(static_cast<size_t>(days));
  const int indexRows = static_cast<int>(index.indexCloses.size());
  double sum = 0;
  for (int i = 0; i < days; ++i) {
    const double indexClose = i < indexRows ? index.indexCloses[i] : 0;
    double value;
    if (indexClose > 0)
      value = series.closes[i] / indexClose;
    else
      value = i > 0 ? rs.rsValues[i - 1] : 0;  // the newer day's value carries; none for day 0
    rs.rsValues[i] = value;
    sum += value;
    if (value < rs.rsMin) rs.rsMin = value;
    if (value > rs.rsMax) rs.rsMax = value;
    if (i + 1 == days - 69) rs.rsAveragePartial = sum / (i + 1);
  }
  rs.rsMin = rs.rsMin - rs.rsMin / 10;
  rs.rsMax = rs.rsMax + rs.rsMax / 10;
  rs.rsAverage = days > 0 ? sum / days : 0;
}

void ensureRelativeStrength(RSSeries& rs, const PriceSeries& series, const IndexSeries& index) {
  const bool fresh = rs.computed && rs.seriesStamp == series.readStamp && rs.indexStamp == index.readStamp &&
                     rs.indexAvailable == index.indexAvailable;
  if (!fresh) computeRelativeStrength(rs, series, index);
}

}  // namespace zv
