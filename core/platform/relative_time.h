// How far a date lies from now, as a person says it: "2 hours ago", "in 5 minutes". English,
// full unit names, always a number ("1 day ago", never "yesterday"). Pure function of its
// inputs and the TZ variable; thread-safe as long as nobody writes the environment meanwhile.
#pragma once

#include <string>

#include "core/platform/dates.h"

namespace quillbay::platform {

// The largest calendar unit that is not zero between `now` and `date`, counted from `now`
// in whole units of the local calendar (years, months, weeks, days, then hours, minutes and
// seconds), so 1 hour 59 minutes gives "1 hour ago" and a month is a calendar month (March 31
// back to February 28 is one). Dates in the past read "N units ago", later ones and equal
// ones "in N units" (equal dates give "in 0 seconds"). Fractions of a second are dropped.
std::string relativeTimeText(Date date, Date now);

}  // namespace quillbay::platform
