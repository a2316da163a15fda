/*
 * Words how many groups the selection touches and decides from the selected amount and the clean
 * phase whether reviewing may start.
 */
#include "Quillbay/views/components/tidy_bar_rules.h"

namespace quillbay {

QString selectedGroupsText(std::size_t groups) {
  return QStringLiteral("selected in ") + QString::number(groups) +
         (groups == 1 ? QStringLiteral(" group") : QStringLiteral(" groups"));
}

bool reviewTidyEnabled(std::int64_t selectedBytes, const Phase& cleanPhase) {
  return selectedBytes != 0 && !cleanPhase.isRunning();
}

}  // namespace quillbay
