#include "core/clean/uninstaller.h"

#include <exception>
#include <filesystem>
#include <memory>

#include "core/clean/trash_log.h"

namespace quillbay::AppInventory {

namespace fs = std::filesystem;

std::map<std::string, std::string> uninstall(const InstalledApp& app,
                                             const std::vector<FindingItem>& leftovers,
                                             const SafetyGuard& safety) {
  std::vector<fs::path> targets{app.url};
  for (const FindingItem& leftover : leftovers) {
    if (leftover.url) targets.push_back(*leftover.url);
  }

  std::map<std::string, std::string> notMoved;
  std::vector<fs::path> approved;
  for (const fs::path& target : targets) {
    SafetyGuard::Verdict verdict = safety.check(target);
    if (verdict.allowed()) {
      approved.push_back(target);
    } else {
      notMoved[target.string()] = verdict.reason();
    }
  }
  if (approved.empty()) return notMoved;

  // One call per item: each move is recorded as it happens, and one failure cannot hide
  // whether the others moved.
  std::shared_ptr<TrashLog> log = TrashLog::shared();
  for (const fs::path& url : approved) {
    try {
      log->moveToTrash({url});
    } catch (const std::exception& error) {
      notMoved[url.string()] = error.what();
    } catch (...) {
      notMoved[url.string()] = "Unknown error";
    }
  }
  return notMoved;
}

}  // namespace quillbay::AppInventory
