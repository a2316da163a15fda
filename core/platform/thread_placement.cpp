#include "core/platform/thread_placement.h"

#include <pthread.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <tbb/task_scheduler_observer.h>

#include <algorithm>
#include <new>
#include <atomic>
#include <system_error>
#include <vector>

namespace quillbay::platform {

ThreadPlacement::ThreadPlacement() {
  CPU_ZERO(&allowed_);
  known_ = ::sched_getaffinity(0, sizeof allowed_, &allowed_) == 0;
  if (!known_) return;
  const int current = ::sched_getcpu();
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &allowed_) && cpu != current) others_.push_back(cpu);
}

void ThreadPlacement::place(std::thread::native_handle_type thread, std::size_t index) const {
  if (others_.empty()) return;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(others_[index % others_.size()], &one);
  ::pthread_setaffinity_np(thread, sizeof one, &one);
}

void runSideBySide(std::size_t workers, const std::function<void(std::size_t)>& work) {
  if (workers == 0) return;
  // A helper waits until it is placed, then may move as the scheduler likes.
  const ThreadPlacement placement;
  std::atomic<std::size_t> placed{0};
  std::function<void(std::size_t)> helper;
  auto start = [&](std::vector<std::jthread>& into, std::size_t first, std::size_t end) {
    try {
      for (std::size_t worker = first; worker < end; ++worker) {
        into.emplace_back(helper, worker);
        placement.place(into.back().native_handle(), worker - 1);
        placed = worker;
        placed.notify_all();
      }
    } catch (const std::system_error&) {
      // The workers running take the rest.
    }
  };
  helper = [&](std::size_t worker) {
    for (std::size_t seen = placed.load(); seen < worker; seen = placed.load()) placed.wait(seen);
    placement.release();
    std::vector<std::jthread> started;  // joined as the helper ends
    if (worker == 1) start(started, 2, workers);
    work(worker);
  };
  std::vector<std::jthread> first;  // joined as this returns
  start(first, 1, std::min<std::size_t>(workers, 2));
  work(0);
}

void ThreadPlacement::release() const {
  if (known_ && !others_.empty())
    ::pthread_setaffinity_np(::pthread_self(), sizeof allowed_, &allowed_);
}

namespace {

// Places each pool worker once, on its first entry into the pool's arena.
class WorkerPlacement final : public tbb::task_scheduler_observer {
 public:
  WorkerPlacement() { observe(true); }

  void on_scheduler_entry(bool isWorker) override {
    if (!isWorker) return;
    thread_local bool placed = false;
    if (placed) return;
    placed = true;
    placement_.place(::pthread_self(), next_.fetch_add(1, std::memory_order_relaxed));
    placement_.release();
  }

 private:
  const ThreadPlacement placement_;
  std::atomic<std::size_t> next_{0};
};

}  // namespace

void spreadPoolWorkers() {
  // Observing for the rest of the process, never destroyed: the pool outlives every static.
  alignas(WorkerPlacement) static unsigned char storage[sizeof(WorkerPlacement)];
  static WorkerPlacement* const placement = new (storage) WorkerPlacement();
  (void)placement;
  static const bool started = [] {
    tbb::parallel_for(0, tbb::this_task_arena::max_concurrency(), [](int) {});
    return true;
  }();
  (void)started;
}

}  // namespace quillbay::platform
