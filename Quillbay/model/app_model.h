// The application's one observable model: every piece of state the windows show, and the
// operations that change it. Each observed field has its own change signal; assigning an
// equal value stores it silently, a change in place always notifies (see observed.h).
// QML reads the model as the singleton "App" through the Q_PROPERTYs below, which carry
// text and plain maps; C++ uses the typed accessors. Main thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Quillbay/model/island_activity.h"
#include "Quillbay/model/page.h"
#include "Quillbay/model/phase.h"
#include "Quillbay/model/scheduler.h"
#include "Quillbay/model/stop_flag.h"
#include "core/clean/clean_plan.h"
#include "core/clean/clean_report.h"
#include "core/clean/clean_selection.h"
#include "core/clean/plan_reconciliation.h"
#include "core/clean/trash_log.h"
#include "core/disk/deep_scan_types.h"
#include "core/disk/disk_insights.h"
#include "core/disk/disk_ledger.h"
#include "core/disk/duplicate_group.h"
#include "core/disk/free_point.h"
#include "core/disk/growth.h"
#include "core/disk/size_snapshot.h"
#include "core/disk/space_forecast.h"
#include "core/platform/volume_status.h"
#include "core/protection/health_report.h"
#include "core/protection/protection_types.h"
#include "core/protection/startup_impact.h"
#include "core/scan/installed_apps.h"
#include "core/scan/stray_processes.h"
#include "core/sessions/artifact_kinds.h"
#include "core/sessions/project_attribution.h"
#include "core/sessions/project_groups.h"
#include "core/sessions/session_record.h"
#include "core/vocabulary/recipe.h"

namespace quillbay {

class ActivityLog;
class CoreServices;
class HistoryStore;
class ISoundFX;

class AppModel : public QObject {
  Q_OBJECT
  // Navigation and page state
  Q_PROPERTY(QString section READ sectionName WRITE setSectionName NOTIFY sectionChanged)
  Q_PROPERTY(QVariantMap lastPage READ lastPageMap NOTIFY lastPageChanged)
  Q_PROPERTY(QString cleanupFilter READ cleanupFilterName WRITE setCleanupFilterName NOTIFY
                 cleanupFilterChanged)
  Q_PROPERTY(bool aiByProject READ aiByProject WRITE setAiByProject NOTIFY aiByProjectChanged)
  Q_PROPERTY(QString scrollAnchor READ scrollAnchorText WRITE setScrollAnchorText NOTIFY
                 scrollAnchorChanged)
  Q_PROPERTY(QStringList expanded READ expandedList NOTIFY expandedChanged)
  Q_PROPERTY(QStringList spacePath READ spacePathList NOTIFY spacePathChanged)
  Q_PROPERTY(QString spaceTab READ spaceTabText WRITE setSpaceTabText NOTIFY spaceTabChanged)
  Q_PROPERTY(bool showWelcome READ showWelcome WRITE setShowWelcome NOTIFY showWelcomeChanged)
  // Sheets
  Q_PROPERTY(
      bool showCleanSheet READ showCleanSheet WRITE setShowCleanSheet NOTIFY showCleanSheetChanged)
  Q_PROPERTY(
      bool showPlanReview READ showPlanReview WRITE setShowPlanReview NOTIFY showPlanReviewChanged)
  Q_PROPERTY(bool showSessionReview READ showSessionReview WRITE setShowSessionReview NOTIFY
                 showSessionReviewChanged)
  // Window
  Q_PROPERTY(
      bool windowOccluded READ windowOccluded WRITE setWindowOccluded NOTIFY windowOccludedChanged)
  // What the sidebar and its disk meter draw, computed here (views/sidebar_state.h).
  Q_PROPERTY(QVariantList badges READ badges NOTIFY badgesChanged)
  Q_PROPERTY(QVariantMap meter READ meter NOTIFY volumeChanged)
  // Settings, saved in the user defaults on every assignment.
  Q_PROPERTY(
      bool islandResting READ islandResting WRITE setIslandResting NOTIFY islandRestingChanged)
  Q_PROPERTY(bool menuBarShowsFree READ menuBarShowsFree WRITE setMenuBarShowsFree NOTIFY
                 menuBarShowsFreeChanged)
  Q_PROPERTY(
      bool islandEnabled READ islandEnabled WRITE setIslandEnabled NOTIFY islandEnabledChanged)
  Q_PROPERTY(double lowSpaceAlertGB READ lowSpaceAlertGB WRITE setLowSpaceAlertGB NOTIFY
                 lowSpaceAlertGBChanged)
  Q_PROPERTY(QStringList projectRoots READ projectRootsList WRITE setProjectRootsList NOTIFY
                 projectRootsChanged)
  // The pill and the idle state.
  Q_PROPERTY(QVariantMap island READ islandMap NOTIFY islandChanged)
  Q_PROPERTY(bool islandSnoozed READ islandSnoozed NOTIFY islandSnoozedChanged)
  Q_PROPERTY(bool idleStill READ idleStill NOTIFY idleStillChanged)
  Q_PROPERTY(bool isBusy READ isBusy NOTIFY busyChanged)
  // The whole scan's progress as the overview shows it; undefined while no part runs.
  Q_PROPERTY(QVariant rawScanProgress READ rawScanProgressValue NOTIFY scanProgressInputsChanged)
  Q_PROPERTY(bool isDemo READ isDemo CONSTANT)

 public:
  explicit AppModel(QObject* parent = nullptr);
  ~AppModel() override;

  // The process's model, made on first use (the application structure uses it first).
  static AppModel& shared();

  // --- navigation ---------------------------------------------------------------------
  Page section() const { return section_; }
  // Every whole-value write ends with the section rule: lastPage[section's group] = page,
  // a change in place that always notifies lastPage, also when the page was already shown.
  void setSection(Page page);
  const std::map<SidebarSection, Page>& lastPage() const { return lastPage_; }
  // The page a section opens on: its lastPage entry, else its first page.
  Page pageToOpen(SidebarSection section) const;
  // Opens a section (the sidebar rows and the Go menu): section = pageToOpen(section).
  void openSection(SidebarSection section);

  const std::optional<Safety>& cleanupFilter() const { return cleanupFilter_; }
  void setCleanupFilter(std::optional<Safety> filter);
  bool aiByProject() const { return aiByProject_; }
  void setAiByProject(bool value);
  const std::optional<std::string>& scrollAnchor() const { return scrollAnchor_; }
  void setScrollAnchor(std::optional<std::string> anchor);
  const std::set<std::string>& expanded() const { return expanded_; }
  void setExpanded(std::set<std::string> ids);
  // Changes in place: they always notify.
  void insertExpanded(const std::string& id);
  void removeExpanded(const std::string& id);
  const std::vector<std::string>& spacePath() const { return spacePath_; }
  void setSpacePath(std::vector<std::string> path);
  const std::string& spaceTab() const { return spaceTab_; }
  void setSpaceTab(std::string tab);
  bool showWelcome() const { return showWelcome_; }
  void setShowWelcome(bool value);

  bool showCleanSheet() const { return showCleanSheet_; }
  void setShowCleanSheet(bool value);
  bool showPlanReview() const { return showPlanReview_; }
  void setShowPlanReview(bool value);
  bool showSessionReview() const { return showSessionReview_; }
  void setShowSessionReview(bool value);

  // --- disk state ---------------------------------------------------------------------
  const std::optional<VolumeStatus>& volume() const { return volume_; }
  void setVolume(std::optional<VolumeStatus> reading);

  // --- scan state (what the sidebar badges read) --------------------------------------
  const Phase& scanPhase() const { return scanPhase_; }
  void setScanPhase(Phase phase);
  const Phase& artifactPhase() const { return artifactPhase_; }
  void setArtifactPhase(Phase phase);
  const Phase& deepPhase() const { return deepPhase_; }
  void setDeepPhase(Phase phase);
  const Phase& protectionPhase() const { return protectionPhase_; }
  void setProtectionPhase(Phase phase);
  const Phase& appsPhase() const { return appsPhase_; }
  void setAppsPhase(Phase phase);
  const Phase& dupPhase() const { return dupPhase_; }
  void setDupPhase(Phase phase);

  const std::vector<Finding>& findings() const { return findings_; }
  void setFindings(std::vector<Finding> findings);  // notifies on every assignment
  const std::vector<Artifact>& artifacts() const { return artifacts_; }
  void setArtifacts(std::vector<Artifact> artifacts);
  const std::vector<GrowthEntry>& grew() const { return grew_; }
  void setGrew(std::vector<GrowthEntry> entries);
  const std::vector<SecurityFinding>& security() const { return security_; }
  void setSecurity(std::vector<SecurityFinding> findings);

  // Sum of totalBytes over the findings whose recipe is safe and that are actionable.
  std::int64_t safeBytes() const;
  // The security findings of medium or high risk, in their order.
  std::vector<SecurityFinding> flaggedSecurity() const;

  // --- start-up ---------------------------------------------------------------------
  // Brings a fresh model to its first usable state: settings, volume reading, welcome,
  // the stores on the chosen data folder, stored history, demo data, disk state and
  // ledger, the pill's rest state and the 60-second disk monitor. Runs once; the services
  // and the sound player must outlive the model.
  void start(CoreServices& services, ISoundFX& sound);
  // Whether the first-run welcome shows, from the launch arguments and the user defaults.
  static bool shouldShowWelcome();
  // showWelcome = false.
  Q_INVOKABLE void dismissWelcome();

  // --- settings (each whole-value write saves its key, equal or not) -----------------
  bool islandResting() const { return islandResting_; }
  void setIslandResting(bool value);
  bool menuBarShowsFree() const { return menuBarShowsFree_; }
  void setMenuBarShowsFree(bool value);
  bool islandEnabled() const { return islandEnabled_; }
  void setIslandEnabled(bool value);
  double lowSpaceAlertGB() const { return lowSpaceAlertGB_; }
  void setLowSpaceAlertGB(double value);
  const std::vector<std::string>& projectRoots() const { return projectRoots_; }
  void setProjectRoots(std::vector<std::string> roots);
  // The low-space threshold in bytes: lowSpaceAlertGB × 10⁹, fraction dropped; a setting
  // that is not finite or does not fit 64 bits as bytes counts as 30.
  std::int64_t thresholdBytes() const;

  // --- disk state ---------------------------------------------------------------------
  const std::vector<FreePoint>& freeHistory() const { return freeHistory_; }
  void setFreeHistory(std::vector<FreePoint> points);
  const std::optional<DiskLedger>& ledger() const { return ledger_; }
  void setLedger(std::optional<DiskLedger> ledger);
  const std::optional<SpaceForecast>& forecast() const { return forecast_; }
  void setForecast(std::optional<SpaceForecast> forecast);
  const std::optional<std::int64_t>& sharedBytes() const { return sharedBytes_; }
  void setSharedBytes(std::optional<std::int64_t> bytes);
  const std::optional<DiskInsights>& insights() const { return insights_; }
  void setInsights(std::optional<DiskInsights> insights);
  std::int64_t ledgerGeneration() const { return ledgerGeneration_; }
  const std::optional<DiskLedger::APFSReading>& apfsReading() const { return apfsReading_; }
  void setApfsReading(std::optional<DiskLedger::APFSReading> reading);
  const std::optional<std::int64_t>& appsFolderBytes() const { return appsFolderBytes_; }
  void setAppsFolderBytes(std::optional<std::int64_t> bytes);
  bool monitorRunning() const { return monitor_ != 0; }
  bool lowSpaceWarned() const { return lowSpaceWarned_; }
  void setLowSpaceWarned(bool value);

  // Reads the volume, records a timeline point (at most one per 1800 s), renews the
  // forecast and raises the low-space and forecast alerts. A failed reading changes nothing.
  void refreshDisk();
  // Rebuilds the ledger from the inputs at hand and starts a fresh volume-group reading
  // off the main thread whose result rebuilds it again, unless a newer refresh started.
  void refreshLedger();

  // --- stored history -----------------------------------------------------------------
  const std::vector<CleanReport>& reports() const { return reports_; }
  void setReports(std::vector<CleanReport> reports);  // notifies on every assignment
  const std::optional<CleanReport>& lastReport() const { return lastReport_; }
  void setLastReport(std::optional<CleanReport> report);  // notifies on every assignment
  const std::optional<SizeSnapshot>& growthBaseline() const { return growthBaseline_; }
  void setGrowthBaseline(std::optional<SizeSnapshot> snapshot);  // notifies on every assignment
  const std::optional<DeepScanResult>& deep() const { return deep_; }
  void setDeep(std::optional<DeepScanResult> result);  // notifies on every assignment

  // --- scan run -----------------------------------------------------------------------
  const Phase& cleanPhase() const { return cleanPhase_; }
  void setCleanPhase(Phase phase);
  double deepFraction() const { return deepFraction_; }
  void setDeepFraction(double value);
  double smartProgressFloor() const { return smartProgressFloor_; }
  void setSmartProgressFloor(double value);
  Date scanStarted() const { return scanStarted_; }
  void setScanStarted(Date value);
  const std::shared_ptr<StopFlag>& stopFlag() const { return stopFlag_; }
  void setStopFlag(std::shared_ptr<StopFlag> flag);  // compares identity
  bool scanAnnounced() const { return scanAnnounced_; }
  void setScanAnnounced(bool value);
  int landedParts() const { return landedParts_; }
  void setLandedParts(int value);

  // The whole scan's weighted progress; nothing while none of the four parts runs.
  std::optional<double> rawScanProgress() const;
  // rawScanProgress held at its highest value of the run: each read raises
  // smartProgressFloor to the raw value and returns the floor. Writes the model.
  std::optional<double> scanProgress();

  // --- agent plan under review --------------------------------------------------------
  struct PlanReview {
    CleanPlan plan;
    CleanPlan::Reconciled reconciled;
    std::set<std::string> ticked;
  };
  const std::optional<PlanReview>& planReview() const { return planReview_; }
  void setPlanReview(std::optional<PlanReview> review);  // notifies on every assignment

  // --- results and selections of the scan, clean, plan, session and removal operations
  // The approved plan whose clean is pending or running.
  struct ActivePlan {
    std::string id;
    std::vector<std::string> unticked;
    std::map<std::string, std::string> skipped;
  };
  const std::vector<GrowthEntry>& shrank() const { return shrank_; }
  void setShrank(std::vector<GrowthEntry> value);
  const std::vector<ProtectionScanner::PostureCheck>& posture() const { return posture_; }
  void setPosture(std::vector<ProtectionScanner::PostureCheck> value);
  const std::optional<HealthReport>& health() const { return health_; }
  void setHealth(std::optional<HealthReport> value);
  const std::vector<StartupImpact::Row>& startupRows() const { return startupRows_; }
  void setStartupRows(std::vector<StartupImpact::Row> value);
  const std::vector<InstalledApp>& apps() const { return apps_; }
  void setApps(std::vector<InstalledApp> value);
  const std::set<std::string>& selected() const { return selected_; }
  void setSelected(std::set<std::string> value);
  const std::set<std::string>& artifactSelection() const { return artifactSelection_; }
  void setArtifactSelection(std::set<std::string> value);
  const std::vector<CleanSelection>& pendingSelections() const { return pendingSelections_; }
  void setPendingSelections(std::vector<CleanSelection> value);  // notifies on every assignment
  const std::vector<Artifact>& pendingArtifacts() const { return pendingArtifacts_; }
  void setPendingArtifacts(std::vector<Artifact> value);
  const std::vector<DuplicateGroup>& duplicates() const { return duplicates_; }
  void setDuplicates(std::vector<DuplicateGroup> value);
  const std::set<std::string>& dupSelection() const { return dupSelection_; }
  void setDupSelection(std::set<std::string> value);
  const std::vector<TrashLog::Record>& restorable() const { return restorable_; }
  void setRestorable(std::vector<TrashLog::Record> value);
  const std::vector<StrayProcess>& strays() const { return strays_; }
  void setStrays(std::vector<StrayProcess> value);
  const std::optional<std::string>& strayMessage() const { return strayMessage_; }
  void setStrayMessage(std::optional<std::string> value);
  const std::vector<ProjectGroup>& aiProjects() const { return aiProjects_; }
  void setAiProjects(std::vector<ProjectGroup> value);
  const std::vector<SessionRecord>& sessions() const { return sessions_; }
  void setSessions(std::vector<SessionRecord> value);
  const std::vector<SessionRecord::Proc>& liveProcesses() const { return liveProcesses_; }
  void setLiveProcesses(std::vector<SessionRecord::Proc> value);
  const ProjectAttribution::Index& projectIndex() const { return projectIndex_; }
  void setProjectIndex(ProjectAttribution::Index value);  // notifies on every assignment
  const std::optional<std::string>& planLoading() const { return planLoading_; }
  void setPlanLoading(std::optional<std::string> value);
  const std::optional<ActivePlan>& activePlan() const { return activePlan_; }
  void setActivePlan(std::optional<ActivePlan> value);  // notifies on every assignment
  const std::optional<std::string>& sessionReviewFocus() const { return sessionReviewFocus_; }
  void setSessionReviewFocus(std::optional<std::string> value);

  // --- the pill -----------------------------------------------------------------------
  const IslandActivity& island() const { return island_; }
  void setIsland(IslandActivity activity);
  bool islandSnoozed() const { return islandSnoozed_; }
  void setIslandSnoozed(bool value);
  // resting when islandResting and not snoozed, else hidden.
  IslandActivity restState() const;
  // Shows `activity` for `seconds`, then the rest state, unless another flash, a snooze or
  // working pill comes first.
  void flash(IslandActivity activity, double seconds);
  // The pill's dismiss action: hidden and snoozed until the next refreshIsland().
  Q_INVOKABLE void snoozeIsland();
  // Whether a scan part or a clean runs (the duplicate search and the apps reading do not
  // count).
  bool isBusy() const;
  // The working pill from the running phases; un-snoozes the pill.
  void refreshIsland();

  // --- idle watch ---------------------------------------------------------------------
  bool idleStill() const { return idleStill_; }
  void setIdleStill(bool value);
  // Starts the 2-second idle watch once (not in capture or tour runs).
  void startIdleWatch();

  // --- demo mode ----------------------------------------------------------------------
  // "--demo" among the launch arguments.
  static bool isDemo();
  // $TMPDIR/quillbay-demo.
  static std::filesystem::path demoFolder();
  // Fills the model from the demo data set.
  void loadDemoData();
  // Logs and flashes the note of a removal demo mode only pretended.
  void logDemo(const std::string& what);

  // Plain: the stores on the chosen data folder (set by start()).
  HistoryStore* store() const { return store_.get(); }
  ActivityLog* log() const { return log_.get(); }
  // Plain: the sound player the operations play through; none before start().
  ISoundFX* sound() const { return sound_; }

  // --- window and input ---------------------------------------------------------------
  bool windowOccluded() const { return windowOccluded_; }
  void setWindowOccluded(bool value);
  // Plain: not observed.
  Scheduler::Clock::time_point lastInput() const { return lastInput_; }
  // Records user input (the input filter and the main window becoming active call it).
  void noteUserInput();

  // Plain: set by the shell; opens the main window when none exists.
  std::function<void()> openWindowAction;
  // Plain: set by the shell; brings an existing main window forward (deminiaturised, active,
  // in front) and returns whether there was one. Tests install a fake.
  std::function<bool()> bringMainWindowForward;

  // Brings the main window forward, on `page` when one is given; opens it through
  // openWindowAction when there is none.
  void showMainWindow(std::optional<Page> page = std::nullopt);

  // --- QML face -----------------------------------------------------------------------
  QString sectionName() const;
  void setSectionName(const QString& name);  // an unknown name changes nothing
  QVariantMap lastPageMap() const;
  QString cleanupFilterName() const;
  void setCleanupFilterName(const QString& name);  // "" clears it
  QString scrollAnchorText() const;
  void setScrollAnchorText(const QString& text);  // "" clears it
  QStringList expandedList() const;
  QStringList spacePathList() const;
  QString spaceTabText() const;
  void setSpaceTabText(const QString& text);
  QVariantList badges() const;
  QVariantMap meter() const;
  QStringList projectRootsList() const;
  void setProjectRootsList(const QStringList& roots);
  QVariantMap islandMap() const;
  QVariant rawScanProgressValue() const;
  // The pill's scan progress (writes the floor, so a method and not a property).
  Q_INVOKABLE QVariant scanProgressValue();

  // Section and page lookups for QML (raw values in and out).
  Q_INVOKABLE void go(const QString& sectionName);
  Q_INVOKABLE QStringList pagesOf(const QString& sectionName) const;
  Q_INVOKABLE QString pageTitle(const QString& pageName) const;
  Q_INVOKABLE QString sidebarSectionOf(const QString& pageName) const;
  Q_INVOKABLE QStringList sections() const;
  Q_INVOKABLE void showMainWindowOn(const QString& pageName);  // "" keeps the page
  // Menu commands whose operations come with the scan-and-clean model; until then they
  // do nothing.
  Q_INVOKABLE void startScan();
  Q_INVOKABLE void quickClean();
  // A link handed to the application ("quillbay://plan/<id>"); the plan review comes with
  // the agent plan model, until then links are taken and ignored.
  Q_INVOKABLE void openPlanLink(const QString& link);

 signals:
  void sectionChanged();
  void lastPageChanged();
  void cleanupFilterChanged();
  void aiByProjectChanged();
  void scrollAnchorChanged();
  void expandedChanged();
  void spacePathChanged();
  void spaceTabChanged();
  void showWelcomeChanged();
  void showCleanSheetChanged();
  void showPlanReviewChanged();
  void showSessionReviewChanged();
  void volumeChanged();
  void scanPhaseChanged();
  void artifactPhaseChanged();
  void deepPhaseChanged();
  void protectionPhaseChanged();
  void appsPhaseChanged();
  void dupPhaseChanged();
  void findingsChanged();
  void artifactsChanged();
  void grewChanged();
  void securityChanged();
  void windowOccludedChanged();
  // Any input of the sidebar badges changed.
  void badgesChanged();
  void islandRestingChanged();
  void menuBarShowsFreeChanged();
  void islandEnabledChanged();
  void lowSpaceAlertGBChanged();
  void projectRootsChanged();
  void freeHistoryChanged();
  void ledgerChanged();
  void forecastChanged();
  void sharedBytesChanged();
  void insightsChanged();
  void ledgerGenerationChanged();
  void apfsReadingChanged();
  void appsFolderBytesChanged();
  void lowSpaceWarnedChanged();
  void reportsChanged();
  void lastReportChanged();
  void growthBaselineChanged();
  void deepChanged();
  void cleanPhaseChanged();
  void deepFractionChanged();
  void smartProgressFloorChanged();
  void scanStartedChanged();
  void stopFlagChanged();
  void scanAnnouncedChanged();
  void landedPartsChanged();
  void planReviewChanged();
  void shrankChanged();
  void postureChanged();
  void healthChanged();
  void startupRowsChanged();
  void appsChanged();
  void selectedChanged();
  void artifactSelectionChanged();
  void pendingSelectionsChanged();
  void pendingArtifactsChanged();
  void duplicatesChanged();
  void dupSelectionChanged();
  void restorableChanged();
  void straysChanged();
  void strayMessageChanged();
  void aiProjectsChanged();
  void sessionsChanged();
  void liveProcessesChanged();
  void projectIndexChanged();
  void planLoadingChanged();
  void activePlanChanged();
  void sessionReviewFocusChanged();
  void islandChanged();
  void islandSnoozedChanged();
  void idleStillChanged();
  // Any phase that isBusy reads changed.
  void busyChanged();
  // Any input of rawScanProgress changed.
  void scanProgressInputsChanged();

 private:
  Page section_ = Page::overview;
  std::map<SidebarSection, Page> lastPage_;
  std::optional<Safety> cleanupFilter_;
  bool aiByProject_ = false;
  std::optional<std::string> scrollAnchor_;
  std::set<std::string> expanded_;
  std::vector<std::string> spacePath_;
  std::string spaceTab_ = "Map";
  bool showWelcome_ = false;
  bool showCleanSheet_ = false;
  bool showPlanReview_ = false;
  bool showSessionReview_ = false;

  std::optional<VolumeStatus> volume_;

  Phase scanPhase_;
  Phase artifactPhase_;
  Phase deepPhase_;
  Phase protectionPhase_;
  Phase appsPhase_;
  Phase dupPhase_;
  std::vector<Finding> findings_;
  std::vector<Artifact> artifacts_;
  std::vector<GrowthEntry> grew_;
  std::vector<SecurityFinding> security_;

  bool windowOccluded_ = false;
  Scheduler::Clock::time_point lastInput_;

  bool islandResting_ = true;
  bool menuBarShowsFree_ = false;
  bool islandEnabled_ = true;
  double lowSpaceAlertGB_ = 30;
  std::vector<std::string> projectRoots_;

  std::vector<FreePoint> freeHistory_;
  std::optional<DiskLedger> ledger_;
  std::optional<SpaceForecast> forecast_;
  std::optional<std::int64_t> sharedBytes_;
  std::optional<DiskInsights> insights_;
  std::int64_t ledgerGeneration_ = 0;
  std::optional<DiskLedger::APFSReading> apfsReading_;
  std::optional<std::int64_t> appsFolderBytes_;
  Scheduler::Handle monitor_ = 0;
  bool lowSpaceWarned_ = false;

  std::vector<CleanReport> reports_;
  std::optional<CleanReport> lastReport_;
  std::optional<SizeSnapshot> growthBaseline_;
  std::optional<DeepScanResult> deep_;

  Phase cleanPhase_;
  double deepFraction_ = 0;
  double smartProgressFloor_ = 0;
  Date scanStarted_{};
  std::shared_ptr<StopFlag> stopFlag_ = std::make_shared<StopFlag>();
  bool scanAnnounced_ = true;
  int landedParts_ = 0;
  std::optional<PlanReview> planReview_;

  std::vector<GrowthEntry> shrank_;
  std::vector<ProtectionScanner::PostureCheck> posture_;
  std::optional<HealthReport> health_;
  std::vector<StartupImpact::Row> startupRows_;
  std::vector<InstalledApp> apps_;
  std::set<std::string> selected_;
  std::set<std::string> artifactSelection_;
  std::vector<CleanSelection> pendingSelections_;
  std::vector<Artifact> pendingArtifacts_;
  std::vector<DuplicateGroup> duplicates_;
  std::set<std::string> dupSelection_;
  std::vector<TrashLog::Record> restorable_;
  std::vector<StrayProcess> strays_;
  std::optional<std::string> strayMessage_;
  std::vector<ProjectGroup> aiProjects_;
  std::vector<SessionRecord> sessions_;
  std::vector<SessionRecord::Proc> liveProcesses_;
  ProjectAttribution::Index projectIndex_;
  std::optional<std::string> planLoading_;
  std::optional<ActivePlan> activePlan_;
  std::optional<std::string> sessionReviewFocus_;

  IslandActivity island_;
  Scheduler::Handle islandDismiss_ = 0;
  bool islandSnoozed_ = false;
  bool idleStill_ = false;
  Scheduler::Handle idleTimer_ = 0;  // plain

  CoreServices* services_ = nullptr;
  ISoundFX* sound_ = nullptr;
  std::unique_ptr<HistoryStore> store_;
  std::unique_ptr<ActivityLog> log_;
};

}  // namespace quillbay
