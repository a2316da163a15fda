// The duplicates tab's rules: which state it shows, the summary and the trash button's
// texts, how many groups become rows and the captions of a group and of one copy; the ticks
// themselves are the model's (duplicate_ticks.h). Pure functions of plain values
// (selections are sets of copy paths); any thread.
#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Quillbay/base/phase.h"
#include "Quillbay/model/duplicate_ticks.h"
#include "core/disk/duplicate_group.h"

namespace quillbay {

// At most this many groups are built as rows; the summary still covers every group.
inline constexpr std::size_t kMaxShownDuplicateGroups = 300;

// The tab's enum, declared once: the rules decide it and QML reads it by the view model's
// name (DuplicatesViewModel.Groups).
namespace DuplicatesTab {
Q_NAMESPACE

// What the tab shows.
enum class Face { Introduction, Searching, None, Groups };
Q_ENUM_NS(Face)

}  // namespace DuplicatesTab

// Groups first (also while a new search runs), then a running search, then a finished one
// that found nothing, else the introduction.
DuplicatesTab::Face duplicatesContent(const std::vector<DuplicateGroup>& groups,
                                      const Phase& phase);

// min(groups, 300).
std::size_t shownDuplicateGroupCount(std::size_t groupCount);

// "3 groups · 20 MB in extra copies": every group counted and summed, "group" for exactly 1.
QString duplicatesSummary(const std::vector<DuplicateGroup>& groups);

// "Move 20 MB to Trash"; the button is enabled only while something is ticked.
QString trashDuplicatesTitle(std::int64_t selectedBytes);
bool trashDuplicatesEnabled(const std::set<std::string>& selection);

// "3 copies of 10 MB", then " · some are clones sharing space" when a copy is a clone.
QString duplicateGroupCaption(const DuplicateGroup& group);
// "oldest · " for the first copy (position 0) only, the modification date ("Mar 14, 2025"),
// then " · clone" for a copy that may share its blocks.
QString duplicateCopyCaption(const DuplicateFile& file, std::size_t position);

}  // namespace quillbay
