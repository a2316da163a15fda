// The harness's AI workspace, session, plan and why shots: the scrolled AI page and its By
// project view, the session review (and a running session), the demo plan's review, and the
// why popovers of a few demo items in shot windows of their own. Each function appends its
// steps to the script; what they photograph is decided when the steps run. Main thread only.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Quillbay/base/step_runner.h"
#include "core/clean/clean_plan.h"
#include "core/sessions/attributor.h"

namespace quillbay {

class AppModel;

namespace AIShots {

// After "4-ai", while there are strays: the page scrolled to its sections and By project.
void addWorkspaceShots(StepRunner& script, AppModel& model, const std::filesystem::path& folder);
// The session review, then the first running session's review when there is one; in demo
// mode the demo plan's review.
void addSessionAndPlanShots(StepRunner& script, AppModel& model,
                            const std::filesystem::path& folder);
// Demo mode only: the session reload, then one why popover per why entry.
void addWhyShots(StepRunner& script, AppModel& model, const std::filesystem::path& folder);

// The plan the demo agent would ask for: the planned items of the demo project, grouped by
// recipe in the findings' order, under a new id, created `now`.
CleanPlan demoPlan(const AppModel& model, Date now);

struct WhyEntry {
  Attribution attribution;
  std::optional<std::string> path;
};
// The AI items named by the three demo texts (one entry each), then the first stray.
std::vector<WhyEntry> whyEntries(const AppModel& model);

}  // namespace AIShots
}  // namespace quillbay
