// The screenshot harness's pictures of the pill and the tray panel: the film strip during
// the scan (main window and pill frame pairs), the pill while scanning, the resting pill,
// the film of the pill opening and closing, and the tray panel in a shot window of its
// own. Each adds its steps to the harness script. Main thread only.
#pragma once

#include <filesystem>

#include "Quillbay/base/step_runner.h"

class QWindow;

namespace quillbay {

class AppModel;

namespace PillShots {

// The pill's window while it is visible; nullptr otherwise.
QWindow* pillPanel();

// With "--filmstrip" and a scan still running: frames f00/i00 … at most f13/i13, 3 s
// apart, ending early when the scan has ended. Then "1b-island" when the pill shows.
void addScanShots(StepRunner& script, AppModel& model, const std::filesystem::path& folder,
                  bool filmstrip);

// The pill set resting, "9c-island-resting"; with "--island-film" ix00 … ix09 (opening
// before ix00, closing before ix06, 0.25 s apart); then the tray panel "9b-menubar".
void addRestingShots(StepRunner& script, AppModel& model, const std::filesystem::path& folder,
                     bool pillFilm);

}  // namespace PillShots
}  // namespace quillbay
