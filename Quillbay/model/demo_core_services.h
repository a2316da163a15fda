// The core services of a demo run ("--demo"): the wrapped services do the reading, and every
// removal is only acted out: nothing on disk changes, and the result says what would have
// been done, for the model's "Demo mode" line. Thread-safe as far as the wrapped services are.
#pragma once

#include <string>

#include "Quillbay/model/core_services.h"
#include "core/platform/path_text.h"

namespace quillbay {

class DemoCoreServices final : public ForwardingCoreServices {
 public:
  using ForwardingCoreServices::ForwardingCoreServices;

  DuplicatesRemoval trashDuplicates(const std::vector<DuplicateGroup>&,
                                    const std::set<std::string>&) override {
    return {{}, "Moved duplicates to the Trash"};
  }
  FileRemoval trashLargeFile(const LargeFile& file) override {
    return {{}, "Moved " + std::string(platform::lastComponent(file.path)) + " to the Trash"};
  }
  FileRemoval trashSecurityItem(const SecurityFinding& finding) override {
    return {{}, "Moved " + finding.title + " to the Trash"};
  }
};

}  // namespace quillbay
