// Relative times ("2 minutes ago", a fox happy for two minutes after a clean) go stale as
// time passes without any change of the model. A view model owns one of these and sets it
// active while its view is shown (a page's view model lives only while its page does, so
// it is active from the start). Every active one refreshes on the same clock, once a minute
// on Scheduler::main(): one wake-up serves every page; with none active, nothing runs.
// Main thread only.
#pragma once

#include <functional>

#include "Quillbay/base/scheduler.h"

namespace quillbay {

class MinuteRefresh {
 public:
  explicit MinuteRefresh(std::function<void()> refresh) : refresh_(std::move(refresh)) {}
  ~MinuteRefresh();
  MinuteRefresh(const MinuteRefresh&) = delete;
  MinuteRefresh& operator=(const MinuteRefresh&) = delete;

  static constexpr double kSeconds = 60;

  bool active() const { return active_; }
  // Becoming active refreshes at once (the view may have been hidden for a while), unless
  // `refreshNow` is false for a view model that has just built its texts.
  void setActive(bool active, bool refreshNow = true);

 private:
  static void tick();

  std::function<void()> refresh_;
  bool active_ = false;
};

}  // namespace quillbay
