// Relative times ("2 minutes ago", a fox happy for two minutes after a clean) go stale as
// time passes without any change of the model. A view model owns one of these and sets it
// active while its view is shown: it then refreshes once at once and every minute after, on
// Scheduler::main(); hidden, nothing runs. Main thread only.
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

  bool active() const { return handle_ != 0; }
  // Becoming active refreshes at once (the view may have been hidden for a while).
  void setActive(bool active);

 private:
  void tick();

  std::function<void()> refresh_;
  Scheduler::Handle handle_ = 0;
};

}  // namespace quillbay
