#include "core/platform/thread_placement.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <tbb/parallel_for.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace quillbay::platform {
namespace {

cpu_set_t affinityOf(pthread_t thread) {
  cpu_set_t set;
  CPU_ZERO(&set);
  EXPECT_EQ(::pthread_getaffinity_np(thread, sizeof set, &set), 0);
  return set;
}

// A placed thread runs on one other processor until it lets go; then it may run on every
// processor its starter may use, so it never stays pinned for the rest of its work.
TEST(ThreadPlacement, PlacesOnOneOtherProcessorUntilReleased) {
  cpu_set_t allowed;
  ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
  const ThreadPlacement placement;
  std::atomic<int> step{0};
  cpu_set_t released;
  CPU_ZERO(&released);
  std::jthread thread([&] {
    step.wait(0);
    placement.release();
    released = affinityOf(::pthread_self());
    step = 2;
    step.notify_all();
  });
  placement.place(thread.native_handle(), 5);
  cpu_set_t placed = affinityOf(thread.native_handle());
  if (CPU_COUNT(&allowed) > 1) {
    EXPECT_EQ(CPU_COUNT(&placed), 1);
    cpu_set_t inAllowed;
    CPU_AND(&inAllowed, &placed, &allowed);
    EXPECT_EQ(CPU_COUNT(&inAllowed), 1);
  } else {
    EXPECT_TRUE(CPU_EQUAL(&placed, &allowed));
  }
  step = 1;
  step.notify_all();
  for (int seen = step.load(); seen != 2; seen = step.load()) step.wait(seen);
  EXPECT_TRUE(CPU_EQUAL(&released, &allowed));
}

// The pool's workers are placed once each and let go at once: every thread that runs the
// pool's work afterwards may run on every processor the process may use.
TEST(SpreadPoolWorkers, LeavesNoWorkerPinned) {
  cpu_set_t allowed;
  ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
  spreadPoolWorkers();
  spreadPoolWorkers();  // once per process: a second call changes nothing
  std::mutex mutex;
  std::vector<cpu_set_t> seen;
  std::set<pthread_t> threads;
  tbb::parallel_for(0, 2000, [&](int) {
    const cpu_set_t mine = affinityOf(::pthread_self());
    std::lock_guard lock(mutex);
    if (threads.insert(::pthread_self()).second) seen.push_back(mine);
  });
  ASSERT_FALSE(seen.empty());
  for (const cpu_set_t& set : seen) EXPECT_TRUE(CPU_EQUAL(&set, &allowed));
}

}  // namespace
}  // namespace quillbay::platform
