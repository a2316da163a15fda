/*
 * Works out which project and session an item or a stray belongs to by filling an attributor input
 * from the sessions group and the clock, then letting the attributor decide. The session reviews
 * get the same two attribution overloads as callbacks, so a review and a single lookup reach their
 * answers by one path. Only the search for holders leaves the calling thread, and no result is
 * cached here.
 */
#include "Quillbay/model/sessions_lookup.h"

#include "Quillbay/base/async.h"
#include "Quillbay/model/core_services.h"
#include "Quillbay/model/model_services.h"
#include "Quillbay/model/scan_state.h"
#include "Quillbay/model/sessions_state.h"

namespace quillbay {

// Runs in two passes: the first finds the project through the index, the second takes that project
// and its reason as input and looks for the session.
Attribution SessionsLookup::attribution(const FindingItem& item, const std::string& recipe) const {
  const auto& sessions = sessions_;
  auto found = Attributor::attribute(item, recipe, sessions.projectIndex());
  // An unresolved "~" folder names no folder a session could have worked in.
  if (found.project && found.project->starts_with("~")) found.project.reset();
  Attributor::Input input;
  if (item.url) input.path = *item.url;
  input.source = recipe;
  input.modified = item.modified;
  input.project = found.project;
  input.projectWhy = found.why;
  input.sessions = sessions.sessions();
  input.now = clockNow(services_.core);
  return Attributor::attribute(input);
}

std::optional<Attribution> SessionsLookup::attribution(const std::string& recipe,
                                                       const std::string& itemId) const {
  // A finding of the recipe without the item doesn't end the search, so a later finding of the
  // same recipe is still looked through. Listed items come before kept ones.
  for (const auto& finding : scan_.findings()) {
    if (finding.recipe.id != recipe) continue;
    for (const auto* list : {&finding.items, &finding.kept}) {
      for (const auto& item : *list) {
        if (item.id == itemId) return attribution(item, recipe);
      }
    }
  }
  return std::nullopt;
}

Attribution SessionsLookup::attribution(const StrayProcess& stray) const {
  const auto& sessions = sessions_;
  Attributor::Input input;
  input.source = "strays";
  input.sessions = sessions.sessions();
  // The system reuses pids, so the start time goes along to tell this process from an earlier one
  // with the same number.
  input.process = Attributor::ProcessStart{stray.pid, stray.started};
  input.now = clockNow(services_.core);
  return Attributor::attribute(input);
}

std::vector<SessionReview> SessionsLookup::sessionReviews() const {
  const auto& sessions = sessions_;
  Date now = clockNow(services_.core);
  return SessionReviewBuilder::build(
      sessions.sessions(), scan_.findings(), sessions.strays(),
      [this](const FindingItem& item, const std::string& recipe) {
        return attribution(item, recipe);
      },
      [this](const StrayProcess& stray) { return attribution(stray); }, kReviewWindowDays,
      sessions.liveProcesses(), now);
}

std::vector<Attributor::Holder> SessionsLookup::demoHolders(
    std::string path, const std::vector<StrayProcess>& strays,
    const std::vector<SessionRecord::Proc>& live) {
  // Shortens the /private spelling macOS has for folders such as /tmp: "/private/tmp/a" becomes
  // "/tmp/a". A command that uses the long spelling still matches below, because it contains the
  // short one.
  for (auto at = path.find("/private/"); at != std::string::npos; at = path.find("/private/", at)) {
    path.replace(at, 9, "/");
    at += 1;
  }
  std::vector<Attributor::Holder> found;
  for (const auto& stray : strays) {
    if (stray.command.find(path) != std::string::npos) found.push_back({stray.pid, stray.title()});
  }
  for (const auto& proc : live) {
    if (proc.command.find(path) != std::string::npos) {
      found.push_back({proc.pid, StrayProcess::executableName(proc.command)});
    }
  }
  return found;
}

void SessionsLookup::holders(const std::string& path, QObject* context,
                             std::function<void(std::vector<Attributor::Holder>)> done) const {
  auto* services = services_.core;
  // `done` is not called at all in this case, so a caller must not wait for it.
  if (!services) return;
  // The path and the strays are copied into the job, so the pool doesn't read the group's fields.
  Async::run(
      context,
      [services, path, strays = sessions_.strays()] {
        return services->holders(path, strays);
      },
      std::move(done));
}

}  // namespace quillbay
