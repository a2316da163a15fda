// The texts of one item line inside an expanded finding: its name, its detail, its age
// relative to now (the platform's phrasing, future dates included), its size, and whether
// it offers "Show in Files". Pure; any thread.
#pragma once

#include <QString>
#include <optional>

#include "core/platform/dates.h"
#include "core/vocabulary/recipe.h"

namespace quillbay {

struct ItemRowTexts {
  QString label;
  std::optional<QString> detail;  // nothing without a detail
  std::optional<QString> age;     // nothing without a modification date
  QString size;                   // "0 KB" for 0
  bool canReveal = false;         // the item has a location

  bool operator==(const ItemRowTexts&) const = default;
};

ItemRowTexts itemRowTexts(const FindingItem& item, Date now);

// The reveal button's tooltip and accessible name.
QString revealTitle();

}  // namespace quillbay
