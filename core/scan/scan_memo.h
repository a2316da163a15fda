// ScanMemo: answers that several recipes of one scan need and that cost a process or a
// walk to get (the Docker engine's state, say). The first recipe to ask computes the answer;
// recipes asking meanwhile wait for it, later ones share it. Thread-safe.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace quillbay {

class ScanMemo {
 public:
  // The answer stored under key, made by make() on the first call for that key. A make()
  // that throws stores nothing; the next call tries again. All calls for one key must ask
  // for the same T.
  template <class T, class Make>
  std::shared_ptr<const T> get(std::string_view key, Make&& make) {
    std::shared_ptr<Slot> slot;
    {
      std::lock_guard lock(mutex_);
      auto it = slots_.find(key);
      if (it == slots_.end()) it = slots_.emplace(std::string(key), std::make_shared<Slot>()).first;
      slot = it->second;
    }
    // Outside the map's lock: other keys go on while this answer is being made.
    std::call_once(slot->once, [&] { slot->value = std::make_shared<const T>(make()); });
    return std::static_pointer_cast<const T>(slot->value);
  }

 private:
  struct Slot {
    std::once_flag once;
    std::shared_ptr<const void> value;
  };
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Slot>, std::less<>> slots_;
};

}  // namespace quillbay
