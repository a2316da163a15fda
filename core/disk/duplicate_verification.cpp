#include "core/disk/duplicate_verification.h"

#include <sys/stat.h>

#include "core/platform/file_status.h"

namespace quillbay::DuplicateFinder {

namespace {

// The identity of `path` when it is still a copy of the group's content; nothing otherwise.
// The hash reads only the entry lstat saw, so a link or a FIFO swapped in is never followed.
std::optional<platform::FileIdentity> unchanged(const std::string& path,
                                                const DuplicateGroup& group,
                                                const IsCancelled& isCancelled) {
  struct stat st {};
  if (!platform::linkStatus(path, st) || !S_ISREG(st.st_mode) || st.st_size != group.size)
    return std::nullopt;
  const platform::FileIdentity identity = platform::identityOf(st);
  if (fullHash(path, group.size, isCancelled, identity) != group.id) return std::nullopt;
  return identity;
}

}  // namespace

Verification verifyBeforeRemoval(const DuplicateGroup& group, const std::set<std::string>& removing,
                                 const IsCancelled& isCancelled) {
  std::vector<std::string> chosen, kept;
  for (const DuplicateFile& file : group.files)
    (removing.contains(file.path) ? chosen : kept).push_back(file.path);
  if (chosen.empty()) return {};

  const std::string name = group.displayName();
  bool anyKept = false;
  for (const std::string& path : kept) {
    if (unchanged(path, group, isCancelled)) {
      anyKept = true;
      break;
    }
  }
  if (!anyKept)
    return {{}, {}, "No unchanged copy of “" + name + "” would remain — scan again to review it."};

  Verification result;
  int changed = 0;
  for (const std::string& path : chosen) {
    if (std::optional<platform::FileIdentity> identity = unchanged(path, group, isCancelled)) {
      result.paths.push_back(path);
      result.identities.push_back(*identity);
    } else {
      ++changed;
    }
  }
  if (changed > 0) {
    const bool one = changed == 1;
    result.message = std::to_string(changed) + " cop" + (one ? "y" : "ies") + " of “" + name +
                     "” changed since the scan and " + (one ? "was" : "were") + " left alone.";
  }
  return result;
}

}  // namespace quillbay::DuplicateFinder
