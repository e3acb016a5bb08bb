/*
 * Hands out start times for requests, per origin, without sleeping itself: reserve() returns a
 * wait that the caller has to observe. The next free start and the slowdown are shared by the
 * threads under each pacer's mutex. A refusal reported to turnedAway() moves that start and
 * doubles the spacing, and runs of answered() calls take the doublings back one by one.
 */
#include "platform/request_pacer.h"

#include <algorithm>
#include <charconv>

#include "platform/http_client.h"

namespace zv {

namespace {

constexpr int kMaxSlowdownShift = 6;   // 64 times the setting's spacing
constexpr int kAnswersToRecover = 20;  // answers in a row before the spacing halves again
constexpr auto kTurnedAwaySpacing = std::chrono::seconds(1);

}  // namespace

std::chrono::milliseconds retryAfterWait(std::string_view header) {
  while (!header.empty() && (header.front() == ' ' || header.front() == '\t')) header.remove_prefix(1);
  while (!header.empty() && (header.back() == ' ' || header.back() == '\t')) header.remove_suffix(1);
  long long seconds = 0;
  const auto [end, ec] = std::from_chars(header.data(), header.data() + header.size(), seconds);
  if (header.empty() || ec == std::errc::invalid_argument || end != header.data() + header.size() || seconds < 0)
    return std::chrono::milliseconds(-1);
  // A number too large for long long leaves seconds at 0, so the error code has to be tested as
  // well, or the longest waits would read as none.
  if (ec == std::errc::result_out_of_range || seconds > kMaxRetryAfter.count()) return kMaxRetryAfter;
  return std::chrono::seconds(seconds);
}

std::chrono::milliseconds HostPacer::reserve(double requestsPerSecond, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  Clock::duration spacing{0};
  if (requestsPerSecond > 0)
    spacing = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / requestsPerSecond));
  // At 2 requests a second the spacing is 500 ms; one refusal raises it to 1 s and doubles it to 2
  // s, the next makes it 4 s.
  if (slowdownShift_ > 0)
    spacing = std::max<Clock::duration>(spacing, kTurnedAwaySpacing) * (Clock::duration::rep{1} << slowdownShift_);
  // Time left idle is not saved up for a burst, as a start in the past becomes now.
  const Clock::time_point start = started_ ? std::max(now, next_) : now;
  started_ = true;
  next_ = start + spacing;
  // Rounded up, because rounding down would let the request start before its turn.
  return std::chrono::ceil<std::chrono::milliseconds>(start - now);
}

void HostPacer::turnedAway(std::chrono::milliseconds wait, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  // Without this, a refusal reported before any reserve() would be ignored by the next one.
  started_ = true;
  // The host says when to come back; the spacing of the requests after that one widens.
  next_ = now + wait;
  slowdownShift_ = std::min(slowdownShift_ + 1, kMaxSlowdownShift);
  answeredInARow_ = 0;
}

void HostPacer::answered() {
  std::lock_guard lock(mutex_);
  if (slowdownShift_ == 0) return;
  // From the full slowdown of 64, six such runs, 120 answers without a refusal, lead back to the
  // normal pace.
  if (++answeredInARow_ >= kAnswersToRecover) {
    --slowdownShift_;
    answeredInARow_ = 0;
  }
}

int HostPacer::slowdown() const {
  std::lock_guard lock(mutex_);
  return 1 << slowdownShift_;
}

HostPacer& PacerRegistry::forUrl(std::string_view url) {
  std::lock_guard lock(mutex_);
  // (std::map keeps its elements in place, so the reference outlives the lock.)
  return pacers_[originOf(url)];
}

PacerRegistry& programPacers() {
  static PacerRegistry registry;
  return registry;
}

}  // namespace zv
