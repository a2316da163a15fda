#include "core/disk/duplicate_removal.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>

#include "core/clean/removal.h"
#include "core/clean/trash_log.h"
#include "core/disk/duplicate_verification.h"
#include "core/platform/system_error.h"

namespace quillbay::DuplicateRemoval {
namespace {

constexpr std::string_view kNoKeptCopy =
    "The copy that stays changed since the check \u2014 left this one alone";

}  // namespace

Outcome moveToTrash(const std::vector<DuplicateGroup>& duplicates,
                    const std::set<std::string>& selection, const SafetyGuard& guard) {
  // What each copy frees, from every group: a clone or a copy with another name frees
  // nothing and has no entry; the first entry of a path stays.
  std::map<std::string, std::int64_t> sizeByPath;
  for (const DuplicateGroup& group : duplicates)
    for (const DuplicateFile& file : group.files)
      if (file.freesSpace()) sizeByPath.emplace(file.path, group.size);

  Outcome outcome;
  std::vector<std::string> paths;
  std::vector<platform::FileIdentity> identities;
  std::vector<DuplicateFinder::Verification> verifications;
  std::vector<std::size_t> groupOf;  // each path's entry in `verifications`
  for (const DuplicateGroup& group : duplicates) {
    const bool ticked =
        std::any_of(group.files.begin(), group.files.end(),
                    [&](const DuplicateFile& f) { return selection.contains(f.path); });
    if (!ticked) continue;
    DuplicateFinder::Verification verified =
        DuplicateFinder::verifyBeforeRemoval(group, selection, [] { return false; });
    for (std::size_t i = 0; i < verified.paths.size(); ++i) {
      if (!guard.check(verified.paths[i]).allowed()) continue;
      paths.push_back(verified.paths[i]);
      identities.push_back(verified.identities[i]);
      groupOf.push_back(verifications.size());
    }
    if (verified.message) outcome.notes.push_back(std::move(*verified.message));
    verifications.push_back(std::move(verified));
  }

  // One at a time, on the road every clean takes to the Trash.
  for (std::size_t i = 0; i < paths.size(); ++i) {
    // A kept copy's folder may have become a link since the check: then nothing stays.
    if (!DuplicateFinder::keptCopyRemains(verifications[groupOf[i]], identities[i])) {
      outcome.failed.push_back(paths[i]);
      outcome.reasons[paths[i]] = std::string(kNoKeptCopy);
      continue;
    }
    try {
      Removal::removeItem(paths[i], RemovalMethod::trash, identities[i]);
    } catch (const std::exception& error) {
      outcome.failed.push_back(paths[i]);
      outcome.reasons[paths[i]] = platform::failureText(error);
      continue;
    }
    outcome.moved.push_back(paths[i]);
    if (auto size = sizeByPath.find(paths[i]); size != sizeByPath.end())
      outcome.freed += size->second;
  }
  if (!paths.empty()) TrashLog::shared()->settle();
  return outcome;
}

}  // namespace quillbay::DuplicateRemoval
