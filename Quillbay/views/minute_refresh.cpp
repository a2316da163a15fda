#include "Quillbay/views/minute_refresh.h"

#include <algorithm>
#include <vector>

namespace quillbay {
namespace {

// The one clock: the active refreshes and the pending tick (0 when none is).
struct MinuteClock {
  std::vector<MinuteRefresh*> active;
  Scheduler::Handle handle = 0;
};

MinuteClock& minuteClock() {
  static MinuteClock clock;
  return clock;
}

}  // namespace

MinuteRefresh::~MinuteRefresh() {
  setActive(false);
}

void MinuteRefresh::setActive(bool active, bool refreshNow) {
  if (active == active_) return;
  active_ = active;
  MinuteClock& clock = minuteClock();
  if (!active) {
    std::erase(clock.active, this);
    if (clock.active.empty() && clock.handle) {
      Scheduler::main().cancel(clock.handle);
      clock.handle = 0;
    }
    return;
  }
  clock.active.push_back(this);
  if (!clock.handle) clock.handle = Scheduler::main().after(kSeconds, &MinuteRefresh::tick);
  if (refreshNow) refresh_();
}

void MinuteRefresh::tick() {
  MinuteClock& clock = minuteClock();
  clock.handle = Scheduler::main().after(kSeconds, &MinuteRefresh::tick);
  // A refresh may end another view (or itself): walk a copy, skipping any gone meanwhile.
  const auto due = clock.active;
  for (MinuteRefresh* refresh : due) {
    if (std::find(clock.active.begin(), clock.active.end(), refresh) != clock.active.end()) {
      refresh->refresh_();
    }
  }
}

}  // namespace quillbay
