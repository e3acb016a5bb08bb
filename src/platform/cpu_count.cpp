/*
 * Counts the CPUs in the affinity mask; failing that, takes hardware_concurrency, whose 0 for
 * "unknown" becomes 1.
 */
#include "platform/cpu_count.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace zv {

int usableCpuCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace zv
