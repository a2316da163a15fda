// The model's start-up in its fixed order and the welcome.
#include "Quillbay/model/activity_log.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/model/core_services.h"
#include "Quillbay/model/data_folder.h"
#include "Quillbay/model/registered_defaults.h"
#include "core/clean/trash_log.h"
#include "core/disk/history_store.h"
#include "core/platform/defaults.h"
#include "core/scan/access.h"
#include "core/scan/item_labels.h"

namespace quillbay {

void AppModel::start(CoreServices& services, ISoundFX& sound, LaunchOptions launch) {
  services_.launch = std::move(launch);
  services_.sound = &sound;
  services_.core = &services;
  auto defaults = platform::DefaultsStore::standard();

  // Start values that come from outside: the volume, the settings and the welcome.
  disk_.setVolume(services.readVolume());
  settings_.load();
  if (auto home = services.shownHome()) setDisplayHome(std::move(home));
  navigation_.setShowWelcome(shouldShowWelcome());
  pill_.setActivity(PillActivity::hidden());
  pill_.setLastInput(Scheduler::main().now());

  auto folder = DataFolder::chosen(services_.launch);
  store_ = std::make_unique<HistoryStore>(folder);
  log_ = std::make_unique<ActivityLog>(folder);
  services_.store = store_.get();
  services_.log = log_.get();
  // The screenshot harness wants no forecast alert over its pictures.
  diskMonitor_.attach(services, *store_, log_.get(), !services_.launch.snapshots);

  scan_.setScanStarted(services.now());
  scan_.setStopFlag(std::make_shared<StopFlag>());

  if (folder) TrashLog::setShared(std::make_shared<TrashLog>(*folder));

  auto stored = services.storedReports(*store_);
  clean_.setReports(std::vector<CleanReport>(stored.reports.rbegin(), stored.reports.rend()));
  auto snapshot = store_->latestSnapshot();
  if ((stored.last || snapshot) && !services_.launch.snapshots) {
    defaults.set("welcomed", true);
    navigation_.setShowWelcome(false);
  }
  clean_.setLastReport(std::move(stored.last));
  scan_.setGrowthBaseline(std::move(snapshot));
  disk_.setFreeHistory(store_->freeSpaceHistory());
  diskMonitor_.refreshDisk();
  diskMonitor_.refreshLedger();
  // A low-space alert raised by the first reading keeps its 8 s and then rests by itself.
  if (pill_.activity().kind == PillActivity::Kind::hidden) pill_.setActivity(pillOps_.restState());
  diskMonitor_.startMonitor();
}

bool AppModel::shouldShowWelcome() const {
  if (services_.launch.welcome) return true;
  if (services_.launch.snapshots) return false;
  if (Access::noPrompts()) return false;
  // A demo run is nobody's first run.
  if (services_.launch.demo) return false;
  auto welcomed = RegisteredDefaults::lookup(platform::DefaultsStore::standard(), "welcomed");
  return !(welcomed && welcomed->is_boolean() && welcomed->get<bool>());
}

void AppModel::dismissWelcome() {
  navigation_.setShowWelcome(false);
}

}  // namespace quillbay
