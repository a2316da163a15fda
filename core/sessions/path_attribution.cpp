#include "core/sessions/path_attribution.h"

#include <filesystem>
#include <optional>

#include "core/platform/file_times.h"
#include "core/vocabulary/recipe.h"
#include "core/sessions/project_attribution.h"

namespace quillbay::Attributor {

Attribution attributePath(const std::string& path, std::string_view home,
                          std::span<const SessionRecord> sessions, Date now) {
  // A path that cannot be examined has no date (fileDates gives the distant past then).
  const std::filesystem::path url(path);
  std::optional<Date> modified = platform::fileDates(url).modified;
  if (*modified == platform::distantPast()) modified.reset();
  std::string label = url.filename().string();
  if (label.empty()) label = url.parent_path().filename().string();
  const FindingItem item = FindingItem::make(std::nullopt, url, label, std::nullopt, 0, modified);

  const auto index = ProjectAttribution::Index::build(home);
  ProjectAndWhy hint = attribute(item, "", index);
  // A transcript folder whose working folder is unknown names no real project.
  if (hint.project && hint.project->starts_with("~")) hint.project.reset();

  Input input;
  input.path = path;
  input.modified = modified;
  input.project = hint.project;
  input.projectWhy = hint.why;
  input.sessions = sessions;
  input.now = now;
  return attribute(input);
}

}  // namespace quillbay::Attributor
