/*
 * Turns the scanned artifacts, the searched folders and a given moment into the page's order,
 * selection, face and texts. The age rule sits in isStale, which both staleSelection and touchLine
 * ask, so the green mark and the preselection judge a project's age alike. sortedArtifacts returns
 * positions instead of copies, so the caller must index the same span it passed in. The folder
 * edits neither store nor scan: they return a RootsEdit whose flags tell the caller which of the
 * two to do.
 */
#include "Quillbay/views/projects/projects_rules.h"

#include <algorithm>
#include <limits>
#include <numeric>

#include "Quillbay/views/overview/overview_rules.h"
#include "Quillbay/views/relative_date.h"
#include "Quillbay/views/view_text.h"
#include "core/scan/item_labels.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {
QString label(ProjectsSort sort) {
  return sort == ProjectsSort::size ? QStringLiteral("Size")
                                    : QStringLiteral("Least recently touched");
}

// With the 2,592,000 s limit (30 days), a touch at second 1,000,000 expires at 3,592,000: at
// exactly that second it is still fresh, after it the project is stale.
bool isStale(const std::optional<Date>& projectTouched, Date now) {
  if (!projectTouched) return true;
  // Saturating, so a touch near the clock's end is never stale by wrap-around.
  return addingSaturated(*projectTouched, kStaleProjectAge) < now;
}

// Sorts indices, leaving the artifacts where they are. Touches {5, none, 3, none} give 1, 3, 2, 0
// for the stale order. Size does no sorting and relies on the model already holding the largest
// first.
std::vector<std::size_t> sortedArtifacts(std::span<const Artifact> artifacts, ProjectsSort sort) {
  std::vector<std::size_t> order(artifacts.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  if (sort == ProjectsSort::size) return order;
  // An unknown touch counts as the distant past.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const std::optional<Date>& left = artifacts[a].projectTouched;
    const std::optional<Date>& right = artifacts[b].projectTouched;
    // The right side is tested first so that two unknown touches compare as equal. Swapping the
    // two tests would put each before the other, which breaks the strict ordering std::stable_sort
    // requires.
    if (!right) return false;
    if (!left) return true;
    return *left < *right;
  });
  return order;
}

// Artifacts of a kind that isn't safe stay out however old their project is, though touchLine
// still marks them green. An unknown touch counts as stale here too.
std::set<std::string> staleSelection(std::span<const Artifact> artifacts, Date now) {
  std::set<std::string> paths;
  for (const Artifact& artifact : artifacts) {
    if (artifact.kind.safety == Safety::safe && isStale(artifact.projectTouched, now)) {
      paths.insert(artifact.path);
    }
  }
  return paths;
}

// The order of the tests is the rule: a rescan with rows already present keeps the list on screen,
// and the privacy wall can appear only once no scan is running.
ProjectsPage::Face projectsPageState(std::span<const Artifact> artifacts, bool scanRunning,
                                     std::span<const std::string> projectRoots,
                                     std::string_view home) {
  using Face = ProjectsPage::Face;
  if (!artifacts.empty()) return Face::List;
  if (scanRunning) return Face::Scanning;
  if (projectsNeedAccess(artifacts, projectRoots, home)) return Face::PrivacyWall;
  return Face::Empty;
}

ProjectsEmptyState projectsEmptyState(bool privacyWall) {
  if (privacyWall) {
    return {QStringLiteral("folder.badge.gearshape"),
            QStringLiteral("Your projects are behind a privacy wall"),
            QStringLiteral("Your project folders sit in Desktop or Documents, which the system "
                           "keeps private, so Quillbay can't look inside."),
            QStringLiteral("Grant access")};
  }
  return {QStringLiteral("folder.badge.gearshape"), QStringLiteral("Build output in your projects"),
          QStringLiteral("node_modules, Xcode build folders, Rust targets and friends — rebuilt "
                         "with one command, often gigabytes each. Signed archives inside build "
                         "folders are always kept."),
          QStringLiteral("Scan projects")};
}

// The sum saturates, so huge sizes stop at the integer's limit instead of overflowing. The "30+
// days" is fixed text and has to be changed together with kStaleProjectAge.
QString projectsSubtitle(std::span<const Artifact> artifacts) {
  std::int64_t total = 0;
  for (const Artifact& artifact : artifacts) total = addSaturated(total, artifact.bytes);
  return QString::number(artifacts.size()) + QStringLiteral(" build folders · ") +
         qtText(ByteFormat::string(total)) +
         QStringLiteral(" · projects untouched for 30+ days are pre-selected");
}

QString selectedFoldersText(std::size_t count) {
  return QString::number(count) + QStringLiteral(" folders selected");
}

bool reviewArtifactsEnabled(std::size_t selectedCount, bool cleanRunning) {
  return selectedCount > 0 && !cleanRunning;
}

// The colour is worked out before the early return because an unknown age is green as well.
TouchLine touchLine(const std::optional<Date>& projectTouched, Date now) {
  const bool green = isStale(projectTouched, now);
  if (!projectTouched) return {QStringLiteral("project age unknown"), green};
  return {QStringLiteral("project touched ") + relativeDate(*projectTouched, now), green};
}

std::optional<QString> keptArchivesText(std::size_t keptCount) {
  if (keptCount == 0) return std::nullopt;
  return QStringLiteral("keeps ") + QString::number(keptCount) +
         (keptCount == 1 ? QStringLiteral(" archive") : QStringLiteral(" archives"));
}

QString artifactCheckLabel(const Artifact& artifact) {
  return qtText(artifact.projectName()) + QStringLiteral(" ") + qtText(artifact.kind.title);
}

QString comesBackWithText(const Artifact& artifact) {
  return QStringLiteral("Comes back with: ") + qtText(artifact.kind.rebuild);
}

// Keeps the full path beside the shortened text, because removeRoot compares whole paths and a "~"
// form would not match a stored entry.
std::vector<RootMenuItem> rootsMenuItems(std::span<const std::string> projectRoots,
                                         std::string_view home) {
  std::vector<RootMenuItem> items;
  items.reserve(projectRoots.size());
  for (const std::string& root : projectRoots) {
    items.push_back({root, qtText(tildePath(root, home))});
  }
  return items;
}

// Asks for a store even when no entry matched; the list then goes back unchanged.
RootsEdit removeRoot(std::span<const std::string> projectRoots, const std::string& path) {
  RootsEdit edit{{projectRoots.begin(), projectRoots.end()}, true, false};
  std::erase(edit.roots, path);
  return edit;
}

RootsEdit addRoots(std::span<const std::string> projectRoots,
                   const std::optional<std::vector<std::string>>& chosen) {
  RootsEdit edit{{projectRoots.begin(), projectRoots.end()}, false, false};
  if (!chosen) return edit;
  for (const std::string& path : *chosen) {
    // Looks in the growing list, not in the original one, so a folder chosen twice is added once:
    // {A} with the choice {B, B, A} becomes {A, B}.
    if (std::find(edit.roots.begin(), edit.roots.end(), path) != edit.roots.end()) continue;
    edit.roots.push_back(path);
    edit.store = true;
  }
  // Reached for an empty choice too, which then rescans without storing; a cancel has already
  // returned above with both flags false.
  edit.rescan = true;
  return edit;
}

}  // namespace quillbay
