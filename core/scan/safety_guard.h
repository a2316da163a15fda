// The safety guard: the last check before anything is removed. It judges path strings
// against fixed lists derived from the home folder and the temporary folder (folders too
// close to the root, protected areas, the areas Quillbay may change), refuses items reached
// through a symbolic link and, in the temporary folder, another user's entries. It never
// consults the recipes.
// An immutable value: any thread may call any method at any time.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillbay {

class SafetyGuard {
 public:
  // Allowed, or refused with the reason shown to the user. A default-made verdict is
  // allowed. Two verdicts are equal when both are allowed or both are refused with equal
  // reasons.
  class Verdict {
   public:
    Verdict() = default;
    static Verdict refused(std::string reason) { return Verdict(std::move(reason)); }

    bool allowed() const { return !refused_; }
    // The refusal's reason; empty for an allowed verdict.
    const std::string& reason() const { return reason_; }

    bool operator==(const Verdict&) const = default;

   private:
    explicit Verdict(std::string reason) : refused_(true), reason_(std::move(reason)) {}
    bool refused_ = false;
    std::string reason_;
  };

  // A guard for the given home folder, kept in standardized form. The home freedesktop
  // Trash (its "files" folder and the Trash folder above it) is located from the
  // platform's data folder now, once; so are the temporary folders.
  explicit SafetyGuard(std::string_view home);

  // The home folder as stored (standardized, no trailing "/").
  const std::string& home() const { return home_; }

  // The verdict on a path string. Pure: no file-system access. Refusal reasons:
  // "Not an absolute path" (also for a string with a NUL byte), "Path escapes its folder",
  // "Protected folder", "Inside a protected area", "Agent memory is never removed",
  // "Outside the areas Quillbay may change", "Only startup .plist files may be removed
  // here", "Only whole app bundles may be removed from /Applications", "Too close to the
  // root". Comparisons ignore case. A temporary folder and the folders above it are
  // "Protected folder"; anything below one is inside the areas Quillbay may change and is
  // never too close to the root, however few components its path has.
  Verdict verdict(std::string_view path) const;

  // What removal code calls for each item: the path verdict, then the symbolic-link test,
  // which resolves the links of the item's parent folder (the item itself is judged by
  // its own location, so removing a link removes the link) and refuses with
  // "Reached through a symbolic link (really <real path>) — skipped to be safe" when the
  // real path differs from the standardized one, then the owner test: below a temporary
  // folder (and outside the home folder), the entry directly in that folder must belong to
  // the user this process runs as, else "Belongs to another user" (also when its owner
  // cannot be read). A missing item is not an error.
  Verdict check(const std::filesystem::path& item) const;

  // check() without the symbolic-link test: the path verdict, then the owner test. What a
  // scan asks before it offers a path; an item reached through a link is still offered, to
  // be refused with its reason when it is removed.
  Verdict verdictAndOwner(std::string_view path) const;

  // Folders check() has resolved: folder -> its real path. A clean keeps one for all its
  // items, so a folder holding 2,000 of them is resolved once. The removal after the check
  // opens each item with no link followed, so a folder swapped for a link meanwhile is still
  // refused there.
  using ResolvedFolders = std::unordered_map<std::string, std::string>;
  // As check(item), resolving the item's folder through `folders` (filled as it goes).
  Verdict check(const std::filesystem::path& item, ResolvedFolders& folders) const;

  // `path` with a "/var/", "/tmp/" or "/etc/" prefix in the "/private" form. This platform
  // has no "/private" folder, so the path comes back unchanged.
  static std::string canonical(std::string_view path);

  // The folders refused as a whole ("Protected folder"), in order: the absolute ones, then
  // those in the home folder; the home Trash's folders follow home "/.Trash".
  const std::vector<std::string>& tooCloseToRoot() const { return tooClose_; }
  // Areas refused at and below them, each ending in "/", in the order they are tested.
  const std::vector<std::string>& protectedPrefixes() const { return protected_; }
  // The only areas (besides the two startup folders) in which removal happens, strictly
  // below each entry; each ends in "/". An empty home adds no entry of its own.
  const std::vector<std::string>& allowedRoots() const { return allowed_; }
  // The temporary folders, standardized: "/tmp", and before it $TMPDIR when that is another
  // absolute folder which is neither "/", a folder of tooCloseToRoot(), nor the home
  // folder or one above it.
  const std::vector<std::string>& temporaryFolders() const { return temporary_; }

 private:
  std::string home_;
  std::vector<std::string> tooClose_, protected_, allowed_, temporary_;
  // The same lists in lower case, for the case-insensitive comparisons.
  std::vector<std::string> tooCloseLower_, protectedLower_, allowedLower_, temporaryLower_;

  // Whether the lower-case standardized path lies strictly below a temporary folder.
  bool inTemporaryFolder(std::string_view lowerPath) const;
  // The owner test of check() for a standardized path.
  Verdict ownerVerdict(const std::string& expected) const;
  // "<Claude Code's folder>/projects/" when $CLAUDE_CONFIG_DIR moved it, lower case.
  std::string claudeProjectsLower_;
};

}  // namespace quillbay
