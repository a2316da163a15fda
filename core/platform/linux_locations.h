// The same tools' folders on Linux. Catalogue recipes name macOS folders; this is the one
// table of what the same tools keep here instead: each recipe's Linux twins, the names in
// the cache folder that a cache sweep must leave alone, and the executable names of the
// applications that guards name by bundle identifier. Constant tables and text work only;
// thread-safe (expandXdgFolders reads the environment).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbay::platform {

// Placeholders of twin strings: $XDG_CACHE_HOME and $XDG_CONFIG_HOME when they are
// absolute, else the home folder's ".cache" and ".config".
inline constexpr std::string_view kCacheHomePlaceholder = "{XDG_CACHE_HOME}";
inline constexpr std::string_view kConfigHomePlaceholder = "{XDG_CONFIG_HOME}";

// What one recipe gains on Linux. Nothing else of the recipe changes.
struct LinuxTwins {
  std::string recipeID;
  // Folders (for a folder recipe) or patterns (for a pattern recipe) in the recipe's own
  // syntax, appended after its own.
  std::vector<std::string> twins;
  // The recipe sweeps a cache folder: it leaves out the names other recipes and providers
  // find there, large model downloads and folders that hold more than cache.
  bool sweepsCacheFolder = false;
  // Running programs keep their caches open here (a browser's cache), so items in use
  // are passed over.
  bool skipInUse = false;
  // Names the twins reach that hold the user's own work, never offered (added to the
  // recipe's exclusions).
  std::vector<std::string> exclude{};
};

// Every row of the table, in catalogue order.
const std::vector<LinuxTwins>& linuxTwinTable();

// The row of a recipe; nullptr when the recipe gains nothing (its folders are macOS-only,
// or the same on both systems).
const LinuxTwins* linuxTwins(std::string_view recipeID);

// Names directly inside a cache folder that no catalogue pattern reveals as owned: the
// providers' folders, large model downloads, and folders known to hold non-cache data
// (settings, virtual environments, saved sessions, search databases, build outputs).
const std::vector<std::string>& cacheKeepOutNames();

// The Linux executable names (kernel process names) of the application with this bundle
// identifier; empty when it has none here.
const std::vector<std::string>& linuxExecutableNames(std::string_view bundleID);

// A cache folder (a name directly in the cache folder) that programs of other names keep,
// with the kernel process names of those programs ("mozilla" is Firefox's).
struct ProgramCache {
  std::string folder;
  std::vector<std::string> programs;
};

// Every such folder; a program whose cache folder bears its own name needs no row.
const std::vector<ProgramCache>& programCacheTable();

// `text` with both placeholders replaced for the home folder `home` (given without a
// trailing "/"). A relative or empty XDG value is ignored, as the basedir rules say, and
// so is one that is the home folder or a folder above it.
std::string expandXdgFolders(std::string_view text, std::string_view home);

// Claude Code's own folder: $CLAUDE_CONFIG_DIR when it is an absolute path (other than "/"),
// else "<home>/.claude". Codex's likewise: $CODEX_HOME, else "<home>/.codex". `home` is given
// without a trailing "/". Every reader and writer of these folders asks here.
std::string claudeFolder(std::string_view home);
std::string codexFolder(std::string_view home);

// `text` with a leading "~/.claude" or "~/.codex" (a whole component) replaced by the tool's
// folder when its variable names one; anything else, and everything when neither variable is
// set, as it is (a "~" is left for the caller to expand).
std::string expandAgentFolders(std::string_view text);

// What a pattern names inside the cache folder: the text after a leading
// "{XDG_CACHE_HOME}/" or "~/.cache/" ("go-build", "{Codex,cursor-updater}"). Nothing for
// other patterns and for the cache folder itself.
std::optional<std::string> insideCacheFolder(std::string_view pattern);

}  // namespace quillbay::platform
