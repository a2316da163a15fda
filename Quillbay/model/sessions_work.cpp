/*
 * Fills the sessions group: a refresh takes what it needs on the main thread, runs the slow read
 * on the pool, and stores the result back on the main thread through the group's setters. Asking a
 * stray to quit takes the same road and then schedules a new listing. Tidying a session stays on
 * the main thread and hands the chosen items to the clean sheet. The refreshes and the quit do
 * nothing until the services have started.
 */
#include "Quillbay/model/sessions_work.h"

#include <functional>

#include "Quillbay/base/async.h"
#include "Quillbay/model/activity_log.h"
#include "Quillbay/model/clean_review.h"
#include "Quillbay/model/clean_sheet_opener.h"
#include "Quillbay/model/clean_state.h"
#include "Quillbay/model/core_services.h"
#include "Quillbay/model/model_services.h"
#include "Quillbay/model/plan_handoff.h"
#include "Quillbay/model/scan_state.h"
#include "Quillbay/model/sessions_state.h"
#include "core/platform/hash_combine.h"

namespace quillbay {

namespace {

// In seconds. A process asked to quit needs a moment to exit, and a listing taken at once could
// still show it.
constexpr double kStrayRefreshDelay = 1.2;

}  // namespace

// The timer's callback holds `this`, so it must not fire after the object is gone. A handle of 0
// means no timer is waiting.
SessionsWork::~SessionsWork() {
  if (refreshTimer_) Scheduler::main().cancel(refreshTimer_);
}

void SessionsWork::refreshStrays() {
  if (!services_.started()) return;
  auto* services = services_.core;
  auto now = services->now();
  Async::run(
      &sessions_, [services, now] { return services->strayProcesses(now); },
      [this](std::vector<StrayProcess> found) { sessions_.setStrays(std::move(found)); });
}

std::string SessionsWork::quitMessage(const StrayProcesses::QuitResult& result,
                                      const std::string& title) {
  if (std::holds_alternative<StrayProcesses::Asked>(result)) return "Asked " + title + " to quit.";
  if (std::holds_alternative<StrayProcesses::AlreadyGone>(result)) {
    return title + " had already quit.";
  }
  if (std::holds_alternative<StrayProcesses::NotTheSameProcess>(result)) {
    return "That process ID now belongs to something else, so nothing was sent.";
  }
  // Failed is the only outcome expected here. A new kind of outcome needs its own branch above,
  // because std::get throws on any other alternative.
  return "Couldn't quit " + title + ": " + std::get<StrayProcesses::Failed>(result).message + ".";
}

void SessionsWork::quit(const StrayProcess& stray) {
  if (!services_.started()) return;
  auto* services = services_.core;
  Async::run(
      &sessions_, [services, stray] { return services->quitStray(stray); },
      [this, stray](const CoreServices::StrayQuit& quit) {
        auto& sessions = sessions_;
        if (quit.nothingChanged) {
          // Nothing was sent: the stray leaves the list as if it had quit, and nothing refreshes.
          auto left = sessions.strays();
          std::erase_if(left, [&](const StrayProcess& entry) { return entry.id() == stray.id(); });
          // Announced without comparing, then worded by the line the services gave instead of by
          // quitMessage.
          sessions.setStraysAlways(std::move(left));
          sessions.setStrayMessage(quit.nothingChanged->line);
          return;
        }
        const auto& result = quit.outcome;
        auto title = stray.title();
        sessions.setStrayMessage(quitMessage(result, title));
        // Only a request that was really sent goes into the activity log; the other outcomes show
        // just in the message.
        if (std::holds_alternative<StrayProcesses::Asked>(result) && services_.log) {
          services_.log->add(ActivityEntry::Kind::info,
                            "Asked " + title + " (pid " + std::to_string(stray.pid) + ") to quit");
        }
        // A second quit within the delay replaces the waiting timer, so a row of quits ends in one
        // listing, 1.2 s after the last answer.
        if (refreshTimer_) Scheduler::main().cancel(refreshTimer_);
        refreshTimer_ = Scheduler::main().after(kStrayRefreshDelay, [this] {
          // Cleared first, so that neither a later quit nor the destructor cancels a timer that
          // has already fired.
          refreshTimer_ = 0;
          refreshStrays();
        });
      });
}

void SessionsWork::refreshSessions() {
  if (!services_.started()) return;
  // Shared, not copied: the findings may hold 100,000 items.
  auto findings = scan_.sharedFindings();
  auto* services = services_.core;
  auto now = services->now();
  Async::run(
      &sessions_, [services, findings, now] { return services->readSessions(*findings, now); },
      [this](CoreServices::SessionsReading reading) {
        auto& sessions = sessions_;
        sessions.setSessions(std::move(reading.sessions));
        sessions.setProjectIndex(std::move(reading.index));
        sessions.setLiveProcesses(std::move(reading.live));
      });
}

void SessionsWork::refreshProjects() {
  if (!services_.started()) return;
  // This only starts the sessions read. The sessions and the groups land separately, in either
  // order.
  refreshSessions();
  auto findings = scan_.sharedFindings();
  auto* services = services_.core;
  // Two quick calls take numbers 1 and 2; when the result of 1 arrives the counter stands at 2, so
  // only the second result is stored.
  int generation = ++projectsGeneration_;
  Async::run(
      &sessions_, [services, findings] { return services->projectGroups(*findings); },
      [this, generation](std::vector<ProjectGroup> groups) {
        // A later refresh replaced this one: its result is dropped.
        if (generation != projectsGeneration_) return;
        sessions_.setAiProjects(std::move(groups));
      });
}

// Clears what an earlier plan or selection left before filling in its own. With nothing to tidy
// the pending selections are still replaced by the empty list, and the review stays as it is.
void SessionsWork::tidySession(const std::set<std::string>& ids) {
  plans_.cancelActivePlan();
  clean_.setPendingArtifacts({});
  auto pending = review_.pendingOf(ids, false);
  // Must be read before the move below, which leaves the list unspecified.
  bool any = !pending.empty();
  clean_.setPendingSelections(std::move(pending));
  if (!any) return;
  sessions_.setShowSessionReview(false);
  sheet_.open(true);
}

// Walks every listed item at each call. Kept items don't count, so a change among them alone gives
// the same value. Compare it only within one run of the app, since std::hash may give other values
// in the next.
std::size_t SessionsWork::findingsFingerprint() const {
  std::size_t seed = 0;
  for (const auto& finding : scan_.findings()) {
    platform::hashCombine(seed, std::hash<std::string>{}(finding.recipe.id));
    for (const auto& item : finding.items) {
      platform::hashCombine(seed, std::hash<std::string>{}(item.id));
      platform::hashCombine(seed, std::hash<std::int64_t>{}(item.bytes));
    }
  }
  return seed;
}

}  // namespace quillbay
