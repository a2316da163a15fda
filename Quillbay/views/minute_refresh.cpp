#include "Quillbay/views/minute_refresh.h"

namespace quillbay {

MinuteRefresh::~MinuteRefresh() {
  setActive(false);
}

void MinuteRefresh::setActive(bool active) {
  if (active == this->active()) return;
  if (!active) {
    Scheduler::main().cancel(handle_);
    handle_ = 0;
    return;
  }
  tick();
}

void MinuteRefresh::tick() {
  handle_ = Scheduler::main().after(kSeconds, [this] { tick(); });
  refresh_();
}

}  // namespace quillbay
