// The AI workspace page's derived lists: which findings each By kind section shows, the rows
// of a models or worktree finding, the By project filter, the three tallies and the page's
// fixed texts. Lists name findings and groups by their position in the model's list, so the
// page binds to the model's own records. Pure functions of plain values; any thread.
#pragma once

#include <QColor>
#include <QString>
#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/platform/dates.h"
#include "core/vocabulary/recipe.h"
#include "core/scan/stray_processes.h"
#include "core/sessions/project_groups.h"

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

// Fixed texts of the page.
QString aiWorkspaceTitle();
QString aiWorkspaceSubtitle();
QString aiEmptyTitle();
QString aiEmptyMessage();
QString byProjectCaption();

}  // namespace quillbay
