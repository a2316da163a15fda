// The application's one observable model. Its state lives in groups, one QObject each,
// that QML reads as constant properties of the singleton "App" (App.disk.volume,
// App.scan.findings); each field's change signal lives on its group. Assigning an equal
// value stores it silently, a change in place always notifies (see observed.h). The model
// itself builds the operations beside their groups (pill.h, scan_run.h), wires them to each
// other and hands them out as they are; it keeps the entry points that QML and the shell
// call. Main thread only.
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
#include "Quillbay/model/clean_sheet_opener.h"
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
  // no switches.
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
  // state and ledger, the pill's rest state and the 60-second disk monitor, for a run launched
  // with `launch`. Runs once; the services and the sound player must outlive the model.
  void start(CoreServices& services, ISoundFX& sound, LaunchOptions launch);
  // Whether the first-run welcome shows, from the launch switches and the user defaults.
  bool shouldShowWelcome() const;
  // showWelcome = false.
  void dismissWelcome();

  // --- the operations -----------------------------------------------------------------
  // Each beside its group, built and wired here; the view models, the shell and the harness
  // call them directly. Those that reach the core do nothing before start().
  DiskMonitor& diskMonitor() { return diskMonitor_; }
  Pill& pillOps() { return pillOps_; }
  ScanRun& scanRun() { return scanRun_; }
  CleanReview& review() { return cleanReview_; }
  const CleanReview& review() const { return cleanReview_; }
  CleanSheetOpener& cleanSheet() { return cleanSheet_; }
  CleanRun& cleanRun() { return cleanRun_; }
  PlanHandoff& planHandoff() { return planHandoff_; }
  SessionsWork& sessionsWork() { return sessionsWork_; }
  const SessionsWork& sessionsWork() const { return sessionsWork_; }
  const SessionsLookup& sessionsLookup() const { return sessionsLookup_; }
  SnapshotWork& snapshotWork() { return snapshotWork_; }
  DuplicatesWork& duplicatesWork() { return duplicatesWork_; }
  const DuplicatesWork& duplicatesWork() const { return duplicatesWork_; }
  AppsWork& appsWork() { return appsWork_; }
  PutBack& putBack() { return putBack_; }

  // Whether a scan part or a clean runs (scan_progress.h); busyChanged tells when that may
  // have changed.
  bool isBusy() const;
  double clearedProgress() const { return cleanRun_.clearedProgress(); }

  // --- sheets ----------------------------------------------------------------------------
  // The sheet the user closed (its Cancel or Done, the window's close, Escape) no longer
  // asks to show; closing the clean sheet gives up an agent plan it was showing.
  Q_INVOKABLE void dismissSheet(quillbay::NavigationState::Sheet sheet);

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
  // The File menu's commands: all four scan parts unless something runs ("Scan"); the safe
  // items reviewed, the leftovers scanned first when there are no findings ("Tidy Safe Items").
  Q_INVOKABLE void startScan() { scanRun_.startScan(); }
  Q_INVOKABLE void quickClean() { cleanReview_.quickClean(); }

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
  ScanRun scanRun_{
      scan_,
      clean_,
      protection_,
      duplicates_,
      disk_,
      apps_,
      navigation_,
      settings_,
      pillOps_,
      services_,
      {[this] { sessionsWork_.refreshSessions(); }, [this] { sessionsWork_.refreshStrays(); },
       [this] { snapshotWork_.refreshInsights(); }, [this] { diskMonitor_.refreshLedger(); }}};
  CleanSheetOpener cleanSheet_{clean_};
  CleanReview cleanReview_{clean_,
                           scan_,
                           protection_,
                           cleanSheet_,
                           scanRun_,
                           [this](Page page) { showMainWindow(page); },
                           [this] { planHandoff_.cancelActivePlan(); }};
  CleanRun cleanRun_{clean_, scan_, planHandoff_, pillOps_, diskMonitor_, services_};
  PlanHandoff planHandoff_{plans_,   clean_,    cleanSheet_,
                           pillOps_, services_, [this](Page page) { showMainWindow(page); }};
  SessionsWork sessionsWork_{sessions_,    scan_,       clean_,   cleanReview_,
                             planHandoff_, cleanSheet_, services_};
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
