// Agent leftovers grouped by the project they were made for, so one old project's leftovers
// can be cleared in one go and projects untouched for months, or whose folder is gone, stand
// out. A ProjectGroup is a plain value; the grouping functions work on values only (apart
// from the existence test of each project folder) and are thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/dates.h"
#include "core/sessions/project_attribution.h"
#include "core/vocabulary/recipe.h"

namespace quillbay {

struct ProjectGroup {
  // The project as ProjectAttribution::project gives it (a folder path, or "~" and an
  // encoded folder name); nothing for the one group of items without a project.
  std::optional<std::string> path;
  std::string name;
  std::vector<std::string> itemIDs;  // in the order met
  std::vector<std::string> recipes;  // each once, in the order first met
  std::int64_t bytes = 0;
  std::optional<Date> lastActivity;  // the newest item date, if any item has one
  bool folderGone = false;

  // The path, or "—" for the group without a project; unique within one grouping.
  std::string id() const;
  // True when lastActivity is known and `now` lies strictly more than `days` × 86,400 s
  // after it. A group without lastActivity is never untouched.
  bool isUntouched(double days, Date now) const;
  // True when no item had a modification date.
  bool activityUnknown() const { return !lastActivity.has_value(); }

  bool operator==(const ProjectGroup&) const = default;
};

namespace ProjectAttribution {

// Groups with the index read from `home` (Index::build) and the folder test of group(…, home).
std::vector<ProjectGroup> groups(const std::vector<Finding>& findings, std::string_view home);
// Groups the demo findings with the index made from the findings alone; reads no file.
std::vector<ProjectGroup> groups(const std::vector<Finding>& findings);

// The groups of the items of actionable AI findings (kept items never count): one group per
// project, plus one for the items without a project. A project folder counts as gone when
// folderIsGone says so for `home` (honouring "--no-prompts"); "~" projects and
// the projectless group are never gone. Groups with a path come first, larger first; equal
// sizes keep the order their first item was met in.
std::vector<ProjectGroup> group(const std::vector<Finding>& findings, const Index& index,
                                std::string_view home);
// The same without touching the disk: a project folder counts as gone exactly when its path
// ends with "/Atlas" (the demo data set's removed project).
std::vector<ProjectGroup> group(const std::vector<Finding>& findings, const Index& index);

// The grouping behind both: `isGone` is asked once per group that has a project not starting
// with "~", when that group is made.
using FolderTest = std::function<bool(const std::string& project)>;
std::vector<ProjectGroup> groupWith(const std::vector<Finding>& findings, const Index& index,
                                    const FolderTest& isGone);

}  // namespace ProjectAttribution

}  // namespace quillbay

template <>
struct std::hash<quillbay::ProjectGroup> {
  std::size_t operator()(const quillbay::ProjectGroup& group) const noexcept;
};
