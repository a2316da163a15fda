/*
 * Calls done at once when applications are already listed, otherwise after the scan it starts has
 * stopped running.
 */
#include "Quillbay/harness/apps_shots.h"

#include "Quillbay/model/app_model.h"

namespace quillbay::AppsShots {

void readApps(AppModel& model, StepRunner::Done done) {
  if (!model.apps().apps().empty()) {
    done();
    return;
  }
  model.appsWork().scanApps();
  pollWhileThen([&model] { return model.apps().appsPhase().isRunning(); }, 0.2, std::move(done));
}

}  // namespace quillbay::AppsShots
