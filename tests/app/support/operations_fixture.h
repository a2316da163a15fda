// What AppModel hands its operations, without the AppModel: the groups, the pill, the disk
// monitor and the started services (scripted core services on a manual clock, a history
// store and an activity log in the data folder of a temporary home, a recording sound player
// in one ModelServices), and the scan, review, clean and plan operations built as AppModel
// builds them. A test builds any other operation it checks from these, as the model does.
// The refreshes the scan asks of other operations are counted, not run; a page brought
// forward is recorded and becomes the navigation's section, as it does in a model without a
// window. The trash log is the test's to install.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "Quillbay/base/async.h"
#include "Quillbay/model/activity_log.h"
#include "Quillbay/model/apps_state.h"
#include "Quillbay/model/clean_review.h"
#include "Quillbay/model/clean_run.h"
#include "Quillbay/model/clean_sheet_opener.h"
#include "Quillbay/model/clean_state.h"
#include "Quillbay/model/disk_monitor.h"
#include "Quillbay/model/disk_state.h"
#include "Quillbay/model/duplicates_state.h"
#include "Quillbay/model/model_services.h"
#include "Quillbay/model/navigation_state.h"
#include "Quillbay/model/pill.h"
#include "Quillbay/model/pill_state.h"
#include "Quillbay/model/plan_handoff.h"
#include "Quillbay/model/plans_state.h"
#include "Quillbay/model/protection_state.h"
#include "Quillbay/model/scan_progress.h"
#include "Quillbay/model/scan_run.h"
#include "Quillbay/model/scan_state.h"
#include "Quillbay/model/sessions_state.h"
#include "Quillbay/model/settings_state.h"
#include "core/disk/history_store.h"
#include "tests/app/support/fake_core_services.h"
#include "tests/app/support/manual_scheduler.h"
#include "tests/app/support/recording_sound_fx.h"
#include "tests/support/temp_home.h"

namespace quillbay::testing {

class OperationsFixture : public ::testing::Test {
 protected:
  OperationsFixture() {
    services.core = &core;
    services.store = &store;
    services.log = &log;
    services.sound = &sound;
    monitor.attach(core, store, &log);
    scan.setStopFlag(std::make_shared<StopFlag>());
  }
  ~OperationsFixture() override {
    Async::pool().waitForDone();  // the services must outlive work already started
  }

  // The data folder of this home.
  std::filesystem::path dataFolder() const { return home.home() / ".local/share/Quillbay"; }

  test::TempHome home;
  ManualScheduler scheduler;
  FakeCoreServices core{scheduler};
  RecordingSoundFX sound;
  HistoryStore store{dataFolder()};
  ActivityLog log{dataFolder()};
  ModelServices services;

  NavigationState navigation;
  DiskState disk;
  ScanState scan;
  CleanState clean;
  DuplicatesState duplicates;
  PlansState plans;
  ProtectionState protection;
  AppsState apps;
  SessionsState sessions;
  PillState pillState;
  SettingsState settings{pillState};

  Pill pill{pillState, settings, scan, clean, protection};
  DiskMonitor monitor{disk, scan, settings, pill, [this] { return scan.scanPhase().isRunning(); }};

  int sessionRefreshes = 0, strayRefreshes = 0, insightRefreshes = 0;
  std::vector<Page> shownPages;

  ScanRun scanRun{scan,
                  clean,
                  protection,
                  duplicates,
                  disk,
                  apps,
                  navigation,
                  settings,
                  pill,
                  services,
                  {[this] { ++sessionRefreshes; }, [this] { ++strayRefreshes; },
                   [this] { ++insightRefreshes; }, [this] { monitor.refreshLedger(); }}};
  CleanSheetOpener sheet{clean};
  CleanReview review{clean,
                     scan,
                     protection,
                     sheet,
                     scanRun,
                     [this](Page page) { show(page); },
                     [this] { plan.cancelActivePlan(); }};
  CleanRun cleanRun{clean, scan, plan, pill, monitor, services};
  PlanHandoff plan{plans, clean, sheet, pill, services, [this](Page page) { show(page); }};

 private:
  void show(Page page) {
    shownPages.push_back(page);
    navigation.setSection(page);
  }
};

}  // namespace quillbay::testing
