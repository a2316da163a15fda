/*
 * Offers and deletes the session data of agent projects whose working folder has disappeared.
 * scan() reads the working folder recorded for each project, keeps the projects that folderIsGone
 * confirms, measures their entries and puts the project folder's path into the item's token.
 * clean() starts from that token and lists the folder afresh, so it works on what is there at that
 * moment, not on what was measured.
 */
#include "core/providers/orphan_agent_sessions_provider.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <exception>

#include "core/clean/removal.h"
#include "core/platform/anchored_path.h"
#include "core/platform/file_head.h"
#include "core/platform/file_status.h"
#include "core/platform/folder_listing.h"
#include "core/platform/linux_locations.h"
#include "core/platform/path_text.h"
#include "core/platform/text.h"
#include "core/platform/text_match.h"
#include "core/platform/volumes.h"
#include "core/scan/access.h"
#include "core/scan/disk_usage.h"
#include "core/scan/item_labels.h"
#include "core/scan/path_standardize.h"
#include "core/scan/project_folder.h"
#include "core/scan/safety_guard.h"

namespace quillbay {

namespace {

using platform::listNames;
using platform::tryListNames;

namespace fs = std::filesystem;

// Matched against the exact entry name. scan() and clean() must both leave it out, or the size
// offered would include data that a clean keeps.
constexpr std::string_view kMemory = "memory";
constexpr auto kRecentUse = std::chrono::seconds(86400);

// The count is of direct entries, so a subfolder counts as one, whatever it holds.
std::string sessionDetail(size_t count) {
  return std::to_string(count) + " session file" + (count == 1 ? "" : "s") +
         " · folder no longer exists";
}

}  // namespace

Finding OrphanAgentSessionsProvider::scan(const Recipe& recipe, const ScanContext& context) const {
  const std::string projects = platform::claudeFolder(context.home) + "/projects";
  const bool noPrompts = Access::noPrompts();
  std::vector<FindingItem> items;
  for (const std::string& name : listNames(projects)) {
    const std::string folder = platform::joined(projects, name);
    const std::optional<std::string> cwd = projectFolder(folder);
    // Without a recorded working folder there is nothing to prove gone, so the project is left
    // alone.
    if (!cwd) continue;
    if (!folderIsGone(*cwd, context.home, noPrompts)) continue;

    std::vector<fs::path> entries;
    for (const std::string& entry : listNames(folder)) {
      if (entry != kMemory) entries.emplace_back(platform::joined(folder, entry));
    }
    const std::vector<DiskUsage::Measure> measures = DiskUsage::measureAll(entries);
    const DiskUsage::Measure total = DiskUsage::combined(measures);
    const std::int64_t bytes = total.allocated;
    const std::optional<Date> newest = total.newestModification;
    // Also drops a project folder that is empty or holds nothing but "memory".
    if (bytes < 1) continue;
    // A change 23 hours before now keeps the project out, one exactly 24 hours before does not. A
    // time later than now gives a negative difference and keeps it out too.
    if (newest && context.now - *newest < kRecentUse) continue;

    // The project folder is passed twice: first as the item's id and last as the token that
    // clean() reads.
    FindingItem item = FindingItem::make(folder, std::nullopt, tildePath(*cwd, context.home),
                                         sessionDetail(entries.size()), bytes, newest, folder);
    // The entries are what a clean removes, so the claim pass weighs them: a transcript
    // listed here is not listed again as an old transcript.
    for (std::size_t i = 0; i < entries.size(); ++i)
      item.places.push_back({entries[i], measures[i].allocated});
    items.push_back(std::move(item));
  }
  return Finding(recipe, std::move(items));
}

std::map<std::string, std::string> OrphanAgentSessionsProvider::clean(
    const std::vector<FindingItem>& items, const ScanContext& context,
    const std::function<void(const std::string&)>& progress) const {
  std::map<std::string, std::string> failures;
  const SafetyGuard guard(standardizePath(context.home));
  for (const FindingItem& item : items) {
    if (!item.token) continue;
    const std::string& folder = *item.token;
    if (progress) progress("Removing sessions for " + item.label);

    for (const std::string& name : listNames(folder)) {
      if (name == kMemory) continue;
      const std::string entry = platform::joined(folder, name);
      // The path rules first, then the symbolic-link rule, each with its own reason.
      const SafetyGuard::Verdict verdict = guard.check(entry);
      if (!verdict.allowed()) {
        // A refused or failed entry is noted and the loop goes on, so one bad entry does not keep
        // the others.
        failures[entry] = verdict.reason();
        continue;
      }
      try {
        Removal::deleteItem(entry);
      } catch (const std::exception& error) {
        failures[entry] = error.what();
      }
    }

    // The project folder goes too once nothing (not even "memory") is left in it.
    const std::optional<std::vector<std::string>> left = tryListNames(folder);
    // tryListNames gives nothing when the listing fails, so a folder that could not be read is not
    // mistaken for an empty one.
    if (left && left->empty() && guard.check(folder).allowed()) {
      try {
        platform::AnchoredPath(folder).removeEmptyFolder();
      } catch (const std::exception&) {
        // An empty folder left behind costs nothing; the sessions in it are gone.
      }
    }
  }
  return failures;
}

}  // namespace quillbay
