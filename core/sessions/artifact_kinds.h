// Project build output: the fixed table of the kinds of folders that build tools write and
// can write again (dependency folders, framework caches, Xcode build folders, compiler
// targets, virtual environments), and the record of one such folder found on disk.
// The table is built once on first use and never changes: safe to read from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/dates.h"
#include "core/vocabulary/recipe.h"

namespace quillbay {

// One kind of build output. Equality covers every field.
struct ArtifactKind {
  std::string id;                         // short key ("node", "xcode", …)
  std::string title;                      // display name
  std::string symbol;                     // name of the symbol image shown beside it
  std::vector<std::string> folderNames;   // names the folder must bear (exact, case-sensitive)
  std::vector<std::string> markers;       // one must exist beside the folder (in the project)
  std::vector<std::string> innerMarkers;  // one must exist inside the folder
  Safety safety = Safety::safe;
  std::string rebuild;            // how the folder comes back, shown to the user
  std::vector<std::string> keep;  // fnmatch patterns of entries that survive a clean

  bool operator==(const ArtifactKind&) const = default;
};

// One build-output folder found by a scan, identified by its path. Equality covers every
// field.
struct Artifact {
  std::string path;  // absolute path of the folder, as the walk produced it
  ArtifactKind kind;
  std::string project;                 // the folder's parent path
  std::int64_t bytes = 0;              // allocated bytes less those of the kept entries
  std::optional<Date> projectTouched;  // newest modification among the project's entries
  std::vector<std::string> kept;       // names inside the folder that a clean spares

  const std::string& id() const { return path; }
  // The project folder's own name: the text after the last "/" of `project` (the whole
  // text when it has no "/"; empty for "/").
  std::string projectName() const;

  bool operator==(const Artifact&) const = default;
};

namespace ArtifactKinds {

// The nine kinds in the order the scanner tries them: node, web, xcode, rust, swiftpm,
// gradle, pods, venv, dist. A folder named "build" is tried as Xcode output before Gradle.
const std::vector<ArtifactKind>& all();

}  // namespace ArtifactKinds

}  // namespace quillbay

template <>
struct std::hash<quillbay::ArtifactKind> {
  std::size_t operator()(const quillbay::ArtifactKind& kind) const noexcept;
};

template <>
struct std::hash<quillbay::Artifact> {
  std::size_t operator()(const quillbay::Artifact& artifact) const noexcept;
};
