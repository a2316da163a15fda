// ScopedSeam: the one way a process-wide I/O seam (the command runner, the process reader,
// the Trash mover) is replaced. Each seam answers with the installed fake when there is one,
// else with its real implementation; a test installs a fake for the lifetime of a
// ScopedSeam. What an object is built with (a context's provider lookup, a cleaner's
// environment) is handed to it instead. Installing and asking are thread-safe; scopes nest,
// each restoring what it replaced, so they must end in reverse order of their start.
#pragma once

#include <atomic>

namespace quillbay::platform {

template <class Interface>
class ScopedSeam {
 public:
  explicit ScopedSeam(Interface& fake)
      : previous_(slot().exchange(&fake, std::memory_order_acq_rel)) {}
  ~ScopedSeam() { slot().store(previous_, std::memory_order_release); }
  ScopedSeam(const ScopedSeam&) = delete;
  ScopedSeam& operator=(const ScopedSeam&) = delete;

  // The fake installed now, or null when the real implementation serves.
  static Interface* installed() { return slot().load(std::memory_order_acquire); }

 private:
  static std::atomic<Interface*>& slot() {
    static std::atomic<Interface*> installed{nullptr};
    return installed;
  }

  Interface* previous_;
};

}  // namespace quillbay::platform
