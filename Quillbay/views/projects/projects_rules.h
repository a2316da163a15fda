// The Project builds page: which state it shows, the two orders of the list, the stale rule
// behind "Select stale" and the touch line, the texts of a row and of the bar, and the edits
// of the searched folders ("Folders" menu) as whole lists to store. Pure functions of plain
// values; any thread.
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/dates.h"
#include "core/sessions/artifact_kinds.h"

namespace quillbay {

// The page's enum, declared once: the rules decide it and QML reads it by the view model's
// name (ProjectsViewModel.List).
namespace ProjectsPage {
Q_NAMESPACE

// What the page shows: the list, the project scan's progress, the privacy wall (every
// searched folder is one a scan skips, also with none listed) or the empty state.
enum class Face { List, Scanning, PrivacyWall, Empty };
Q_ENUM_NS(Face)

}  // namespace ProjectsPage

enum class ProjectsSort { size, stale };

// "Size", "Least recently touched".
QString label(ProjectsSort sort);
inline constexpr std::array<ProjectsSort, 2> allProjectsSorts() {
  return {ProjectsSort::size, ProjectsSort::stale};
}

// A project untouched for longer than this is stale.
inline constexpr std::chrono::seconds kStaleProjectAge{2'592'000};

// True for an unknown touch and for one strictly more than kStaleProjectAge before `now`.
bool isStale(const std::optional<Date>& projectTouched, Date now);

// Positions in `artifacts`: as the model holds them (largest first) for size; for stale,
// unknown touches first, then oldest first, equal keys in the model's order.
std::vector<std::size_t> sortedArtifacts(std::span<const Artifact> artifacts, ProjectsSort sort);
// The paths of the safe kinds whose project is stale: the selection "Select stale" sets, in
// place of the previous one.
std::set<std::string> staleSelection(std::span<const Artifact> artifacts, Date now);

// The list whenever there are artifacts, else a running scan's progress, else the privacy
// wall when every searched folder is one a scan skips, else the empty state.
ProjectsPage::Face projectsPageState(std::span<const Artifact> artifacts, bool scanRunning,
                                     std::span<const std::string> projectRoots,
                                     std::string_view home);

struct ProjectsEmptyState {
  QString symbol;
  QString title;
  QString message;
  QString action;

  bool operator==(const ProjectsEmptyState&) const = default;
};
// The privacy wall's texts when `privacyWall`, else the "Scan projects" state's.
ProjectsEmptyState projectsEmptyState(bool privacyWall);

// "<count> build folders · <size> · projects untouched for 30+ days are pre-selected".
QString projectsSubtitle(std::span<const Artifact> artifacts);
// "<count> folders selected".
QString selectedFoldersText(std::size_t count);
// "Review & tidy" needs a ticked folder and no clean running.
bool reviewArtifactsEnabled(std::size_t selectedCount, bool cleanRunning);

// "project age unknown" or "project touched <relative date>"; green when stale.
struct TouchLine {
  QString text;
  bool green = false;

  bool operator==(const TouchLine&) const = default;
};
TouchLine touchLine(const std::optional<Date>& projectTouched, Date now);
// "keeps N archive(s)", nothing without kept entries.
std::optional<QString> keptArchivesText(std::size_t keptCount);
// The tick's label: the project's name, a space and the kind's title.
QString artifactCheckLabel(const Artifact& artifact);
// The context menu's line: "Comes back with: " and the kind's rebuild text.
QString comesBackWithText(const Artifact& artifact);

// One searched folder in the "Folders" menu: the path it stands for and the text shown.
struct RootMenuItem {
  std::string path;
  QString text;

  bool operator==(const RootMenuItem&) const = default;
};
std::vector<RootMenuItem> rootsMenuItems(std::span<const std::string> projectRoots,
                                         std::string_view home);

// The outcome of a change of the searched folders: the whole list, whether it is stored
// (always whole) and whether a project scan follows.
struct RootsEdit {
  std::vector<std::string> roots;
  bool store = false;
  bool rescan = false;

  bool operator==(const RootsEdit&) const = default;
};
// Drops every entry equal to `path` and stores the rest; no scan.
RootsEdit removeRoot(std::span<const std::string> projectRoots, const std::string& path);
// The folders chosen in the picker, in its order (nothing when it was cancelled): each one not
// listed yet is appended and the list stored; after a choice a scan always follows, also when
// every folder was listed already. A cancel changes nothing.
RootsEdit addRoots(std::span<const std::string> projectRoots,
                   const std::optional<std::vector<std::string>>& chosen);

}  // namespace quillbay
