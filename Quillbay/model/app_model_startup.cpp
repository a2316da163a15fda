// The model's start-up in its fixed order, the welcome and demo mode.
#include "Quillbay/model/activity_log.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/model/core_services.h"
#include "Quillbay/model/data_folder.h"
#include "Quillbay/base/launch_options.h"
#include "Quillbay/model/registered_defaults.h"
#include "core/clean/trash_log.h"
#include "core/disk/history_store.h"
#include "core/platform/defaults.h"
#include "core/protection/demo_data.h"
#include "core/scan/access.h"
#include "core/scan/item_labels.h"

namespace quillbay {

namespace {

bool snapshotsFolderGiven() {
  return launchOptions().snapshots.has_value();
}

}  // namespace

void AppModel::start(CoreServices& services, ISoundFX& sound) {
  services_.sound = &sound;
  services_.core = &services;
  auto defaults = platform::DefaultsStore::standard();

  // Start values that come from outside: the volume, the settings and the welcome.
  disk_.setVolume(services.readVolume());
  settings_.load();
  navigation_.setShowWelcome(shouldShowWelcome());
  pill_.setIsland(IslandActivity::hidden());
  pill_.setLastInput(Scheduler::main().now());

  auto folder = DataFolder::chosen();
  store_ = std::make_unique<HistoryStore>(folder);
  log_ = std::make_unique<ActivityLog>(folder);
  services_.store = store_.get();
  services_.log = log_.get();
  diskMonitor_.attach(services, *store_, log_.get());

  scan_.setScanStarted(services.now());
  scan_.setStopFlag(std::make_shared<StopFlag>());

  if (folder) TrashLog::setShared(std::make_shared<TrashLog>(*folder));

  auto stored = store_->cleanupReports();
  clean_.setReports(std::vector<CleanReport>(stored.rbegin(), stored.rend()));
  const auto& reports = clean_.reports();
  auto snapshot = store_->latestSnapshot();
  if ((!reports.empty() || snapshot) && !snapshotsFolderGiven()) {
    defaults.set("welcomed", true);
    navigation_.setShowWelcome(false);
  }
  clean_.setLastReport(reports.empty() ? std::nullopt : std::optional(reports.front()));
  scan_.setGrowthBaseline(std::move(snapshot));
  disk_.setFreeHistory(store_->freeSpaceHistory());
  if (isDemo()) loadDemoData();
  refreshDisk();
  refreshLedger();
  // A low-space alert raised by the first reading keeps its 8 s and then rests by itself.
  if (pill_.island().kind == IslandActivity::Kind::hidden) pill_.setIsland(restState());
  diskMonitor_.startMonitor();
}

bool AppModel::shouldShowWelcome() {
  if (launchOptions().welcome) return true;
  if (snapshotsFolderGiven()) return false;
  if (Access::noPrompts()) return false;
  if (isDemo()) return false;
  auto welcomed = RegisteredDefaults::lookup(platform::DefaultsStore::standard(), "welcomed");
  return !(welcomed && welcomed->is_boolean() && welcomed->get<bool>());
}

void AppModel::dismissWelcome() {
  navigation_.setShowWelcome(false);
}

// --- demo mode ------------------------------------------------------------------------

bool AppModel::isDemo() {
  return launchOptions().demo;
}

std::filesystem::path AppModel::demoFolder() {
  return DataFolder::demoFolder();
}

void AppModel::loadDemoData() {
  setDisplayHome(std::string(DemoData::home));
  disk_.setVolume(DemoData::volume());
  disk_.setForecast(DemoData::forecast());
  clean_.setReports(DemoData::cleanupReports());
  clean_.setLastReport(std::nullopt);
  disk_.setLedger(DemoData::ledger());
}

void AppModel::logDemo(const std::string& what) {
  if (log_) {
    log_->add(ActivityEntry::Kind::info, "Demo mode \u2014 " + what + " (nothing on disk changed)");
  }
  flash(IslandActivity::alert("Demo mode", what + " \u2014 nothing on disk changed"), 4);
}

}  // namespace quillbay
