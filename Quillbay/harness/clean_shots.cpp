#include "Quillbay/harness/clean_shots.h"

#include "Quillbay/harness/shot_files.h"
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
    model.review().reviewTidySelection();
    // Nothing ticked opens no sheet: the safe ones are ticked for the picture, and with
    // none of those either the picture is noted as missed.
    if (!model.clean().showCleanSheet()) {
      model.review().selectSafeOnly();
      model.review().reviewTidySelection();
    }
    if (!model.clean().showCleanSheet()) {
      ShotFiles::noteMissed(folder, "9-confirm", "nothing could be ticked for the clean sheet");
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
