// The AI workspace page's adapter: its face, the tallies, the By kind sections' rows (leftover
// findings, stray processes one by one or in groups, local models, other model findings,
// worktrees) and the By project block with its filter, all computed by the page's rules
// (ai_rules.h) from the model's findings, strays, projects and ticks. It also starts the refreshes
// the page asks for and answers the why buttons of its rows. Lives as long as the page; main thread
// only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <set>
#include <string>
#include <vector>

#include "Quillbay/base/record_list.h"
#include "Quillbay/model/tick_set.h"
#include "Quillbay/views/ai/ai_rules.h"
#include "Quillbay/views/components/why_rules.h"
#include "Quillbay/views/minute_refresh.h"
#include "Quillbay/views/page_view_model.h"

namespace quillbay {

class AIWorkspaceViewModel : public quillbay::PageViewModel, public WhySource {
  Q_OBJECT
  QML_ELEMENT
  // The stray rows' kinds (ai_rules.h), read in QML as AIWorkspaceViewModel.Header and the like.
  QML_EXTENDED_NAMESPACE(quillbay::AIStrayRows)
  Q_PROPERTY(Face face READ face NOTIFY changed)
  Q_PROPERTY(bool hasFindings READ hasFindings NOTIFY changed)
  Q_PROPERTY(bool scanRunning READ scanRunning NOTIFY changed)
  Q_PROPERTY(QString scanButtonText READ scanButtonText NOTIFY changed)
  Q_PROPERTY(bool byProject READ byProject WRITE setByProject NOTIFY changed)
  Q_PROPERTY(QString projectFilter READ projectFilter WRITE setProjectFilter NOTIFY changed)
  Q_PROPERTY(QStringList projectFilters READ projectFilters CONSTANT)
  Q_PROPERTY(QString emptyProjectsText READ emptyProjectsText NOTIFY changed)
  Q_PROPERTY(QString strayMessage READ strayMessage NOTIFY changed)
  Q_PROPERTY(bool hasModels READ hasModels NOTIFY changed)
  Q_PROPERTY(bool hasWorktrees READ hasWorktrees NOTIFY changed)
  Q_PROPERTY(quillbay::RecordListModel* tallies READ talliesList CONSTANT)
  Q_PROPERTY(quillbay::RecordListModel* leftovers READ leftoversList CONSTANT)
  Q_PROPERTY(quillbay::RecordListModel* strays READ straysList CONSTANT)
  Q_PROPERTY(quillbay::RecordListModel* modelItems READ modelItemsList CONSTANT)
  Q_PROPERTY(quillbay::RecordListModel* modelFindings READ modelFindingsList CONSTANT)
  Q_PROPERTY(quillbay::RecordListModel* worktrees READ worktreesList CONSTANT)
  Q_PROPERTY(quillbay::RecordListModel* projects READ projectsList CONSTANT)

 public:
  // Empty: only the empty state, with no findings, no strays and the leftovers scan idle;
  // Sections: the tallies over the By kind sections or the By project block.
  enum class Face { Empty, Sections };
  Q_ENUM(Face)
  // A project row's ticks: none, only some, or every item.
  enum class ProjectTicks { NoneTicked, SomeTicked, AllTicked };
  Q_ENUM(ProjectTicks)

  explicit AIWorkspaceViewModel(QObject* parent = nullptr)
      : AIWorkspaceViewModel(AppModel::forQml(), parent) {}
  explicit AIWorkspaceViewModel(AppModel& model, QObject* parent = nullptr);

  Face face() const { return showsEmptyState() ? Face::Empty : Face::Sections; }
  bool showsEmptyState() const;
  bool hasFindings() const;
  bool scanRunning() const;
  QString scanButtonText() const;
  bool byProject() const;
  void setByProject(bool value);
  QString projectFilter() const { return label(filter_); }
  void setProjectFilter(const QString& text);
  QStringList projectFilters() const;
  QString emptyProjectsText() const { return quillbay::emptyProjectsText(filter_); }
  QString strayMessage() const;
  bool hasModels() const { return !modelItems_.empty() || !modelFindings_.empty() || modelsShown_; }
  bool hasWorktrees() const { return worktreeShown_; }

  RecordListModel* talliesList() { return &talliesList_; }
  RecordListModel* leftoversList() { return &leftoversList_; }
  RecordListModel* straysList() { return &straysList_; }
  RecordListModel* modelItemsList() { return &modelItemsList_; }
  RecordListModel* modelFindingsList() { return &modelFindingsList_; }
  RecordListModel* worktreesList() { return &worktreesList_; }
  RecordListModel* projectsList() { return &projectsList_; }

  const std::vector<Tally>& tallyRows() const { return tallies_; }
  const std::vector<AIFindingRow>& leftoverRows() const { return leftovers_; }
  const std::vector<AIStrayRow>& strayRows() const { return strays_; }
  const std::vector<AIModelRow>& modelItemRows() const { return modelItems_; }
  const std::vector<AIFindingRow>& modelFindingRows() const { return modelFindings_; }
  const std::vector<AIModelRow>& worktreeRows() const { return worktrees_; }
  const std::vector<AIProjectRow>& projectRows() const { return projects_; }

  // The page came on screen: the strays are listed again.
  Q_INVOKABLE void pageShown();
  // The sections came on screen: the sessions are read again.
  Q_INVOKABLE void sectionsShown();
  // The header's button: the leftovers scan, then the strays.
  Q_INVOKABLE void rescan();
  // The empty state's button: the leftovers scan alone.
  Q_INVOKABLE void scan();
  Q_INVOKABLE void toggleItem(const QString& itemId);
  Q_INVOKABLE void toggleProject(int index);
  Q_INVOKABLE void toggleGroup(const QString& groupId);
  Q_INVOKABLE void quit(const QString& strayId);

  // "item:<recipe>\n<item id>" or "stray:<stray id>".
  std::optional<Attribution> whyAttribution(const QString& key) const override;

 signals:
  void changed();

 private:
  NavigationState& navigation_;
  ScanState& scan_;
  CleanState& clean_;
  SessionsState& sessions_;
  CleanReview& review_;
  ScanRun& scanRun_;
  SessionsWork& sessionsWork_;
  const SessionsLookup& sessionsLookup_;
  const ModelServices& services_;

  void rebuild();
  void rebuildModels(const std::vector<Finding>& findings, const TickSet& ticks, Date at);
  void rebuildProjects(const std::vector<Finding>& findings, Date at);
  void noteFindings();
  Date now() const;

  ProjectFilter filter_ = ProjectFilter::all;
  std::set<std::string> openGroups_;
  std::size_t fingerprint_ = 0;
  bool modelsShown_ = false;
  bool worktreeShown_ = false;

  std::vector<Tally> tallies_;
  std::vector<AIFindingRow> leftovers_;
  std::vector<AIStrayRow> strays_;
  std::vector<AIModelRow> modelItems_;
  std::vector<AIFindingRow> modelFindings_;
  std::vector<AIModelRow> worktrees_;
  std::vector<AIProjectRow> projects_;

  RecordList<Tally> talliesList_;
  RecordList<AIFindingRow> leftoversList_;
  RecordList<AIStrayRow> straysList_;
  RecordList<AIModelRow> modelItemsList_;
  RecordList<AIFindingRow> modelFindingsList_;
  RecordList<AIModelRow> worktreesList_;
  RecordList<AIProjectRow> projectsList_;
  // Its relative times follow the clock while the page is shown.
  MinuteRefresh minutes_{[this] { rebuild(); }};
};

}  // namespace quillbay
