// The market index closes and the relative-strength series close / index close.
#pragma once
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "analysis/price_series.h"
#include "settings/config.h"

namespace zv {

inline constexpr int kMaxIndexRows = 31001;
inline constexpr const char* kIndexFileName = "^ixic.txt";
inline constexpr const char* kIndexMissingMessage = "Unable to read ^IXIC.txt, Relative Strength Not Available";

// How stock days meet index closes: day i with index row i (the files are taken to cover the same
// days), or each day with the index close of its own date.
enum class RSPairing { Position, Date };

// The setting rsPairing ("Position" or "Date"); any other text pairs by position.
RSPairing rsPairingOf(const Config& config);

// An index close with its date.
struct DatedClose {
  Date date;
  double close = 0;
};

struct IndexSeries {
  std::vector<double> indexCloses = std::vector<double>(kMaxIndexRows, 0.0);  // row i pairs with day i
  std::vector<Date> indexDates;         // the date of each row read (Date{} when it did not convert)
  std::vector<DatedClose> datedCloses;  // the rows with a date, newest first, one per date
  bool indexAvailable = false;
  uint64_t readStamp = 0;  // new for every read (see PriceSeries::readStamp)
};

// A stock day paired by position with an index row of another date.
struct RSMisalignment {
  int day = 0;
  Date stockDate;
  Date indexDate;
};

struct RSSeries {
  std::vector<double> rsValues;  // one per day read (none when no index was read); capacity kept

  double rsAverage = 0;
  double rsAveragePartial = 0;
  double rsMin = 10000;
  double rsMax = 0;

  // Pairing by position only: the newest of the days checked (the newest and the oldest day
  // paired with an index row of known date) whose date differs from its row's.
  std::optional<RSMisalignment> misalignment;

  // What the values were computed from: the stamps of the series and the index, whether the
  // index was available then (tests switch it by hand), and the pairing.
  uint64_t seriesStamp = 0;
  uint64_t indexStamp = 0;
  bool indexAvailable = false;
  RSPairing pairing = RSPairing::Position;
  bool computed = false;
};

// Fills indexCloses from field 4 and indexDates from field 0 of each day line, datedCloses from
// both, and sets indexAvailable. Returns false when the file does not exist (indexAvailable is
// left as it was); the caller shows kIndexMissingMessage and turns showRS off. Rows beyond 31001
// are ignored; a line with fewer than five fields or a close that does not convert leaves that
// row 0. Of rows with the same date the first in the file is paired by date.
bool readIndexFile(IndexSeries& index, const std::string& path);

// rsValues, rsAverage, rsAveragePartial, rsMin, rsMax from the series and the index. By date, a
// day whose date the index lacks counts as an index close of 0; pairing by date is one merge of
// the days with the dated closes.
void computeRelativeStrength(RSSeries& rs, const PriceSeries& series, const IndexSeries& index,
                             RSPairing pairing = RSPairing::Position);

// computeRelativeStrength unless rs already holds the values of this read of the series, this
// index and this pairing: a sweep computes them once per stock read, not once per step.
void ensureRelativeStrength(RSSeries& rs, const PriceSeries& series, const IndexSeries& index,
                            RSPairing pairing = RSPairing::Position);

// "day 5/11/2018 against the index's 4/17/2020": what a warning says of a misalignment.
std::string misalignmentText(const RSMisalignment& m);

// The stocks of a run whose RS paired days with index rows of other dates, for one warning per
// run: how many, of how many with RS, and the first in list order. Safe to use from any thread.
class RSMisalignmentTally {
 public:
  // The RS of stock number position (in list order) as computed for series, when it was computed
  // for this read of it.
  void record(int position, const PriceSeries& series, const RSSeries& rs);

  int misaligned() const;
  int checked() const;  // stocks whose RS was recorded
  // The first misaligned stock in list order: its symbol and where its days part.
  std::optional<std::pair<std::string, RSMisalignment>> first() const;

 private:
  mutable std::mutex lock_;
  int misaligned_ = 0;
  int checked_ = 0;
  int firstPosition_ = -1;
  std::string firstSymbol_;
  RSMisalignment first_;
};

}  // namespace zv
