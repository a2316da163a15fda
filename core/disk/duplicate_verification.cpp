#include "core/disk/duplicate_verification.h"

#include <sys/stat.h>

#include <algorithm>

#include "core/platform/file_status.h"

namespace quillbay::DuplicateFinder {

namespace {

// The entry's status with no symbolic link followed anywhere on its path; nothing when it is
// gone or a link stands on the way.
std::optional<struct stat> statWithoutLinks(const std::string& path) {
  try {
    return platform::AnchoredPath(path).status();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The identity of `path` when it is still a copy of the group's content; nothing otherwise.
// The hash reads only the entry lstat saw, so a link or a FIFO swapped in is never followed.
// `anchored` also refuses a path with a link on the way.
std::optional<platform::FileIdentity> unchanged(const std::string& path,
                                                const DuplicateGroup& group,
                                                const IsCancelled& isCancelled,
                                                bool anchored = false) {
  struct stat st {};
  if (anchored) {
    const std::optional<struct stat> status = statWithoutLinks(path);
    if (!status) return std::nullopt;
    st = *status;
  } else if (!platform::linkStatus(path, st)) {
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode) || st.st_size != group.size) return std::nullopt;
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

  // Whatever stands at a chosen path now, changed or not, is not a copy that stays.
  std::vector<platform::FileIdentity> chosenNow;
  for (const std::string& path : chosen) {
    struct stat st {};
    if (platform::fileStatus(path, st)) chosenNow.push_back(platform::identityOf(st));
    if (platform::linkStatus(path, st)) chosenNow.push_back(platform::identityOf(st));
  }
  Verification result;
  for (const std::string& path : kept) {
    const std::optional<platform::FileIdentity> identity =
        unchanged(path, group, isCancelled, /*anchored=*/true);
    if (!identity || std::find(chosenNow.begin(), chosenNow.end(), *identity) != chosenNow.end())
      continue;
    result.keptPaths.push_back(path);
    result.keptIdentities.push_back(*identity);
  }
  const std::string name = group.displayName();
  if (result.keptPaths.empty()) {
    Verification none;
    none.message = "No unchanged copy of “" + name + "” would remain — scan again to review it.";
    return none;
  }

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

bool keptCopyRemains(const Verification& verified, const platform::FileIdentity& moving) {
  for (std::size_t i = 0; i < verified.keptPaths.size(); ++i) {
    const std::optional<struct stat> status = statWithoutLinks(verified.keptPaths[i]);
    if (!status || !S_ISREG(status->st_mode)) continue;
    const platform::FileIdentity identity = platform::identityOf(*status);
    if (identity == verified.keptIdentities[i] && identity != moving) return true;
  }
  return false;
}

}  // namespace quillbay::DuplicateFinder
