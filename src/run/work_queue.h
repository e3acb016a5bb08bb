// The one ordered work queue of the runs over many stocks or steps: units handed out in order to
// a few threads, in groups that the calling thread takes in order, never more than a window of
// groups ahead of the one it takes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

namespace zv {

struct OrderedWork {
  size_t units = 0;
  size_t groupSize = 1;  // units per group; the last group may hold fewer
  // Groups after the one to be taken whose units may be handed out (with take only).
  size_t window = SIZE_MAX;
  int threads = 1;  // 1 or less: every unit runs on the calling thread, in order
  // Called just before unit u is handed out, in increasing u, one call at a time. False: no unit
  // from u on is handed out (a cancelled run); those handed out still finish, and each group
  // handed out whole is still taken. Null: every unit is handed out.
  std::function<bool(size_t u)> start;
  // Unit u, on worker w (0 .. threads - 1: each worker is one thread, one unit at a time).
  std::function<void(size_t u, int w)> work;
  // Group g once its units are done, on the calling thread, in increasing g; the units of group
  // g + window are handed out only after it returned. Null: the groups are not waited for.
  std::function<void(size_t g)> take;
};

// Runs the work and returns the number of units handed out. An exception of start, work or take
// stops the hand-out; it is rethrown here once every thread has ended.
size_t runOrdered(const OrderedWork& work);

}  // namespace zv
