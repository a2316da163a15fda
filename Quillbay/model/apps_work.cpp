#include "Quillbay/model/apps_work.h"

#include <algorithm>
#include <system_error>

#include "Quillbay/model/activity_log.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/model/app_processes.h"
#include "Quillbay/base/async.h"
#include "Quillbay/model/core_services.h"
#include "core/clean/uninstaller.h"
#include "core/platform/flatpak.h"
#include "core/platform/paths.h"
#include "core/protection/demo_data.h"
#include "core/scan/app_leftovers.h"
#include "core/scan/safety_guard.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {
namespace {

bool existsAt(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type() !=
         std::filesystem::file_type::not_found;
}

}  // namespace

AppsWork::AppsWork(AppModel& model)
    : uninstaller([](const InstalledApp& app, const std::vector<FindingItem>& picked) {
        SafetyGuard guard(platform::homeFolder().string());
        return AppInventory::uninstall(app, picked, guard);
      }),
      leftoverSearch([](const InstalledApp& app) {
        return AppInventory::leftovers(app, platform::homeFolder());
      }),
      isRunning([](const InstalledApp& app) { return AppInventory::isRunning(app); }),
      quitter([](const InstalledApp& app) { askApplicationToQuit(app); }),
      model_(model) {}

AppsWork::~AppsWork() {
  for (Scheduler::Handle handle : timers_) Scheduler::main().cancel(handle);
}

void AppsWork::eraseApp(const std::filesystem::path& url) {
  auto left = model_.apps().apps();
  std::erase_if(left, [&](const InstalledApp& entry) { return entry.url == url; });
  model_.apps().setApps(std::move(left));
}

void AppsWork::scanApps() {
  auto& apps = model_.apps();
  if (AppModel::isDemo()) {
    apps.setApps(DemoData::installedApps());
    apps.setAppsPhase(Phase::done(model_.services()->now()));
    return;
  }
  if (apps.appsPhase().isRunning()) return;
  apps.setAppsPhase(Phase::running(std::nullopt, "Reading Applications"));
  auto* services = model_.services();
  Async::run(
      &model_, [services] { return services->installedApps(); },
      [this](std::vector<InstalledApp> found) {
        model_.apps().setApps(std::move(found));
        model_.apps().setAppsPhase(Phase::done(model_.services()->now()));
      });
}

void AppsWork::findLeftovers(const InstalledApp& app, QObject* receiver,
                             std::function<void(std::vector<FindingItem>)> found) {
  if (!model_.started()) return;
  if (AppModel::isDemo()) {
    Async::run(
        receiver, [] { return std::vector<FindingItem>{}; }, std::move(found));
    return;
  }
  Async::run(
      receiver, [search = leftoverSearch, app] { return search(app); }, std::move(found));
}

void AppsWork::checkRunning(const InstalledApp& app, QObject* receiver,
                            std::function<void(bool)> answer) {
  if (!model_.started() || AppModel::isDemo()) return;
  Async::run(
      receiver, [check = isRunning, app] { return check(app); }, std::move(answer));
}

void AppsWork::moveToTrash(const InstalledApp& app, std::vector<FindingItem> picked,
                           QObject* receiver, std::function<void(Failures)> done) {
  if (!model_.started()) return;
  QPointer<QObject> guard(receiver);
  auto afterPause = [this, app, picked = std::move(picked), guard, done = std::move(done)] {
    Scheduler::Handle handle = Scheduler::main().after(
        kQuitPause,
        [this, app, picked, guard, done] { uninstall(app, picked, guard.data(), done); });
    timers_.push_back(handle);
  };
  if (AppModel::isDemo()) {
    afterPause();
    return;
  }
  // The pause starts once the quit requests went out.
  Async::run(
      &model_,
      [quit = quitter, app] {
        quit(app);
        return true;
      },
      [afterPause](bool) { afterPause(); });
}

void AppsWork::uninstall(const InstalledApp& app, std::vector<FindingItem> picked,
                         QObject* receiver, std::function<void(Failures)> done) {
  if (!model_.started()) return;
  QPointer<QObject> guard(receiver);
  auto tell = [guard, done](Failures failures) {
    if (guard && done) done(std::move(failures));
  };
  if (AppModel::isDemo()) {
    eraseApp(app.url);
    model_.logDemo("Uninstalled " + app.name);
    tell({});
    return;
  }
  Async::run(
      &model_, [move = uninstaller, app, picked] { return move(app, picked); },
      [this, app, picked, tell](Failures failures) {
        report(app, picked, failures);
        tell(std::move(failures));
      });
}

void AppsWork::report(const InstalledApp& app, const std::vector<FindingItem>& picked,
                      const Failures& failures) {
  const std::string appPath = app.url.string();
  auto own = failures.find(appPath);
  const bool appGone = own == failures.end() && !existsAt(app.url);
  // Only a bundle that is really gone leaves the list.
  if (appGone) eraseApp(app.url);
  model_.refreshDisk();

  // flatpak uninstalls its applications for good: only their data goes to the Trash.
  const bool flatpak = platform::flatpakInstallationOf(app.url, platform::homeFolder()).has_value();
  std::int64_t total = appGone && !flatpak ? app.bytes : 0;
  std::size_t moved = 0;
  for (const FindingItem& item : picked) {
    if (!item.url) continue;
    if (failures.contains(item.url->string()) || existsAt(*item.url)) continue;
    ++moved;
    total += item.bytes;
  }
  ActivityLog* log = model_.log();
  if (appGone && moved == picked.size()) {
    if (log && flatpak) {
      log->add(ActivityEntry::Kind::trash, "Uninstalled " + app.name + " with Flatpak (" +
                                               ByteFormat::string(total) +
                                               " of its data to the Trash)");
    } else if (log) {
      log->add(ActivityEntry::Kind::trash,
               "Uninstalled " + app.name + " (" + ByteFormat::string(total) + " to the Trash)");
    }
    model_.flash(IslandActivity::finished(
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
    model_.flash(
        IslandActivity::alert(
            app.name + (flatpak ? " is uninstalled" : " is in the Trash"),
            std::to_string(stayed) + " leftover item(s) couldn't be moved \u2014 see History"),
        7);
  } else {
    const bool known = own != failures.end();
    if (log) {
      log->add(ActivityEntry::Kind::warning, "Couldn't uninstall " + app.name + ": " +
                                                 (known ? own->second : "it's still in place"));
    }
    model_.flash(IslandActivity::alert(app.name + " wasn't uninstalled",
                                       known ? own->second : "It's still in Applications"),
                 7);
  }
}

}  // namespace quillbay
