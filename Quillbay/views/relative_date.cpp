#include "Quillbay/views/relative_date.h"

#include "core/platform/relative_time.h"

namespace quillbay {

QString relativeDate(Date date, Date now) {
  return QString::fromStdString(platform::relativeTimeText(date, now));
}

}  // namespace quillbay
