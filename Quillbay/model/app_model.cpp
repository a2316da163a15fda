/*
 * Connects the state groups to each other by signals and holds the one model of the process. A
 * phase change in a group becomes busyChanged, and a group's wish to show a sheet is passed to
 * navigation, which holds the outcome. shared() builds and starts the model on its first call from
 * whatever useServices() recorded, so that choice has to come earlier. QML enters through forQml()
 * and the name-based lookups at the end, which accept unknown names.
 */
#include "Quillbay/model/app_model.h"

#include "Quillbay/model/activity_log.h"
#include "Quillbay/model/core_services.h"
#include "Quillbay/model/data_folder.h"
#include "Quillbay/base/qt_text.h"
#include "Quillbay/model/scan_progress.h"
#include "Quillbay/theme/sound_fx.h"
#include "core/disk/history_store.h"
#include "core/scan/app_support.h"

namespace quillbay {

namespace {

AppModel* qmlInstance = nullptr;
// Borrowed, not owned: the services must live as long as the model started with them.
CoreServices* chosenServices = nullptr;
std::optional<LaunchOptions> chosenLaunch;

}  // namespace

AppModel::AppModel(QObject* parent) : QObject(parent) {
  // isBusy reads phases of three groups; one signal covers them all.
  for (auto signal : {&ScanState::scanPhaseChanged, &ScanState::deepPhaseChanged,
                      &ScanState::artifactPhaseChanged}) {
    connect(&scan_, signal, this, &AppModel::busyChanged);
  }
  connect(&clean_, &CleanState::cleanPhaseChanged, this, &AppModel::busyChanged);
  connect(&clean_, &CleanState::reportsChanged, this, &AppModel::clearedProgressChanged);
  connect(&protection_, &ProtectionState::protectionPhaseChanged, this, &AppModel::busyChanged);
  connect(this, &AppModel::busyChanged, this, [this] { pillOps_.noteBusyChanged(); });
  // Which sheet shows is decided in one place, from what the groups ask for.
  auto pickSheet = [this] {
    // Any one of the four signals passes on all four requests, so navigation decides from the
    // complete current state.
    navigation_.setSheetRequests({clean_.showCleanSheet(), plans_.showPlanReview(),
                                  sessions_.showSessionReview(), apps_.showUninstallSheet()});
  };
  connect(&clean_, &CleanState::showCleanSheetChanged, this, pickSheet);
  connect(&plans_, &PlansState::showPlanReviewChanged, this, pickSheet);
  connect(&sessions_, &SessionsState::showSessionReviewChanged, this, pickSheet);
  connect(&apps_, &AppsState::chosenChanged, this, pickSheet);
  // However the clean sheet closes, an agent plan it was showing is given up.
  connect(&clean_, &CleanState::showCleanSheetChanged, this, [this] {
    // The signal also fires when the sheet opens, and the plan must survive that.
    if (!clean_.showCleanSheet()) planHandoff_.cancelActivePlan();
  });
}

// Withdraws the request in the group that made it and leaves navigation alone; the group's change
// signal then reaches pickSheet, which updates the sheet. The uninstall sheet is withdrawn by
// clearing the chosen app.
void AppModel::dismissSheet(NavigationState::Sheet sheet) {
  switch (sheet) {
    case NavigationState::Sheet::Clean:
      clean_.setShowCleanSheet(false);
      break;
    case NavigationState::Sheet::PlanReview:
      plans_.setShowPlanReview(false);
      break;
    case NavigationState::Sheet::SessionReview:
      sessions_.setShowSessionReview(false);
      break;
    case NavigationState::Sheet::Uninstall:
      apps_.setChosen(std::nullopt);
      break;
    case NavigationState::Sheet::None:
      break;
  }
}

// Defined here because the header only forward-declares HistoryStore and ActivityLog, and
// destroying their unique_ptr members needs the complete types.
AppModel::~AppModel() = default;

// The static's initialiser runs once. Nothing called from start() may call shared() again, as
// re-entering that initialisation is undefined.
AppModel& AppModel::shared() {
  static AppModel* model = [] {
    // A demo run carries nothing over: the earlier product's folder and settings are the user's.
    const LaunchOptions launch = chosenLaunch.value_or(LaunchOptions{});
    // Has to come before start(), which opens the stores on the data folder.
    if (!DataFolder::settingsFolder(launch)) AppSupport::migrateIfNeeded();
    auto* made = new AppModel();  // lives as long as the process
    made->start(chosenServices ? *chosenServices : CoreServices::real(), SoundFX::shared(), launch);
    return made;
  }();
  return *model;
}

// Only records the choice; once shared() has built its model, a call here no longer affects it.
void AppModel::useServices(CoreServices& services, const LaunchOptions& launch) {
  chosenServices = &services;
  chosenLaunch = launch;
}

AppModel& AppModel::forQml() {
  return qmlInstance ? *qmlInstance : shared();
}

// The model is not owned. Passing null returns QML to shared(), which a test must do before
// destroying its model.
void AppModel::useInQml(AppModel* model) {
  qmlInstance = model;
}

bool AppModel::isBusy() const {
  // The qualifier is needed: a plain isBusy would find this member, which takes no arguments.
  return quillbay::isBusy(scan_, clean_, protection_);
}

// The page is set first, so the window comes up already showing it. With neither hook installed,
// only the page changes.
void AppModel::showMainWindow(std::optional<Page> page) {
  if (page) navigation_.setSection(*page);
  if (bringMainWindowForward && bringMainWindowForward()) return;
  if (openWindowAction) openWindowAction();
}

// --- QML entry points -----------------------------------------------------------------

void AppModel::go(const QString& sectionName) {
  if (auto section = SectionInfo::fromRawValue(sectionName.toStdString())) {
    navigation_.openSection(*section);
  }
}

QStringList AppModel::pagesOf(const QString& sectionName) const {
  QStringList list;
  if (auto section = SectionInfo::fromRawValue(sectionName.toStdString())) {
    for (auto page : SectionInfo::pages(*section)) list << qtText(PageInfo::rawValue(page));
  }
  return list;
}

QString AppModel::pageTitle(const QString& pageName) const {
  auto page = PageInfo::fromRawValue(pageName.toStdString());
  return page ? qtText(PageInfo::title(*page)) : QString();
}

// An unknown page name gives the home section, not an empty string.
QString AppModel::sidebarSectionOf(const QString& pageName) const {
  auto page = PageInfo::fromRawValue(pageName.toStdString());
  return qtText(
      SectionInfo::rawValue(page ? PageInfo::sidebarSection(*page) : SidebarSection::home));
}

}  // namespace quillbay
