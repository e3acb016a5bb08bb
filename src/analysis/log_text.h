// Pieces of the back-test log, formatted only when the log is written: a quiet (batch) pass
// must not spend time building texts nobody reads.
#pragma once
#include <string>
#include <string_view>

#include "analysis/simulation.h"
#include "common/date.h"
#include "common/text_forms.h"

namespace zv::logtext {

struct Num {
  double v;
};  // a price or level: general number
struct Whole {
  long long v;
};  // a share count
struct Money {
  double v;
};  // a money total
struct DayDate {
  Date d;
};  // short date

inline void put(std::string& t, std::string_view s) { t += s; }
inline void put(std::string& t, Num n) { t += formatGeneral(n.v); }
inline void put(std::string& t, Whole n) { t += formatGeneral(n.v); }
inline void put(std::string& t, Money m) { t += formatMoney(m.v); }
inline void put(std::string& t, DayDate d) { t += formatShortDate(d.d); }

// appendLog of the pieces joined, unless quiet.
template <class... Parts>
void say(std::string& log, bool quiet, const Parts&... parts) {
  if (quiet) return;
  std::string text;
  (put(text, parts), ...);
  appendLog(log, text, false);
}

}  // namespace zv::logtext
