// The one relative-date text the pages show ("5 minutes ago", "in 2 days"): the platform's
// English formatter handed over as a QString. Pure; any thread that does not write TZ.
#pragma once

#include <QString>

#include "core/platform/dates.h"

namespace quillbay {

// How far `date` lies from `now`, in the largest whole calendar unit (see relativeTimeText);
// less than a second either way reads "just now".
QString relativeDate(Date date, Date now);

}  // namespace quillbay
