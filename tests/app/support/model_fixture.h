// A started AppModel on a temporary home: its own HOME, XDG folders and TMPDIR, launch
// arguments of the test's choice, a manual clock and scripted core services. The launch
// arguments and the shown home are put back afterwards; as main() does, a "--demo" launch
// runs on the demo's services over the scripted ones; the process-wide trash log that a
// chosen data folder installs is left on that (removed) folder, like the one the first
// use of TrashLog::shared() builds under whatever home a test had. Tests that use the
// trash log install their own. Sounds are recorded, not played.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Quillbay/model/app_model.h"
#include "Quillbay/base/async.h"
#include "Quillbay/demo/demo_core_services.h"
#include "Quillbay/base/launch_options.h"
#include "core/platform/launch_args.h"
#include "core/scan/item_labels.h"
#include "tests/app/support/demo_pauses.h"
#include "tests/app/support/fake_core_services.h"
#include "tests/app/support/manual_scheduler.h"
#include "tests/app/support/recording_sound_fx.h"
#include "tests/support/temp_home.h"

namespace quillbay::testing {

// Runs the event loop until `condition` holds; false after 30 s (work on the pool posts its
// results back through the loop).
inline bool waitFor(const std::function<bool()>& condition) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > 30'000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

class ModelFixture : public ::testing::Test {
 protected:
  ~ModelFixture() override {
    Async::pool().waitForDone();  // the services must outlive work already started
    model.reset();
    platform::setLaunchArguments(std::vector<std::string>{"quillbay"});
    setDisplayHome(std::nullopt);
  }

  // Launch arguments after the program name.
  void launchWith(std::vector<std::string> args) {
    args.insert(args.begin(), "quillbay");
    platform::setLaunchArguments(std::move(args));
  }

  // The switches of the test's launch arguments, as main() parses them.
  static LaunchOptions launch() { return LaunchOptions::parse(platform::launchArguments()); }

  AppModel& start() { return launch().demo ? startOn(demoServices) : startOn(services); }
  // Started on other services, which must outlive the model (a demo's over `services`).
  AppModel& startOn(CoreServices& chosen) {
    model = std::make_unique<AppModel>();
    model->start(chosen, sound, launch());
    return *model;
  }

  // A demo run: "--demo" among the launch arguments and the demo's services over `services`.
  AppModel& startDemo() {
    launchWith({"--demo"});
    return startOn(demoServices);
  }

  // The default data folder of this home.
  std::filesystem::path dataFolder() const { return home.home() / ".local/share/Quillbay"; }

  test::TempHome home;
  ManualScheduler scheduler;
  FakeCoreServices services{scheduler};
  DemoPauses demoPauses;
  DemoCoreServices demoServices{services, demoPauses.pause()};
  RecordingSoundFX sound;
  std::unique_ptr<AppModel> model;
};

}  // namespace quillbay::testing
