#include "Quillbay/harness/clean_shots.h"

#include "Quillbay/harness/snapshot_runner.h"
#include "Quillbay/model/app_model.h"

namespace quillbay {

void addConfirmShot(StepRunner& script, AppModel& model, const std::filesystem::path& folder) {
  script.then([&model, folder](StepRunner::Done done) {
    if (model.scan().findings().empty()) {
      waitThen(0.9, std::move(done));
      return;
    }
    model.navigation().setSection(Page::cleanup);
    model.reviewTidySelection();
    // Nothing ticked opens no sheet: like the other missing data, no shot and no miss.
    if (!model.clean().showCleanSheet()) {
      waitThen(0.9, std::move(done));
      return;
    }
    waitThen(1.2, [&model, folder, done = std::move(done)] {
      SnapshotRunner::captureSheet("9-confirm", folder, [&model, done] {
        model.clean().setShowCleanSheet(false);
        waitThen(0.9, done);
      });
    });
  });
}

}  // namespace quillbay
