// The space page's rules: which tab a stored text means, which folder the map shows for a
// stored path, the summary line, the breadcrumb's titles and the children list's bars and
// chips. Pure functions of plain values; any thread.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/disk/deep_scan_types.h"

namespace quillbay {

enum class SpaceTab { map, files, dups };

// "Map", "Largest files", "Duplicates": the segment title and the stored value.
QString spaceTabTitle(SpaceTab tab);
// The tab whose title is `text`; any other text means the map.
SpaceTab spaceTabFromText(const QString& text);

// Steps from `root` into the child with each path of `spacePath` in turn and stops at the
// first path no child has: the deepest opened folder that still exists.
const SpaceNode& shownSpaceNode(const SpaceNode& root, const std::vector<std::string>& spacePath);

// "12,345 files measured in 8 s · real disk usage" (grouped in the current locale).
QString spaceSummary(std::int64_t files, double durationSeconds);

// The breadcrumb button of one opened path: its last component, verbatim.
QString breadcrumbTitle(const std::string& path);
// The first k + 1 paths: where the breadcrumb button at position k leads.
std::vector<std::string> breadcrumbTarget(const std::vector<std::string>& spacePath, std::size_t k);

// A child's bar: child bytes ÷ max(folder bytes, 1).
double childFraction(std::int64_t childBytes, std::int64_t folderBytes);
// "<size> clearable" from 268,435,456 bytes (2^28) up; none below.
std::optional<QString> childClearableChip(std::int64_t clearableBytes);

}  // namespace quillbay
