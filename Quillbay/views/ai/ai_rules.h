// The AI workspace page's rules: which findings each By kind section shows, the rows of a
// models or worktree finding, the By project filter and the three tallies; the texts and
// symbols of a model row (a local model or an extra worktree) and of a project row (one
// project's leftovers together); the Still running section's stray processes grouped by kind
// and title with the texts of a stray row, a group header and the quit confirmation; and the
// rows the page draws from them. Lists name findings and groups by their position in the
// model's list, so the page binds to the model's own records. Pure functions of plain values;
// any thread.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Quillbay/model/tick_totals.h"
#include "core/platform/dates.h"
#include "core/scan/stray_processes.h"
#include "core/sessions/project_groups.h"
#include "core/vocabulary/recipe.h"

namespace quillbay {

// The By project block's filter; the label is also the raw value.
enum class ProjectFilter { all, gone, idle };

// "All", "Folder gone", "Untouched 90 days".
QString label(ProjectFilter filter);
// Exactly one of the three labels; any other text gives nothing.
std::optional<ProjectFilter> parseProjectFilter(const QString& text);
// The segments in order.
inline constexpr std::array<ProjectFilter, 3> allProjectFilters() {
  return {ProjectFilter::all, ProjectFilter::gone, ProjectFilter::idle};
}

// A group counts as idle once its last activity lies more than this before now.
inline constexpr std::chrono::seconds kIdleProjectAge{7'776'000};

// "ai.models", "ai.otherModels" and "ai.worktrees": the recipes with a section of their own.
const std::set<std::string>& ownSectionRecipes();

// AI findings of other recipes that are available and hold items, largest total first
// (equal totals keep the model's order).
std::vector<std::size_t> leftoverFindings(std::span<const Finding> findings);
// "ai.models" and "ai.otherModels" findings with an item or a kept item, in the model's order.
std::vector<std::size_t> modelFindings(std::span<const Finding> findings);
// The first "ai.models" finding with an item or a kept item.
std::optional<std::size_t> localModelsFinding(std::span<const Finding> findings);
// The model findings other than "ai.models" that hold items.
std::vector<std::size_t> otherModelFindings(std::span<const Finding> findings);
// The first "ai.worktrees" finding with an item or a kept item.
std::optional<std::size_t> worktreeFinding(std::span<const Finding> findings);

// One ModelRow of a finding: the position in `items`, or in `kept` when kept is true.
struct ModelRowEntry {
  std::size_t index = 0;
  bool kept = false;

  bool operator==(const ModelRowEntry&) const = default;
};

// The items in order, then the kept items in order.
std::vector<ModelRowEntry> modelRows(const Finding& finding);

// Whether the filter lets the group through: gone ones for "Folder gone"; for "Untouched 90
// days" a group with a path whose last activity lies strictly more than kIdleProjectAge back.
bool passes(const ProjectGroup& group, ProjectFilter filter, Date now);
// The groups that pass, in the model's order.
std::vector<std::size_t> shownProjects(std::span<const ProjectGroup> groups, ProjectFilter filter,
                                       Date now);
// The text in place of an empty project list.
QString emptyProjectsText(ProjectFilter filter);

struct Tally {
  QString title;
  QString value;
  QString caption;
  QColor tint;

  bool operator==(const Tally&) const = default;
};

// "Safe to tidy", "Check first" and "Still running". The byte tallies add the page's findings
// (leftovers, models, worktrees) by safety and read "—" while the model holds no finding of
// any category; the stray tally counts every stray and names the memory they use.
std::array<Tally, 3> tallies(std::span<const Finding> findings,
                             std::span<const StrayProcess> strays);

// The By kind sections, in order, only those that have rows. The anchor is the element id
// that AppModel.scrollAnchor can name ("" for Agent leftovers).
struct AISection {
  enum class Id { leftovers, running, models, projects };

  Id id = Id::leftovers;
  QString title;
  QString caption;
  QString anchor;
  int staggerIndex = 0;

  bool operator==(const AISection&) const = default;
};

std::vector<AISection> byKindSections(std::span<const Finding> findings,
                                      std::span<const StrayProcess> strays);

// The empty state shows only with no findings, no strays and the leftovers scan idle.
bool showsEmptyState(bool hasFindings, bool hasStrays, bool scanRunning);
// The header's scan button: "Scan" before any finding, "Rescan" after.
QString scanButtonText(bool hasFindings);

// The part of an item's detail before the first " · "; "" without a detail.
QString modelRowTool(const std::optional<std::string>& detail);
// The override when set; else "cube" for Ollama, "square.stack.3d.down.right" for LM Studio,
// "face.smiling" for Hugging Face, "brain" for anything else.
QString modelRowSymbol(const std::optional<std::string>& detail,
                       const std::optional<QString>& symbolOverride);
// "<dateLabel> <relative date>", or nothing without a date.
std::optional<QString> modelRowDateLine(const QString& dateLabel,
                                        const std::optional<Date>& modified, Date now);

// "square.stack.3d.up" without a path, "folder.badge.questionmark" when the folder is gone,
// else "folder".
QString projectRowSymbol(const ProjectGroup& group);
// The titles of the group's recipes that have a finding, in the group's order, joined by " · ".
QString projectKinds(const ProjectGroup& group, std::span<const Finding> findings);
// The path shortened against `home` and the kinds, joined by " · "; the kinds alone without a
// path (even when they are empty).
QString projectDetailLine(const ProjectGroup& group, std::span<const Finding> findings,
                          std::string_view home);

// The caption under a project's size.
struct ActivityLine {
  QString text;
  bool tertiary = false;  // "Activity unknown"; the relative date is secondary

  bool operator==(const ActivityLine&) const = default;
};
// "Active <relative date>" with a last activity, "Activity unknown" with a path but none,
// nothing for the group without a path and date.
std::optional<ActivityLine> projectActivityLine(const ProjectGroup& group, Date now);
// The row's help: "1 item" or "<count> items".
QString projectItemsHelp(const ProjectGroup& group);

// The processes of one kind and title, oldest first; named by its oldest process's id.
struct StrayGroup {
  std::string id;
  std::vector<StrayProcess> processes;  // never empty
  std::int64_t memory = 0;              // the sum, held at the 64-bit limit

  bool operator==(const StrayGroup&) const = default;
};

// Groups by the kind's raw value and the title; larger memory sums first, equal sums by group
// id in plain text order, so the same processes always come in the same order.
std::vector<StrayGroup> strayGroups(std::span<const StrayProcess> strays);

// "Running N hours" below 48 hours, else "Running N days"; whole units cut toward zero. A
// start after `now` reads as 0 hours.
QString strayAgeText(Date started, Date now);
// The kind's tile symbol ("macwindow", "terminal", …).
QString straySymbol(StrayProcess::Kind kind);
// The StatusChip kind of a verdict: "checkFirst" or "stray".
QString strayChipKind(StrayProcess::Verdict verdict);

// The first 160 characters (as a reader counts them) of a command line.
QString commandPreview(std::string_view command);
// "Quit <title>?"
QString quitTitle(const StrayProcess& process);
// The AI workspace row's dialog message: what quitting does, a blank line, the command's
// first 160 characters.
QString quitMessage(const StrayProcess& process);

// "<title> × <count>" of a group header.
QString groupTitle(const StrayGroup& group);
// "<title>, <count> processes".
QString groupAccessibilityLabel(const StrayGroup& group);
QString groupAccessibilityHint(bool open);
// "Hide" while open, "Show each" while closed.
QString groupToggleText(bool open);

// One finding row (Agent leftovers, other model findings): the finding the cleanup page's
// finding row draws. Only its identity, so a tick leaves the row (and its open items) in place.
struct AIFindingRow {
  QString recipe;

  bool operator==(const AIFindingRow&) const = default;
};

// One line of the Still running section: a lone stray, a group's header, or a member of an
// open group.
// The kinds of the left-running processes' rows, declared once: the rules decide them and QML
// reads them by the view model's name (AIWorkspaceViewModel.Header).
namespace AIStrayRows {
Q_NAMESPACE

// A process alone, a group's header, or a member of an open group.
enum class Kind { Single, Header, Member };
Q_ENUM_NS(Kind)

}  // namespace AIStrayRows

struct AIStrayRow {
  using Kind = AIStrayRows::Kind;
  Kind kind = Kind::Single;
  QString key;  // the stray's id; the group's id for a header
  QString title;
  QString explanation;
  QString chipKind;
  QString symbol;
  QString memoryText;
  QString caption;  // the age, or "Hide"/"Show each" on a header
  QString command;
  QString quitTitle;
  QString quitMessage;
  QString accessibilityLabel;
  QString accessibilityHint;
  bool open = false;

  bool operator==(const AIStrayRow&) const = default;
};

// One ModelRow: an item or kept item of the models or worktree finding.
struct AIModelRow {
  QString key;  // the why key
  QString itemId;
  QString label;
  QString detail;
  QString symbol;
  QString sizeText;
  QString dateLine;
  QString path;  // "" without a url
  bool kept = false;
  bool checked = false;
  bool enabled = false;

  bool operator==(const AIModelRow&) const = default;
};

// One ProjectRow.
struct AIProjectRow {
  int index = 0;  // in the model's aiProjects
  QString name;
  QString symbol;
  QString detail;
  QString sizeText;
  QString activity;
  bool activityTertiary = false;
  bool folderGone = false;
  TickState checkState = TickState::none;
  QString help;

  bool operator==(const AIProjectRow&) const = default;
};

// The rows the page draws.
// A finding row of the recipe.
AIFindingRow aiFindingRow(const Finding& finding);
// One ModelRow per entry of modelRows(finding): "item:<recipe>\n<item id>" as its why key, the
// item's texts, its size and "<dateLabel> <relative date>" line; an item (never a kept one) is
// ticked when `selected` holds its id and enabled when the finding is actionable.
std::vector<AIModelRow> aiModelRows(const Finding& finding,
                                    const std::optional<QString>& symbolOverride,
                                    const QString& dateLabel, const std::set<std::string>& selected,
                                    Date now);
// The Still running section: a lone process is one row; a group is its header and, while open
// (its id in `openGroups`), one row per member.
std::vector<AIStrayRow> aiStrayRows(std::span<const StrayProcess> strays,
                                    const std::set<std::string>& openGroups, Date now);
// The ProjectRow of the group at `index` in the model's list; checkState is how many of the
// group's items the review has ticked.
AIProjectRow aiProjectRow(const ProjectGroup& group, int index, std::span<const Finding> findings,
                          std::string_view home, Date now, TickState checkState);

}  // namespace quillbay
