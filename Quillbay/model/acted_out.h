// The note of a removal the demo's services only acted out: one info line in the activity log
// and a 4-second "Demo mode" alert on the pill. Main thread only.
#pragma once

#include <string>

#include "Quillbay/model/activity_log.h"
#include "Quillbay/model/pill.h"

namespace quillbay {

inline void tellActedOut(ActivityLog* log, Pill& pill, const std::string& what) {
  if (log) {
    log->add(ActivityEntry::Kind::info, "Demo mode \u2014 " + what + " (nothing on disk changed)");
  }
  pill.flash(IslandActivity::alert("Demo mode", what + " \u2014 nothing on disk changed"), 4);
}

}  // namespace quillbay
