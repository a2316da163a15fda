// The texts and symbols of the AI workspace's model rows (a local model or an extra worktree)
// and project rows (one project's leftovers together). Pure functions of plain values; any
// thread.
#pragma once

#include <QString>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/platform/dates.h"
#include "core/vocabulary/recipe.h"
#include "core/sessions/project_groups.h"

namespace quillbay {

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

}  // namespace quillbay
