/*
 * Turns the model's findings, strays, projects and ticks into row vectors that QML reads through
 * list models. Signals from the scan, session, clean and navigation states all lead to rebuild(),
 * which recomputes the rows from scratch and emits changed() at the end. Page actions go the other
 * way, into the review, scan and session services, and their results return through those same
 * signals. Only the project filter and the set of open stray groups are page state kept here, so
 * their setters call rebuild() themselves.
 */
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

// The role names are what QML delegates bind to, so renaming one breaks the page without a compile
// error. The table is a function-local static, built on the first call and then shared by
// reference.
const RecordRoles<Tally>& tallyRoles() {
  static const RecordRoles<Tally> roles{
      fieldRole("title", &Tally::title),
      fieldRole("value", &Tally::value),
      fieldRole("caption", &Tally::caption),
      fieldRole("tint", &Tally::tint),
  };
  return roles;
}

// Serves both the leftovers list and the other model findings list, so a role added here appears
// in both.
const RecordRoles<AIFindingRow>& findingRowRoles() {
  static const RecordRoles<AIFindingRow> roles{
      fieldRole("recipe", &AIFindingRow::recipe),
  };
  return roles;
}

// The field kind goes out as rowKind, the one role here whose name differs from its field.
const RecordRoles<AIStrayRow>& strayRowRoles() {
  static const RecordRoles<AIStrayRow> roles{
      fieldRole("rowKind", &AIStrayRow::kind),
      fieldRole("key", &AIStrayRow::key),
      fieldRole("title", &AIStrayRow::title),
      fieldRole("explanation", &AIStrayRow::explanation),
      fieldRole("chipKind", &AIStrayRow::chipKind),
      fieldRole("symbol", &AIStrayRow::symbol),
      fieldRole("memoryText", &AIStrayRow::memoryText),
      fieldRole("caption", &AIStrayRow::caption),
      fieldRole("command", &AIStrayRow::command),
      fieldRole("quitTitle", &AIStrayRow::quitTitle),
      fieldRole("quitMessage", &AIStrayRow::quitMessage),
      fieldRole("accessibilityLabel", &AIStrayRow::accessibilityLabel),
      fieldRole("accessibilityHint", &AIStrayRow::accessibilityHint),
      fieldRole("open", &AIStrayRow::open),
  };
  return roles;
}

// Serves both the local models and the worktrees, which share one row type.
const RecordRoles<AIModelRow>& modelRowRoles() {
  static const RecordRoles<AIModelRow> roles{
      fieldRole("key", &AIModelRow::key),           fieldRole("itemId", &AIModelRow::itemId),
      fieldRole("label", &AIModelRow::label),       fieldRole("detail", &AIModelRow::detail),
      fieldRole("symbol", &AIModelRow::symbol),     fieldRole("sizeText", &AIModelRow::sizeText),
      fieldRole("dateLine", &AIModelRow::dateLine), fieldRole("path", &AIModelRow::path),
      fieldRole("kept", &AIModelRow::kept),         fieldRole("checked", &AIModelRow::checked),
      fieldRole("enabled", &AIModelRow::enabled),
  };
  return roles;
}

const RecordRoles<AIProjectRow>& projectRowRoles() {
  static const RecordRoles<AIProjectRow> roles{
      fieldRole("index", &AIProjectRow::index),
      fieldRole("name", &AIProjectRow::name),
      fieldRole("symbol", &AIProjectRow::symbol),
      fieldRole("detail", &AIProjectRow::detail),
      fieldRole("sizeText", &AIProjectRow::sizeText),
      fieldRole("activity", &AIProjectRow::activity),
      fieldRole("activityTertiary", &AIProjectRow::activityTertiary),
      fieldRole("folderGone", &AIProjectRow::folderGone),
      {"checkState",
       [](const AIProjectRow& r) {
         using Ticks = AIWorkspaceViewModel::ProjectTicks;
         // QML compares this role with the ProjectTicks values, so the rule's TickState is mapped
         // to that enum and sent as a plain int: some becomes SomeTicked, which is 1. A state that
         // is neither all nor some counts as NoneTicked.
         const Ticks ticks = r.checkState == TickState::all    ? Ticks::AllTicked
                             : r.checkState == TickState::some ? Ticks::SomeTicked
                                                               : Ticks::NoneTicked;
         return QVariant::fromValue(static_cast<int>(ticks));
       }},
      fieldRole("help", &AIProjectRow::help),
  };
  return roles;
}

}  // namespace

// Each list model gets a getter that returns a reference to its row vector. The header declares
// the vectors before the lists, so they are constructed first and destroyed last; keep that order.
// The states and services are held by reference, so the model must outlive this object.
AIWorkspaceViewModel::AIWorkspaceViewModel(AppModel& model, QObject* parent)
    : PageViewModel(parent),
      navigation_(model.navigation()),
      scan_(model.scan()),
      clean_(model.clean()),
      sessions_(model.sessions()),
      review_(model.review()),
      scanRun_(model.scanRun()),
      sessionsWork_(model.sessionsWork()),
      sessionsLookup_(model.sessionsLookup()),
      services_(model.modelServices()),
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
  // Taken before the signals are connected, so a first findingsChanged that brings the same
  // findings does not trigger a project refresh.
  fingerprint_ = model.sessionsWork().findingsFingerprint();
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
  // Projects are refreshed only on switching to By project; switching back just rebuilds the rows.
  connect(&model.navigation(), &NavigationState::aiByProjectChanged, this, [this] {
    if (this->navigation_.aiByProject()) this->sessionsWork_.refreshProjects();
    rebuild();
  });
  rebuild();
  minutes_.setActive(true, false);
}

Date AIWorkspaceViewModel::now() const {
  return clockNow(services_.core);
}

// Asks for new projects only when the findings really differ from the last ones seen. The
// fingerprint is stored even while By project is off; nothing is missed by that, because switching
// it on refreshes the projects anyway.
void AIWorkspaceViewModel::noteFindings() {
  auto fingerprint = sessionsWork_.findingsFingerprint();
  if (fingerprint == fingerprint_) return;
  fingerprint_ = fingerprint;
  if (navigation_.aiByProject()) sessionsWork_.refreshProjects();
}

// The quillbay:: prefix is needed: inside the class the plain name finds this member, which hides
// the free function.
bool AIWorkspaceViewModel::showsEmptyState() const {
  return quillbay::showsEmptyState(hasFindings(), !sessions_.strays().empty(), scanRunning());
}

// Looks at findings of every category, so the page can leave its empty state even when none of
// them concerns AI.
bool AIWorkspaceViewModel::hasFindings() const {
  return !scan_.findings().empty();
}

bool AIWorkspaceViewModel::scanRunning() const {
  return scan_.scanPhase().isRunning();
}

QString AIWorkspaceViewModel::scanButtonText() const {
  return quillbay::scanButtonText(hasFindings());
}

bool AIWorkspaceViewModel::byProject() const {
  return navigation_.aiByProject();
}

// Does not emit changed() itself; that follows from the aiByProjectChanged handler set up in the
// constructor.
void AIWorkspaceViewModel::setByProject(bool value) {
  navigation_.setAiByProject(value);
}

// Takes the label shown to the user, such as "Folder gone". Unknown text and the filter already in
// use are ignored, which saves a rebuild.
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
  return qtText(sessions_.strayMessage().value_or(""));
}

// Recomputes every list, then emits changed() last, so that bindings reading the plain properties
// find the new flags and rows already in place.
void AIWorkspaceViewModel::rebuild() {
  const auto& findings = scan_.findings();
  const auto& strays = sessions_.strays();
  const TickSet& ticks = clean_.ticks(scan_);
  // Read once, so that all ages and idle checks of one rebuild refer to the same instant.
  Date at = now();

  auto tallies = quillbay::tallies(findings, strays);
  std::vector<Tally> tallyRows(tallies.begin(), tallies.end());
  // The list reads its rows from the member vector through the getter, so both are handed over
  // together; changing the vector alone would bypass the list model.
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
    // Ticks are stored as item positions within a finding, while the rows are matched by id. With
    // positions 0 and 2 ticked, the set holds the ids of items[0] and items[2].
    std::set<std::string> ticked;
    for (auto item : ticks.tickedItemsOf(index)) ticked.insert(findings[index].items[item].id);
    return ticked;
  };
  std::vector<AIModelRow> modelItems;
  if (auto index = localModelsFinding(findings)) {
    modelItems = aiModelRows(findings[*index], std::nullopt, QStringLiteral("Downloaded"),
                             tickedIn(*index), at);
  }
  // Assigned even when there is no such finding, so that rows of an earlier scan are cleared.
  assignList(modelItemsList_, modelItems_, std::move(modelItems));
  std::vector<AIFindingRow> otherModels;
  for (auto index : otherModelFindings(findings)) {
    otherModels.push_back(aiFindingRow(findings[index]));
  }
  assignList(modelFindingsList_, modelFindings_, std::move(otherModels));
  // Covers a case the two lists cannot show: an other-models finding with no items but two kept
  // entries gives no row in either list, yet the Models section must still appear.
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

// Each row carries its position in the full project list, not in the filtered one. If the filter
// lets through groups 1 and 3, the rows hold 1 and 3, and toggleProject(3) reaches the right
// group.
void AIWorkspaceViewModel::rebuildProjects(const std::vector<Finding>& findings, Date at) {
  const auto& groups = sessions_.aiProjects();
  auto home = displayHome().value_or(platform::homeFolder().string());
  std::vector<AIProjectRow> projects;
  for (auto index : shownProjects(groups, filter_, at)) {
    const auto& group = groups[index];
    projects.push_back(aiProjectRow(group, static_cast<int>(index), findings, home, at,
                                    review_.selectionState(group)));
  }
  assignList(projectsList_, projects_, std::move(projects));
}

void AIWorkspaceViewModel::pageShown() {
  sessionsWork_.refreshStrays();
}

void AIWorkspaceViewModel::sectionsShown() {
  sessionsWork_.refreshSessions();
}

void AIWorkspaceViewModel::rescan() {
  scanRun_.scanCleanup();
  sessionsWork_.refreshStrays();
}

void AIWorkspaceViewModel::scan() {
  scanRun_.scanCleanup();
}

// Leaves the rows alone; new ticks reach them through selectedChanged.
void AIWorkspaceViewModel::toggleItem(const QString& itemId) {
  review_.toggleItem(itemId.toStdString());
}

// The index is a row's position in the unfiltered project list. It comes from QML, so negative
// values and values past the end of the current list are ignored.
void AIWorkspaceViewModel::toggleProject(int index) {
  const auto& groups = sessions_.aiProjects();
  if (index < 0 || static_cast<std::size_t>(index) >= groups.size()) return;
  review_.toggleProject(groups[static_cast<std::size_t>(index)]);
}

// erase returns how many ids it removed: 0 means the group was closed, so it is inserted and
// opens. Kept by id, open groups stay open when the rows are rebuilt.
void AIWorkspaceViewModel::toggleGroup(const QString& groupId) {
  auto id = groupId.toStdString();
  if (!openGroups_.erase(id)) openGroups_.insert(id);
  rebuild();
}

// Looks the id up in the current strays, so a request for one that is no longer listed does
// nothing.
void AIWorkspaceViewModel::quit(const QString& strayId) {
  for (const auto& stray : sessions_.strays()) {
    if (qtText(stray.id()) == strayId) {
      sessionsWork_.quit(stray);
      // Leaves at once, because quitting could change the list this loop runs over.
      return;
    }
  }
}

// Splits the key by its prefix; an unknown prefix, a stray no longer listed or an item key without
// a newline gives nullopt.
std::optional<Attribution> AIWorkspaceViewModel::whyAttribution(const QString& key) const {
  if (key.startsWith(QStringLiteral("stray:"))) {
    auto id = key.mid(6);
    for (const auto& stray : sessions_.strays()) {
      if (qtText(stray.id()) == id) return sessionsLookup_.attribution(stray);
    }
    return std::nullopt;
  }
  if (!key.startsWith(QStringLiteral("item:"))) return std::nullopt;
  auto rest = key.mid(5);
  // The first newline separates recipe from item id, so only the id may contain further ones. For
  // "ai.models", a newline and "abc", cut is 9, leaving "ai.models" on the left and "abc" on the
  // right.
  auto cut = rest.indexOf(QLatin1Char('\n'));
  if (cut < 0) return std::nullopt;
  return sessionsLookup_.attribution(rest.left(cut).toStdString(), rest.mid(cut + 1).toStdString());
}

}  // namespace quillbay
