// The note of a removal that changed nothing on disk: its line in the activity log and, when
// it has one, a 4-second alert on the pill, both in the services' words. Main thread only.
#pragma once

#include "Quillbay/model/activity_log.h"
#include "Quillbay/model/core_services.h"
#include "Quillbay/model/pill.h"

namespace quillbay {

inline void tellNothingChanged(ActivityLog* log, Pill& pill, const NothingChanged& said) {
  if (log) log->add(ActivityEntry::Kind::info, said.line);
  if (!said.title.empty()) pill.flash(PillActivity::alert(said.title, said.detail), 4);
}

}  // namespace quillbay
