// A scheduler on a manual clock: work runs only when a test advances time past its
// deadline, in deadline order (equal deadlines in the order scheduled). Installs itself as
// Scheduler::main() for its lifetime.
#pragma once

#include <map>
#include <utility>

#include "Quillbay/base/scheduler.h"

namespace quillbay::testing {

class ManualScheduler final : public Scheduler {
 public:
  ManualScheduler() { Scheduler::install(this); }
  ~ManualScheduler() override { Scheduler::install(nullptr); }

  Handle after(double seconds, std::function<void()> work) override {
    auto delay = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(seconds > 0 ? seconds : 0));
    Handle handle = ++last_;
    pending_.emplace(std::make_pair(now_ + delay, handle), std::move(work));
    return handle;
  }

  void cancel(Handle handle) override {
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
      if (it->first.second == handle) {
        pending_.erase(it);
        return;
      }
    }
  }

  Clock::time_point now() const override { return now_; }

  // Moves the clock forward by `seconds`, running every piece of work that falls due on
  // the way (work scheduled meanwhile runs too when it falls due within the step).
  void advance(double seconds) {
    auto end =
        now_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (!pending_.empty() && pending_.begin()->first.first <= end) {
      auto node = pending_.extract(pending_.begin());
      now_ = node.key().first;
      node.mapped()();
    }
    now_ = end;
  }

  std::size_t pendingCount() const { return pending_.size(); }

 private:
  Clock::time_point now_{std::chrono::hours(1)};
  Handle last_ = 0;
  std::map<std::pair<Clock::time_point, Handle>, std::function<void()>> pending_;
};

}  // namespace quillbay::testing
