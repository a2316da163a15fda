// The cancellation token of one scan run: set once, never cleared; the next run gets a
// new flag. The only object of the model that worker threads touch; thread-safe.
#pragma once

#include <mutex>

namespace quillbay {

class StopFlag {
 public:
  void set() {
    std::lock_guard guard(lock_);
    value_ = true;
  }
  bool isSet() const {
    std::lock_guard guard(lock_);
    return value_;
  }

 private:
  mutable std::mutex lock_;
  bool value_ = false;  // guarded by lock_
};

}  // namespace quillbay
