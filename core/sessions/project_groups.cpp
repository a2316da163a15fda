/*
 * Gathers the items of actionable AI findings into one group per project, in a single pass
 * followed by a sort. The groups() overloads build an Index and pass it to group(), whose
 * overloads differ in the folder test they hand to groupWith, where the grouping itself happens. A
 * finished group can then be asked whether it has been untouched for a number of days. The hash at
 * the end combines the fields that equality compares.
 */
#include "core/sessions/project_groups.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/platform/hash_combine.h"
#include "core/platform/path_text.h"
#include "core/scan/access.h"
#include "core/scan/project_folder.h"

namespace quillbay {

namespace {

constexpr std::string_view kNoProjectID = "\u2014";
constexpr std::string_view kNoProjectName = "Not tied to one project";
constexpr double kSecondsPerDay = 86400;
// Clock counts in one second: a period of 1/1,000,000,000 s gives 1e9. The cast makes the division
// a floating-point one, so a period that does not divide evenly is not truncated.
constexpr double kCountsPerSecond = static_cast<double>(Date::period::den) / Date::period::num;

bool isUnresolved(const std::string& project) {
  return project.starts_with('~');
}

std::string displayName(const std::optional<std::string>& project) {
  if (!project) return std::string(kNoProjectName);
  // The "~" is dropped before shortening, so "~-home-me-app" is shown as "me-app". Other projects
  // show their last path component.
  if (project->starts_with("~-")) return ProjectAttribution::shortName(project->substr(1));
  return std::string(platform::lastComponent(*project));
}

}  // namespace

std::string ProjectGroup::id() const {
  return path.value_or(std::string(kNoProjectID));
}

bool ProjectGroup::isUntouched(double days, Date now) const {
  // NaN has to be turned away here: it would fail both range tests below and reach the integer
  // cast, which is undefined for it.
  if (!lastActivity || std::isnan(days)) return false;
  Date::rep elapsed = 0;
  // Dates near the clock's two ends lie further apart than one count can hold.
  if (__builtin_sub_overflow(now.time_since_epoch().count(),
                             lastActivity->time_since_epoch().count(), &elapsed))
    return secondsSince1970(now) - secondsSince1970(*lastActivity) > days * kSecondsPerDay;
  // Whole counts against the floor of the limit: exact at the boundary, where seconds as a
  // double would round.
  const double limit = std::floor(days * kSecondsPerDay * kCountsPerSecond);
  // Casting a double outside the integer's range is undefined, so such limits are answered first.
  // No elapsed count can exceed 2^63, and every count exceeds a limit below -2^63; -2^63 itself
  // still fits and goes on to the cast.
  if (limit >= 0x1p63) return false;
  if (limit < -0x1p63) return true;
  return elapsed > static_cast<Date::rep>(limit);
}

namespace ProjectAttribution {

std::vector<ProjectGroup> groupWith(const std::vector<Finding>& findings, const Index& index,
                                    const FolderTest& isGone) {
  std::vector<ProjectGroup> result;
  // Nothing (no project) orders apart from every project text, so it is a key of its own.
  std::map<std::optional<std::string>, std::size_t> slotByProject;

  for (const Finding& finding : findings) {
    if (finding.recipe.category != RecipeCategory::ai || !finding.isActionable()) continue;
    const std::string& recipe = finding.id();
    for (const FindingItem& item : finding.items) {
      // Qualified because the local variable of the same name hides the function.
      std::optional<std::string> project = ProjectAttribution::project(item, recipe, index);
      // The map stores positions rather than pointers, since push_back may move the groups.
      // result.size() is the position a new group is about to take. The key is copied, which
      // leaves project usable below.
      auto [slot, isNew] = slotByProject.try_emplace(project, result.size());
      if (isNew) {
        ProjectGroup made;
        made.name = displayName(project);
        // Tested from left to right, so isGone is not called for a missing or "~" project. This
        // and the name must be set before project is moved into path.
        made.folderGone = project && !isUnresolved(*project) && isGone(*project);
        made.path = std::move(project);
        result.push_back(std::move(made));
      }

      // Taken only after a possible push_back, which could have invalidated an earlier reference.
      ProjectGroup& group = result[slot->second];
      group.itemIDs.push_back(item.id);
      if (std::find(group.recipes.begin(), group.recipes.end(), recipe) == group.recipes.end())
        group.recipes.push_back(recipe);
      group.bytes += item.bytes;
      if (item.modified && (!group.lastActivity || *group.lastActivity < *item.modified))
        group.lastActivity = item.modified;
    }
  }

  // Sorting has to wait until all items are placed, because the stored positions no longer fit
  // afterwards. Groups of 5, 90 (no project) and 20 bytes end up as 20, 5, 90.
  std::stable_sort(result.begin(), result.end(), [](const ProjectGroup& a, const ProjectGroup& b) {
    if (a.path.has_value() != b.path.has_value()) return a.path.has_value();
    return a.bytes > b.bytes;
  });
  return result;
}

std::vector<ProjectGroup> group(const std::vector<Finding>& findings, const Index& index,
                                std::string_view home) {
  // Read once for the whole grouping. The lambda may capture it and home by reference because
  // groupWith calls it only before returning.
  const bool noPrompts = Access::noPrompts();
  return groupWith(findings, index, [&](const std::string& project) {
    return folderIsGone(project, home, noPrompts);
  });
}

std::vector<ProjectGroup> group(const std::vector<Finding>& findings, const Index& index) {
  return groupWith(findings, index,
                   [](const std::string& project) { return project.ends_with("/Atlas"); });
}

std::vector<ProjectGroup> groups(const std::vector<Finding>& findings, std::string_view home) {
  return group(findings, Index::build(home), home);
}

std::vector<ProjectGroup> groups(const std::vector<Finding>& findings) {
  return group(findings, Index(findings));
}

}  // namespace ProjectAttribution

}  // namespace quillbay

std::size_t std::hash<quillbay::ProjectGroup>::operator()(
    const quillbay::ProjectGroup& group) const noexcept {
  using quillbay::platform::hashCombine;
  std::size_t seed = 0;
  hashCombine(seed, std::hash<std::optional<std::string>>{}(group.path));
  hashCombine(seed, std::hash<std::string>{}(group.name));
  for (const std::string& id : group.itemIDs) hashCombine(seed, std::hash<std::string>{}(id));
  // The length marks where the list ends. Without it, ids {a, b} with recipe {c} would feed the
  // same sequence as id {a} with recipes {b, c}.
  hashCombine(seed, group.itemIDs.size());
  for (const std::string& recipe : group.recipes)
    hashCombine(seed, std::hash<std::string>{}(recipe));
  hashCombine(seed, group.recipes.size());
  hashCombine(seed, std::hash<std::int64_t>{}(group.bytes));
  // A missing date contributes 0. A dated group may contribute the same value, which costs at most
  // a collision, as equality still tells the two apart.
  hashCombine(seed, group.lastActivity ? std::hash<quillbay::Date::rep>{}(
                                             group.lastActivity->time_since_epoch().count())
                                       : 0);
  hashCombine(seed, std::hash<bool>{}(group.folderGone));
  return seed;
}
