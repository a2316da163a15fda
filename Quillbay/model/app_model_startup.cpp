// The model's start-up, its settings fields and demo mode.
#include <cmath>

#include "Quillbay/model/activity_log.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/model/core_services.h"
#include "Quillbay/model/data_folder.h"
#include "Quillbay/model/observed.h"
#include "Quillbay/model/registered_defaults.h"
#include "core/clean/trash_log.h"
#include "core/disk/history_store.h"
#include "core/platform/defaults.h"
#include "core/platform/launch_args.h"
#include "core/platform/paths.h"
#include "core/protection/demo_data.h"
#include "core/scan/access.h"
#include "core/scan/item_labels.h"
#include "core/sessions/artifact_scanner.h"

namespace quillbay {

namespace {

constexpr double kMonitorSeconds = 60;

// Typed reads: a value of another type counts as absent.
std::optional<bool> storedBool(const platform::DefaultsStore& defaults, std::string_view key) {
  auto value = RegisteredDefaults::lookup(defaults, key);
  if (!value || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
}

std::optional<double> storedNumber(const platform::DefaultsStore& defaults, std::string_view key) {
  auto value = RegisteredDefaults::lookup(defaults, key);
  if (!value || !value->is_number()) return std::nullopt;
  return value->get<double>();
}

std::optional<std::vector<std::string>> storedTextList(const platform::DefaultsStore& defaults,
                                                       std::string_view key) {
  auto value = RegisteredDefaults::lookup(defaults, key);
  if (!value || !value->is_array()) return std::nullopt;
  std::vector<std::string> list;
  for (const auto& element : *value) {
    if (!element.is_string()) return std::nullopt;
    list.push_back(element.get<std::string>());
  }
  return list;
}

bool snapshotsFolderGiven() {
  return platform::launchValue("--snapshots").has_value();
}

}  // namespace

void AppModel::start(CoreServices& services, ISoundFX& sound) {
  services_ = &services;
  sound_ = &sound;
  auto defaults = platform::DefaultsStore::standard();

  // Start values that come from outside: the volume, the settings and the welcome.
  volume_ = services.readVolume();
  projectRoots_ = storedTextList(defaults, "projectRoots")
                      .value_or(ArtifactScanner::defaultRoots(platform::homeFolder().string()));
  showWelcome_ = shouldShowWelcome();
  island_ = IslandActivity::hidden();
  islandResting_ = storedBool(defaults, "islandResting").value_or(true);
  lastInput_ = Scheduler::main().now();
  menuBarShowsFree_ = storedBool(defaults, "menuBarShowsFree").value_or(false);
  islandEnabled_ = storedBool(defaults, "islandEnabled").value_or(true);
  lowSpaceAlertGB_ = storedNumber(defaults, "lowSpaceAlertGB").value_or(30);

  auto folder = DataFolder::chosen();
  store_ = std::make_unique<HistoryStore>(folder);
  log_ = std::make_unique<ActivityLog>(folder);

  scanStarted_ = services.now();
  stopFlag_ = std::make_shared<StopFlag>();
  monitor_ = 0;
  lowSpaceWarned_ = false;
  scanAnnounced_ = true;
  landedParts_ = 0;

  if (folder) TrashLog::setShared(std::make_shared<TrashLog>(*folder));

  auto stored = store_->cleanupReports();
  setReports(std::vector<CleanReport>(stored.rbegin(), stored.rend()));
  auto snapshot = store_->latestSnapshot();
  if ((!reports_.empty() || snapshot) && !snapshotsFolderGiven()) {
    defaults.set("welcomed", true);
    setShowWelcome(false);
  }
  setLastReport(reports_.empty() ? std::nullopt : std::optional(reports_.front()));
  setGrowthBaseline(std::move(snapshot));
  setFreeHistory(store_->freeSpaceHistory());
  if (isDemo()) loadDemoData();
  refreshDisk();
  refreshLedger();
  // A low-space alert raised by the first reading keeps its 8 s and then rests by itself.
  if (island_.kind == IslandActivity::Kind::hidden) setIsland(restState());

  // Each tick only starts the refresh, one turn of the loop later.
  QPointer<AppModel> self(this);
  auto schedule = std::make_shared<std::function<void()>>();
  *schedule = [self, schedule] {
    if (!self) return;
    self->monitor_ = Scheduler::main().after(kMonitorSeconds, [self, schedule] {
      if (!self) return;
      (*schedule)();
      Scheduler::main().after(0, [self] {
        if (self) self->refreshDisk();
      });
    });
  };
  (*schedule)();
}

bool AppModel::shouldShowWelcome() {
  if (platform::hasLaunchFlag("--welcome")) return true;
  if (snapshotsFolderGiven()) return false;
  if (Access::noPrompts()) return false;
  if (isDemo()) return false;
  return !storedBool(platform::DefaultsStore::standard(), "welcomed").value_or(false);
}

void AppModel::dismissWelcome() {
  setShowWelcome(false);
}

// --- settings -------------------------------------------------------------------------

void AppModel::setIslandResting(bool value) {
  if (observed::assign(islandResting_, value)) emit islandRestingChanged();
  platform::DefaultsStore::standard().set("islandResting", islandResting_);
  if (island_.kind == IslandActivity::Kind::hidden ||
      island_.kind == IslandActivity::Kind::resting) {
    setIsland(restState());
  }
}

void AppModel::setMenuBarShowsFree(bool value) {
  if (observed::assign(menuBarShowsFree_, value)) emit menuBarShowsFreeChanged();
  platform::DefaultsStore::standard().set("menuBarShowsFree", menuBarShowsFree_);
}

void AppModel::setIslandEnabled(bool value) {
  if (observed::assign(islandEnabled_, value)) emit islandEnabledChanged();
  platform::DefaultsStore::standard().set("islandEnabled", islandEnabled_);
}

void AppModel::setLowSpaceAlertGB(double value) {
  if (observed::assign(lowSpaceAlertGB_, value)) emit lowSpaceAlertGBChanged();
  // JSON has no NaN or infinity; such a value is kept in the model only.
  if (std::isfinite(lowSpaceAlertGB_)) {
    platform::DefaultsStore::standard().set("lowSpaceAlertGB", lowSpaceAlertGB_);
  }
}

void AppModel::setProjectRoots(std::vector<std::string> roots) {
  if (observed::assign(projectRoots_, std::move(roots))) emit projectRootsChanged();
  platform::DefaultsStore::standard().set("projectRoots", projectRoots_);
}

std::int64_t AppModel::thresholdBytes() const {
  double bytes = lowSpaceAlertGB_ * 1e9;
  // 2^63 is the first double that does not fit.
  if (!std::isfinite(bytes) || bytes >= 9223372036854775808.0 || bytes < -9223372036854775808.0) {
    return 30'000'000'000;
  }
  return static_cast<std::int64_t>(bytes);
}

// --- demo mode ------------------------------------------------------------------------

bool AppModel::isDemo() {
  return platform::hasLaunchFlag("--demo");
}

std::filesystem::path AppModel::demoFolder() {
  return DataFolder::demoFolder();
}

void AppModel::loadDemoData() {
  setDisplayHome(std::string(DemoData::home));
  setVolume(DemoData::volume());
  setForecast(DemoData::forecast());
  setReports(DemoData::cleanupReports());
  setLastReport(std::nullopt);
  setLedger(DemoData::ledger());
}

void AppModel::logDemo(const std::string& what) {
  if (log_) {
    log_->add(ActivityEntry::Kind::info, "Demo mode \u2014 " + what + " (nothing on disk changed)");
  }
  flash(IslandActivity::alert("Demo mode", what + " \u2014 nothing on disk changed"), 4);
}

}  // namespace quillbay
