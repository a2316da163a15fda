// The rules of one finding row on the cleanup and AI pages: the subtitle (who blocks it,
// else what it is), the size block ("All kept", "up to "), the three explainers, the Quit
// buttons of its blocking applications, how many items are listed and the "and N more"
// line, its tick state against the shared selection, and the texts of each item line. Pure;
// any thread.
#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/platform/dates.h"
#include "core/vocabulary/recipe.h"

namespace quillbay {

// "Quit A and B to clean this" when guards block it (every guard named); else the
// recipe's "what", followed by " · " and the skipped note when there is one.
QString findingSubtitle(const Finding& finding);

struct FindingSizeBlock {
  bool allKept = false;  // no items but kept ones: the big line is "All kept"
  QString figure;        // "All kept", or "up to 1.2 GB" / "1.2 GB"
  QString caption;       // "3 kept", or "2 items · 1 kept"
};

FindingSizeBlock findingSizeBlock(const Finding& finding);

enum class ExplainerTint { accent, secondary };

struct Explainer {
  QString symbol;
  QString title;
  QString text;
  ExplainerTint tint = ExplainerTint::secondary;

  bool operator==(const Explainer&) const = default;
};

// Why it's safe, what it costs, and how it is removed.
std::array<Explainer, 3> findingExplainers(const Recipe& recipe);
// What a deleting recipe's third explainer says: caches for a safe recipe, gone for good
// for one to check first.
QString removedRightAwayText(const Recipe& recipe);

struct QuitButton {
  QString title;         // "Quit " and the display name
  std::string bundleID;  // handed to the quit action

  bool operator==(const QuitButton&) const = default;
};

// One button per bundle-identifier guard, in the guards' order; process guards get none.
std::vector<QuitButton> quitButtons(const Finding& finding);

inline constexpr std::size_t maxListedItems = 60;

// How many item lines the expanded row builds: at most 60.
std::size_t listedItemCount(const Finding& finding);

// "and N more" when more than 60 items; nothing otherwise.
std::optional<QString> moreItemsText(const Finding& finding);

// True when every item is ticked, false when none is (also without items), nothing when
// only some are. Kept items play no part.
std::optional<bool> selectionState(const Finding& finding, const std::set<std::string>& selected);

// The recipe id items pass to "Why is this here?": only for the AI & agents category.
std::optional<std::string> whyRecipe(const Finding& finding);

// The texts of one item line inside an expanded finding: its name, its detail, its age
// relative to now (the platform's phrasing, future dates included), its size, and whether
// it offers "Show in Files".
struct ItemRowTexts {
  QString label;
  std::optional<QString> detail;  // nothing without a detail
  std::optional<QString> age;     // nothing without a modification date
  QString size;                   // "0 KB" for 0
  bool canReveal = false;         // the item has a location

  bool operator==(const ItemRowTexts&) const = default;
};

ItemRowTexts itemRowTexts(const FindingItem& item, Date now);

}  // namespace quillbay
