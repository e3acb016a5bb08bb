// The market index closes and the relative-strength series close / index close.
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>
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

// The stock days paired by position with index rows of other dates: the newest, and how many.
struct RSMisalignment {
  int day = 0;
  Date stockDate;
  Date indexDate;
  int days = 1;
};

// Pairing by date: the stock days after the index's last date or before its first, which have
// no RS value.
struct RSUncovered {
  int newer = 0, older = 0;
  Date indexFirst, indexLast;  // Date{} when the index has no dated row
};

// The RS value of a day that has none (no index close to pair it with).
inline constexpr double kNoRS = std::numeric_limits<double>::quiet_NaN();
inline bool hasRS(double value) { return !std::isnan(value); }

struct RSSeries {
  // One per day read (none when no index was read); capacity kept. kNoRS on a day without an
  // index close to pair it with; such days are left out of the averages and the bounds.
  std::vector<double> rsValues;

  double rsAverage = 0;
  double rsAveragePartial = 0;
  double rsMin = 10000;
  double rsMax = 0;

  // Pairing by position only: the days paired with an index row of known date whose date
  // differs from the day's (every paired day is compared).
  std::optional<RSMisalignment> misalignment;
  // Pairing by date only: the days outside the index's dates.
  std::optional<RSUncovered> uncovered;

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
// day after the index's last date or before its first has no value (kNoRS), and a day between
// whose date the index lacks counts as an index close of 0; pairing by date is one merge of the
// days with the dated closes.
void computeRelativeStrength(RSSeries& rs, const PriceSeries& series, const IndexSeries& index,
                             RSPairing pairing = RSPairing::Position);

// computeRelativeStrength unless rs already holds the values of this read of the series, this
// index and this pairing: a sweep computes them once per stock read, not once per step.
void ensureRelativeStrength(RSSeries& rs, const PriceSeries& series, const IndexSeries& index,
                            RSPairing pairing = RSPairing::Position);

// "302 days paired with another date, the newest 5/11/2018 against the index's 4/17/2020": what a
// warning says of a misalignment.
std::string misalignmentText(const RSMisalignment& m);
// "36 days after the index's last day 4/17/2020": what a warning says of days without RS.
std::string uncoveredText(const RSUncovered& u);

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
  // Pairing by date: the stocks with days outside the index's dates, and the first in list order.
  int uncovered() const;
  std::optional<std::pair<std::string, RSUncovered>> firstUncovered() const;

 private:
  mutable std::mutex lock_;
  int misaligned_ = 0;
  int checked_ = 0;
  int firstPosition_ = -1;
  std::string firstSymbol_;
  RSMisalignment first_;
  int uncovered_ = 0;
  int firstUncoveredPosition_ = -1;
  std::string firstUncoveredSymbol_;
  RSUncovered firstUncovered_;
};

}  // namespace zv
