// What the why popovers and the session review ask of the sessions group: whose an item or a
// stray process is (attribution), the reviews of the recent sessions, and which processes hold
// a path right now. The attributions and reviews are built anew from the group's fields at
// every call; the holders are read on the app's pool. Main thread only.
#pragma once

#include <QObject>
#include <functional>
#include <string>
#include <vector>

#include "core/scan/stray_processes.h"
#include "core/sessions/attributor.h"
#include "core/sessions/live_agents.h"
#include "core/sessions/session_review.h"
#include "core/vocabulary/recipe.h"

namespace quillbay {

class ScanState;
class SessionsState;
struct ModelServices;

class SessionsLookup {
 public:
  // Sessions that ended longer ago than this are not reviewed.
  static constexpr double kReviewWindowDays = 7.0;

  SessionsLookup(const SessionsState& sessions, const ScanState& scan,
                 const ModelServices& services)
      : sessions_(sessions), scan_(scan), services_(services) {}

  // The item's project (a "~" folder dropped, its sentence kept) and session.
  Attribution attribution(const FindingItem& item, const std::string& recipe) const;
  // The same for the item `itemId` (listed or kept) of the scan's finding of `recipe`;
  // nothing when the scan holds no such item.
  std::optional<Attribution> attribution(const std::string& recipe,
                                         const std::string& itemId) const;
  // The stray's session, by its pid and start time.
  Attribution attribution(const StrayProcess& stray) const;
  // The reviews of the sessions running or ended within the window, as the core orders them.
  std::vector<SessionReview> sessionReviews() const;

  // The processes that hold `path`, read through the core services on the app's pool and
  // handed to `done` on the main thread while `context` lives; nothing before the start.
  void holders(const std::string& path, QObject* context,
               std::function<void(std::vector<Attributor::Holder>)> done) const;
  // The demo's answer: the listed strays and the demo agent processes whose command lines
  // name the path.
  static std::vector<Attributor::Holder> demoHolders(std::string path,
                                                     const std::vector<StrayProcess>& strays,
                                                     const std::vector<SessionRecord::Proc>& live);

 private:
  const SessionsState& sessions_;
  const ScanState& scan_;
  const ModelServices& services_;
};

}  // namespace quillbay
