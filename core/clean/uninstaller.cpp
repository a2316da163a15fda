#include "core/clean/uninstaller.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/clean/trash_log.h"
#include "core/platform/flatpak.h"
#include "core/platform/system_error.h"
#include "core/platform/text.h"
#include "core/platform/shell.h"

namespace quillbay::AppInventory {

namespace fs = std::filesystem;

namespace {

// Removing an application also prunes the installation's store, which can take a while.
constexpr double kFlatpakTimeoutSeconds = 300;

// What a failed `flatpak` run says: its last words, else its exit status.
std::string failureText(const Shell::Output& output) {
  return output.lastWords().value_or("flatpak exited with status " +
                                    std::to_string(output.status));
}

// Whether the installation still lists the application after a run that said it removed it.
// An installation that cannot be read counts as still holding it: the data is worth more
// than a tidy finish.
bool stillDeployed(const platform::FlatpakInstallation& installation, const std::string& id) {
  const std::optional<std::vector<std::string>> ids = platform::flatpakAppIDs(installation);
  return !ids || std::binary_search(ids->begin(), ids->end(), id);
}

// Moves each approved item to the Trash by a call of its own: each move is recorded as it
// happens, and one failure cannot hide whether the others moved.
void moveOneByOne(const std::vector<fs::path>& approved,
                  std::map<std::string, std::string>& notMoved) {
  std::shared_ptr<TrashLog> log = TrashLog::shared();
  for (const fs::path& url : approved) {
    try {
      log->moveToTrash({url});
    } catch (const std::exception& error) {
      notMoved[url.string()] = platform::failureText(error);
    } catch (...) {
      notMoved[url.string()] = "Unknown error";
    }
  }
}

// A Flatpak application: its own command removes its folder (whose files are links into the
// installation's store); the leftovers follow only once it succeeded.
std::map<std::string, std::string> uninstallFlatpak(
    const InstalledApp& app, const platform::FlatpakInstallation& installation,
    const std::vector<FindingItem>& leftovers, const SafetyGuard& safety) {
  std::map<std::string, std::string> notMoved;
  std::vector<fs::path> approved;
  for (const FindingItem& leftover : leftovers) {
    if (!leftover.url) continue;
    SafetyGuard::Verdict verdict = safety.check(*leftover.url);
    if (verdict.allowed()) {
      approved.push_back(*leftover.url);
    } else {
      notMoved[*leftover.url] = verdict.reason();
    }
  }

  std::optional<std::string> failure;
  if (installation.system) {
    failure = std::string(kSystemFlatpakText);
  } else {
    // The folder's own name, which flatpakInstallationOf checked to be an application id (no
    // option, no path), rather than a value a caller could have set.
    const std::string id = app.url.lexically_normal().filename().string();
    const Shell::Output output = Shell::run(
        "flatpak", {"uninstall", "--user", "--noninteractive", id}, kFlatpakTimeoutSeconds);
    if (!output.succeeded()) {
      failure = failureText(output);
    } else if (stillDeployed(installation, id)) {
      // A tool that reports success without removing anything must not cost the user the
      // application's data as well.
      failure = std::string(kFlatpakStillInstalledText);
      if (std::optional<std::string> words = output.lastWords()) *failure += ": " + *words;
    }
  }
  if (failure) {
    notMoved[app.url.string()] = *failure;
    for (const fs::path& url : approved) notMoved[url.string()] = *failure;
    return notMoved;
  }
  moveOneByOne(approved, notMoved);
  return notMoved;
}

}  // namespace

std::map<std::string, std::string> uninstall(const InstalledApp& app,
                                             const std::vector<FindingItem>& leftovers,
                                             const SafetyGuard& safety) {
  if (auto installation = platform::flatpakInstallationOf(app.url, safety.home()))
    return uninstallFlatpak(app, *installation, leftovers, safety);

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
  moveOneByOne(approved, notMoved);
  return notMoved;
}

}  // namespace quillbay::AppInventory
