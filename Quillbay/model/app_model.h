// The application's one observable model. Its state lives in groups, one QObject each,
// that QML reads as constant properties of the singleton "App" (App.disk.volume,
// App.scan.findings); each field's change signal lives on its group. Assigning an equal
// value stores it silently, a change in place always notifies (see observed.h). The model
// itself keeps the construction order, the operations beside their groups (pill.h,
// disk_monitor.h) and the entry points that QML and the shell call. Main thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Quillbay/model/apps_state.h"
#include "Quillbay/model/apps_work.h"
#include "Quillbay/model/clean_review.h"
#include "Quillbay/model/clean_run.h"
#include "Quillbay/model/clean_state.h"
#include "Quillbay/model/core_services.h"
#include "Quillbay/model/disk_monitor.h"
#include "Quillbay/model/disk_state.h"
#include "Quillbay/model/duplicates_state.h"
#include "Quillbay/model/duplicates_work.h"
#include "Quillbay/model/model_services.h"
#include "Quillbay/model/navigation_state.h"
#include "Quillbay/model/pill.h"
#include "Quillbay/model/pill_state.h"
#include "Quillbay/model/plan_handoff.h"
#include "Quillbay/model/plans_state.h"
#include "Quillbay/model/protection_state.h"
#include "Quillbay/model/put_back.h"
#include "Quillbay/model/scan_run.h"
#include "Quillbay/model/scan_state.h"
#include "Quillbay/model/sessions_lookup.h"
#include "Quillbay/model/sessions_state.h"
#include "Quillbay/model/sessions_work.h"
#include "Quillbay/model/settings_state.h"
#include "Quillbay/model/snapshot_work.h"

namespace quillbay {

class ActivityLog;
class HistoryStore;
class ISoundFX;

class AppModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(quillbay::NavigationState* navigation READ navigationGroup CONSTANT)
  Q_PROPERTY(quillbay::DiskState* disk READ diskGroup CONSTANT)
  Q_PROPERTY(quillbay::ScanState* scan READ scanGroup CONSTANT)
  Q_PROPERTY(quillbay::CleanState* clean READ cleanGroup CONSTANT)
  Q_PROPERTY(quillbay::DuplicatesState* duplicates READ duplicatesGroup CONSTANT)
  Q_PROPERTY(quillbay::PlansState* plans READ plansGroup CONSTANT)
  Q_PROPERTY(quillbay::SessionsState* sessions READ sessionsGroup CONSTANT)
  Q_PROPERTY(quillbay::ProtectionState* protection READ protectionGroup CONSTANT)
  Q_PROPERTY(quillbay::AppsState* apps READ appsGroup CONSTANT)
  Q_PROPERTY(quillbay::PillState* pill READ pillGroup CONSTANT)
  Q_PROPERTY(quillbay::SettingsState* settings READ settingsGroup CONSTANT)
  // 0 to 1: the bytes of every stored clean report against 200 GB; the window's dawn.
  Q_PROPERTY(double clearedProgress READ clearedProgress NOTIFY clearedProgressChanged)

 public:
  explicit AppModel(QObject* parent = nullptr);
  ~AppModel() override;

  // The process's model, made on first use (the application structure uses it first).
  static AppModel& shared();
  // The core services and launch switches shared() starts its model with; main() chooses
  // them once, before the first call to shared(). Without a choice, the real services and
  // the process's launch arguments.
  static void useServices(CoreServices& services, const LaunchOptions& launch);
  // QML's "App" (views/qml_singletons.h): shared(), or the model a test chose with
  // useInQml().
  static AppModel& forQml();
  static void useInQml(AppModel* model);

  // --- the groups -----------------------------------------------------------------------
  NavigationState& navigation() { return navigation_; }
  const NavigationState& navigation() const { return navigation_; }
  DiskState& disk() { return disk_; }
  const DiskState& disk() const { return disk_; }
  ScanState& scan() { return scan_; }
  const ScanState& scan() const { return scan_; }
  CleanState& clean() { return clean_; }
  const CleanState& clean() const { return clean_; }
  DuplicatesState& duplicates() { return duplicates_; }
  const DuplicatesState& duplicates() const { return duplicates_; }
  PlansState& plans() { return plans_; }
  const PlansState& plans() const { return plans_; }
  SessionsState& sessions() { return sessions_; }
  const SessionsState& sessions() const { return sessions_; }
  ProtectionState& protection() { return protection_; }
  const ProtectionState& protection() const { return protection_; }
  AppsState& apps() { return apps_; }
  const AppsState& apps() const { return apps_; }
  PillState& pill() { return pill_; }
  const PillState& pill() const { return pill_; }
  SettingsState& settings() { return settings_; }
  const SettingsState& settings() const { return settings_; }

  // --- start-up ---------------------------------------------------------------------
  // Brings a fresh model to its first usable state: settings, volume reading, welcome,
  // the stores on the chosen data folder, stored history (read through the services), disk
  // state and ledger, the pill's rest state and the 60-second disk monitor, for a run launched with
  // `launch` (a test's own launch arguments when not given). Runs once; the services and the
  // sound player must outlive the model.
  void start(CoreServices& services, ISoundFX& sound, LaunchOptions launch = launchOptions());
  // Whether the first-run welcome shows, from the launch switches and the user defaults.
  bool shouldShowWelcome() const;
  // showWelcome = false.
  void dismissWelcome();

  // --- disk monitor (disk_monitor.h) --------------------------------------------------
  void refreshDisk() { diskMonitor_.refreshDisk(); }
  void refreshLedger() { diskMonitor_.refreshLedger(); }

  // --- the pill and the idle watch (pill.h) -------------------------------------------
  IslandActivity restState() const { return pillOps_.restState(); }
  void flash(IslandActivity activity, double seconds) {
    pillOps_.flash(std::move(activity), seconds);
  }
  // The pill's dismiss action.
  void snoozeIsland() { pillOps_.snooze(); }
  void refreshIsland() { pillOps_.refreshIsland(); }
  void noteUserInput() { pillOps_.noteUserInput(); }
  void startIdleWatch() { pillOps_.startIdleWatch(); }

  // --- scan progress (scan_progress.h) ------------------------------------------------
  // Whether a scan part or a clean runs; busyChanged tells when that may have changed.
  bool isBusy() const;
  std::optional<double> rawScanProgress() const;
  std::optional<double> scanProgress();

  // --- the scan run (scan_run.h) -----------------------------------------------------
  void scanCleanup() {
    if (started()) scanRun_.scanCleanup();
  }
  void scanArtifacts() {
    if (started()) scanRun_.scanArtifacts();
  }
  void scanDeep() {
    if (started()) scanRun_.scanDeep();
  }
  void scanProtection() {
    if (started()) scanRun_.scanProtection();
  }
  void stopScan() { scanRun_.stopScan(); }
  // --- disk insights and snapshot removal (snapshot_work.h) ---------------------------
  void refreshInsights() {
    if (started()) snapshotWork_.refreshInsights();
  }
  void removeSnapshots() {
    if (started()) snapshotWork_.removeSnapshots();
  }
  SnapshotWork& snapshots() { return snapshotWork_; }

  // --- duplicates and single removals (duplicates_work.h) -----------------------------
  void scanDuplicates() {
    if (started()) duplicatesWork_.scanDuplicates();
  }
  void selectAllButFirst(const std::vector<DuplicateFile>& files) {
    duplicatesWork_.selectAllButFirst(files);
  }
  std::int64_t selectedDuplicateBytes() const { return duplicatesWork_.selectedDuplicateBytes(); }
  void trashDuplicates() {
    if (started()) duplicatesWork_.trashDuplicates();
  }
  void trashLargeFiles(const LargeFile& file) {
    if (started()) duplicatesWork_.trashLargeFile(file);
  }
  void trashSecurityItem(const SecurityFinding& finding) {
    if (started()) duplicatesWork_.trashSecurityItem(finding);
  }
  DuplicatesWork& duplicateWork() { return duplicatesWork_; }

  // --- sessions and strays (sessions_work.h) ------------------------------------------
  void refreshStrays() {
    if (started()) sessionsWork_.refreshStrays();
  }
  void refreshSessions() {
    if (started()) sessionsWork_.refreshSessions();
  }
  void refreshProjects() {
    if (started()) sessionsWork_.refreshProjects();
  }
  void quit(const StrayProcess& stray) {
    if (started()) sessionsWork_.quit(stray);
  }
  void tidySession(const std::set<std::string>& ids) { sessionsWork_.tidySession(ids); }
  std::size_t findingsFingerprint() const { return sessionsWork_.findingsFingerprint(); }
  // --- attributions, session reviews and holders (sessions_lookup.h) -------------------
  Attribution attribution(const FindingItem& item, const std::string& recipe) const {
    return sessionsLookup_.attribution(item, recipe);
  }
  std::optional<Attribution> attribution(const std::string& recipe,
                                         const std::string& itemId) const {
    return sessionsLookup_.attribution(recipe, itemId);
  }
  Attribution attribution(const StrayProcess& stray) const {
    return sessionsLookup_.attribution(stray);
  }
  std::vector<SessionReview> sessionReviews() const { return sessionsLookup_.sessionReviews(); }
  void holders(const std::string& path, QObject* context,
               std::function<void(std::vector<Attributor::Holder>)> done) const {
    sessionsLookup_.holders(path, context, std::move(done));
  }

  // --- ticks and reviews (clean_review.h) --------------------------------------------
  CleanReview& review() { return cleanReview_; }
  const CleanReview& review() const { return cleanReview_; }
  void toggleItem(const QString& id) { cleanReview_.toggleItem(id.toStdString()); }
  void reviewTidySelection() { cleanReview_.reviewTidySelection(); }
  void reviewSafeSelection() { cleanReview_.reviewSafeSelection(); }
  void reviewArtifacts() { cleanReview_.reviewArtifacts(); }

  // --- the clean (clean_run.h) ---------------------------------------------------------
  // The clean sheet's confirmation.
  // (Named apart from clean(), the group accessor.)
  void startClean() {
    if (started()) cleanRun_.clean();
  }
  double clearedProgress() const { return cleanRun_.clearedProgress(); }

  // --- sheets ----------------------------------------------------------------------------
  // The sheet the user closed (its Cancel or Done, the window's close, Escape) no longer
  // asks to show; closing the clean sheet gives up an agent plan it was showing.
  Q_INVOKABLE void dismissSheet(quillbay::NavigationState::Sheet sheet);

  // --- agent plans (plan_handoff.h) ---------------------------------------------------
  void approvePlan() { planHandoff_.approvePlan(); }
  void declinePlan() { planHandoff_.declinePlan(); }
  // The clean sheet was dismissed (the model calls it whenever that sheet closes).
  void cancelActivePlan() { planHandoff_.cancelActivePlan(); }
  PlanHandoff& planHandoff() { return planHandoff_; }

  // --- the installed applications and uninstalling (apps_work.h) ----------------------
  // Reads the installed applications unless a reading runs (the apps page while empty).
  void scanApps() {
    if (started()) appsWork_.scanApps();
  }
  AppsWork& appsWork() { return appsWork_; }

  // --- put back (put_back.h) ----------------------------------------------------------
  void putBack(const TrashLog::Record& record) {
    if (started()) putBack_.putBack(record);
  }
  void refreshRestorable() {
    if (started()) putBack_.refreshRestorable();
  }

  // Plain: the stores on the chosen data folder (set by start()).
  HistoryStore* store() const { return services_.store; }
  ActivityLog* log() const { return services_.log; }
  // Plain: the core services the operations call; none before start().
  CoreServices* services() const { return services_.core; }
  // Whether start() ran; the operations that reach the core do nothing before.
  bool started() const { return services_.started(); }
  // What start() filled in, handed to the operations.
  const ModelServices& modelServices() const { return services_; }

  // --- the main window ----------------------------------------------------------------
  // Plain: set by the shell; opens the main window when none exists.
  std::function<void()> openWindowAction;
  // Plain: set by the shell; brings an existing main window forward (deminiaturised, active,
  // in front) and returns whether there was one. Tests install a fake.
  std::function<bool()> bringMainWindowForward;

  // Brings the main window forward, on `page` when one is given; opens it through
  // openWindowAction when there is none.
  void showMainWindow(std::optional<Page> page = std::nullopt);

  // --- QML entry points ---------------------------------------------------------------
  // Opens a section by its raw value on its last page (the sidebar and the Go menu); an
  // unknown name changes nothing.
  Q_INVOKABLE void go(const QString& sectionName);
  // Section and page lookups for QML (raw values in and out).
  Q_INVOKABLE QStringList pagesOf(const QString& sectionName) const;
  Q_INVOKABLE QString pageTitle(const QString& pageName) const;
  Q_INVOKABLE QString sidebarSectionOf(const QString& pageName) const;
  // All four scan parts unless something runs (the "Scan" command).
  Q_INVOKABLE void startScan() {
    if (started()) scanRun_.startScan();
  }
  // Reviews the safe items, scanning the leftovers first (the "Tidy Safe Items" command).
  Q_INVOKABLE void quickClean() { cleanReview_.quickClean(); }
  // A link handed to the application ("quillbay://plan/<id>"): loads that plan's review.
  void openPlanLink(const QString& link) {
    if (started()) planHandoff_.openPlan(link);
  }

 signals:
  // Any phase that isBusy reads changed.
  void busyChanged();
  // The stored clean reports changed.
  void clearedProgressChanged();

 private:
  NavigationState* navigationGroup() { return &navigation_; }
  DiskState* diskGroup() { return &disk_; }
  ScanState* scanGroup() { return &scan_; }
  CleanState* cleanGroup() { return &clean_; }
  DuplicatesState* duplicatesGroup() { return &duplicates_; }
  PlansState* plansGroup() { return &plans_; }
  SessionsState* sessionsGroup() { return &sessions_; }
  ProtectionState* protectionGroup() { return &protection_; }
  AppsState* appsGroup() { return &apps_; }
  PillState* pillGroup() { return &pill_; }
  SettingsState* settingsGroup() { return &settings_; }

  NavigationState navigation_;
  DiskState disk_;
  ScanState scan_;
  CleanState clean_;
  DuplicatesState duplicates_;
  PlansState plans_;
  SessionsState sessions_;
  ProtectionState protection_;
  AppsState apps_;
  PillState pill_;
  SettingsState settings_{pill_};

  Pill pillOps_{pill_, settings_, scan_, clean_, protection_};
  DiskMonitor diskMonitor_{disk_, scan_, settings_, pillOps_, [this] { return isBusy(); }};

  // The operations take the groups and other operations they use, and the services, which
  // start() fills in.
  ScanRun scanRun_{scan_,
                   clean_,
                   protection_,
                   duplicates_,
                   disk_,
                   apps_,
                   navigation_,
                   settings_,
                   pill_,
                   pillOps_,
                   diskMonitor_,
                   services_,
                   {[this] { refreshSessions(); }, [this] { refreshStrays(); },
                    [this] { refreshInsights(); }}};
  CleanReview cleanReview_{clean_,        scan_, protection_, planHandoff_, scanRun_,
                           [this](Page page) { showMainWindow(page); }};
  CleanRun cleanRun_{clean_, scan_, planHandoff_, pillOps_, diskMonitor_, services_};
  PlanHandoff planHandoff_{plans_,   clean_,    cleanReview_, pillOps_,
                           services_, [this](Page page) { showMainWindow(page); }};
  SessionsWork sessionsWork_{sessions_, scan_, clean_, cleanReview_, planHandoff_, services_};
  SessionsLookup sessionsLookup_{sessions_, scan_, services_};
  SnapshotWork snapshotWork_{disk_, pillOps_, diskMonitor_, services_};
  DuplicatesWork duplicatesWork_{duplicates_,  scan_,    protection_, pillOps_,
                                 diskMonitor_, services_};
  AppsWork appsWork_{apps_, scan_, pillOps_, diskMonitor_, services_};
  PutBack putBack_{duplicates_, clean_, scan_, pillOps_, diskMonitor_, services_};

  ModelServices services_;
  std::unique_ptr<HistoryStore> store_;
  std::unique_ptr<ActivityLog> log_;
};

}  // namespace quillbay
