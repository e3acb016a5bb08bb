// The pace of the requests to one service host: a least spacing between the starts of two
// requests, kept by every run of the program that asks that host, and widened for a while when
// the host turns requests away (429 or 503). Hosts are paced each on its own, so requests to
// different hosts never wait for each other.
#pragma once
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace zv {

// The longest a host's Retry-After is waited; a longer one is cut to this.
inline constexpr std::chrono::seconds kMaxRetryAfter{60};

// The wait an answer's Retry-After asks for (delta seconds, bounded by kMaxRetryAfter); negative
// when it asks for none that reads (empty, a date, not a number).
std::chrono::milliseconds retryAfterWait(std::string_view header);

class HostPacer {
 public:
  using Clock = std::chrono::steady_clock;
  // Reserves the start of the next request at the pace of requestsPerSecond (0 or less: no
  // pace) and returns how long to wait for it from now; thread-safe, so requests of several
  // threads take their turns.
  std::chrono::milliseconds reserve(double requestsPerSecond, Clock::time_point now);
  // The host turned a request away: the next start is now + wait, and the spacing doubles
  // (up to 64 times the setting's, and at least a second between requests).
  void turnedAway(std::chrono::milliseconds wait, Clock::time_point now);
  // An answer that was not turned away: after a run of them the spacing halves again.
  void answered();
  // How many times the setting's spacing the host is held to now (1, 2, 4, ...).
  int slowdown() const;

 private:
  mutable std::mutex mutex_;
  Clock::time_point next_{};
  bool started_ = false;
  int slowdownShift_ = 0;
  int answeredInARow_ = 0;
};

// The pacers of hosts, by origin ("scheme://host:port").
class PacerRegistry {
 public:
  HostPacer& forUrl(std::string_view url);

 private:
  std::mutex mutex_;
  std::map<std::string, HostPacer> pacers_;
};

// The program's one registry: every run that asks a host shares its pace.
PacerRegistry& programPacers();

}  // namespace zv
