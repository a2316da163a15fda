/*
 * Supplies the fixed table of build-output kinds and the hashes that let kinds and found folders
 * serve as keys in unordered containers. The table's order is part of its meaning, because the
 * scanner takes the first kind that fits. An artifact's hash includes the hash of its kind, and
 * both mix string lists through one helper.
 */
#include "core/sessions/artifact_kinds.h"

#include <functional>

#include "core/platform/hash_combine.h"
#include "core/platform/path_text.h"

namespace quillbay {

// The root is answered first as it has no name of its own; "/work/app" gives "app".
std::string Artifact::projectName() const {
  if (project == "/") return "";
  return std::string(platform::lastComponent(project));
}

namespace ArtifactKinds {

const std::vector<ArtifactKind>& all() {
  // Built on the first call, which the language makes safe between threads, and never changed, so
  // pointers to entries stay good; the scanner keeps such pointers. Rows are filled by position:
  // id, title, symbol, folder names, markers beside, markers inside, safety, rebuild text, keep
  // patterns. The three name lists share a type, so swapping two of them still compiles. The id
  // "xcode" also selects a special rule in ArtifactScanner::matches().
  static const std::vector<ArtifactKind> kinds = {
      {"node",
       "node_modules",
       "shippingbox",
       {"node_modules"},
       {"package.json"},
       {},
       Safety::safe,
       "npm / pnpm / yarn install",
       {}},
      {"web",
       "Web build cache",
       "globe",
       {".next", ".nuxt", ".turbo", ".parcel-cache", ".svelte-kit", ".angular"},
       {"package.json"},
       {},
       Safety::safe,
       "Rebuilt on next dev/build",
       {}},
      {"xcode",
       "Xcode build folder",
       "hammer",
       {"build", "Build", "DerivedData", "dd", "DD"},
       {},
       {"XCBuildData", "Index.noindex", "Intermediates.noindex", "ModuleCache.noindex",
        "EagerLinkingTBDs", "ExplicitPrecompiledModules"},
       Safety::safe,
       "Xcode rebuilds it",
       {"*.xcarchive", "*.ipa", "*.dSYM", "*.dSYM.zip", "*.log", "*.plist", "*.app.zip"}},
      {"rust",
       "Rust target",
       "gearshape.2",
       {"target"},
       {"Cargo.toml"},
       {},
       Safety::safe,
       "cargo build",
       {}},
      {"swiftpm",
       "SwiftPM .build",
       "swift",
       {".build"},
       {"Package.swift"},
       {},
       Safety::safe,
       "swift build",
       {}},
      {"gradle",
       "Gradle build",
       "square.stack.3d.up",
       {"build", ".gradle"},
       {"build.gradle", "build.gradle.kts", "settings.gradle", "settings.gradle.kts"},
       {},
       Safety::safe,
       "gradle build",
       {}},
      {"pods", "CocoaPods", "cube", {"Pods"}, {"Podfile"}, {}, Safety::review, "pod install", {}},
      {"venv",
       "Python virtualenv",
       "terminal",
       {".venv", "venv", "env", ".venv-asr"},
       {},
       {"pyvenv.cfg"},
       Safety::review,
       "Recreate and pip install",
       {}},
      {"dist",
       "Build output",
       "tray.and.arrow.up",
       {"dist", "out"},
       {"package.json"},
       {},
       Safety::review,
       "Rebuilt by your build script — may contain renders or exports you want to keep",
       {}},
  };
  return kinds;
}

}  // namespace ArtifactKinds

namespace {

// The count goes in first to mark where a list ends: {"a","b"} then {} mixes 2, a, b, 0, while
// {"a"} then {"b"} mixes 1, a, 1, b.
void mixTexts(std::size_t& seed, const std::vector<std::string>& texts) {
  platform::hashCombine(seed, texts.size());
  for (const std::string& text : texts) platform::hashCombine(seed, std::hash<std::string>()(text));
}

}  // namespace

}  // namespace quillbay

std::size_t std::hash<quillbay::ArtifactKind>::operator()(
    const quillbay::ArtifactKind& kind) const noexcept {
  // Covers the fields that equality covers. Mixing in something equality ignores would give equal
  // kinds different hashes and break lookups.
  std::size_t seed = 0;
  const std::hash<std::string> text;
  quillbay::platform::hashCombine(seed, text(kind.id));
  quillbay::platform::hashCombine(seed, text(kind.title));
  quillbay::platform::hashCombine(seed, text(kind.symbol));
  quillbay::mixTexts(seed, kind.folderNames);
  quillbay::mixTexts(seed, kind.markers);
  quillbay::mixTexts(seed, kind.innerMarkers);
  quillbay::platform::hashCombine(seed, static_cast<std::size_t>(kind.safety));
  quillbay::platform::hashCombine(seed, text(kind.rebuild));
  quillbay::mixTexts(seed, kind.keep);
  return seed;
}

std::size_t std::hash<quillbay::Artifact>::operator()(
    const quillbay::Artifact& artifact) const noexcept {
  std::size_t seed = 0;
  const std::hash<std::string> text;
  quillbay::platform::hashCombine(seed, text(artifact.path));
  quillbay::platform::hashCombine(seed, std::hash<quillbay::ArtifactKind>()(artifact.kind));
  quillbay::platform::hashCombine(seed, text(artifact.project));
  quillbay::platform::hashCombine(seed, static_cast<std::size_t>(artifact.bytes));
  // Whether a date exists is mixed before its value, so a missing date and one at the epoch feed
  // different sequences.
  quillbay::platform::hashCombine(seed, artifact.projectTouched.has_value());
  if (artifact.projectTouched)
    quillbay::platform::hashCombine(
        seed, static_cast<std::size_t>(artifact.projectTouched->time_since_epoch().count()));
  quillbay::mixTexts(seed, artifact.kept);
  return seed;
}
