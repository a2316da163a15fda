#include "Quillbay/model/sessions_work.h"

#include <functional>

#include "Quillbay/model/activity_log.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/base/async.h"
#include "Quillbay/model/core_services.h"
#include "core/platform/hash_combine.h"
#include "core/platform/paths.h"
#include "core/protection/demo_data.h"
#include "core/sessions/project_groups.h"
#include "core/sessions/session_inference.h"
#include "core/sessions/session_recorder.h"
#include "core/sessions/session_store.h"

namespace quillbay {

namespace {

constexpr double kStrayRefreshDelay = 1.2;
constexpr std::size_t kTranscriptLimit = 60;

struct SessionsLoad {
  std::vector<SessionRecord> sessions;
  ProjectAttribution::Index index;
  std::vector<SessionRecord::Proc> live;
};

}  // namespace

SessionsWork::~SessionsWork() {
  if (refreshTimer_) Scheduler::main().cancel(refreshTimer_);
}

void SessionsWork::refreshStrays() {
  auto& sessions = model_.sessions();
  if (AppModel::isDemo()) {
    if (sessions.strays().empty() && !sessions.strayMessage()) {
      sessions.setStrays(DemoData::strayProcesses());
    }
    return;
  }
  auto* services = model_.services();
  auto now = services->now();
  Async::run(
      &model_, [now] { return StrayProcesses::find(now); },
      [this](std::vector<StrayProcess> found) { model_.sessions().setStrays(std::move(found)); });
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
  return "Couldn't quit " + title + ": " + std::get<StrayProcesses::Failed>(result).message + ".";
}

void SessionsWork::quit(const StrayProcess& stray) {
  auto& sessions = model_.sessions();
  if (AppModel::isDemo()) {
    auto left = sessions.strays();
    std::erase_if(left, [&](const StrayProcess& entry) { return entry.id() == stray.id(); });
    sessions.setStraysAlways(std::move(left));
    sessions.setStrayMessage("Demo mode \u2014 nothing was quit.");
    return;
  }
  Async::run(
      &model_, [stray] { return StrayProcesses::quit(stray); },
      [this, stray](StrayProcesses::QuitResult result) {
        auto title = stray.title();
        model_.sessions().setStrayMessage(quitMessage(result, title));
        if (std::holds_alternative<StrayProcesses::Asked>(result) && model_.log()) {
          model_.log()->add(ActivityEntry::Kind::info,
                            "Asked " + title + " (pid " + std::to_string(stray.pid) + ") to quit");
        }
        if (refreshTimer_) Scheduler::main().cancel(refreshTimer_);
        refreshTimer_ = Scheduler::main().after(kStrayRefreshDelay, [this] {
          refreshTimer_ = 0;
          refreshStrays();
        });
      });
}

void SessionsWork::refreshSessions() {
  auto findings = model_.scan().findings();
  bool demo = AppModel::isDemo();
  auto now = model_.services()->now();
  Async::run(
      &model_,
      [findings, demo, now] {
        SessionsLoad load;
        if (demo) {
          load.sessions = DemoData::sessions();
          load.index = ProjectAttribution::Index(findings);
          load.live = DemoData::liveProcesses();
          return load;
        }
        auto home = platform::homeFolder().string();
        auto inferred = SessionInference::claudeSessions(home, now, kTranscriptLimit);
        auto codex = SessionInference::codexSessions(home, now, kTranscriptLimit);
        inferred.insert(inferred.end(), codex.begin(), codex.end());
        load.sessions = SessionInference::merge(SessionStore::all(), std::move(inferred));
        bool recordedRunning = std::any_of(
            load.sessions.begin(), load.sessions.end(), [](const SessionRecord& session) {
              return session.isRunning() && session.source == SessionRecord::Source::recorded;
            });
        if (recordedRunning) load.live = SessionRecorder::liveProcesses();
        load.index = ProjectAttribution::Index::build(home);
        return load;
      },
      [this](SessionsLoad load) {
        auto& sessions = model_.sessions();
        sessions.setSessions(std::move(load.sessions));
        sessions.setProjectIndex(std::move(load.index));
        sessions.setLiveProcesses(std::move(load.live));
      });
}

void SessionsWork::refreshProjects() {
  refreshSessions();
  auto findings = model_.scan().findings();
  bool demo = AppModel::isDemo();
  int generation = ++projectsGeneration_;
  Async::run(
      &model_,
      [findings, demo] {
        if (demo) return ProjectAttribution::groups(findings);
        return ProjectAttribution::groups(findings, platform::homeFolder().string());
      },
      [this, generation](std::vector<ProjectGroup> groups) {
        // A later refresh replaced this one: its result is dropped.
        if (generation != projectsGeneration_) return;
        model_.sessions().setAiProjects(std::move(groups));
      });
}

void SessionsWork::tidySession(const std::set<std::string>& ids) {
  model_.dropActivePlanBeforeReview();
  auto& clean = model_.clean();
  clean.setPendingArtifacts({});
  auto pending = model_.review().pendingOf(ids, false);
  bool any = !pending.empty();
  clean.setPendingSelections(std::move(pending));
  if (!any) return;
  model_.sessions().setShowSessionReview(false);
  model_.review().openSheet(true);
}

std::size_t SessionsWork::findingsFingerprint() const {
  std::size_t seed = 0;
  for (const auto& finding : model_.scan().findings()) {
    platform::hashCombine(seed, std::hash<std::string>{}(finding.recipe.id));
    for (const auto& item : finding.items) {
      platform::hashCombine(seed, std::hash<std::string>{}(item.id));
      platform::hashCombine(seed, std::hash<std::int64_t>{}(item.bytes));
    }
  }
  return seed;
}

}  // namespace quillbay
