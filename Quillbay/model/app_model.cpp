#include "Quillbay/model/app_model.h"

#include "Quillbay/model/activity_log.h"
#include "Quillbay/model/core_services.h"
#include "Quillbay/model/observed.h"
#include "Quillbay/model/sound_fx.h"
#include "Quillbay/views/sidebar_state.h"
#include "core/disk/history_store.h"
#include "core/platform/launch_args.h"
#include "core/scan/app_support.h"

namespace quillbay {

namespace {

QString qt(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string utf8(const QString& text) {
  return text.toStdString();
}

}  // namespace

AppModel::AppModel(QObject* parent) : QObject(parent), lastInput_(Scheduler::main().now()) {
  // The badges read phases and results of several fields; one signal covers them all.
  for (auto signal :
       {&AppModel::scanPhaseChanged, &AppModel::artifactPhaseChanged, &AppModel::deepPhaseChanged,
        &AppModel::protectionPhaseChanged, &AppModel::appsPhaseChanged, &AppModel::dupPhaseChanged,
        &AppModel::findingsChanged, &AppModel::artifactsChanged, &AppModel::grewChanged,
        &AppModel::securityChanged}) {
    connect(this, signal, this, &AppModel::badgesChanged);
  }
  for (auto signal :
       {&AppModel::scanPhaseChanged, &AppModel::cleanPhaseChanged, &AppModel::deepPhaseChanged,
        &AppModel::artifactPhaseChanged, &AppModel::protectionPhaseChanged}) {
    connect(this, signal, this, &AppModel::busyChanged);
  }
  for (auto signal :
       {&AppModel::scanPhaseChanged, &AppModel::artifactPhaseChanged, &AppModel::deepPhaseChanged,
        &AppModel::protectionPhaseChanged, &AppModel::deepFractionChanged}) {
    connect(this, signal, this, &AppModel::scanProgressInputsChanged);
  }
}

AppModel::~AppModel() {
  auto& scheduler = Scheduler::main();
  for (auto handle : {monitor_, idleTimer_, islandDismiss_}) scheduler.cancel(handle);
}

AppModel& AppModel::shared() {
  static AppModel* model = [] {
    AppSupport::migrateIfNeeded();
    auto* made = new AppModel();  // lives as long as the process
    made->start(CoreServices::real(), SoundFX::shared());
    return made;
  }();
  return *model;
}

// --- navigation -----------------------------------------------------------------------

void AppModel::setSection(Page page) {
  if (observed::assign(section_, page)) emit sectionChanged();
  lastPage_[PageInfo::sidebarSection(section_)] = section_;
  emit lastPageChanged();
}

Page AppModel::pageToOpen(SidebarSection section) const {
  auto found = lastPage_.find(section);
  if (found != lastPage_.end()) return found->second;
  return SectionInfo::pages(section).front();
}

void AppModel::openSection(SidebarSection section) {
  setSection(pageToOpen(section));
}

void AppModel::setCleanupFilter(std::optional<Safety> filter) {
  if (observed::assign(cleanupFilter_, filter)) emit cleanupFilterChanged();
}

void AppModel::setAiByProject(bool value) {
  if (observed::assign(aiByProject_, value)) emit aiByProjectChanged();
}

void AppModel::setScrollAnchor(std::optional<std::string> anchor) {
  if (observed::assign(scrollAnchor_, std::move(anchor))) emit scrollAnchorChanged();
}

void AppModel::setExpanded(std::set<std::string> ids) {
  if (observed::assign(expanded_, std::move(ids))) emit expandedChanged();
}

void AppModel::insertExpanded(const std::string& id) {
  expanded_.insert(id);
  emit expandedChanged();
}

void AppModel::removeExpanded(const std::string& id) {
  expanded_.erase(id);
  emit expandedChanged();
}

void AppModel::setSpacePath(std::vector<std::string> path) {
  if (observed::assign(spacePath_, std::move(path))) emit spacePathChanged();
}

void AppModel::setSpaceTab(std::string tab) {
  if (observed::assign(spaceTab_, std::move(tab))) emit spaceTabChanged();
}

void AppModel::setShowWelcome(bool value) {
  if (observed::assign(showWelcome_, value)) emit showWelcomeChanged();
}

void AppModel::setShowCleanSheet(bool value) {
  if (observed::assign(showCleanSheet_, value)) emit showCleanSheetChanged();
}

void AppModel::setShowPlanReview(bool value) {
  if (observed::assign(showPlanReview_, value)) emit showPlanReviewChanged();
}

void AppModel::setShowSessionReview(bool value) {
  if (observed::assign(showSessionReview_, value)) emit showSessionReviewChanged();
}

// --- disk and scan state --------------------------------------------------------------

void AppModel::setVolume(std::optional<VolumeStatus> reading) {
  if (observed::assign(volume_, std::move(reading))) emit volumeChanged();
}

void AppModel::setScanPhase(Phase phase) {
  if (observed::assign(scanPhase_, std::move(phase))) emit scanPhaseChanged();
}
void AppModel::setArtifactPhase(Phase phase) {
  if (observed::assign(artifactPhase_, std::move(phase))) emit artifactPhaseChanged();
}
void AppModel::setDeepPhase(Phase phase) {
  if (observed::assign(deepPhase_, std::move(phase))) emit deepPhaseChanged();
}
void AppModel::setProtectionPhase(Phase phase) {
  if (observed::assign(protectionPhase_, std::move(phase))) emit protectionPhaseChanged();
}
void AppModel::setAppsPhase(Phase phase) {
  if (observed::assign(appsPhase_, std::move(phase))) emit appsPhaseChanged();
}
void AppModel::setDupPhase(Phase phase) {
  if (observed::assign(dupPhase_, std::move(phase))) emit dupPhaseChanged();
}

void AppModel::setFindings(std::vector<Finding> findings) {
  if (observed::assignAlways(findings_, std::move(findings))) emit findingsChanged();
}
void AppModel::setArtifacts(std::vector<Artifact> artifacts) {
  if (observed::assign(artifacts_, std::move(artifacts))) emit artifactsChanged();
}
void AppModel::setGrew(std::vector<GrowthEntry> entries) {
  if (observed::assign(grew_, std::move(entries))) emit grewChanged();
}
void AppModel::setSecurity(std::vector<SecurityFinding> findings) {
  if (observed::assign(security_, std::move(findings))) emit securityChanged();
}

std::int64_t AppModel::safeBytes() const {
  std::int64_t total = 0;
  for (const auto& finding : findings_) {
    if (finding.recipe.safety == Safety::safe && finding.isActionable()) {
      total += finding.totalBytes();
    }
  }
  return total;
}

std::vector<SecurityFinding> AppModel::flaggedSecurity() const {
  std::vector<SecurityFinding> flagged;
  for (const auto& finding : security_) {
    if (finding.risk == Risk::medium || finding.risk == Risk::high) flagged.push_back(finding);
  }
  return flagged;
}

// --- disk state, history and scan run -------------------------------------------------

void AppModel::setFreeHistory(std::vector<FreePoint> points) {
  if (observed::assign(freeHistory_, std::move(points))) emit freeHistoryChanged();
}
void AppModel::setLedger(std::optional<DiskLedger> ledger) {
  if (observed::assign(ledger_, std::move(ledger))) emit ledgerChanged();
}
void AppModel::setForecast(std::optional<SpaceForecast> forecast) {
  if (observed::assign(forecast_, std::move(forecast))) emit forecastChanged();
}
void AppModel::setSharedBytes(std::optional<std::int64_t> bytes) {
  if (observed::assign(sharedBytes_, bytes)) emit sharedBytesChanged();
}
void AppModel::setInsights(std::optional<DiskInsights> insights) {
  if (observed::assign(insights_, std::move(insights))) emit insightsChanged();
}
void AppModel::setApfsReading(std::optional<DiskLedger::APFSReading> reading) {
  if (observed::assign(apfsReading_, reading)) emit apfsReadingChanged();
}
void AppModel::setAppsFolderBytes(std::optional<std::int64_t> bytes) {
  if (observed::assign(appsFolderBytes_, bytes)) emit appsFolderBytesChanged();
}
void AppModel::setLowSpaceWarned(bool value) {
  if (observed::assign(lowSpaceWarned_, value)) emit lowSpaceWarnedChanged();
}
void AppModel::setReports(std::vector<CleanReport> reports) {
  if (observed::assignAlways(reports_, std::move(reports))) emit reportsChanged();
}
void AppModel::setLastReport(std::optional<CleanReport> report) {
  if (observed::assignAlways(lastReport_, std::move(report))) emit lastReportChanged();
}
void AppModel::setGrowthBaseline(std::optional<SizeSnapshot> snapshot) {
  if (observed::assignAlways(growthBaseline_, std::move(snapshot))) emit growthBaselineChanged();
}
void AppModel::setDeep(std::optional<DeepScanResult> result) {
  if (observed::assignAlways(deep_, std::move(result))) emit deepChanged();
}
void AppModel::setCleanPhase(Phase phase) {
  if (observed::assign(cleanPhase_, std::move(phase))) emit cleanPhaseChanged();
}
void AppModel::setDeepFraction(double value) {
  if (observed::assign(deepFraction_, value)) emit deepFractionChanged();
}
void AppModel::setSmartProgressFloor(double value) {
  if (observed::assign(smartProgressFloor_, value)) emit smartProgressFloorChanged();
}
void AppModel::setScanStarted(Date value) {
  if (observed::assign(scanStarted_, value)) emit scanStartedChanged();
}
void AppModel::setStopFlag(std::shared_ptr<StopFlag> flag) {
  if (observed::assign(stopFlag_, std::move(flag))) emit stopFlagChanged();
}
void AppModel::setScanAnnounced(bool value) {
  if (observed::assign(scanAnnounced_, value)) emit scanAnnouncedChanged();
}
void AppModel::setLandedParts(int value) {
  if (observed::assign(landedParts_, value)) emit landedPartsChanged();
}
void AppModel::setPlanReview(std::optional<PlanReview> review) {
  if (observed::assignAlways(planReview_, std::move(review))) emit planReviewChanged();
}

void AppModel::setShrank(std::vector<GrowthEntry> value) {
  if (observed::assign(shrank_, std::move(value))) emit shrankChanged();
}
void AppModel::setPosture(std::vector<ProtectionScanner::PostureCheck> value) {
  if (observed::assign(posture_, std::move(value))) emit postureChanged();
}
void AppModel::setHealth(std::optional<HealthReport> value) {
  if (observed::assign(health_, std::move(value))) emit healthChanged();
}
void AppModel::setStartupRows(std::vector<StartupImpact::Row> value) {
  if (observed::assign(startupRows_, std::move(value))) emit startupRowsChanged();
}
void AppModel::setApps(std::vector<InstalledApp> value) {
  if (observed::assign(apps_, std::move(value))) emit appsChanged();
}
void AppModel::setSelected(std::set<std::string> value) {
  if (observed::assign(selected_, std::move(value))) emit selectedChanged();
}
void AppModel::setArtifactSelection(std::set<std::string> value) {
  if (observed::assign(artifactSelection_, std::move(value))) emit artifactSelectionChanged();
}
void AppModel::setPendingSelections(std::vector<CleanSelection> value) {
  if (observed::assignAlways(pendingSelections_, std::move(value))) emit pendingSelectionsChanged();
}
void AppModel::setPendingArtifacts(std::vector<Artifact> value) {
  if (observed::assign(pendingArtifacts_, std::move(value))) emit pendingArtifactsChanged();
}
void AppModel::setDuplicates(std::vector<DuplicateGroup> value) {
  if (observed::assign(duplicates_, std::move(value))) emit duplicatesChanged();
}
void AppModel::setDupSelection(std::set<std::string> value) {
  if (observed::assign(dupSelection_, std::move(value))) emit dupSelectionChanged();
}
void AppModel::setRestorable(std::vector<TrashLog::Record> value) {
  if (observed::assign(restorable_, std::move(value))) emit restorableChanged();
}
void AppModel::setStrays(std::vector<StrayProcess> value) {
  if (observed::assign(strays_, std::move(value))) emit straysChanged();
}
void AppModel::setStrayMessage(std::optional<std::string> value) {
  if (observed::assign(strayMessage_, std::move(value))) emit strayMessageChanged();
}
void AppModel::setAiProjects(std::vector<ProjectGroup> value) {
  if (observed::assign(aiProjects_, std::move(value))) emit aiProjectsChanged();
}
void AppModel::setSessions(std::vector<SessionRecord> value) {
  if (observed::assign(sessions_, std::move(value))) emit sessionsChanged();
}
void AppModel::setLiveProcesses(std::vector<SessionRecord::Proc> value) {
  if (observed::assign(liveProcesses_, std::move(value))) emit liveProcessesChanged();
}
void AppModel::setProjectIndex(ProjectAttribution::Index value) {
  if (observed::assignAlways(projectIndex_, std::move(value))) emit projectIndexChanged();
}
void AppModel::setPlanLoading(std::optional<std::string> value) {
  if (observed::assign(planLoading_, std::move(value))) emit planLoadingChanged();
}
void AppModel::setActivePlan(std::optional<ActivePlan> value) {
  if (observed::assignAlways(activePlan_, std::move(value))) emit activePlanChanged();
}
void AppModel::setSessionReviewFocus(std::optional<std::string> value) {
  if (observed::assign(sessionReviewFocus_, std::move(value))) emit sessionReviewFocusChanged();
}

// --- window and input -----------------------------------------------------------------

void AppModel::setWindowOccluded(bool value) {
  if (observed::assign(windowOccluded_, value)) emit windowOccludedChanged();
}

void AppModel::showMainWindow(std::optional<Page> page) {
  if (page) setSection(*page);
  if (bringMainWindowForward && bringMainWindowForward()) return;
  if (openWindowAction) openWindowAction();
}

// --- QML face -------------------------------------------------------------------------

QString AppModel::sectionName() const {
  return qt(PageInfo::rawValue(section_));
}

void AppModel::setSectionName(const QString& name) {
  if (auto page = PageInfo::fromRawValue(utf8(name))) setSection(*page);
}

QVariantMap AppModel::lastPageMap() const {
  QVariantMap map;
  for (const auto& [section, page] : lastPage_) {
    map.insert(qt(SectionInfo::rawValue(section)), qt(PageInfo::rawValue(page)));
  }
  return map;
}

QString AppModel::cleanupFilterName() const {
  if (!cleanupFilter_) return {};
  return *cleanupFilter_ == Safety::safe ? QStringLiteral("safe") : QStringLiteral("review");
}

void AppModel::setCleanupFilterName(const QString& name) {
  if (name == QLatin1String("safe")) {
    setCleanupFilter(Safety::safe);
  } else if (name == QLatin1String("review")) {
    setCleanupFilter(Safety::review);
  } else if (name.isEmpty()) {
    setCleanupFilter(std::nullopt);
  }
}

QString AppModel::scrollAnchorText() const {
  return scrollAnchor_ ? QString::fromStdString(*scrollAnchor_) : QString();
}

void AppModel::setScrollAnchorText(const QString& text) {
  setScrollAnchor(text.isEmpty() ? std::nullopt : std::optional(utf8(text)));
}

QStringList AppModel::expandedList() const {
  QStringList list;
  for (const auto& id : expanded_) list << QString::fromStdString(id);
  return list;
}

QStringList AppModel::spacePathList() const {
  QStringList list;
  for (const auto& part : spacePath_) list << QString::fromStdString(part);
  return list;
}

QString AppModel::spaceTabText() const {
  return QString::fromStdString(spaceTab_);
}

void AppModel::setSpaceTabText(const QString& text) {
  setSpaceTab(utf8(text));
}

QVariantList AppModel::badges() const {
  static const char* kinds[] = {"none", "spinner", "size", "growth", "count"};
  QVariantList list;
  for (auto section : SectionInfo::allCases()) {
    auto badge = sidebarBadge(*this, section);
    list.append(QVariantMap{{"section", qt(SectionInfo::rawValue(section))},
                            {"kind", kinds[static_cast<int>(badge.kind)]},
                            {"text", QString::fromStdString(badge.text)}});
  }
  return list;
}

QVariantMap AppModel::meter() const {
  auto state = diskMeterState(volume_);
  if (!state) return {{"visible", false}};
  return {{"visible", true},
          {"fraction", state->fraction},
          {"percent", QString::number(state->percent) + "%"},
          {"caution", state->caution},
          {"free", QString::fromStdString(state->freeText)}};
}

QStringList AppModel::projectRootsList() const {
  QStringList list;
  for (const auto& root : projectRoots_) list << QString::fromStdString(root);
  return list;
}

void AppModel::setProjectRootsList(const QStringList& roots) {
  std::vector<std::string> list;
  for (const auto& root : roots) list.push_back(utf8(root));
  setProjectRoots(std::move(list));
}

QVariantMap AppModel::islandMap() const {
  static const char* kinds[] = {"working", "finished", "alert", "hidden", "resting"};
  return {{"kind", kinds[static_cast<int>(island_.kind)]},
          {"title", QString::fromStdString(island_.title)},
          {"detail", QString::fromStdString(island_.detail)},
          {"progress", island_.progress ? QVariant(*island_.progress) : QVariant()},
          {"bytes", QVariant::fromValue<qint64>(island_.bytes)},
          {"verified", island_.verified}};
}

QVariant AppModel::rawScanProgressValue() const {
  auto raw = rawScanProgress();
  return raw ? QVariant(*raw) : QVariant();
}

QVariant AppModel::scanProgressValue() {
  auto progress = scanProgress();
  return progress ? QVariant(*progress) : QVariant();
}

void AppModel::go(const QString& sectionName) {
  if (auto section = SectionInfo::fromRawValue(utf8(sectionName))) openSection(*section);
}

QStringList AppModel::pagesOf(const QString& sectionName) const {
  QStringList list;
  if (auto section = SectionInfo::fromRawValue(utf8(sectionName))) {
    for (auto page : SectionInfo::pages(*section)) list << qt(PageInfo::rawValue(page));
  }
  return list;
}

QString AppModel::pageTitle(const QString& pageName) const {
  auto page = PageInfo::fromRawValue(utf8(pageName));
  return page ? qt(PageInfo::title(*page)) : QString();
}

QString AppModel::sidebarSectionOf(const QString& pageName) const {
  auto page = PageInfo::fromRawValue(utf8(pageName));
  return qt(SectionInfo::rawValue(page ? PageInfo::sidebarSection(*page) : SidebarSection::home));
}

QStringList AppModel::sections() const {
  QStringList list;
  for (auto section : SectionInfo::allCases()) list << qt(SectionInfo::rawValue(section));
  return list;
}

void AppModel::showMainWindowOn(const QString& pageName) {
  showMainWindow(PageInfo::fromRawValue(utf8(pageName)));
}

void AppModel::startScan() {}

void AppModel::quickClean() {}

void AppModel::openPlanLink(const QString&) {}

}  // namespace quillbay
