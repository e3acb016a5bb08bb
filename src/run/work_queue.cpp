#include "run/work_queue.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace zv {

namespace {

size_t runInline(const OrderedWork& w, size_t groups) {
  size_t u = 0;
  for (size_t g = 0; g < groups; ++g) {
    const size_t end = std::min(w.units, (g + 1) * w.groupSize);
    for (; u < end; ++u) {
      if (w.start && !w.start(u)) return u;
      w.work(u, 0);
    }
    if (w.take) w.take(g);
  }
  return u;
}

// The state the threads share. A unit done wakes the calling thread only when it completes the
// group that thread waits for, and a group taken wakes the workers only when a window holds
// them back, so that no change wakes every thread.
class Queue {
 public:
  Queue(const OrderedWork& w, size_t groups) : w_(w), groups_(groups), left_(w.take ? groups : 0) {
    for (size_t g = 0; g < left_.size(); ++g) left_[g] = std::min(w.groupSize, w.units - g * w.groupSize);
  }

  void work(int worker) {
    for (;;) {
      size_t u = 0;
      {
        std::unique_lock<std::mutex> hold(lock_);
        ready_.wait(hold, [&] { return stop_ || closed_ || next_ >= w_.units || mayHandOut(next_); });
        if (stop_ || closed_ || next_ >= w_.units) return;
        try {
          if (w_.start && !w_.start(next_)) {
            closed_ = true;
            ready_.notify_all();
            groupDone_.notify_one();
            return;
          }
        } catch (...) {
          failLocked();
          return;
        }
        u = next_++;
      }
      try {
        w_.work(u, worker);
      } catch (...) {
        fail();
        return;
      }
      if (!w_.take) continue;  // nobody waits for the groups: no count to keep
      std::lock_guard<std::mutex> hold(lock_);
      const size_t g = u / w_.groupSize;
      if (--left_[g] == 0 && g == taken_) groupDone_.notify_one();
    }
  }

  // On the calling thread: the groups in order, as they are done.
  void takeGroups() {
    for (size_t g = 0; g < groups_; ++g) {
      {
        std::unique_lock<std::mutex> hold(lock_);
        groupDone_.wait(hold, [&] { return stop_ || left_[g] == 0 || (closed_ && next_ < groupEnd(g)); });
        if (stop_ || left_[g] != 0) return;  // failed, or cancelled before the group was handed out whole
      }
      try {
        w_.take(g);
      } catch (...) {
        fail();
        return;
      }
      std::lock_guard<std::mutex> hold(lock_);
      taken_ = g + 1;
      if (w_.window != SIZE_MAX) ready_.notify_all();
    }
  }

  size_t handedOut() const { return next_; }
  void rethrow() const {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  bool mayHandOut(size_t u) const { return !w_.take || w_.window == SIZE_MAX || u / w_.groupSize < taken_ + w_.window; }
  size_t groupEnd(size_t g) const { return std::min(w_.units, (g + 1) * w_.groupSize); }

  void fail() {
    std::lock_guard<std::mutex> hold(lock_);
    failLocked();
  }
  void failLocked() {
    if (!failure_) failure_ = std::current_exception();
    stop_ = true;
    ready_.notify_all();
    groupDone_.notify_one();
  }

  const OrderedWork& w_;
  const size_t groups_;
  std::mutex lock_;
  std::condition_variable ready_;      // the workers': a unit may be handed out
  std::condition_variable groupDone_;  // the calling thread's
  std::vector<size_t> left_;           // by group: its units not yet done
  size_t next_ = 0;                    // the next unit to hand out
  size_t taken_ = 0;                   // groups taken
  bool closed_ = false;                // start said no: nothing more is handed out
  bool stop_ = false;                  // something failed
  std::exception_ptr failure_;
};

}  // namespace

size_t runOrdered(const OrderedWork& w) {
  if (w.units == 0 || w.groupSize == 0) return 0;
  const size_t groups = (w.units + w.groupSize - 1) / w.groupSize;
  if (w.threads <= 1) return runInline(w, groups);
  Queue queue(w, groups);
  std::vector<std::thread> pool;
  pool.reserve(static_cast<size_t>(w.threads));
  for (int k = 0; k < w.threads; ++k) pool.emplace_back([&queue, k] { queue.work(k); });
  if (w.take) queue.takeGroups();
  for (auto& th : pool) th.join();
  queue.rethrow();
  return queue.handedOut();
}

}  // namespace zv
