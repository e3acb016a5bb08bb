// The daily download's further tries on a day when a run could fetch nothing (offline, the
// service away): a few, each after a longer pause, never past that day.
#pragma once
#include <string>

#include "common/date.h"

namespace zv {

struct DailyRetry {
  static constexpr int kMaxTries = 3;  // after the day's first run
  Date day{};                          // the day the tries belong to
  int tries = 0;                       // further tries planned that day
  DateTime nextAt = 0;                 // when the next one is due; 0: none planned

  // After a run that ended at now; nothingFetched: it fetched no symbol and something failed.
  // Plans the next try (10, 20, then 40 minutes later, on the same day) and returns whether
  // there is one; a run that fetched something ends the day's tries.
  bool planAfter(DateTime now, bool nothingFetched);
  bool due(DateTime now) const;
  // What the window says after such a run: "Nothing could be fetched; trying again at 4:20:00 PM",
  // or "Nothing could be fetched; no more tries today".
  std::string status() const;
};

}  // namespace zv
