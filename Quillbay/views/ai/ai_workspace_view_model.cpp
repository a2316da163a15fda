/*
 * Turns the state of the scan, the sessions, the selection and the navigation into the row lists
 * that the page reads. Signals from those parts end in rebuild(), which works out every list
 * afresh from the model and then emits changed(). Actions such as toggles, quits and scans are
 * handed to the model, and the rows follow once its signals arrive. The project filter and the
 * open groups live here and have no such signal, so their setters call rebuild() themselves. Rows
 * carry ids or positions that later calls use to find the model's record again.
 */
#include "Quillbay/views/ai/ai_workspace_view_model.h"

#include "Quillbay/model/app_model.h"
#include "Quillbay/model/core_services.h"
#include "Quillbay/base/qt_text.h"
#include "Quillbay/views/ai/ai_rows.h"
#include "Quillbay/views/cleanup/finding_row_rules.h"
#include "Quillbay/views/ai/stray_groups.h"
#include "Quillbay/views/view_text.h"
#include "core/platform/paths.h"
#include "core/scan/item_labels.h"

namespace quillbay {

namespace {

// The table is built on the first call and lives until the program ends, so the reference stays
// valid for the list that is given it. The tint goes through fromValue because QVariant has no
// constructor for a QColor.
const RecordRoles<Tally>& tallyRoles() {
  static const RecordRoles<Tally> roles{
      {"title", [](const Tally& r) { return QVariant(r.title); }},
      {"value", [](const Tally& r) { return QVariant(r.value); }},
      {"caption", [](const Tally& r) { return QVariant(r.caption); }},
      {"tint", [](const Tally& r) { return QVariant::fromValue(r.tint); }},
  };
  return roles;
}

// Shared by the leftovers list and the other models list. A row carries just the recipe id, which
// is also what toggleFinding() needs to find the record.
const RecordRoles<AIFindingRow>& findingRowRoles() {
  static const RecordRoles<AIFindingRow> roles{
      {"recipe", [](const AIFindingRow& r) { return QVariant(r.recipe); }},
  };
  return roles;
}

// The switch has no default, so a compiler can warn when a kind is added without a name here. The
// empty string after it covers a value outside the enum.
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

// Shared by the local models and the worktrees, since addModelRows() fills both.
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
      {"checkState", [](const AIProjectRow& r) { return QVariant(r.checkState); }},
      {"help", [](const AIProjectRow& r) { return QVariant(r.help); }},
  };
  return roles;
}

// The newline is the separator that whyAttribution() cuts at. It cuts at the first one, so a
// recipe id must not contain a newline, while an item id may. Recipe "ai.models" with item "a"
// gives "item:ai.models", a newline, then "a".
QString itemKey(const std::string& recipe, const std::string& itemId) {
  return QStringLiteral("item:") + qtText(recipe) + QLatin1Char('\n') + qtText(itemId);
}

AIFindingRow findingRow(const Finding& finding) {
  return {qtText(finding.recipe.id)};
}

// Appends to rows and leaves what is already there. Without an override, modelRowSymbol() has just
// the item's detail to choose by; the worktrees pass a fixed symbol instead.
void addModelRows(const Finding& finding, const std::optional<QString>& symbolOverride,
                  const QString& dateLabel, const std::set<std::string>& selected, Date now,
                  std::vector<AIModelRow>& rows) {
  for (const auto& entry : modelRows(finding)) {
    // The index counts within the list that kept selects. Two items and one kept item give the
    // entries 0, 1 and then 0 again, the last one into finding.kept.
    const auto& item = entry.kept ? finding.kept[entry.index] : finding.items[entry.index];
    AIModelRow row;
    row.key = itemKey(finding.recipe.id, item.id);
    row.itemId = qtText(item.id);
    row.label = qtText(item.label);
    row.detail = qtText(item.detail.value_or(""));
    row.symbol = modelRowSymbol(item.detail, symbolOverride);
    row.sizeText = bytesText(item.bytes);
    row.dateLine = modelRowDateLine(dateLabel, item.modified, now).value_or(QString());
    if (item.url) row.path = qtText(item.url->string());
    row.kept = entry.kept;
    // A kept item shows unchecked even if its id is in the selection, and the next line also keeps
    // its box disabled. The other rows are enabled only while their finding is actionable.
    row.checked = !entry.kept && selected.count(item.id) > 0;
    row.enabled = !entry.kept && finding.isActionable();
    rows.push_back(std::move(row));
  }
}

// Serves both a process that stands alone and a member of an open group; only the kind differs.
// The key is the bare process id, which quit() compares with. The hint and the open flag keep
// their defaults, as they matter only to a header.
AIStrayRow loneStrayRow(const StrayProcess& process, AIStrayRow::Kind kind, Date now) {
  AIStrayRow row;
  row.kind = kind;
  row.key = qtText(process.id());
  row.title = qtText(process.title());
  row.explanation = qtText(process.explanation());
  row.chipKind = strayChipKind(process.verdict);
  row.symbol = straySymbol(process.kind);
  row.memoryText = bytesText(process.memory);
  row.caption = strayAgeText(process.started, now);
  row.command = qtText(process.command);
  row.quitTitle = quitTitle(process);
  row.quitMessage = quitMessage(process);
  row.accessibilityLabel = row.title;
  return row;
}

// The members share kind and title, but the explanation and the chip are those of the first
// process, the oldest one. The key is the group id, which is also the key of the first member row,
// so rowKind is needed to tell the two apart. No quit texts are set, because quitting works on one
// process at a time.
AIStrayRow strayHeaderRow(const StrayGroup& group, bool open) {
  const auto& first = group.processes.front();
  AIStrayRow header;
  header.kind = AIStrayRow::Kind::header;
  header.key = qtText(group.id);
  header.title = groupTitle(group);
  header.explanation = qtText(first.explanation());
  header.chipKind = strayChipKind(first.verdict);
  header.symbol = QStringLiteral("square.stack");
  header.memoryText = bytesText(group.memory);
  header.caption = groupToggleText(open);
  header.accessibilityLabel = groupAccessibilityLabel(group);
  header.accessibilityHint = groupAccessibilityHint(open);
  header.open = open;
  return header;
}

// A lone process is one row; a group is its header and, while open, one row per member.
std::vector<AIStrayRow> strayRowsOf(std::span<const StrayProcess> strays,
                                    const std::set<std::string>& openGroups, Date now) {
  std::vector<AIStrayRow> rows;
  for (const auto& group : strayGroups(strays)) {
    if (group.processes.size() == 1) {
      rows.push_back(loneStrayRow(group.processes.front(), AIStrayRow::Kind::single, now));
      continue;
    }
    // The set holds group ids, and a group id is the id of its oldest process. When that process
    // ends, the group gets another id and shows closed again. An open group of three gives four
    // rows, a closed one gives one.
    const bool open = openGroups.count(group.id) > 0;
    rows.push_back(strayHeaderRow(group, open));
    if (!open) continue;
    for (const auto& process : group.processes) {
      rows.push_back(loneStrayRow(process, AIStrayRow::Kind::member, now));
    }
  }
  return rows;
}

}  // namespace

AIWorkspaceViewModel::AIWorkspaceViewModel(QObject* parent)
    : AIWorkspaceViewModel(AppModel::forQml(), parent) {}

// Each list gets a getter for the vector it shows rather than a copy, so the vectors must be
// changed through assignList() for the list to take part in the change.
AIWorkspaceViewModel::AIWorkspaceViewModel(AppModel& model, QObject* parent)
    : QObject(parent),
      model_(model),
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
  // Taken before any signal is connected, so a findingsChanged that brings the same findings as
  // now asks for no project refresh.
  fingerprint_ = model_.findingsFingerprint();
  auto update = [this] { rebuild(); };
  // The fingerprint check comes first, so a project refresh is already requested when the rows are
  // rebuilt. Passing this as the context ends the connection when the view model is destroyed.
  connect(&model_.scan(), &ScanState::findingsChanged, this, [this] {
    noteFindings();
    rebuild();
  });
  connect(&model_.scan(), &ScanState::scanPhaseChanged, this, update);
  connect(&model_.sessions(), &SessionsState::straysChanged, this, update);
  connect(&model_.sessions(), &SessionsState::strayMessageChanged, this, update);
  connect(&model_.sessions(), &SessionsState::aiProjectsChanged, this, update);
  connect(&model_.clean(), &CleanState::selectedChanged, this, update);
  // Projects are refreshed only when the By project view is turned on. The rebuild uses the groups
  // the model holds at that moment; later ones come with aiProjectsChanged.
  connect(&model_.navigation(), &NavigationState::aiByProjectChanged, this, [this] {
    if (model_.navigation().aiByProject()) model_.refreshProjects();
    rebuild();
  });
  // The signals report later changes only, so the state that already exists has to be read once
  // here.
  rebuild();
}

// Uses the clock of the services when the model has them, else the system clock cut to the unit of
// Date. rebuild() reads it once and passes it on, so all rows of one pass are measured from the
// same moment.
Date AIWorkspaceViewModel::now() const {
  if (auto* services = model_.services()) return services->now();
  return std::chrono::time_point_cast<Date::duration>(std::chrono::system_clock::now());
}

// Does nothing when the findings are the same as last time. The new fingerprint is stored even
// while By project is off; no refresh is lost by that, because turning the view on asks for one
// itself.
void AIWorkspaceViewModel::noteFindings() {
  auto fingerprint = model_.findingsFingerprint();
  if (fingerprint == fingerprint_) return;
  fingerprint_ = fingerprint;
  if (model_.navigation().aiByProject()) model_.refreshProjects();
}

// The namespace is spelled out because the plain name would find this member and not the free
// function that holds the rule.
bool AIWorkspaceViewModel::showsEmptyState() const {
  return quillbay::showsEmptyState(hasFindings(), !model_.sessions().strays().empty(),
                                   scanRunning());
}

bool AIWorkspaceViewModel::hasFindings() const {
  return !model_.scan().findings().empty();
}

bool AIWorkspaceViewModel::scanRunning() const {
  return model_.scan().scanPhase().isRunning();
}

QString AIWorkspaceViewModel::scanButtonText() const {
  return quillbay::scanButtonText(hasFindings());
}

bool AIWorkspaceViewModel::byProject() const {
  return model_.navigation().aiByProject();
}

// No rebuild here: the navigation state owns the value, and its signal leads to the refresh and
// the rebuild.
void AIWorkspaceViewModel::setByProject(bool value) {
  model_.navigation().setAiByProject(value);
}

// Text that is not one of the labels leaves the current filter in place, and choosing the current
// filter again costs no rebuild. projectFilters() lists the accepted texts.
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
  return qtText(model_.sessions().strayMessage().value_or(""));
}

// Reads everything from the model anew, so it can be called after any change without knowing which
// part changed.
void AIWorkspaceViewModel::rebuild() {
  const auto& findings = model_.scan().findings();
  const auto& strays = model_.sessions().strays();
  const auto& selected = model_.clean().selected();
  Date at = now();

  auto tallies = quillbay::tallies(findings, strays);
  // The tallies come as a fixed array, but the list is backed by a vector, so they are copied over
  // first.
  std::vector<Tally> tallyRows(tallies.begin(), tallies.end());
  assignList(talliesList_, tallies_, std::move(tallyRows));

  std::vector<AIFindingRow> leftovers;
  for (auto index : leftoverFindings(findings)) {
    leftovers.push_back(findingRow(findings[index]));
  }
  assignList(leftoversList_, leftovers_, std::move(leftovers));
  assignList(straysList_, strays_, strayRowsOf(strays, openGroups_, at));
  rebuildModels(findings, selected, at);
  rebuildProjects(findings, at);
  // Emitted last, so a listener finds the lists and the shown flags from the same pass. It is
  // emitted even when no row differs, which also covers values read straight from the model, such
  // as the stray message and the scan phase.
  emit changed();
}

void AIWorkspaceViewModel::rebuildModels(const std::vector<Finding>& findings,
                                         const std::set<std::string>& selected, Date at) {
  std::vector<AIModelRow> modelItems;
  if (auto index = localModelsFinding(findings)) {
    addModelRows(findings[*index], std::nullopt, QStringLiteral("Downloaded"), selected, at,
                 modelItems);
  }
  assignList(modelItemsList_, modelItems_, std::move(modelItems));
  std::vector<AIFindingRow> otherModels;
  for (auto index : otherModelFindings(findings)) {
    otherModels.push_back(findingRow(findings[index]));
  }
  assignList(modelFindingsList_, modelFindings_, std::move(otherModels));
  // Wider than the two lists above: an "ai.otherModels" finding with nothing but kept items counts
  // here, though otherModelFindings() leaves it out.
  modelsShown_ = !modelFindings(findings).empty();

  std::vector<AIModelRow> worktrees;
  auto worktree = worktreeFinding(findings);
  if (worktree) {
    addModelRows(findings[*worktree], QStringLiteral("arrow.triangle.branch"),
                 QStringLiteral("Changed"), selected, at, worktrees);
  }
  worktreeShown_ = worktree.has_value();
  assignList(worktreesList_, worktrees_, std::move(worktrees));
}

// Must run again when the selection changes too, as each row's check state is worked out from it.
void AIWorkspaceViewModel::rebuildProjects(const std::vector<Finding>& findings, Date at) {
  const auto& groups = model_.sessions().aiProjects();
  auto home = displayHome().value_or(platform::homeFolder().string());
  std::vector<AIProjectRow> projects;
  for (auto index : shownProjects(groups, filter_, at)) {
    const auto& group = groups[index];
    AIProjectRow row;
    // The position in the model's full list, not in the filtered one. If the filter passes groups
    // 1 and 3, the two rows carry 1 and 3, and toggleProject() looks them up in the full list.
    row.index = static_cast<int>(index);
    row.name = qtText(group.name);
    row.symbol = projectRowSymbol(group);
    row.detail = projectDetailLine(group, findings, home);
    row.sizeText = bytesText(group.bytes);
    if (auto line = projectActivityLine(group, at)) {
      row.activity = line->text;
      row.activityTertiary = line->tertiary;
    }
    row.folderGone = group.folderGone;
    row.checkState = model_.review().selectionState(group);
    row.help = projectItemsHelp(group);
    projects.push_back(std::move(row));
  }
  assignList(projectsList_, projects_, std::move(projects));
}

void AIWorkspaceViewModel::pageShown() {
  model_.refreshStrays();
}

void AIWorkspaceViewModel::sectionsShown() {
  model_.refreshSessions();
}

// Refreshes the strays as well, which scan() does not.
void AIWorkspaceViewModel::rescan() {
  model_.scanCleanup();
  model_.refreshStrays();
}

void AIWorkspaceViewModel::scan() {
  model_.scanCleanup();
}

void AIWorkspaceViewModel::toggleItem(const QString& itemId) {
  model_.review().toggleItem(itemId.toStdString());
}

// Toggles the first finding with this recipe id; an unknown id does nothing. Returning at once
// also means the list is not walked further after a call that may change it.
void AIWorkspaceViewModel::toggleFinding(const QString& recipe) {
  for (const auto& finding : model_.scan().findings()) {
    if (finding.recipe.id == recipe.toStdString()) {
      model_.review().toggleFinding(finding);
      return;
    }
  }
}

// The index is the one from the row. A negative one, or one past the end because the list has
// shrunk, does nothing.
void AIWorkspaceViewModel::toggleProject(int index) {
  const auto& groups = model_.sessions().aiProjects();
  if (index < 0 || static_cast<std::size_t>(index) >= groups.size()) return;
  model_.review().toggleProject(groups[static_cast<std::size_t>(index)]);
}

void AIWorkspaceViewModel::toggleGroup(const QString& groupId) {
  auto id = groupId.toStdString();
  // erase() returns how many ids it removed. Zero means the group was closed, so its id is added
  // and the group opens.
  if (!openGroups_.erase(id)) openGroups_.insert(id);
  rebuild();
}

void AIWorkspaceViewModel::quit(const QString& strayId) {
  for (const auto& stray : model_.sessions().strays()) {
    // Compared after the same conversion that made the row's key, so both sides are in the same
    // form. If the process has left the list, nothing happens.
    if (qtText(stray.id()) == strayId) {
      model_.quit(stray);
      return;
    }
  }
}

// Takes two forms of key: "stray:" followed by a process id, or the key made by itemKey(). A stray
// row's own key has no prefix, so the caller has to add it. Any other form, or a record that is
// gone, gives nothing.
std::optional<Attribution> AIWorkspaceViewModel::whyAttribution(const QString& key) const {
  if (key.startsWith(QStringLiteral("stray:"))) {
    auto id = key.mid(6);
    for (const auto& stray : model_.sessions().strays()) {
      if (qtText(stray.id()) == id) return model_.attribution(stray);
    }
    return std::nullopt;
  }
  if (!key.startsWith(QStringLiteral("item:"))) return std::nullopt;
  auto rest = key.mid(5);
  auto cut = rest.indexOf(QLatin1Char('\n'));
  if (cut < 0) return std::nullopt;
  auto recipe = rest.left(cut).toStdString();
  auto itemId = rest.mid(cut + 1).toStdString();
  for (const auto& finding : model_.scan().findings()) {
    if (finding.recipe.id != recipe) continue;
    // Kept items are searched too, since they have rows of their own. The search goes on past a
    // finding without the item, in case another one has the same recipe.
    for (const auto* list : {&finding.items, &finding.kept}) {
      for (const auto& item : *list) {
        if (item.id == itemId) return model_.attribution(item, recipe);
      }
    }
  }
  return std::nullopt;
}

}  // namespace quillbay
