#include "core/platform/thread_placement.h"

#include <pthread.h>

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

void ThreadPlacement::release() const {
  if (known_ && !others_.empty())
    ::pthread_setaffinity_np(::pthread_self(), sizeof allowed_, &allowed_);
}

}  // namespace quillbay::platform
