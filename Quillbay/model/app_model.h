// The application's one observable model: every piece of state the windows show, and the
// operations that change it. Each observed field has its own change signal; assigning an
// equal value stores it silently, a change in place always notifies (see observed.h).
// QML reads the model as the singleton "App" through the Q_PROPERTYs below, which carry
// text and plain maps; C++ uses the typed accessors. Main thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Quillbay/model/page.h"
#include "Quillbay/model/phase.h"
#include "Quillbay/model/scheduler.h"
#include "core/disk/growth.h"
#include "core/protection/protection_types.h"
#include "core/scan/recipe.h"
#include "core/scan/volume_status.h"
#include "core/sessions/artifact_kinds.h"

namespace quillbay {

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
};

}  // namespace quillbay
