#include "download/daily_retry.h"

#include "common/text_forms.h"

namespace zv {

namespace {
constexpr double kFirstPauseDays = 10.0 / (24 * 60);
}

bool DailyRetry::planAfter(DateTime now, bool nothingFetched) {
  if (datePart(now) != day) {
    day = datePart(now);
    tries = 0;
  }
  nextAt = 0;
  if (!nothingFetched) {
    tries = kMaxTries;  // the day's data is in
    return false;
  }
  if (tries >= kMaxTries) return false;
  const DateTime next = now + kFirstPauseDays * (1 << tries);
  if (datePart(next) != day) return false;
  ++tries;
  nextAt = next;
  return true;
}

// (Half a second of slack: a tick at the minute planned must not miss it by a rounding.)
bool DailyRetry::due(DateTime now) const {
  return nextAt > 0 && datePart(now) == day && now + 0.5 / kSecondsPerDay >= nextAt;
}

std::string DailyRetry::status() const {
  if (nextAt > 0) return "Nothing could be fetched; trying again at " + formatTime(nextAt);
  return "Nothing could be fetched; no more tries today";
}

}  // namespace zv
