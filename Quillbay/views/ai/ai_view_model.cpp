#include "Quillbay/views/ai/ai_view_model.h"

#include "Quillbay/base/qt_text.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/model/core_services.h"
#include "Quillbay/views/cleanup/finding_row_rules.h"
#include "Quillbay/views/view_text.h"
#include "core/platform/paths.h"
#include "core/scan/item_labels.h"

namespace quillbay {

namespace {

const RecordRoles<Tally>& tallyRoles() {
  static const RecordRoles<Tally> roles{
      {"title", [](const Tally& r) { return QVariant(r.title); }},
      {"value", [](const Tally& r) { return QVariant(r.value); }},
      {"caption", [](const Tally& r) { return QVariant(r.caption); }},
      {"tint", [](const Tally& r) { return QVariant::fromValue(r.tint); }},
  };
  return roles;
}

const RecordRoles<AIFindingRow>& findingRowRoles() {
  static const RecordRoles<AIFindingRow> roles{
      {"recipe", [](const AIFindingRow& r) { return QVariant(r.recipe); }},
  };
  return roles;
}

QString strayKindName(AIStrayRow::Kind kind) {
  switch (kind) {
    case AIStrayRow::Kind::single:
      return QStringLiteral("single");
    case AIStrayRow::Kind::header:
      return QStringLiteral("header");
    case AIStrayRow::Kind::member:
      return QStringLiteral("member");
  }
  return {};
}

const RecordRoles<AIStrayRow>& strayRowRoles() {
  static const RecordRoles<AIStrayRow> roles{
      {"rowKind", [](const AIStrayRow& r) { return QVariant(strayKindName(r.kind)); }},
      {"key", [](const AIStrayRow& r) { return QVariant(r.key); }},
      {"title", [](const AIStrayRow& r) { return QVariant(r.title); }},
      {"explanation", [](const AIStrayRow& r) { return QVariant(r.explanation); }},
      {"chipKind", [](const AIStrayRow& r) { return QVariant(r.chipKind); }},
      {"symbol", [](const AIStrayRow& r) { return QVariant(r.symbol); }},
      {"memoryText", [](const AIStrayRow& r) { return QVariant(r.memoryText); }},
      {"caption", [](const AIStrayRow& r) { return QVariant(r.caption); }},
      {"command", [](const AIStrayRow& r) { return QVariant(r.command); }},
      {"quitTitle", [](const AIStrayRow& r) { return QVariant(r.quitTitle); }},
      {"quitMessage", [](const AIStrayRow& r) { return QVariant(r.quitMessage); }},
      {"accessibilityLabel", [](const AIStrayRow& r) { return QVariant(r.accessibilityLabel); }},
      {"accessibilityHint", [](const AIStrayRow& r) { return QVariant(r.accessibilityHint); }},
      {"open", [](const AIStrayRow& r) { return QVariant(r.open); }},
  };
  return roles;
}

const RecordRoles<AIModelRow>& modelRowRoles() {
  static const RecordRoles<AIModelRow> roles{
      {"key", [](const AIModelRow& r) { return QVariant(r.key); }},
      {"itemId", [](const AIModelRow& r) { return QVariant(r.itemId); }},
      {"label", [](const AIModelRow& r) { return QVariant(r.label); }},
      {"detail", [](const AIModelRow& r) { return QVariant(r.detail); }},
      {"symbol", [](const AIModelRow& r) { return QVariant(r.symbol); }},
      {"sizeText", [](const AIModelRow& r) { return QVariant(r.sizeText); }},
      {"dateLine", [](const AIModelRow& r) { return QVariant(r.dateLine); }},
      {"path", [](const AIModelRow& r) { return QVariant(r.path); }},
      {"kept", [](const AIModelRow& r) { return QVariant(r.kept); }},
      {"checked", [](const AIModelRow& r) { return QVariant(r.checked); }},
      {"enabled", [](const AIModelRow& r) { return QVariant(r.enabled); }},
  };
  return roles;
}

const RecordRoles<AIProjectRow>& projectRowRoles() {
  static const RecordRoles<AIProjectRow> roles{
      {"index", [](const AIProjectRow& r) { return QVariant(r.index); }},
      {"name", [](const AIProjectRow& r) { return QVariant(r.name); }},
      {"symbol", [](const AIProjectRow& r) { return QVariant(r.symbol); }},
      {"detail", [](const AIProjectRow& r) { return QVariant(r.detail); }},
      {"sizeText", [](const AIProjectRow& r) { return QVariant(r.sizeText); }},
      {"activity", [](const AIProjectRow& r) { return QVariant(r.activity); }},
      {"activityTertiary", [](const AIProjectRow& r) { return QVariant(r.activityTertiary); }},
      {"folderGone", [](const AIProjectRow& r) { return QVariant(r.folderGone); }},
      {"checkState",
       [](const AIProjectRow& r) {
         using Ticks = AIWorkspaceViewModel::ProjectTicks;
         const Ticks ticks = r.checkState == TickState::all    ? Ticks::AllTicked
                             : r.checkState == TickState::some ? Ticks::SomeTicked
                                                               : Ticks::NoneTicked;
         return QVariant::fromValue(static_cast<int>(ticks));
       }},
      {"help", [](const AIProjectRow& r) { return QVariant(r.help); }},
  };
  return roles;
}

}  // namespace

AIWorkspaceViewModel::AIWorkspaceViewModel(AppModel& model, QObject* parent)
    : PageViewModel(model, parent),
      talliesList_([this]() -> const std::vector<Tally>& { return tallies_; }, tallyRoles(), this),
      leftoversList_([this]() -> const std::vector<AIFindingRow>& { return leftovers_; },
                     findingRowRoles(), this),
      straysList_([this]() -> const std::vector<AIStrayRow>& { return strays_; }, strayRowRoles(),
                  this),
      modelItemsList_([this]() -> const std::vector<AIModelRow>& { return modelItems_; },
                      modelRowRoles(), this),
      modelFindingsList_([this]() -> const std::vector<AIFindingRow>& { return modelFindings_; },
                         findingRowRoles(), this),
      worktreesList_([this]() -> const std::vector<AIModelRow>& { return worktrees_; },
                     modelRowRoles(), this),
      projectsList_([this]() -> const std::vector<AIProjectRow>& { return projects_; },
                    projectRowRoles(), this) {
  fingerprint_ = model.findingsFingerprint();
  auto update = [this] { rebuild(); };
  connect(&model.scan(), &ScanState::findingsChanged, this, [this] {
    noteFindings();
    rebuild();
  });
  connect(&model.scan(), &ScanState::scanPhaseChanged, this, update);
  connect(&model.sessions(), &SessionsState::straysChanged, this, update);
  connect(&model.sessions(), &SessionsState::strayMessageChanged, this, update);
  connect(&model.sessions(), &SessionsState::aiProjectsChanged, this, update);
  connect(&model.clean(), &CleanState::selectedChanged, this, update);
  connect(&model.navigation(), &NavigationState::aiByProjectChanged, this, [this] {
    if (this->model().navigation().aiByProject()) this->model().refreshProjects();
    rebuild();
  });
  rebuild();
  minutes_.setActive(true, false);
}

Date AIWorkspaceViewModel::now() const {
  if (auto* services = model().services()) return services->now();
  return std::chrono::time_point_cast<Date::duration>(std::chrono::system_clock::now());
}

void AIWorkspaceViewModel::noteFindings() {
  auto fingerprint = model().findingsFingerprint();
  if (fingerprint == fingerprint_) return;
  fingerprint_ = fingerprint;
  if (model().navigation().aiByProject()) model().refreshProjects();
}

bool AIWorkspaceViewModel::showsEmptyState() const {
  return quillbay::showsEmptyState(hasFindings(), !model().sessions().strays().empty(),
                                   scanRunning());
}

bool AIWorkspaceViewModel::hasFindings() const {
  return !model().scan().findings().empty();
}

bool AIWorkspaceViewModel::scanRunning() const {
  return model().scan().scanPhase().isRunning();
}

QString AIWorkspaceViewModel::scanButtonText() const {
  return quillbay::scanButtonText(hasFindings());
}

bool AIWorkspaceViewModel::byProject() const {
  return model().navigation().aiByProject();
}

void AIWorkspaceViewModel::setByProject(bool value) {
  model().navigation().setAiByProject(value);
}

void AIWorkspaceViewModel::setProjectFilter(const QString& text) {
  auto filter = parseProjectFilter(text);
  if (!filter || *filter == filter_) return;
  filter_ = *filter;
  rebuild();
}

QStringList AIWorkspaceViewModel::projectFilters() const {
  QStringList list;
  for (auto filter : allProjectFilters()) list << label(filter);
  return list;
}

QString AIWorkspaceViewModel::strayMessage() const {
  return qtText(model().sessions().strayMessage().value_or(""));
}

void AIWorkspaceViewModel::rebuild() {
  const auto& findings = model().scan().findings();
  const auto& strays = model().sessions().strays();
  const TickSet& ticks = model().clean().ticks(model().scan());
  Date at = now();

  auto tallies = quillbay::tallies(findings, strays);
  std::vector<Tally> tallyRows(tallies.begin(), tallies.end());
  assignList(talliesList_, tallies_, std::move(tallyRows));

  std::vector<AIFindingRow> leftovers;
  for (auto index : leftoverFindings(findings)) {
    leftovers.push_back(aiFindingRow(findings[index]));
  }
  assignList(leftoversList_, leftovers_, std::move(leftovers));
  assignList(straysList_, strays_, aiStrayRows(strays, openGroups_, at));
  rebuildModels(findings, ticks, at);
  rebuildProjects(findings, at);
  emit changed();
}

void AIWorkspaceViewModel::rebuildModels(const std::vector<Finding>& findings,
                                         const TickSet& ticks, Date at) {
  // The ticked ids of one (small) finding.
  auto tickedIn = [&](std::size_t index) {
    std::set<std::string> ticked;
    for (auto item : ticks.tickedItemsOf(index)) ticked.insert(findings[index].items[item].id);
    return ticked;
  };
  std::vector<AIModelRow> modelItems;
  if (auto index = localModelsFinding(findings)) {
    modelItems = aiModelRows(findings[*index], std::nullopt, QStringLiteral("Downloaded"),
                             tickedIn(*index), at);
  }
  assignList(modelItemsList_, modelItems_, std::move(modelItems));
  std::vector<AIFindingRow> otherModels;
  for (auto index : otherModelFindings(findings)) {
    otherModels.push_back(aiFindingRow(findings[index]));
  }
  assignList(modelFindingsList_, modelFindings_, std::move(otherModels));
  modelsShown_ = !modelFindings(findings).empty();

  std::vector<AIModelRow> worktrees;
  auto worktree = worktreeFinding(findings);
  if (worktree) {
    worktrees = aiModelRows(findings[*worktree], QStringLiteral("arrow.triangle.branch"),
                            QStringLiteral("Changed"), tickedIn(*worktree), at);
  }
  worktreeShown_ = worktree.has_value();
  assignList(worktreesList_, worktrees_, std::move(worktrees));
}

void AIWorkspaceViewModel::rebuildProjects(const std::vector<Finding>& findings, Date at) {
  const auto& groups = model().sessions().aiProjects();
  auto home = displayHome().value_or(platform::homeFolder().string());
  std::vector<AIProjectRow> projects;
  for (auto index : shownProjects(groups, filter_, at)) {
    const auto& group = groups[index];
    projects.push_back(aiProjectRow(group, static_cast<int>(index), findings, home, at,
                                    model().review().selectionState(group)));
  }
  assignList(projectsList_, projects_, std::move(projects));
}

void AIWorkspaceViewModel::pageShown() {
  model().refreshStrays();
}

void AIWorkspaceViewModel::sectionsShown() {
  model().refreshSessions();
}

void AIWorkspaceViewModel::rescan() {
  model().scanCleanup();
  model().refreshStrays();
}

void AIWorkspaceViewModel::scan() {
  model().scanCleanup();
}

void AIWorkspaceViewModel::toggleItem(const QString& itemId) {
  model().review().toggleItem(itemId.toStdString());
}

void AIWorkspaceViewModel::toggleProject(int index) {
  const auto& groups = model().sessions().aiProjects();
  if (index < 0 || static_cast<std::size_t>(index) >= groups.size()) return;
  model().review().toggleProject(groups[static_cast<std::size_t>(index)]);
}

void AIWorkspaceViewModel::toggleGroup(const QString& groupId) {
  auto id = groupId.toStdString();
  if (!openGroups_.erase(id)) openGroups_.insert(id);
  rebuild();
}

void AIWorkspaceViewModel::quit(const QString& strayId) {
  for (const auto& stray : model().sessions().strays()) {
    if (qtText(stray.id()) == strayId) {
      model().quit(stray);
      return;
    }
  }
}

std::optional<Attribution> AIWorkspaceViewModel::whyAttribution(const QString& key) const {
  if (key.startsWith(QStringLiteral("stray:"))) {
    auto id = key.mid(6);
    for (const auto& stray : model().sessions().strays()) {
      if (qtText(stray.id()) == id) return model().attribution(stray);
    }
    return std::nullopt;
  }
  if (!key.startsWith(QStringLiteral("item:"))) return std::nullopt;
  auto rest = key.mid(5);
  auto cut = rest.indexOf(QLatin1Char('\n'));
  if (cut < 0) return std::nullopt;
  return model().attribution(rest.left(cut).toStdString(), rest.mid(cut + 1).toStdString());
}

}  // namespace quillbay
