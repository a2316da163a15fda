// The AI workspace's data: stray processes and asking one to quit, the recorded and
// inferred sessions with their live processes and the project index, the findings grouped
// by project, and tidying a session review through the clean sheet. Main thread; the
// listings and the signal run on the app's pool through the core services, and nothing reaches
// them before the model started.
#pragma once

#include <cstddef>
#include <set>
#include <string>

#include "Quillbay/base/scheduler.h"
#include "core/scan/stray_processes.h"

namespace quillbay {

class CleanReview;
class CleanSheetOpener;
class CleanState;
class PlanHandoff;
class ScanState;
class SessionsState;
struct ModelServices;

class SessionsWork {
 public:
  // A tidy takes its pending lists from `review` and opens `sheet` on them; `plans` drops an
  // active plan before it.
  SessionsWork(SessionsState& sessions, const ScanState& scan, CleanState& clean,
               const CleanReview& review, PlanHandoff& plans, CleanSheetOpener& sheet,
               const ModelServices& services)
      : sessions_(sessions),
        scan_(scan),
        clean_(clean),
        review_(review),
        plans_(plans),
        sheet_(sheet),
        services_(services) {}
  ~SessionsWork();
  SessionsWork(const SessionsWork&) = delete;
  SessionsWork& operator=(const SessionsWork&) = delete;

  void refreshStrays();
  // Asks the stray to quit (SIGTERM, only to the user's own process whose start still
  // matches), words the outcome into strayMessage and lists the strays again 1.2 s later.
  void quit(const StrayProcess& stray);
  void refreshSessions();
  void refreshProjects();
  // The ticked items of the actionable findings become the pending selections; the clean
  // sheet opens 0.35 s later when there are any.
  void tidySession(const std::set<std::string>& ids);
  // Changes whenever a recipe, an item id or an item's size of the findings changes.
  std::size_t findingsFingerprint() const;

  // The strayMessage text of a quit's outcome.
  static std::string quitMessage(const StrayProcesses::QuitResult& result,
                                 const std::string& title);

 private:
  SessionsState& sessions_;
  const ScanState& scan_;
  CleanState& clean_;
  const CleanReview& review_;
  PlanHandoff& plans_;
  CleanSheetOpener& sheet_;
  const ModelServices& services_;
  Scheduler::Handle refreshTimer_ = 0;
  int projectsGeneration_ = 0;
};

}  // namespace quillbay
