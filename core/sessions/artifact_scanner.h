// Finds project build output (see artifact_kinds.h) below project folders, measures what
// each folder really occupies, and re-checks one against the disk before removing it.
// Stateless: every function is thread-safe; the progress and stop functions given to
// scan() are called on the thread that runs it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/platform/dates.h"
#include "core/scan/safety_guard.h"
#include "core/sessions/artifact_kinds.h"
#include "core/vocabulary/cancellation.h"

namespace quillbay::ArtifactScanner {

// A found folder whose counted bytes are below this (1 MiB) is not reported.
inline constexpr std::int64_t kSizeFloor = 1'048'576;

// The nine folder names the walk never enters below a root (".git", "Library", …).
const std::unordered_set<std::string>& skippedNames();

// The usual project folders of a home folder ("Desktop", "Developer", "Projects", "Code",
// "code", "src", "dev", "Documents/GitHub", "GitHub", "repos", "work", in this order),
// each home + "/" + name, keeping those where something exists (a symbolic link counts
// when its target exists). Never fails; may be empty.
std::vector<std::string> defaultRoots(std::string_view home);

using Progress = std::function<void(const std::string& folder)>;

// Walks each root in turn, at most `depth` folder levels below it, never following a
// symbolic link (a root that is one gives nothing) and never leaving the root's file
// system, and returns the build output found, measured, largest first (equal sizes in
// the order found). Roots in skipped areas of the current home folder are left out.
// `progress` (may be empty) gets recognised folders at levels 0–3 and the other folders
// at level 2. `isCancelled` (may be empty) is asked once per folder; once it answers yes,
// each root's walk ends at its next folder, and what was found so far is still measured
// in full. Never fails: folders that cannot be read contribute nothing.
std::vector<Artifact> scan(const std::vector<std::string>& roots, int depth,
                           const Progress& progress, const IsCancelled& isCancelled);

// Whether `folder` (whose parent is `parent`) really is output of `kind`. Xcode: an inner
// marker inside, or a project file (".xcodeproj", ".xcworkspace", "project.yml") beside it
// and an Xcode product folder inside. Others: one of the inner markers inside when the
// kind has any, else one of the markers beside it, else yes. Unreadable folders count as
// empty; never fails.
bool matches(const ArtifactKind& kind, std::string_view folder, std::string_view parent);

// The newest modification date (of the entry itself, links not followed) among the
// entries of `project` other than `excluding` and those whose name begins with ".";
// nothing when there is none or the folder cannot be listed.
std::optional<Date> projectTouched(std::string_view project, std::string_view excluding);

// Checks the artifact against the disk again and deletes it outright (not to the Trash):
// the whole folder, or, for a kind with keep patterns, every entry inside it that matches
// none of them. Returns the failures, path to reason text; empty when everything went or
// nothing was left to remove (already gone is fine). A refusal of the guard, a path that
// is no longer a folder (a symbolic link included), a folder that no longer looks like
// its kind, and removal errors are failures. Never throws.
std::map<std::string, std::string> recheckAndDelete(const Artifact& artifact,
                                                    const SafetyGuard& guard);

}  // namespace quillbay::ArtifactScanner
