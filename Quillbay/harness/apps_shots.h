// The capture script's step on the apps page: the installed applications are read when
// none are listed yet, and the script waits for the reading before its shot.
#pragma once

#include "Quillbay/base/step_runner.h"

namespace quillbay {

class AppModel;

namespace AppsShots {

// With `apps` empty: scanApps(), then polls every 0.2 s while the apps phase runs; then done.
void readApps(AppModel& model, StepRunner::Done done);

}  // namespace AppsShots
}  // namespace quillbay
