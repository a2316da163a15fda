#include "Quillbay/model/apps_work.h"

#include <algorithm>
#include <system_error>

#include "Quillbay/model/nothing_changed.h"
#include "Quillbay/model/activity_log.h"
#include "Quillbay/model/apps_state.h"
#include "Quillbay/base/async.h"
#include "Quillbay/model/app_processes.h"
#include "Quillbay/model/core_services.h"
#include "Quillbay/model/disk_monitor.h"
#include "Quillbay/model/model_services.h"
#include "Quillbay/model/pill.h"
#include "Quillbay/model/scan_state.h"
#include "Quillbay/model/space_tree.h"
#include "core/platform/flatpak.h"
#include "core/platform/paths.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {
namespace {

bool existsAt(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type() !=
         std::filesystem::file_type::not_found;
}

}  // namespace

AppsWork::~AppsWork() {
  for (Scheduler::Handle handle : timers_) Scheduler::main().cancel(handle);
}

void AppsWork::eraseApp(const std::filesystem::path& url) {
  auto left = apps_.apps();
  std::erase_if(left, [&](const InstalledApp& entry) { return entry.url == url; });
  apps_.setApps(std::move(left));
}

void AppsWork::scanApps() {
  if (!services_.started() || apps_.appsPhase().isRunning()) return;
  apps_.setAppsPhase(Phase::running(std::nullopt, "Reading Applications"));
  auto* services = services_.core;
  Async::run(
      &apps_, [services] { return services->installedApps(); },
      [this](std::vector<InstalledApp> found) {
        apps_.setApps(std::move(found));
        apps_.setAppsPhase(Phase::done(services_.core->now()));
      });
}

void AppsWork::findLeftovers(const InstalledApp& app, QObject* receiver,
                             std::function<void(std::vector<FindingItem>)> found) {
  if (!services_.started()) return;
  Async::run(
      receiver, [services = services_.core, app] { return services->appLeftovers(app); },
      std::move(found));
}

void AppsWork::checkRunning(const InstalledApp& app, QObject* receiver,
                            std::function<void(bool)> answer) {
  if (!services_.started()) return;
  Async::run(
      receiver, [services = services_.core, app] { return services->isAppRunning(app); },
      std::move(answer));
}

void AppsWork::moveToTrash(const InstalledApp& app, std::vector<FindingItem> picked,
                           QObject* receiver, std::function<void(Failures)> done) {
  if (!services_.started()) return;
  QPointer<QObject> guard(receiver);
  auto afterPause = [this, app, picked = std::move(picked), guard, done = std::move(done)] {
    Scheduler::Handle handle = Scheduler::main().after(
        kQuitPause,
        [this, app, picked, guard, done] { uninstall(app, picked, guard.data(), done); });
    timers_.push_back(handle);
  };
  // The pause starts once the quit requests went out.
  Async::run(
      &apps_,
      [services = services_.core, app] {
        services->askAppToQuit(app);
        return true;
      },
      [afterPause](bool) { afterPause(); });
}

void AppsWork::uninstall(const InstalledApp& app, std::vector<FindingItem> picked,
                         QObject* receiver, std::function<void(Failures)> done) {
  if (!services_.started()) return;
  QPointer<QObject> guard(receiver);
  auto tell = [guard, done](Failures failures) {
    if (guard && done) done(std::move(failures));
  };
  Async::run(
      &apps_,
      [services = services_.core, app, picked] { return services->uninstallApp(app, picked); },
      [this, app, picked, tell](const CoreServices::AppRemoval& removal) {
        if (removal.nothingChanged) {
          eraseApp(app.url);
          tellNothingChanged(services_.log, pill_, *removal.nothingChanged);
          tell({});
          return;
        }
        report(app, picked, removal.outcome);
        tell(removal.outcome);
      });
}

void AppsWork::report(const InstalledApp& app, const std::vector<FindingItem>& picked,
                      const Failures& failures) {
  const std::string appPath = app.url.string();
  auto own = failures.find(appPath);
  const bool appGone = own == failures.end() && !existsAt(app.url);
  // Only a bundle that is really gone leaves the list.
  if (appGone) eraseApp(app.url);
  dropFromTree(app, appGone, picked, failures);
  monitor_.refreshDisk();
  monitor_.refreshLedger();

  // flatpak uninstalls its applications for good: only their data goes to the Trash.
  const bool flatpak = platform::flatpakInstallationOf(app.url, platform::homeFolder()).has_value();
  std::int64_t total = appGone && !flatpak ? app.bytes : 0;
  std::size_t moved = 0;
  for (const FindingItem& item : picked) {
    if (!item.url) continue;
    if (failures.contains(*item.url) || existsAt(*item.url)) continue;
    ++moved;
    total += item.bytes;
  }
  ActivityLog* log = services_.log;
  if (appGone && moved == picked.size()) {
    if (log && flatpak) {
      log->add(ActivityEntry::Kind::trash, "Uninstalled " + app.name + " with Flatpak (" +
                                               ByteFormat::string(total) +
                                               " of its data to the Trash)");
    } else if (log) {
      log->add(ActivityEntry::Kind::trash,
               "Uninstalled " + app.name + " (" + ByteFormat::string(total) + " to the Trash)");
    }
    pill_.flash(PillActivity::finished(
                    (flatpak ? "Uninstalled " : "Moved ") + app.name + (flatpak ? "" : " to Trash"),
                    total, false),
                5);
  } else if (appGone) {
    const std::size_t stayed = picked.size() - moved;
    if (log) {
      log->add(ActivityEntry::Kind::warning,
               (flatpak ? "Uninstalled " + app.name + " with Flatpak; "
                        : "Moved " + app.name + " to the Trash; ") +
                   std::to_string(stayed) + " leftover" + (stayed == 1 ? "" : "s") + " stayed");
    }
    pill_.flash(PillActivity::alert(app.name + (flatpak ? " is uninstalled" : " is in the Trash"),
                                    std::to_string(stayed) +
                                        " leftover item(s) couldn't be moved \u2014 see History"),
                7);
  } else {
    const bool known = own != failures.end();
    if (log) {
      log->add(ActivityEntry::Kind::warning, "Couldn't uninstall " + app.name + ": " +
                                                 (known ? own->second : "it's still in place"));
    }
    pill_.flash(PillActivity::alert(app.name + " wasn't uninstalled",
                                    known ? own->second : "It's still in Applications"),
                7);
  }
}

// What left the disk leaves the measured tree too, so the space map and the whole-disk
// ledger agree with the disk until the next measurement.
void AppsWork::dropFromTree(const InstalledApp& app, bool appGone,
                            const std::vector<FindingItem>& picked, const Failures& failures) {
  if (!scan_.deep()) return;
  std::vector<TreeChange> removed;
  if (appGone) removed.push_back({app.url.string(), app.bytes});
  for (const FindingItem& item : picked) {
    if (!item.url || failures.contains(*item.url) || existsAt(*item.url)) continue;
    removed.push_back({*item.url, item.bytes});
  }
  if (removed.empty()) return;
  auto deep = scan_.deep();
  removeFromTree(*deep, removed);
  scan_.setDeep(std::move(deep));
}

}  // namespace quillbay
