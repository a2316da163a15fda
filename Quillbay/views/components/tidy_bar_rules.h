// The tidy bar's figures and rules over the one shared selection: the ticked bytes and the
// number of findings they lie in (actionable findings only), its "selected in N group(s)"
// line, when "Review & tidy" is enabled, and the selection "Select safe only" makes. Pure
// functions over the model's findings and ticked ids; any thread.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <string>

#include "Quillbay/base/phase.h"
#include "core/vocabulary/recipe.h"

namespace quillbay {

// Sum of the ticked items' bytes over actionable findings; held at the 64-bit limit.
std::int64_t selectedBytes(std::span<const Finding> findings,
                           const std::set<std::string>& selected);

// How many actionable findings hold at least one ticked item.
std::size_t selectedGroupCount(std::span<const Finding> findings,
                               const std::set<std::string>& selected);

// "selected in N group", "s" unless N is exactly 1 (0 reads plural).
QString selectedGroupsText(std::size_t groups);

// Enabled only with ticked bytes above 0 and no clean running.
bool reviewTidyEnabled(std::int64_t selectedBytes, const Phase& cleanPhase);

// Every item id of the actionable safe findings, of every category; replaces the selection.
std::set<std::string> safeOnlySelection(std::span<const Finding> findings);

}  // namespace quillbay
