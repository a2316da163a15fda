// The harness steps of the space pages that go beyond the page tour: the duplicates search
// with every copy but the oldest of its first group ticked, photographed as "8b-duplicates".
// Main thread only.
#pragma once

#include <filesystem>

#include "Quillbay/base/step_runner.h"

namespace quillbay {

class AppModel;

namespace SpaceShots {

// Appends the duplicates steps to `script`.
void addDuplicates(StepRunner& script, AppModel& model, const std::filesystem::path& folder);

}  // namespace SpaceShots

}  // namespace quillbay
