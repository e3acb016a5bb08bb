/*
 * Divides each day's stock close by the index close paired with it, then condenses the ratios into
 * averages and bounds. The index rows are kept both by position and as a list of dated closes,
 * newest first. The pairing decides which of the two a computation walks, and whether it can
 * report days paired with another date or days outside the index's dates. The stamps of both
 * inputs are stored with the result, so ensureRelativeStrength can tell when it is out of date. A
 * tally behind a lock gathers the reports of many stocks.
 */
#include "analysis/relative_strength.h"

#include <algorithm>
#include <cmath>

#include "analysis/price_file.h"
#include "common/text_forms.h"
#include "platform/file_system.h"

namespace zv {

namespace {

// The rows with a date, newest first; of rows with one date the first read.
void collectDatedCloses(IndexSeries& index) {
  auto& dated = index.datedCloses;
  dated.clear();
  dated.reserve(index.indexDates.size());
  bool newestFirst = true;
  for (size_t r = 0; r < index.indexDates.size(); ++r) {
    const Date date = index.indexDates[r];
    if (date == Date{}) continue;
    // An equal date clears the flag too, so repeated dates reach the sort and the removal below;
    // rows strictly newest first skip both.
    if (!dated.empty() && date >= dated.back().date) newestFirst = false;
    dated.push_back({date, index.indexCloses[r]});
  }
  if (newestFirst) return;
  // The sort must be stable: rows of one date keep their file order and unique keeps the first of
  // them. Rows of 5 Jan, 7 Jan and 5 Jan become 7 Jan and the first 5 Jan.
  std::stable_sort(dated.begin(), dated.end(),
                   [](const DatedClose& a, const DatedClose& b) { return a.date > b.date; });
  dated.erase(std::unique(dated.begin(), dated.end(),
                          [](const DatedClose& a, const DatedClose& b) { return a.date == b.date; }),
              dated.end());
}

// The index close paired with each day by date: one walk down the dated closes as the days get
// older. A day newer than the one before (a file out of order) is looked up afresh.
class ClosesByDate {
 public:
  // Only a reference is kept, so the list must outlive this object and be strictly newest first,
  // as collectDatedCloses leaves it.
  explicit ClosesByDate(const std::vector<DatedClose>& dated) : dated_(dated) {}

  double closeOn(Date day) {
    // The walk only moves towards older dates, so a newer day may lie behind next_. The search
    // finds the first entry not newer than the day. While next_ is 0 nothing has been passed and
    // the walk alone is enough.
    if (day > last_ && next_ > 0)
      next_ = static_cast<size_t>(
          std::lower_bound(dated_.begin(), dated_.end(), day, [](const DatedClose& c, Date d) { return c.date > d; }) -
          dated_.begin());
    last_ = day;
    while (next_ < dated_.size() && dated_[next_].date > day) ++next_;
    // A date missing between index rows gives 0, not NaN, so fillRelativeStrength carries the
    // newer day's value. next_ stays on a match, so the same day asked twice finds it again.
    return next_ < dated_.size() && dated_[next_].date == day ? dated_[next_].close : 0;
  }

 private:
  const std::vector<DatedClose>& dated_;
  size_t next_ = 0;
  Date last_{};
};

// Every day paired with an index row of known date whose date is not the day's: how many, and
// the newest. Rows of unknown date tell nothing.
std::optional<RSMisalignment> findMisalignment(const PriceSeries& series, const IndexSeries& index, int days) {
  const int paired = std::min(days, static_cast<int>(index.indexDates.size()));
  std::optional<RSMisalignment> found;
  for (int day = 0; day < paired; ++day) {
    const Date stockDate = series.dates[static_cast<size_t>(day)];
    const Date indexDate = index.indexDates[static_cast<size_t>(day)];
    if (indexDate == Date{} || indexDate == stockDate) continue;
    // Days run from newest to oldest, so the first mismatch is the newest one and later ones only
    // raise the count.
    if (found)
      found->days += 1;
    else
      found = RSMisalignment{day, stockDate, indexDate, 1};
  }
  return found;
}

// The RS values of the days from the index close closeOf(i) paired with each day i: NaN for a
// day without an index close (no value: left out of the averages and the bounds), 0 or less for
// an index row that holds none (the newer day's value carries).
template <class CloseOf>
void fillRelativeStrength(RSSeries& rs, const PriceSeries& series, int days, CloseOf closeOf) {
  rs.rsValues.resize(static_cast<size_t>(days));
  double sum = 0;
  int counted = 0;
  for (int i = 0; i < days; ++i) {
    // Called once per day, in order from day 0: the date walk and the caller's counts depend on
    // that.
    const double indexClose = closeOf(i);
    double value;
    if (std::isnan(indexClose))
      value = kNoRS;
    else if (indexClose > 0)
      value = series.closes[i] / indexClose;
    else
      value = i > 0 ? rs.rsValues[i - 1] : 0;  // the newer day's value carries; none for day 0
    rs.rsValues[i] = value;
    // A carried value counts again, while a carried NaN stays left out. A day 0 whose index close
    // is 0 counts as 0 and pulls rsMin down to 0.
    if (!std::isnan(value)) {
      sum += value;
      counted += 1;
      if (value < rs.rsMin) rs.rsMin = value;
      if (value > rs.rsMax) rs.rsMax = value;
    }
    // The running average at this point leaves out the oldest 69 days. With 100 days it is taken
    // at i = 30, after 31 days; with 69 or fewer it is never taken and stays 0.
    if (i + 1 == days - 69) rs.rsAveragePartial = counted > 0 ? sum / counted : 0;
  }
  // The bounds are widened by a tenth: 0.5 and 2 become 0.45 and 2.2. When no day counted, the
  // starting values end as 9000 and 0.
  rs.rsMin = rs.rsMin - rs.rsMin / 10;
  rs.rsMax = rs.rsMax + rs.rsMax / 10;
  rs.rsAverage = counted > 0 ? sum / counted : 0;
}

}  // namespace

RSPairing rsPairingOf(const Config& config) {
  return config.rsPairing == "Date" ? RSPairing::Date : RSPairing::Position;
}

bool readIndexFile(IndexSeries& index, const std::string& path) {
  std::string buffer;
  // Nothing in index changes before both checks pass, so a failed read keeps the earlier rows and
  // their stamp.
  if (!fileExists(path) || !readWholeFile(path, buffer)) return false;
  // The size set here limits how many rows readIndexRows takes; closes it does not fill stay 0.
  index.indexCloses.assign(kMaxIndexRows, 0.0);
  index.indexDates.clear();
  index.datedCloses.clear();
  index.indexAvailable = true;
  index.readStamp = nextReadStamp();
  readIndexRows(buffer, index.indexCloses, index.indexDates);
  collectDatedCloses(index);
  return true;
}

void computeRelativeStrength(RSSeries& rs, const PriceSeries& series, const IndexSeries& index, RSPairing pairing) {
  rs.rsAverage = 0;
  rs.rsAveragePartial = 0;
  rs.rsMin = 10000;
  rs.rsMax = 0;
  rs.rsValues.clear();
  rs.misalignment.reset();
  rs.uncovered.reset();
  // Stored before the early returns, so a result without an index also counts as fresh.
  rs.seriesStamp = series.readStamp;
  rs.indexStamp = index.readStamp;
  rs.indexAvailable = index.indexAvailable;
  rs.pairing = pairing;
  rs.computed = true;
  if (!index.indexAvailable) return;
  const int days = std::clamp(series.rowCount, 0, kMaxDays);
  if (pairing == RSPairing::Date) {
    // Handled first because front() and back() need at least one entry. The empty index dates
    // stored here select the separate wording in uncoveredText.
    if (index.datedCloses.empty()) {
      fillRelativeStrength(rs, series, days, [](int) { return kNoRS; });
      if (days > 0) rs.uncovered = RSUncovered{.newer = days, .older = 0, .indexFirst = {}, .indexLast = {}};
      return;
    }
    // Days beyond the index's first and last dates have no index close to pair with.
    const Date last = index.datedCloses.front().date, first = index.datedCloses.back().date;
    RSUncovered uncovered{.newer = 0, .older = 0, .indexFirst = first, .indexLast = last};
    ClosesByDate closes(index.datedCloses);
    // Days outside the index's dates return before closeOn, so they get NaN instead of a carried
    // value. The counts are complete only after this call.
    fillRelativeStrength(rs, series, days, [&](int i) {
      const Date day = series.dates[i];
      if (day > last) {
        uncovered.newer += 1;
        return kNoRS;
      }
      if (day < first) {
        uncovered.older += 1;
        return kNoRS;
      }
      return closes.closeOn(day);
    });
    if (uncovered.newer + uncovered.older > 0) rs.uncovered = uncovered;
    return;
  }
  rs.misalignment = findMisalignment(series, index, days);
  const int indexRows = static_cast<int>(index.indexCloses.size());
  // Days past the last index row get 0 and so repeat the newer day's value.
  fillRelativeStrength(rs, series, days, [&](int i) { return i < indexRows ? index.indexCloses[i] : 0; });
}

void ensureRelativeStrength(RSSeries& rs, const PriceSeries& series, const IndexSeries& index, RSPairing pairing) {
  const bool fresh = rs.computed && rs.seriesStamp == series.readStamp && rs.indexStamp == index.readStamp &&
                     rs.indexAvailable == index.indexAvailable && rs.pairing == pairing;
  if (!fresh) computeRelativeStrength(rs, series, index, pairing);
}

std::string misalignmentText(const RSMisalignment& m) {
  std::string text = std::to_string(m.days) + (m.days == 1 ? " day" : " days") + " paired with another date";
  text += m.days == 1 ? ", " : ", the newest ";
  return text + formatShortDate(m.stockDate) + " against the index's " + formatShortDate(m.indexDate);
}

std::string uncoveredText(const RSUncovered& u) {
  std::string text;
  auto days = [](int n) { return std::to_string(n) + (n == 1 ? " day" : " days"); };
  if (u.indexLast == Date{}) return days(u.newer + u.older) + " without an index close with a date";
  if (u.newer > 0) text = days(u.newer) + " after the index's last day " + formatShortDate(u.indexLast);
  if (u.older > 0)
    text += (text.empty() ? "" : " and ") + days(u.older) + " before its first " + formatShortDate(u.indexFirst);
  return text;
}

void RSMisalignmentTally::record(int position, const PriceSeries& series, const RSSeries& rs) {
  // A result computed from other days than the series now holds is not even counted as checked.
  if (!rs.computed || rs.seriesStamp != series.readStamp || series.rowCount < 1) return;
  std::lock_guard<std::mutex> lock(lock_);
  ++checked_;
  if (rs.uncovered) {
    ++uncovered_;
    // The smallest position wins, so the stock reported does not depend on the order in which
    // threads record.
    if (firstUncoveredPosition_ < 0 || position < firstUncoveredPosition_) {
      firstUncoveredPosition_ = position;
      firstUncoveredSymbol_ = series.stockSymbol;
      firstUncovered_ = *rs.uncovered;
    }
  }
  if (!rs.misalignment) return;
  ++misaligned_;
  if (firstPosition_ >= 0 && firstPosition_ < position) return;
  firstPosition_ = position;
  firstSymbol_ = series.stockSymbol;
  first_ = *rs.misalignment;
}

int RSMisalignmentTally::uncovered() const {
  std::lock_guard<std::mutex> lock(lock_);
  return uncovered_;
}

std::optional<std::pair<std::string, RSUncovered>> RSMisalignmentTally::firstUncovered() const {
  std::lock_guard<std::mutex> lock(lock_);
  if (firstUncoveredPosition_ < 0) return std::nullopt;
  return std::make_pair(firstUncoveredSymbol_, firstUncovered_);
}

int RSMisalignmentTally::misaligned() const {
  std::lock_guard<std::mutex> lock(lock_);
  return misaligned_;
}

int RSMisalignmentTally::checked() const {
  std::lock_guard<std::mutex> lock(lock_);
  return checked_;
}

std::optional<std::pair<std::string, RSMisalignment>> RSMisalignmentTally::first() const {
  std::lock_guard<std::mutex> lock(lock_);
  if (firstPosition_ < 0) return std::nullopt;
  return std::make_pair(firstSymbol_, first_);
}

}  // namespace zv
