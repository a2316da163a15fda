/*
 * Queues the steps that open the duplicates tab, run a search, tick files and take the picture;
 * they run later, so the model must outlive the script.
 */
#include "Quillbay/harness/space_shots.h"

#include "Quillbay/harness/snapshot_runner.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/model/page.h"

namespace quillbay::SpaceShots {

void addDuplicates(StepRunner& script, AppModel& model, const std::filesystem::path& folder) {
  script.act([&model] {
    model.navigation().setSection(Page::space);
    model.navigation().setSpaceTab("Duplicates");
    model.duplicatesWork().scanDuplicates();
  });
  // No time limit: a search that never ends keeps the script waiting.
  script.then([&model](StepRunner::Done done) {
    pollWhileThen([&model] { return model.duplicates().dupPhase().isRunning(); }, 0.3,
                  std::move(done));
  });
  script.act([&model] {
    const auto& groups = model.duplicates().duplicates();
    // With no duplicates found nothing is ticked, and the shot is still taken.
    if (!groups.empty()) model.duplicatesWork().selectAllButFirst(groups.front().files);
  });
  script.wait(1.2);
  // The folder is copied because the step outlives this call.
  script.then([&model, folder](StepRunner::Done done) {
    SnapshotRunner::capture(model, "8b-duplicates", folder, std::move(done));
  });
}

}  // namespace quillbay::SpaceShots
