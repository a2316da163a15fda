// What the ticks over the findings add up to: the ticked bytes and the number of findings
// they lie in (actionable findings only), and the ticks "Select safe only" makes, as pure
// functions of the findings and the ticked item ids (any thread). The tick set keeps the
// same totals as the ticks change; these recount them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <string>

#include "core/vocabulary/recipe.h"

namespace quillbay {

// How many of a group's items are ticked.
enum class TickState { none, some, all };

// Sum of the ticked items' bytes over actionable findings (only the safe ones for
// `safeOnly`); held at the 64-bit limit.
std::int64_t selectedBytes(std::span<const Finding> findings,
                           const std::set<std::string>& selected, bool safeOnly = false);

// How many actionable findings hold at least one ticked item.
std::size_t selectedGroupCount(std::span<const Finding> findings,
                               const std::set<std::string>& selected);

// Every item id of the actionable safe findings, of every category; replaces the selection.
std::set<std::string> safeOnlySelection(std::span<const Finding> findings);

}  // namespace quillbay
