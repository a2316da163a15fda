#include "Quillbay/views/relative_date.h"

#include <chrono>

#include "core/platform/relative_time.h"

namespace quillbay {

QString relativeDate(Date date, Date now) {
  // Under a second either way is the moment itself, never "in 0 seconds".
  const auto apart = date > now ? date - now : now - date;
  if (apart < std::chrono::seconds(1)) return QStringLiteral("just now");
  return QString::fromStdString(platform::relativeTimeText(date, now));
}

}  // namespace quillbay
