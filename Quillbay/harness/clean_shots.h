// The harness's clean confirmation shot: with findings on hand, the cleanup page reviews
// the ticked items, which opens the clean sheet on its confirmation, and the sheet is
// photographed as "9-confirm" and put away. Main thread only.
#pragma once

#include <filesystem>

#include "Quillbay/base/step_runner.h"

namespace quillbay {

class AppModel;

// Appends the confirmation shot's steps to `script`; without findings, or with nothing
// ticked (no sheet opens), they only wait.
void addConfirmShot(StepRunner& script, AppModel& model, const std::filesystem::path& folder);

}  // namespace quillbay
