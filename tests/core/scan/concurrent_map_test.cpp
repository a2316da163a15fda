#include "core/scan/concurrent_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

namespace quillbay {
namespace {

using namespace std::chrono_literals;

// Counts transforms in flight and lets a test hold some of them until a condition holds.
class Tracker {
 public:
  void begin(int index) {
    std::lock_guard lock(mutex_);
    started_.push_back(index);
    maxRunning_ = std::max(maxRunning_, ++running_);
    changed_.notify_all();
  }
  void end() {
    std::lock_guard lock(mutex_);
    --running_;
    ++finished_;
    changed_.notify_all();
  }
  // Waits until `done` holds; a bounded wait, so a broken map fails instead of hanging.
  bool waitUntil(const std::function<bool()>& done) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 30s, done);
  }
  int running() const { return running_; }    // call under waitUntil only
  int finished() const { return finished_; }  // call under waitUntil only
  int maxRunning() {
    std::lock_guard lock(mutex_);
    return maxRunning_;
  }
  std::vector<int> started() {
    std::lock_guard lock(mutex_);
    return started_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int running_ = 0, finished_ = 0, maxRunning_ = 0;  // guarded by mutex_
  std::vector<int> started_;                         // guarded by mutex_
};

std::vector<int> iota(int n) {
  std::vector<int> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = i;
  return v;
}

TEST(ConcurrentMap, EmptyListStartsNothing) {
  int calls = 0;
  std::vector<std::string> result =
      concurrentMap(std::vector<int>{}, 6, [&](int) { return std::string(++calls, 'x'); });
  EXPECT_TRUE(result.empty());
  EXPECT_EQ(calls, 0);
}

TEST(ConcurrentMap, FewerElementsThanTheLimitAllRunAtOnce) {
  Tracker tracker;
  // Each transform waits until all four are in flight together.
  std::vector<int> result = concurrentMap(iota(4), 8, [&](int i) {
    tracker.begin(i);
    bool together = tracker.waitUntil([&] { return tracker.running() + tracker.finished() == 4; });
    tracker.end();
    return together ? i * 10 : -1;
  });
  EXPECT_EQ(result, (std::vector<int>{0, 10, 20, 30}));
  EXPECT_EQ(tracker.maxRunning(), 4);
}

TEST(ConcurrentMap, SlowFirstElementIsOvertakenAndOrderIsKept) {
  Tracker tracker;
  // Element 0 finishes only after all nine others have: they must have started one by one
  // as slots came free, never more than three at a time.
  std::vector<std::string> result = concurrentMap(iota(10), 3, [&](int i) {
    tracker.begin(i);
    if (i == 0) tracker.waitUntil([&] { return tracker.finished() == 9; });
    tracker.end();
    return "item " + std::to_string(i);
  });
  ASSERT_EQ(result.size(), 10u);
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(result[static_cast<size_t>(i)], "item " + std::to_string(i));
  EXPECT_LE(tracker.maxRunning(), 3);
  // Workers take indices in input order, but the moment a taken element begins is up to
  // the scheduler, so only the set of started elements is certain.
  std::vector<int> started = tracker.started();
  std::sort(started.begin(), started.end());
  EXPECT_EQ(started, iota(10));
}

TEST(ConcurrentMap, LimitBelowOneRunsOneAtATimeInInputOrder) {
  for (int limit : {1, 0, -3}) {
    Tracker tracker;
    std::vector<int> result = concurrentMap(iota(6), limit, [&](int i) {
      tracker.begin(i);
      std::this_thread::sleep_for(1ms);
      tracker.end();
      return i + 100;
    });
    EXPECT_EQ(result, (std::vector<int>{100, 101, 102, 103, 104, 105})) << limit;
    EXPECT_EQ(tracker.maxRunning(), 1) << limit;
    EXPECT_EQ(tracker.started(), iota(6)) << limit;
  }
}

TEST(ConcurrentMap, WithLimitOneEachElementEndsBeforeTheNextBegins) {
  std::mutex mutex;
  std::vector<std::string> events;  // guarded by mutex
  std::vector<int> result = concurrentMap(iota(5), 1, [&](int i) {
    {
      std::lock_guard lock(mutex);
      events.push_back("begin " + std::to_string(i));
    }
    std::this_thread::sleep_for(1ms);
    std::lock_guard lock(mutex);
    events.push_back("end " + std::to_string(i));
    return i;
  });
  EXPECT_EQ(result, iota(5));
  std::vector<std::string> expected;
  for (int i = 0; i < 5; ++i) {
    expected.push_back("begin " + std::to_string(i));
    expected.push_back("end " + std::to_string(i));
  }
  EXPECT_EQ(events, expected);
}

TEST(ConcurrentMap, NeverMoreThanTheLimitInFlightWhileThePoolStaysFull) {
  constexpr int kCount = 40, kLimit = 6;
  Tracker tracker;
  // Each transform holds on until the pool is full (or every element has started, at the
  // tail): a map that started more than the limit would show it in maxRunning.
  std::vector<int> result = concurrentMap(iota(kCount), kLimit, [&](int i) {
    tracker.begin(i);
    bool full = tracker.waitUntil([&] {
      return tracker.running() == kLimit || tracker.running() + tracker.finished() == kCount;
    });
    tracker.end();
    return full ? i : -1;
  });
  EXPECT_EQ(result, iota(kCount));
  EXPECT_EQ(tracker.maxRunning(), kLimit);
}

TEST(ConcurrentMap, ElementsFinishingInReverseOrderKeepListOrder) {
  constexpr int kCount = 5;
  Tracker tracker;
  // Element i waits until every later element has finished.
  std::vector<std::string> result = concurrentMap(iota(kCount), 8, [&](int i) {
    tracker.begin(i);
    tracker.waitUntil([&] { return tracker.finished() == kCount - 1 - i; });
    tracker.end();
    return std::to_string(i);
  });
  EXPECT_EQ(result, (std::vector<std::string>{"0", "1", "2", "3", "4"}));
}

TEST(ConcurrentMap, ResultsNeedNeitherDefaultConstructionNorCopies) {
  struct NoDefault {
    explicit NoDefault(int v) : value(v) {}
    int value;
  };
  std::vector<std::unique_ptr<NoDefault>> result =
      concurrentMap(iota(20), 6, [](int i) { return std::make_unique<NoDefault>(i * i); });
  ASSERT_EQ(result.size(), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(result[static_cast<size_t>(i)]->value, i * i);
}

TEST(ConcurrentMap, AThrowingTransformStillLetsEveryElementRun) {
  std::atomic<int> calls{0};
  EXPECT_THROW(concurrentMap(iota(10), 4,
                             [&](int i) {
                               ++calls;
                               if (i == 2) throw std::runtime_error("boom");
                               return i;
                             }),
               std::runtime_error);
  EXPECT_EQ(calls.load(), 10);
}

// A transform told its worker may keep state per worker: no two running at once share one,
// every worker is below the limit, and the calling thread is one of them.
TEST(ConcurrentMap, EachWorkerIsOneThreadBelowTheLimit) {
  for (int limit : {1, 3, 8}) {
    std::mutex mutex;
    std::set<std::size_t> busy;  // guarded by mutex
    std::set<std::size_t> used;  // guarded by mutex
    bool shared = false;         // guarded by mutex
    bool ranHere = false;        // guarded by mutex
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<int> result = concurrentMap(iota(24), limit, [&](int i, std::size_t worker) {
      {
        std::lock_guard lock(mutex);
        shared |= !busy.insert(worker).second;
        used.insert(worker);
        ranHere |= std::this_thread::get_id() == caller;
      }
      std::this_thread::sleep_for(1ms);
      {
        std::lock_guard lock(mutex);
        busy.erase(worker);
      }
      return i * 2;
    });
    ASSERT_EQ(result.size(), 24u) << limit;
    for (int i = 0; i < 24; ++i) EXPECT_EQ(result[static_cast<size_t>(i)], i * 2) << limit;
    EXPECT_FALSE(shared) << limit;
    EXPECT_LT(*used.rbegin(), static_cast<std::size_t>(limit)) << limit;
    EXPECT_TRUE(ranHere) << limit;
  }
}

}  // namespace
}  // namespace quillbay
