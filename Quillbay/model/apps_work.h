// The apps page's work: reading the installed applications, finding an application's
// leftovers, and uninstalling it (asking its processes to quit, a short pause, then the
// bundle and the picked leftovers to the Trash, reported in the activity log and on the
// pill). The uninstall belongs to the model, not to the sheet that asked for it: a sheet
// closed meanwhile is simply not told. Main thread; the reads and moves run on the app's
// pool through the core services. Nothing reaches the core before the model started.
#pragma once

#include <QObject>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Quillbay/base/scheduler.h"
#include "core/scan/installed_apps.h"

namespace quillbay {

class AppsState;
class DiskMonitor;
class Pill;
class ScanState;
struct ModelServices;

class AppsWork {
 public:
  using Failures = std::map<std::string, std::string>;  // path to reason
  // How long the running copies get to quit before anything moves.
  static constexpr double kQuitPause = 0.8;

  // `monitor` reads the disk again after an uninstall; what left the disk also leaves the
  // measured tree in `scan`.
  AppsWork(AppsState& apps, ScanState& scan, Pill& pill, DiskMonitor& monitor,
           const ModelServices& services)
      : apps_(apps), scan_(scan), pill_(pill), monitor_(monitor), services_(services) {}
  ~AppsWork();
  AppsWork(const AppsWork&) = delete;
  AppsWork& operator=(const AppsWork&) = delete;

  // Reads the installed applications into `apps` unless a reading runs.
  void scanApps();

  // The application's leftovers in the user's Library, largest first, handed to `found` on
  // the main thread while `receiver` lives.
  void findLeftovers(const InstalledApp& app, QObject* receiver,
                     std::function<void(std::vector<FindingItem>)> found);
  // Whether one of the user's running applications is this one, told to `answer` on the
  // main thread while `receiver` lives.
  void checkRunning(const InstalledApp& app, QObject* receiver, std::function<void(bool)> answer);

  // The sheet's "Move to Trash": asks the application's processes to quit, waits
  // kQuitPause, then uninstall(). `done` gets the failures on the main thread,
  // only while `receiver` still lives; the rest runs to its end either way.
  void moveToTrash(const InstalledApp& app, std::vector<FindingItem> picked, QObject* receiver,
                   std::function<void(Failures)> done);

  // Moves the application and the picked leftovers to the Trash and reports the outcome:
  // one activity line and one pill. The application leaves `apps` only when its bundle is
  // gone. A removal that changed nothing on disk drops it from the list and logs what the
  // services said.
  void uninstall(const InstalledApp& app, std::vector<FindingItem> picked, QObject* receiver,
                 std::function<void(Failures)> done);

 private:
  void eraseApp(const std::filesystem::path& url);
  void report(const InstalledApp& app, const std::vector<FindingItem>& picked,
              const Failures& failures);
  void dropFromTree(const InstalledApp& app, bool appGone, const std::vector<FindingItem>& picked,
                    const Failures& failures);

  AppsState& apps_;
  ScanState& scan_;
  Pill& pill_;
  DiskMonitor& monitor_;
  const ModelServices& services_;
  std::vector<Scheduler::Handle> timers_;
};

}  // namespace quillbay
