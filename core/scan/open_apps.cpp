/*
 * Collects the names that mark open applications and tests cache paths against them by comparing
 * text. now() reads the process table once and gives the same rows to the bundle identifier lookup
 * and to names(), so both describe one moment. The resulting set can then serve many holdsCache()
 * calls.
 */
#include "core/scan/open_apps.h"

#include <algorithm>

#include "core/platform/linux_locations.h"
#include "core/platform/path_text.h"
#include "core/platform/running_apps.h"
#include "core/platform/text.h"
#include "core/scan/item_labels.h"

namespace quillbay::OpenApps {
namespace {

// The application id of the Flatpak data folder ".var/app/<id>" below which `path` lies;
// empty when it lies in none.
std::string_view flatpakDataFolderID(std::string_view path) {
  constexpr std::string_view kMarker = "/.var/app/";
  // The first marker in the path decides: "/home/ann/.var/app/org.example.App/cache" gives
  // "org.example.App", while the same path without "/cache" gives nothing.
  const std::size_t at = path.find(kMarker);
  if (at == std::string_view::npos) return {};
  const std::string_view rest = path.substr(at + kMarker.size());
  const std::size_t end = rest.find('/');
  // The data folder itself is not inside it.
  if (end == std::string_view::npos) return {};
  return rest.substr(0, end);
}

}  // namespace

std::set<std::string> names(const std::set<std::string>& runningBundleIDs,
                            const std::vector<platform::ProcessRow>& processes) {
  std::set<std::string> result = runningBundleIDs;
  std::set<std::string> programs;
  const std::uint32_t uid = platform::effectiveUserID();
  for (const platform::ProcessRow& row : processes) {
    if (row.uid != uid) continue;
    // The kernel cuts its name at 15 bytes; the executable's file name is whole.
    if (!row.name.empty()) programs.insert(platform::lowercased(row.name));
    const std::string_view file = platform::lastComponent(row.executable);
    if (!file.empty()) programs.insert(platform::lowercased(file));
  }
  for (const platform::ProgramCache& cache : platform::programCacheTable()) {
    // `programs` holds lower-case names only, so a table entry matches only if its program name is
    // in lower case too.
    if (std::any_of(cache.programs.begin(), cache.programs.end(),
                    [&](const std::string& program) { return programs.contains(program); }))
      result.insert(platform::lowercased(cache.folder));
  }
  // Merging moves elements out of `programs`, so it has to come after the loop that searches that
  // set.
  result.merge(programs);
  return result;
}

std::set<std::string> now() {
  platform::ProcessReader& reader = platform::processReader();
  const std::vector<platform::ProcessRow> processes = reader.processes();
  return names(platform::runningBundleIDs(processes, reader), processes);
}

bool holdsCache(std::string_view path, const std::set<std::string>& names) {
  if (names.empty()) return false;
  const std::string name(platform::lastComponent(path));
  // Bundle identifiers keep their case in the set while program names are in lower case, so both
  // spellings are tried: a folder "Editor" matches a running "editor".
  if (names.contains(name) || names.contains(platform::lowercased(name))) return true;
  // This adds something only for paths with a "Containers" component; for others the owner is the
  // last component, already tested.
  if (names.contains(owningBundleID(path))) return true;
  const std::string_view flatpak = flatpakDataFolderID(path);
  return !flatpak.empty() && names.contains(std::string(flatpak));
}

}  // namespace quillbay::OpenApps
