/*
 * Turns duplicate groups, the search phase and the selection into the tab's state and its texts.
 * Nothing is remembered between calls, so a caller must ask again whenever one of those inputs
 * changes.
 */
#include "Quillbay/views/space/duplicates_rules.h"

#include <algorithm>
#include <utility>

#include "Quillbay/base/qt_text.h"
#include "Quillbay/views/date_text.h"
#include "core/platform/dates.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {

DuplicatesTab::Face duplicatesContent(const std::vector<DuplicateGroup>& groups,
                                      const Phase& phase) {
  using Face = DuplicatesTab::Face;
  if (!groups.empty()) return Face::Groups;
  if (phase.isRunning()) return Face::Searching;
  if (phase.kind == Phase::Kind::done) return Face::None;
  // Reached with no groups and a phase that is neither running nor done.
  return Face::Introduction;
}

std::size_t shownDuplicateGroupCount(std::size_t groupCount) {
  // 450 groups give 300 rows, 12 groups give 12.
  return std::min(groupCount, kMaxShownDuplicateGroups);
}

QString duplicatesSummary(const std::vector<DuplicateGroup>& groups) {
  std::int64_t reclaimable = 0;
  // Each group adds what it can free: two groups with 10 MB and 5 MB reclaimable make 15 MB. An
  // empty list reads as "0 groups" with a zero sum.
  for (const DuplicateGroup& group : groups) reclaimable += group.reclaimable();
  return QString::number(groups.size()) + QStringLiteral(" group") +
         (groups.size() == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" · ") +
         qtText(ByteFormat::string(reclaimable)) + QStringLiteral(" in extra copies");
}

QString trashDuplicatesTitle(std::int64_t selectedBytes) {
  return QStringLiteral("Move ") + qtText(ByteFormat::string(selectedBytes)) +
         QStringLiteral(" to Trash");
}

bool trashDuplicatesEnabled(const std::set<std::string>& selection) {
  // The set is tested rather than the byte total, so a ticked copy of zero bytes still enables the
  // button.
  return !selection.empty();
}

QString duplicateGroupCaption(const DuplicateGroup& group) {
  QString caption = QString::number(group.files.size()) + QStringLiteral(" copies of ") +
                    qtText(ByteFormat::string(group.size));
  if (group.hasClones()) caption += QStringLiteral(" · some are clones sharing space");
  return caption;
}

QString duplicateCopyCaption(const DuplicateFile& file, std::size_t position) {
  // Position 0 is called the oldest without comparing dates, so the position must come from a list
  // already sorted oldest first.
  QString caption = position == 0 ? QStringLiteral("oldest · ") : QString();
  caption += dateText(file.modified);
  if (file.sharesBlocks) caption += QStringLiteral(" · clone");
  return caption;
}

}  // namespace quillbay
