// Starting helper threads on other processors. A new thread is queued on the processor of
// the thread that starts it and, while that thread stays busy, can wait there for
// milliseconds until the scheduler moves it. ThreadPlacement puts each new thread on another
// of the processors the starting thread may use, once; the thread then lets the scheduler
// move it as usual. Thread-safe after construction.
#pragma once

#include <sched.h>

#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

namespace quillbay::platform {

class ThreadPlacement {
 public:
  // The processors the calling thread may use, and the one it runs on now.
  ThreadPlacement();

  // Queues `thread`, started but not yet let go, on the index-th of the other processors
  // (round the list). Nothing when there is no other processor or the system refuses.
  void place(std::thread::native_handle_type thread, std::size_t index) const;
  // Called by a placed thread: it may run on every processor the starter could use again.
  void release() const;

 private:
  cpu_set_t allowed_{};
  bool known_ = false;
  std::vector<int> others_;
};

// Runs work(0) … work(workers - 1) side by side and returns when all have ended: work(0) on
// the calling thread, each other on a thread of its own placed on another processor. The
// caller starts only the first helper and gets to work; that helper starts the rest. A
// thread that cannot be started leaves its share to the others, so the workers should take
// their work from a common queue. Nothing runs for 0 workers.
void runSideBySide(std::size_t workers, const std::function<void(std::size_t)>& work);

// For a short-lived process about to spread work over the oneTBB pool: from now on each pool
// worker, the first time it joins, moves to another of the processors the caller may use
// and lets the scheduler move it as usual from there; and the pool's workers are started
// now, so they are up and placed while the caller prepares. The workers start on the
// caller's processor otherwise, and wait there a scheduler tick each before they run.
// Once per process; later calls do nothing.
void spreadPoolWorkers();

}  // namespace quillbay::platform
