// The stall watch: with "--stall-log" and a file, a thread of its own pings the main thread
// every 50 ms and logs each answer that came more than 0.25 s late, with the page and
// sheet on screen; a main thread stuck for over a second gets a stack profile (at most six
// per run). StallMonitor is the watch's logic apart from its thread and clock: its tick()
// and log steps run on the watch's thread, its heartbeat on the main thread, each reached
// only through the posting hooks, so the state needs no lock.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/platform/unique_fd.h"

namespace quillbay {

class AppModel;
struct LaunchOptions;

class StallMonitor {
 public:
  using Clock = std::chrono::steady_clock;
  using Work = std::function<void()>;

  struct Hooks {
    std::function<Clock::time_point()> now;
    // Runs work later on the main thread (the heartbeat) and on the watch's thread (the
    // log step).
    std::function<void(Work)> postToMain;
    std::function<void(Work)> postToWatch;
    // The context text; called on the main thread.
    std::function<std::string()> context;
    // Starts a profile of this process writing to the path; not waited for.
    std::function<void(const std::filesystem::path&)> profile;
  };

  // Empties or creates the log (a failure leaves the watch running without lines) and
  // notes the start time.
  StallMonitor(std::filesystem::path log, Hooks hooks);

  // One timer tick, on the watch's thread: sends the next ping when none is out; profiles
  // a ping that has been out for more than a second, once per stall.
  void tick();

  // The profile file of number n: "<log>.sample-<n>.txt".
  std::filesystem::path profilePath(int number) const;

 private:
  void heartbeat(Clock::time_point sent, Clock::time_point started);
  void log(double delay, const std::string& context, Clock::time_point sent,
           Clock::time_point started);

  std::filesystem::path logPath_;
  Hooks hooks_;
  platform::UniqueFd file_;
  Clock::time_point started_;
  Clock::time_point sent_;
  bool pending_ = false;
  // Profiles taken so far; negative while the stall in progress has had its profile.
  int profiles_ = 0;
};

class StallWatch {
 public:
  // Starts the watch on its own thread when the switches hold "--stall-log" with a path;
  // does nothing otherwise. Call once, on the main thread.
  static void start(const LaunchOptions& options);
  // The path of "--stall-log", made absolute; nothing without one.
  static std::optional<std::filesystem::path> logPath(const LaunchOptions& options);
  // The page on screen and whether a sheet is up: "<section> sheet=<true|false>".
  static std::string context(const AppModel& model);
  // One log line: "%.2f s  stall %.0f ms  %s\n" of the seconds since start, the delay in
  // milliseconds and the context.
  // Starts "eu-stack -p <our pid>" with its output in `path`, not waiting for it (the child
  // is reaped on a thread of its own); a launch error is ignored.
  static void launchProfiler(const std::filesystem::path& path);
  static std::string formatLine(double sinceStart, double delay, const std::string& context);
};

}  // namespace quillbay
