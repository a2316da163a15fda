/*
 * Turns findings, stray processes and project groups into the AI page's content, in layers. The
 * first functions select findings and return positions into the caller's span, so those positions
 * hold only while that list stays unchanged. The tallies and the By kind sections use the same
 * selectors, which keeps them agreed on what the page contains. Text helpers for model, project
 * and stray rows follow, and the row builders at the end assemble them into plain structs. Time,
 * selection and open groups come in as arguments; only the fixed recipe set outlives a call.
 */
#include "Quillbay/views/ai/ai_rules.h"

#include <QStringList>
#include <algorithm>
#include <chrono>
#include <limits>
#include <map>
#include <string_view>

#include "Quillbay/base/qt_text.h"
#include "Quillbay/theme/palette.h"
#include "Quillbay/views/relative_date.h"
#include "Quillbay/views/view_text.h"
#include "core/platform/graphemes.h"
#include "core/scan/item_labels.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {

namespace {

constexpr std::string_view kModels = "ai.models";
constexpr std::string_view kOtherModels = "ai.otherModels";
constexpr std::string_view kWorktrees = "ai.worktrees";

// Adds the items alone; kept items never count toward a total. The saturating add stops at the
// 64-bit limit instead of wrapping to a negative size, which would upset the sorting by total.
std::int64_t totalOf(const Finding& finding) {
  std::int64_t total = 0;
  for (const FindingItem& item : finding.items) total = addSaturated(total, item.bytes);
  return total;
}

// Kept items alone are enough to show a finding, even though its total is then 0.
bool hasRows(const Finding& finding) {
  return !finding.items.empty() || !finding.kept.empty();
}

// Skips a finding of the right recipe that has no rows, so an empty first match does not hide a
// later one with content.
std::optional<std::size_t> firstWithRows(std::span<const Finding> findings,
                                         std::string_view recipe) {
  for (std::size_t i = 0; i < findings.size(); ++i) {
    if (findings[i].id() == recipe && hasRows(findings[i])) return i;
  }
  return std::nullopt;
}

}  // namespace

QString label(ProjectFilter filter) {
  switch (filter) {
    case ProjectFilter::all:
      return QStringLiteral("All");
    case ProjectFilter::gone:
      return QStringLiteral("Folder gone");
    case ProjectFilter::idle:
      return QStringLiteral("Untouched 90 days");
  }
  // Reached only for a value outside the enumerators. With no default case, compilers can warn
  // when a new filter lacks a label.
  return {};
}

// Inverts label() by comparing against each filter's text, so the match is exact and
// case-sensitive. A new filter must also join allProjectFilters, or its label will not parse.
std::optional<ProjectFilter> parseProjectFilter(const QString& text) {
  for (ProjectFilter filter : allProjectFilters()) {
    if (label(filter) == text) return filter;
  }
  return std::nullopt;
}

// Built on first use and then shared by reference. leftoverFindings excludes these recipes, so a
// recipe added here also needs a selector of its own to stay on the page.
const std::set<std::string>& ownSectionRecipes() {
  static const std::set<std::string> recipes = {std::string(kModels), std::string(kOtherModels),
                                                std::string(kWorktrees)};
  return recipes;
}

std::vector<std::size_t> leftoverFindings(std::span<const Finding> findings) {
  std::vector<std::size_t> shown;
  for (std::size_t i = 0; i < findings.size(); ++i) {
    const Finding& finding = findings[i];
    if (finding.recipe.category != RecipeCategory::ai) continue;
    if (ownSectionRecipes().contains(finding.id())) continue;
    // Unlike the model and worktree selectors, this one needs real items: a finding with only kept
    // items is left out.
    if (finding.unavailableReason || finding.items.empty()) continue;
    shown.push_back(i);
  }
  // Sorts positions, not findings, so the caller's list is untouched. The stable sort keeps equal
  // totals in input order: totals 5, 9, 5 at positions 0, 1, 2 give 1, 0, 2.
  std::stable_sort(shown.begin(), shown.end(), [&](std::size_t a, std::size_t b) {
    return totalOf(findings[a]) > totalOf(findings[b]);
  });
  return shown;
}

std::vector<std::size_t> modelFindings(std::span<const Finding> findings) {
  std::vector<std::size_t> shown;
  for (std::size_t i = 0; i < findings.size(); ++i) {
    const Finding& finding = findings[i];
    if ((finding.id() == kModels || finding.id() == kOtherModels) && hasRows(finding)) {
      shown.push_back(i);
    }
  }
  return shown;
}

std::optional<std::size_t> localModelsFinding(std::span<const Finding> findings) {
  return firstWithRows(findings, kModels);
}

std::vector<std::size_t> otherModelFindings(std::span<const Finding> findings) {
  std::vector<std::size_t> shown;
  for (std::size_t i : modelFindings(findings)) {
    // modelFindings also admits findings with only kept items; the second test drops those here.
    if (findings[i].id() != kModels && !findings[i].items.empty()) shown.push_back(i);
  }
  return shown;
}

std::optional<std::size_t> worktreeFinding(std::span<const Finding> findings) {
  return firstWithRows(findings, kWorktrees);
}

// Positions restart at 0 for the kept list, so an index means nothing without its flag. Two items
// and one kept item give (0, false), (1, false), (0, true).
std::vector<ModelRowEntry> modelRows(const Finding& finding) {
  std::vector<ModelRowEntry> rows;
  rows.reserve(finding.items.size() + finding.kept.size());
  for (std::size_t i = 0; i < finding.items.size(); ++i) rows.push_back({i, false});
  for (std::size_t i = 0; i < finding.kept.size(); ++i) rows.push_back({i, true});
  return rows;
}

bool passes(const ProjectGroup& group, ProjectFilter filter, Date now) {
  switch (filter) {
    case ProjectFilter::all:
      return true;
    case ProjectFilter::gone:
      return group.folderGone;
    case ProjectFilter::idle:
      // The group is asked in days: 7,776,000 s / 86,400 = 90. The cast keeps the division in
      // floating point, so an age that is not a whole number of days would not be cut. A group
      // without a path fails before its activity is looked at.
      return group.path.has_value() &&
             group.isUntouched(static_cast<double>(kIdleProjectAge.count()) / 86'400, now);
  }
  return false;
}

std::vector<std::size_t> shownProjects(std::span<const ProjectGroup> groups, ProjectFilter filter,
                                       Date now) {
  std::vector<std::size_t> shown;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (passes(groups[i], filter, now)) shown.push_back(i);
  }
  return shown;
}

QString emptyProjectsText(ProjectFilter filter) {
  return filter == ProjectFilter::all ? QStringLiteral("Nothing yet — scan first.")
                                      : QStringLiteral("No project matches.");
}

// Sums each finding at most once: leftovers exclude the recipes with their own section, and the
// model and worktree selectors look for different ids. Of several worktree findings only the first
// with rows is added, matching worktreeFinding.
std::array<Tally, 3> tallies(std::span<const Finding> findings,
                             std::span<const StrayProcess> strays) {
  std::vector<std::size_t> page = leftoverFindings(findings);
  const std::vector<std::size_t> models = modelFindings(findings);
  page.insert(page.end(), models.begin(), models.end());
  if (const auto worktrees = worktreeFinding(findings)) page.push_back(*worktrees);

  std::int64_t safe = 0;
  std::int64_t review = 0;
  for (std::size_t i : page) {
    // The reference picks which sum grows. Every safety value other than safe lands in the "Check
    // first" sum, so a new level would be treated with caution by default.
    std::int64_t& sum = findings[i].recipe.safety == Safety::safe ? safe : review;
    sum = addSaturated(sum, totalOf(findings[i]));
  }
  std::int64_t memory = 0;
  for (const StrayProcess& stray : strays) memory = addSaturated(memory, stray.memory);

  // Judged on the whole list, not on the page's share. Findings that are all outside this page
  // therefore show a zero size rather than the dash. The stray tally ignores this flag, since
  // strays do not come from findings.
  const bool measured = !findings.empty();
  const QString none = QStringLiteral("—");
  return {{
      {QStringLiteral("Safe to tidy"), measured ? bytesText(safe) : none,
       measured ? QStringLiteral("Rebuilds itself") : QStringLiteral("Not measured yet"),
       Theme::mint()},
      {QStringLiteral("Check first"), measured ? bytesText(review) : none,
       measured ? QStringLiteral("Your call — explained below") : QStringLiteral("Scan to measure"),
       Theme::amber()},
      {QStringLiteral("Still running"), QString::number(strays.size()),
       strays.empty() ? QStringLiteral("Nothing left over")
                      : QStringLiteral("Using ") + bytesText(memory) + QStringLiteral(" of memory"),
       Theme::sky()},
  }};
}

// Each section is tested with the selector that supplies its rows, so no heading appears above an
// empty list. The stagger index is fixed per section, not counted: if only Models is shown, it
// still has index 3.
std::vector<AISection> byKindSections(std::span<const Finding> findings,
                                      std::span<const StrayProcess> strays) {
  std::vector<AISection> sections;
  if (!leftoverFindings(findings).empty()) {
    sections.push_back(
        {AISection::Id::leftovers,
         QStringLiteral("Agent leftovers"),
         QStringLiteral("Scratch files, caches and transcripts agents made while working."),
         {},
         1});
  }
  if (!strays.empty()) {
    sections.push_back({AISection::Id::running, QStringLiteral("Still running"),
                        QStringLiteral("Started by an agent, a test or a terminal that has since "
                                       "closed. Quit one at a time — nothing quits on its own."),
                        QStringLiteral("running"), 2});
  }
  if (!modelFindings(findings).empty()) {
    sections.push_back({AISection::Id::models, QStringLiteral("Models"),
                        QStringLiteral("Sizes are what removing each one frees — files two models "
                                       "share are counted once and stay while either uses them."),
                        QStringLiteral("models"), 3});
  }
  // The projects section depends on a worktree finding; project groups are not consulted here.
  if (worktreeFinding(findings)) {
    sections.push_back({AISection::Id::projects, QStringLiteral("Projects"),
                        QStringLiteral("Extra git checkouts for parallel branches. Only the folder "
                                       "goes — the branch and its commits stay in the repository."),
                        QStringLiteral("projects"), 4});
  }
  return sections;
}

bool showsEmptyState(bool hasFindings, bool hasStrays, bool scanRunning) {
  return !hasFindings && !hasStrays && !scanRunning;
}

QString scanButtonText(bool hasFindings) {
  return hasFindings ? QStringLiteral("Rescan") : QStringLiteral("Scan");
}

namespace {

constexpr std::string_view kSeparator = " · ";

// Returns a view into the detail's own string, valid only while that string lives. "Ollama · 7B"
// gives "Ollama"; a detail without the separator comes back whole, because substr accepts npos as
// a length.
std::string_view toolOf(const std::optional<std::string>& detail) {
  if (!detail) return {};
  const std::string_view whole = *detail;
  return whole.substr(0, whole.find(kSeparator));
}

}  // namespace

QString modelRowTool(const std::optional<std::string>& detail) {
  return qtText(toolOf(detail));
}

QString modelRowSymbol(const std::optional<std::string>& detail,
                       const std::optional<QString>& symbolOverride) {
  // An override wins even when it holds an empty string, since only its presence is tested.
  if (symbolOverride) return *symbolOverride;
  const std::string_view tool = toolOf(detail);
  // The second test catches details that put other words before the tool's name, which the prefix
  // test on the tool would miss.
  if (tool.starts_with("Ollama") || (detail && detail->starts_with("Loaded in Ollama"))) {
    return QStringLiteral("cube");
  }
  if (tool.starts_with("LM Studio")) return QStringLiteral("square.stack.3d.down.right");
  if (tool.starts_with("Hugging Face")) return QStringLiteral("face.smiling");
  return QStringLiteral("brain");
}

std::optional<QString> modelRowDateLine(const QString& dateLabel,
                                        const std::optional<Date>& modified, Date now) {
  if (!modified) return std::nullopt;
  return dateLabel + QStringLiteral(" ") + relativeDate(*modified, now);
}

QString projectRowSymbol(const ProjectGroup& group) {
  if (!group.path) return QStringLiteral("square.stack.3d.up");
  if (group.folderGone) return QStringLiteral("folder.badge.questionmark");
  return QStringLiteral("folder");
}

// The outer loop runs over the group's recipes, so their order decides the titles' order, not that
// of the findings. A recipe without a finding adds nothing, and the break takes the first match
// only, so two findings with one id yield one title.
QString projectKinds(const ProjectGroup& group, std::span<const Finding> findings) {
  QStringList titles;
  for (const std::string& recipe : group.recipes) {
    for (const Finding& finding : findings) {
      if (finding.id() == recipe) {
        titles << qtText(finding.recipe.title);
        break;
      }
    }
  }
  return titles.join(qtText(kSeparator));
}

QString projectDetailLine(const ProjectGroup& group, std::span<const Finding> findings,
                          std::string_view home) {
  const QString kinds = projectKinds(group, findings);
  // Without a path there is no prefix and no separator, so the result may be an empty string.
  if (!group.path) return kinds;
  return qtText(tildePath(*group.path, home)) + qtText(kSeparator) + kinds;
}

// A known date wins whether or not the group has a path; the path only decides between an explicit
// unknown and no caption.
std::optional<ActivityLine> projectActivityLine(const ProjectGroup& group, Date now) {
  if (group.lastActivity) {
    return ActivityLine{QStringLiteral("Active ") + relativeDate(*group.lastActivity, now), false};
  }
  if (group.path) return ActivityLine{QStringLiteral("Activity unknown"), true};
  return std::nullopt;
}

QString projectItemsHelp(const ProjectGroup& group) {
  if (group.itemIDs.size() == 1) return QStringLiteral("1 item");
  return QString::number(group.itemIDs.size()) + QStringLiteral(" items");
}

namespace {

constexpr std::size_t kPreviewCharacters = 160;

}  // namespace

// Works in three passes: collect by key, order and sum each group, then order the groups. The map
// holds positions rather than pointers, because growing the vector may move its elements.
std::vector<StrayGroup> strayGroups(std::span<const StrayProcess> strays) {
  std::vector<StrayGroup> groups;
  std::map<std::string, std::size_t> byKey;
  for (const StrayProcess& stray : strays) {
    // The kind is part of the key, so a shell and a script with the same title stay in separate
    // groups.
    const std::string key = std::string(toString(stray.kind)) + "|" + stray.title();
    // The position offered is the one the next group will take, and it is stored only for a new
    // key. For keys A, B, A the map gets A = 0 and B = 1, and the third process joins group 0.
    const auto [at, added] = byKey.try_emplace(key, groups.size());
    if (added) groups.emplace_back();
    groups[at->second].processes.push_back(stray);
  }
  for (StrayGroup& group : groups) {
    // Must come before the id is taken, because the group is named by its front, oldest process.
    // Equal start times keep their input order.
    std::stable_sort(
        group.processes.begin(), group.processes.end(),
        [](const StrayProcess& a, const StrayProcess& b) { return a.started < b.started; });
    group.id = group.processes.front().id();
    for (const StrayProcess& process : group.processes) {
      group.memory = addSaturated(group.memory, process.memory);
    }
  }
  // std::sort does not preserve the order of equal elements, so the id settles equal memory sums
  // and keeps rows from swapping places between calls.
  std::sort(groups.begin(), groups.end(), [](const StrayGroup& a, const StrayGroup& b) {
    if (a.memory != b.memory) return a.memory > b.memory;
    return a.id < b.id;
  });
  return groups;
}

// Subtracts raw tick counts with an overflow check, since dates at opposite extremes could exceed
// the type's range. On overflow an earlier start becomes the largest age and a later one becomes
// 0.
QString strayAgeText(Date started, Date now) {
  Date::rep elapsed = 0;
  if (__builtin_sub_overflow(now.time_since_epoch().count(), started.time_since_epoch().count(),
                             &elapsed)) {
    elapsed = started < now ? std::numeric_limits<Date::rep>::max() : 0;
  }
  // A start in the future gives a negative difference, raised to 0 here. The cast cuts partial
  // hours, so 47 h 59 min stays at 47 hours.
  const auto hours = std::chrono::duration_cast<std::chrono::hours>(
                         Date::duration(std::max<Date::rep>(elapsed, 0)))
                         .count();
  // Integer division drops the remainder: 48 hours reads as 2 days, and so does 71.
  if (hours >= 48) return QStringLiteral("Running %1 days").arg(hours / 24);
  return QStringLiteral("Running %1 hours").arg(hours);
}

QString straySymbol(StrayProcess::Kind kind) {
  switch (kind) {
    case StrayProcess::Kind::testBrowser:
      return QStringLiteral("macwindow");
    case StrayProcess::Kind::agentShell:
      return QStringLiteral("terminal");
    case StrayProcess::Kind::toolServer:
      return QStringLiteral("server.rack");
    case StrayProcess::Kind::automationHelper:
      return QStringLiteral("iphone.gen3");
    case StrayProcess::Kind::script:
      return QStringLiteral("scroll");
  }
  return {};
}

QString strayChipKind(StrayProcess::Verdict verdict) {
  // Any verdict other than checkFirst falls to "stray", so a new verdict would need a branch here
  // to get its own chip.
  return verdict == StrayProcess::Verdict::checkFirst ? QStringLiteral("checkFirst")
                                                      : QStringLiteral("stray");
}

// Counts grapheme clusters, not bytes, so the cut cannot split a multi-byte character or separate
// a letter from its combining accent. The limit is on characters; the returned text may be longer
// in bytes.
QString commandPreview(std::string_view command) {
  const std::vector<std::string_view> characters = platform::graphemes(command);
  if (characters.size() <= kPreviewCharacters) return qtText(command);
  // The clusters are consecutive views into the command, so the cut is one prefix.
  const std::string_view last = characters[kPreviewCharacters - 1];
  // The end of the 160th cluster minus the start of the command is the prefix length in bytes. If
  // each of the first 160 clusters takes two bytes, that is 320. The early return guarantees that
  // the 160th cluster exists.
  return qtText(
      command.substr(0, static_cast<std::size_t>(last.data() + last.size() - command.data())));
}

QString quitTitle(const StrayProcess& process) {
  return QStringLiteral("Quit ") + qtText(process.title()) + QStringLiteral("?");
}

// Shortens the command through commandPreview to keep the dialog small; the row itself carries the
// full command.
QString quitMessage(const StrayProcess& process) {
  return QStringLiteral(
             "Quillbay asks it to close, like quitting an app. If you were still using it, start "
             "it again.\n\n") +
         commandPreview(process.command);
}

// Reads the front process, so the group must not be empty. Any member would give the same title,
// because the title is part of the grouping key.
QString groupTitle(const StrayGroup& group) {
  return qtText(group.processes.front().title()) + QStringLiteral(" × ") +
         QString::number(group.processes.size());
}

QString groupAccessibilityLabel(const StrayGroup& group) {
  return qtText(group.processes.front().title()) + QStringLiteral(", ") +
         QString::number(group.processes.size()) + QStringLiteral(" processes");
}

QString groupAccessibilityHint(bool open) {
  return open ? QStringLiteral("Hides the list")
              : QStringLiteral("Shows each process so you can quit them one at a time");
}

QString groupToggleText(bool open) {
  return open ? QStringLiteral("Hide") : QStringLiteral("Show each");
}

namespace {

// The newline separates recipe from item id, so the same item id under two recipes gives two
// different keys. Code that looks rows up by this key must build it in the same form.
QString itemKey(const std::string& recipe, const std::string& itemId) {
  return QStringLiteral("item:") + qtText(recipe) + QLatin1Char('\n') + qtText(itemId);
}

}  // namespace

AIFindingRow aiFindingRow(const Finding& finding) {
  return {qtText(finding.recipe.id)};
}

// Walks modelRows so that items come before kept items, and builds one self-contained row per
// entry. The symbol override and date label apply to every row of the finding.
std::vector<AIModelRow> aiModelRows(const Finding& finding,
                                    const std::optional<QString>& symbolOverride,
                                    const QString& dateLabel, const std::set<std::string>& selected,
                                    Date now) {
  std::vector<AIModelRow> rows;
  for (const auto& entry : modelRows(finding)) {
    // The flag chooses the list before the index is used; the same index in the other list would
    // be a different item or out of range.
    const auto& item = entry.kept ? finding.kept[entry.index] : finding.items[entry.index];
    AIModelRow row;
    row.key = itemKey(finding.recipe.id, item.id);
    row.itemId = qtText(item.id);
    row.label = qtText(item.label);
    row.detail = qtText(item.detail.value_or(""));
    row.symbol = modelRowSymbol(item.detail, symbolOverride);
    row.sizeText = bytesText(item.bytes);
    // A missing date becomes an empty string, as the row has no optional field for it.
    row.dateLine = modelRowDateLine(dateLabel, item.modified, now).value_or(QString());
    if (item.url) row.path = qtText(*item.url);
    row.kept = entry.kept;
    // A kept item is never ticked, even if its id is still in the selection. The lookup uses the
    // raw id, not the converted text in the row.
    row.checked = !entry.kept && selected.count(item.id) > 0;
    // Actionability belongs to the finding, so all its unkept rows are enabled or disabled
    // together.
    row.enabled = !entry.kept && finding.isActionable();
    rows.push_back(std::move(row));
  }
  return rows;
}

namespace {

// Serves both a process on its own and a member of an open group; only the kind differs. The open
// flag and the accessibility hint keep their defaults, since only a header can unfold.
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

// Explanation and chip come from the oldest process and stand for the whole group, while memory is
// the group's sum. Command and quit texts stay empty, because quitting happens on single rows.
AIStrayRow strayHeaderRow(const StrayGroup& group, bool open) {
  const auto& first = group.processes.front();
  AIStrayRow header;
  header.kind = AIStrayRow::Kind::Header;
  // This is also the key of the group's first member row, so in an open group the kind is needed
  // to tell the two apart.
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

}  // namespace

// Rows follow strayGroups' order, with members directly below their header. A group of three takes
// one row while closed and four while open.
std::vector<AIStrayRow> aiStrayRows(std::span<const StrayProcess> strays,
                                    const std::set<std::string>& openGroups, Date now) {
  std::vector<AIStrayRow> rows;
  for (const auto& group : strayGroups(strays)) {
    // A lone process gets no header, so its id in openGroups has no effect.
    if (group.processes.size() == 1) {
      rows.push_back(loneStrayRow(group.processes.front(), AIStrayRow::Kind::Single, now));
      continue;
    }
    // Open state is tied to the oldest member's id. Once that process is gone the group gets a new
    // id and shows closed, unless that id is in the set too.
    const bool open = openGroups.count(group.id) > 0;
    rows.push_back(strayHeaderRow(group, open));
    if (!open) continue;
    for (const auto& process : group.processes) {
      rows.push_back(loneStrayRow(process, AIStrayRow::Kind::Member, now));
    }
  }
  return rows;
}

// The index and tick state are passed through unchecked; the caller must make the index match this
// group's place in its list.
AIProjectRow aiProjectRow(const ProjectGroup& group, int index, std::span<const Finding> findings,
                          std::string_view home, Date now, TickState checkState) {
  AIProjectRow row;
  row.index = index;
  row.name = qtText(group.name);
  row.symbol = projectRowSymbol(group);
  row.detail = projectDetailLine(group, findings, home);
  row.sizeText = bytesText(group.bytes);
  // Without a line the activity stays empty and not tertiary, the struct's defaults.
  if (auto line = projectActivityLine(group, now)) {
    row.activity = line->text;
    row.activityTertiary = line->tertiary;
  }
  row.folderGone = group.folderGone;
  row.checkState = checkState;
  row.help = projectItemsHelp(group);
  return row;
}

}  // namespace quillbay
