// What AppModel hands an operation, without the AppModel: the groups, the pill, the disk
// monitor and the started services (scripted core services on a manual clock, the history
// store and the activity log in the data folder of a temporary home, recorded sounds). A test
// builds the operation it checks from these, as the model does. The trash log is the test's
// to install.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "Quillbay/model/activity_log.h"
#include "Quillbay/model/apps_state.h"
#include "Quillbay/base/async.h"
#include "Quillbay/model/clean_state.h"
#include "Quillbay/model/disk_monitor.h"
#include "Quillbay/model/disk_state.h"
#include "Quillbay/model/duplicates_state.h"
#include "Quillbay/model/model_services.h"
#include "Quillbay/model/pill.h"
#include "Quillbay/model/pill_state.h"
#include "Quillbay/model/protection_state.h"
#include "Quillbay/model/scan_state.h"
#include "Quillbay/model/sessions_state.h"
#include "Quillbay/model/settings_state.h"
#include "core/disk/history_store.h"
#include "tests/app/support/fake_core_services.h"
#include "tests/app/support/manual_scheduler.h"
#include "tests/app/support/model_fixture.h"
#include "tests/app/support/recording_sound_fx.h"
#include "tests/support/temp_home.h"

namespace quillbay::testing {

class OperationFixture : public ::testing::Test {
 protected:
  OperationFixture() {
    started.core = &services;
    started.store = &store;
    started.log = &log;
    started.sound = &sound;
    monitor.attach(services, store, &log);
  }
  // Work already started on the pool finishes before the services and groups go.
  ~OperationFixture() override { Async::pool().waitForDone(); }

  // The data folder of this home.
  std::filesystem::path dataFolder() const { return home.home() / ".local/share/Quillbay"; }

  test::TempHome home;
  ManualScheduler scheduler;
  FakeCoreServices services{scheduler};
  RecordingSoundFX sound;
  HistoryStore store{dataFolder()};
  ActivityLog log{dataFolder()};

  DiskState disk;
  ScanState scan;
  CleanState clean;
  DuplicatesState duplicates;
  ProtectionState protection;
  AppsState apps;
  SessionsState sessions;
  PillState pillState;
  SettingsState settings{pillState};
  Pill pill{pillState, settings, scan, clean, protection};
  DiskMonitor monitor{disk, scan, settings, pill, [] { return false; }};
  ModelServices started;
};

}  // namespace quillbay::testing
