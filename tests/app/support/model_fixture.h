// A started AppModel on a temporary home: its own HOME, XDG folders and TMPDIR, launch
// arguments of the test's choice, a manual clock and scripted core services. Everything
// process-wide that start-up changes (launch arguments, shown home, trash log) is put
// back afterwards. Sounds are recorded, not played.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Quillbay/model/app_model.h"
#include "Quillbay/model/async.h"
#include "core/clean/trash_log.h"
#include "core/platform/launch_args.h"
#include "core/scan/item_labels.h"
#include "tests/app/support/fake_core_services.h"
#include "tests/app/support/manual_scheduler.h"
#include "tests/app/support/recording_sound_fx.h"
#include "tests/support/temp_home.h"

namespace quillbay::testing {

class ModelFixture : public ::testing::Test {
 protected:
  ModelFixture() : previousTrashLog_(TrashLog::shared()) {}
  ~ModelFixture() override {
    Async::pool().waitForDone();  // the services must outlive work already started
    model.reset();
    platform::setLaunchArguments(std::vector<std::string>{"quillbay"});
    setDisplayHome(std::nullopt);
    TrashLog::setShared(previousTrashLog_);
  }

  // Launch arguments after the program name.
  void launchWith(std::vector<std::string> args) {
    args.insert(args.begin(), "quillbay");
    platform::setLaunchArguments(std::move(args));
  }

  AppModel& start() {
    model = std::make_unique<AppModel>();
    model->start(services, sound);
    return *model;
  }

  // The default data folder of this home.
  std::filesystem::path dataFolder() const { return home.home() / ".local/share/Quillbay"; }

  test::TempHome home;
  ManualScheduler scheduler;
  FakeCoreServices services{scheduler};
  RecordingSoundFX sound;
  std::unique_ptr<AppModel> model;

 private:
  std::shared_ptr<TrashLog> previousTrashLog_;
};

}  // namespace quillbay::testing
