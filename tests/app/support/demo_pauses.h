// The demo services' pauses in a test: each is noted and taken at once, so demo work lands as
// soon as its worker is done. Thread-safe. And a way to compare the demo's findings.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Quillbay/demo/demo_core_services.h"

namespace quillbay::testing {

class DemoPauses {
 public:
  DemoCoreServices::Pause pause() {
    return [this](double seconds, const IsCancelled&) {
      std::lock_guard guard(lock_);
      taken_.push_back(seconds);
    };
  }
  std::vector<double> taken() const {
    std::lock_guard guard(lock_);
    return taken_;
  }

 private:
  mutable std::mutex lock_;
  std::vector<double> taken_;
};

// The findings' item ids in order, for comparing lists of findings (which have no equality).
inline std::vector<std::string> itemIdsOf(const std::vector<Finding>& findings) {
  std::vector<std::string> ids;
  for (const auto& finding : findings) {
    for (const auto& item : finding.items) ids.push_back(finding.id() + "/" + item.id);
  }
  return ids;
}

}  // namespace quillbay::testing
