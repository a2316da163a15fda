/*
 * Measures how promptly the main thread works through its event queue. A timer on a second thread
 * calls tick(), which posts a heartbeat to the main thread; the heartbeat takes the delay and the
 * context there and posts both back, where log() writes a line for a late answer and frees the
 * slot for the next ping. One ping is out at a time, so a long stall gives one line rather than a
 * pile of them.
 */
#include "Quillbay/harness/stall_watch.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <thread>
#include <vector>

#include "Quillbay/model/app_model.h"
#include "Quillbay/base/launch_options.h"
#include "Quillbay/model/page.h"
#include "core/platform/write_all.h"

extern char** environ;

namespace quillbay {

namespace {

constexpr double kLateAnswer = 0.25;
constexpr double kProfileAfter = 1.0;
constexpr int kMaxProfiles = 6;
constexpr const char* kProfiler = "/usr/bin/eu-stack";

double secondsOf(StallMonitor::Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

}  // namespace

void StallWatch::launchProfiler(const std::filesystem::path& path) {
  std::string pid = std::to_string(::getpid());
  std::vector<char*> argv{const_cast<char*>(kProfiler), const_cast<char*>("-p"), pid.data(),
                          nullptr};
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return;
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // Comes after the three opens, so the profiler starts with descriptors 0 to 2 and inherits no
  // other file of this process.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t child = 0;
  int error = posix_spawn(&child, kProfiler, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return;
  // Raw waitpid on a thread of its own: the profiler is reaped without blocking the watch.
  std::thread([child] { ::waitpid(child, nullptr, 0); }).detach();
}

StallMonitor::StallMonitor(std::filesystem::path log, Hooks hooks)
    : logPath_(std::move(log)), hooks_(std::move(hooks)) {
  // Raw open: a fresh log each run, written by descriptor from the watch thread.
  file_ =
      platform::UniqueFd(::open(logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  started_ = hooks_.now();
  sent_ = started_;
}

std::filesystem::path StallMonitor::profilePath(int number) const {
  return std::filesystem::path(logPath_.string() + ".sample-" + std::to_string(number) + ".txt");
}

// The sign of profiles_ tells whether the current stall has been profiled. From 0 the first long
// stall makes it 1, writes sample-1 and leaves -1, so later ticks of that stall fail the >= 0
// test. After the answer the next tick turns -1 back into 1, and the following long stall gets
// sample-2. At 6 profiling ends, while pings and log lines go on.
void StallMonitor::tick() {
  auto now = hooks_.now();
  if (pending_) {
    if (secondsOf(now - sent_) > kProfileAfter && profiles_ >= 0 && profiles_ < kMaxProfiles) {
      ++profiles_;
      auto path = profilePath(profiles_);
      profiles_ = -profiles_;
      hooks_.profile(path);
    }
    return;
  }
  if (profiles_ < 0) profiles_ = -profiles_;
  pending_ = true;
  sent_ = now;
  // The times travel as copies, because heartbeat() runs on the main thread and must not read
  // fields this thread writes.
  hooks_.postToMain([this, sent = sent_, started = started_] { heartbeat(sent, started); });
}

void StallMonitor::heartbeat(Clock::time_point sent, Clock::time_point started) {
  // Taken first, and on the main thread, so neither building the context nor the trip back counts
  // as delay.
  double delay = secondsOf(hooks_.now() - sent);
  hooks_.postToWatch([this, delay, context = hooks_.context(), sent, started] {
    log(delay, context, sent, started);
  });
}

void StallMonitor::log(double delay, const std::string& context, Clock::time_point sent,
                       Clock::time_point started) {
  // Cleared before the early return: a punctual answer, or a log that failed to open, must still
  // let the next ping go out.
  pending_ = false;
  if (delay <= kLateAnswer || !file_.valid()) return;
  platform::writeAll(file_.get(),
                     StallWatch::formatLine(secondsOf(sent - started), delay, context));
}

std::optional<std::filesystem::path> StallWatch::logPath(const LaunchOptions& options) {
  if (!options.stallLog) return std::nullopt;
  return std::filesystem::absolute(*options.stallLog);
}

std::string StallWatch::context(const AppModel& model) {
  bool sheet = model.clean().showCleanSheet() || model.sessions().showSessionReview() ||
               model.plans().showPlanReview();
  return std::string(PageInfo::rawValue(model.navigation().section())) +
         " sheet=" + (sheet ? "true" : "false");
}

std::string StallWatch::formatLine(double sinceStart, double delay, const std::string& context) {
  char numbers[96];
  // A ping sent 12.5 s after the start and answered 0.4 s later gives "12.50 s  stall 400 ms  ";
  // the context is appended outside the buffer, so its length is not limited.
  std::snprintf(numbers, sizeof numbers, "%.2f s  stall %.0f ms  ", sinceStart, delay * 1000);
  return numbers + context + "\n";
}

void StallWatch::start(const LaunchOptions& options) {
  auto path = logPath(options);
  if (!path) return;
  // Yama lets only ancestors trace us by default; the profiler is our child.
  ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);

  auto* thread = new QThread();
  thread->setObjectName(QStringLiteral("quillbay.stallwatch"));
  // Has no parent, because Qt refuses to move an object with a parent to another thread.
  auto* watchAnchor = new QObject();
  watchAnchor->moveToThread(thread);
  auto* mainAnchor = new QObject(qApp);

  StallMonitor::Hooks hooks;
  hooks.now = [] { return StallMonitor::Clock::now(); };
  hooks.postToMain = [mainAnchor](StallMonitor::Work work) {
    QMetaObject::invokeMethod(mainAnchor, std::move(work), Qt::QueuedConnection);
  };
  hooks.postToWatch = [watchAnchor](StallMonitor::Work work) {
    QMetaObject::invokeMethod(watchAnchor, std::move(work), Qt::QueuedConnection);
  };
  hooks.context = [] { return context(AppModel::shared()); };
  hooks.profile = &StallWatch::launchProfiler;
  // Lives as long as the process; the thread stops when the application quits.
  auto* monitor = new StallMonitor(*path, std::move(hooks));

  QObject::connect(thread, &QThread::started, watchAnchor, [watchAnchor, monitor] {
    // Created inside the started handler, on the watch thread, since a QTimer must be started from
    // the thread it lives in.
    auto* timer = new QTimer(watchAnchor);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, watchAnchor, [monitor] { monitor->tick(); });
    QTimer::singleShot(1000, Qt::PreciseTimer, watchAnchor, [timer, monitor] {
      monitor->tick();
      timer->start();
    });
  });
  // The QThread object lives in the thread that created it, so this runs there and wait() does not
  // wait on itself.
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, thread, [thread] {
    thread->quit();
    thread->wait();
  });
  thread->start();
}

}  // namespace quillbay
