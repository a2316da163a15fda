// The tidy bar's rules over the one shared selection: its "selected in N group(s)" line
// and when "Review & tidy" is enabled. The figures themselves are the model's tick totals
// (tick_totals.h). Pure functions; any thread.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

#include "Quillbay/base/phase.h"
#include "Quillbay/model/tick_totals.h"

namespace quillbay {

// "selected in N group", "s" unless N is exactly 1 (0 reads plural).
QString selectedGroupsText(std::size_t groups);

// Enabled only with ticked bytes above 0 and no clean running.
bool reviewTidyEnabled(std::int64_t selectedBytes, const Phase& cleanPhase);

}  // namespace quillbay
