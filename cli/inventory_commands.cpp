// `projects`, `aiprojects` and `apps`: read-only listings of build output below project
// folders, of the AI findings grouped by project, and of the installed applications.
#include <fmt/format.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/output.h"
#include "cli/recipe_report.h"
#include "cli/tool_scan.h"
#include "core/platform/paths.h"
#include "core/platform/text.h"
#include "core/scan/catalog.h"
#include "core/scan/installed_apps.h"
#include "core/scan/item_labels.h"
#include "core/sessions/artifact_scanner.h"
#include "core/sessions/project_groups.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay::cli {

namespace {

// Passed to ArtifactScanner::scan as its depth argument; the other limits below concern printing
// alone.
constexpr int kArtifactDepth = 9;
// Rows past these limits are not printed, but hidden artifacts and project groups still count in
// the sums and counts of the closing line.
constexpr std::size_t kArtifactsShown = 30;
constexpr std::size_t kProjectGroupsShown = 15;
constexpr std::size_t kAppsShown = 20;
constexpr std::size_t kKindTitleWidth = 18;
// The "90 d" in groupLabel is literal text, so a change here needs the same change there.
constexpr double kUntouchedDays = 90;

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Cut or padded to exactly `width` characters, so the column after it lines up.
std::string fixedWidth(std::string_view text, std::size_t width) {
  // Cutting and padding count characters, not bytes; counting bytes would pad a title with
  // accented letters too little. With width 18, a 5-character title gets 13 spaces. The comparison
  // below also keeps the unsigned subtraction from wrapping.
  std::string cut = platform::firstCharacters(text, width);
  const std::size_t characters = platform::characterCount(cut);
  if (characters < width) cut.append(width - characters, ' ');
  return cut;
}

// Builds the text after the size column: verdict, title, path, and the number of kept entries if
// there are some. "safe" carries two extra spaces to match the six letters of "review", and each
// safety value other than safe reads as "review".
std::string artifactLabel(const Artifact& artifact, std::string_view home) {
  std::string label = artifact.kind.safety == Safety::safe ? "safe  " : "review";
  label += " " + fixedWidth(artifact.kind.title, kKindTitleWidth);
  label += " " + tildePath(artifact.path, home);
  if (!artifact.kept.empty()) label += fmt::format("  (keeps {})", artifact.kept.size());
  return label;
}

std::string groupLabel(const ProjectGroup& group, Date now) {
  std::string label = group.name;
  if (group.folderGone) label += " · folder gone";
  // At most one activity note is added, and "untouched" wins. Unknown activity is mentioned just
  // for a group that has a path.
  if (group.isUntouched(kUntouchedDays, now)) {
    label += " · untouched 90 d";
  } else if (group.activityUnknown() && group.path) {
    label += " · activity unknown";
  }
  label += fmt::format(" · {} items", group.itemIDs.size());
  return label;
}

}  // namespace

int projectsCommand(const Invocation& invocation) {
  const auto start = std::chrono::steady_clock::now();
  const std::string home = platform::homeFolder().string();
  // Every later argument is a root, "--json" included: it names a folder that is not there.
  std::vector<std::string> roots = invocation.afterSubcommand();
  // With no arguments after the subcommand, the scanner's default roots below the home folder are
  // used.
  if (roots.empty()) roots = ArtifactScanner::defaultRoots(home);

  const std::vector<Artifact> artifacts =
      ArtifactScanner::scan(roots, kArtifactDepth, {}, [] { return false; });
  std::int64_t total = 0;
  // The loop runs over the whole list so that the total is complete: of 40 artifacts, 30 are
  // printed and 40 summed. Nothing is sorted here, so the scan's order decides which rows appear.
  for (std::size_t i = 0; i < artifacts.size(); ++i) {
    total += artifacts[i].bytes;
    if (i < kArtifactsShown) sizeColumn(artifacts[i].bytes, artifactLabel(artifacts[i], home));
  }
  printLine("");
  printLine(fmt::format("{} artifacts, {} total, {:.1f} s", artifacts.size(),
                        ByteFormat::string(total), secondsSince(start)));
  return 0;
}

// Scans the recipes of the AI category, then sums the findings twice: by the project groups built
// from them, and directly over the actionable findings. Both sums go on the closing line for
// comparison.
int aiProjectsCommand(const Invocation&) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<Recipe> recipes;
  for (const Recipe& recipe : Catalog::all()) {
    if (recipe.category == RecipeCategory::ai) recipes.push_back(recipe);
  }
  const std::vector<Finding> findings = scanRecipes(recipes);
  const std::vector<ProjectGroup> groups =
      ProjectAttribution::groups(findings, platform::homeFolder().string());

  // Taken once, so every group is measured against the same moment.
  const Date now = std::chrono::system_clock::now();
  std::int64_t byProject = 0;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    byProject += groups[i].bytes;
    if (i < kProjectGroupsShown) sizeColumn(groups[i].bytes, groupLabel(groups[i], now));
  }
  // Differs from the project total when findings are blocked or unavailable.
  std::int64_t byKind = 0;
  for (const Finding& finding : findings) {
    if (finding.isActionable()) byKind += finding.totalBytes();
  }
  printLine(fmt::format("by project {} · by kind {} · {} groups · {:.1f} s",
                        ByteFormat::string(byProject), ByteFormat::string(byKind), groups.size(),
                        secondsSince(start)));
  return 0;
}

// Prints the first apps in the order the inventory returns them, with no closing line to tell how
// many were left out. An app without a last-use date shows "?".
int appsCommand(const Invocation&) {
  const std::vector<InstalledApp> apps = AppInventory::installedApps(platform::homeFolder(), true);
  for (std::size_t i = 0; i < apps.size() && i < kAppsShown; ++i) {
    const InstalledApp& app = apps[i];
    const std::string lastUsed = app.lastUsed ? dateText(*app.lastUsed) : "?";
    // A desktop entry's name is outside text; the printed line escapes its controls.
    sizeColumn(app.bytes, fmt::format("{}  {}  last used {}", app.name, app.bundleID, lastUsed));
  }
  return 0;
}

}  // namespace quillbay::cli
