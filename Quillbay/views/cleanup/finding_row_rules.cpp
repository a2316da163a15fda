/*
 * Derives a finding row's wording, counts and tick state from the finding, its recipe and whatever
 * else is passed in. The functions keep no state, so callers may ask again at any time and in any
 * order. Some of them have to agree: listedItemCount and moreItemsText share the limit
 * maxListedItems, and findingExplainers leaves the wording for direct deletion to
 * removedRightAwayText.
 */
#include "Quillbay/views/cleanup/finding_row_rules.h"

#include <QStringList>
#include <algorithm>

#include "Quillbay/views/relative_date.h"
#include "Quillbay/views/view_text.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {
namespace {

// Adds a plain "s" for every count but 1: 0 gives "0 items", 1 gives "1 item". The noun must
// therefore form its plural that way.
QString countOf(std::size_t count, const char* singular) {
  return QString::number(count) + QLatin1Char(' ') + QLatin1String(singular) +
         (count == 1 ? QString() : QStringLiteral("s"));
}

}  // namespace

// Blocking guards take precedence over the description, and the skipped note is then left out too.
// Names are joined by " and " throughout, so three guards read "Quit A and B and C to clean this".
QString findingSubtitle(const Finding& finding) {
  if (!finding.blockedBy.empty()) {
    QStringList names;
    for (const RunningGuard& guard : finding.blockedBy) names << qtText(guard.displayName);
    return QStringLiteral("Quit ") + names.join(QStringLiteral(" and ")) +
           QStringLiteral(" to clean this");
  }
  QString subtitle = qtText(finding.recipe.what);
  if (finding.skippedNote) subtitle += QStringLiteral(" · ") + qtText(*finding.skippedNote);
  return subtitle;
}

FindingSizeBlock findingSizeBlock(const Finding& finding) {
  const QString kept = QString::number(finding.kept.size()) + QStringLiteral(" kept");
  // Both conditions matter: a finding with neither items nor kept ones isn't "All kept" and falls
  // through to a size and the caption "0 items".
  if (finding.items.empty() && !finding.kept.empty()) {
    return {true, QStringLiteral("All kept"), kept};
  }
  QString figure = qtText(ByteFormat::string(finding.totalBytes()));
  if (finding.recipe.sizeIsUpperBound) figure.prepend(QStringLiteral("up to "));
  QString caption = countOf(finding.items.size(), "item");
  // One item and two kept ones give "1 item · 2 kept"; without kept ones the caption stops after
  // the item count.
  if (!finding.kept.empty()) caption += QStringLiteral(" · ") + kept;
  return {false, figure, caption};
}

QString removedRightAwayText(const Recipe& recipe) {
  // Only safe recipes are caches; what is to be checked first (transcripts, model
  // downloads, the Trash) is nothing that rebuilds itself.
  if (recipe.safety == Safety::review) {
    return QStringLiteral(
        "Deleted directly and for good — nothing rebuilds it, and moving it to the Trash would "
        "free nothing.");
  }
  return QStringLiteral(
      "Caches are deleted directly — moving them to the Trash would free nothing.");
}

std::array<Explainer, 3> findingExplainers(const Recipe& recipe) {
  // Decides only the third explainer. Every method other than trash is described as removed right
  // away.
  const bool trash = recipe.method == RemovalMethod::trash;
  return {{
      {QStringLiteral("checkmark.shield"), QStringLiteral("Why it's safe"), qtText(recipe.whySafe),
       ExplainerTint::accent},
      {QStringLiteral("arrow.uturn.backward"), QStringLiteral("What it costs"), qtText(recipe.cost),
       ExplainerTint::secondary},
      trash ? Explainer{QStringLiteral("trash"), QStringLiteral("Moved to Trash"),
                        QStringLiteral("You can put it back from the Trash."),
                        ExplainerTint::secondary}
            : Explainer{QStringLiteral("bolt"), QStringLiteral("Removed right away"),
                        removedRightAwayText(recipe), ExplainerTint::secondary},
  }};
}

std::vector<QuitButton> quitButtons(const Finding& finding) {
  std::vector<QuitButton> out;
  for (const RunningGuard& guard : finding.blockedBy) {
    // Only for this kind is guard.value a bundle identifier that the quit action can use. Guards
    // of other kinds get no button but are still named in the subtitle.
    if (guard.kind != RunningGuard::Kind::bundleID) continue;
    out.push_back({QStringLiteral("Quit ") + qtText(guard.displayName), guard.value});
  }
  return out;
}

std::size_t listedItemCount(const Finding& finding) {
  return std::min(finding.items.size(), maxListedItems);
}

std::optional<QString> moreItemsText(const Finding& finding) {
  // Exactly 60 items give no line and 61 give "and 1 more". Returning here also keeps the unsigned
  // subtraction below from wrapping around.
  if (finding.items.size() <= maxListedItems) return std::nullopt;
  return QStringLiteral("and ") + QString::number(finding.items.size() - maxListedItems) +
         QStringLiteral(" more");
}

// Counts over all items of the finding, including those beyond the listed 60. Ids in the selection
// that belong to other findings have no effect.
std::optional<bool> selectionState(const Finding& finding, const std::set<std::string>& selected) {
  std::size_t ticked = 0;
  for (const FindingItem& item : finding.items) {
    if (selected.contains(item.id)) ++ticked;
  }
  // Must come before the comparison with the size: without items both numbers are 0, and the next
  // test would report an empty finding as fully ticked.
  if (ticked == 0) return false;
  if (ticked == finding.items.size()) return true;
  return std::nullopt;
}

std::optional<std::string> whyRecipe(const Finding& finding) {
  if (finding.recipe.category != RecipeCategory::ai) return std::nullopt;
  return finding.recipe.id;
}

ItemRowTexts itemRowTexts(const FindingItem& item, Date now) {
  ItemRowTexts texts;
  texts.label = QString::fromStdString(item.label);
  if (item.detail) texts.detail = QString::fromStdString(*item.detail);
  // Not clamped: an item dated in the future reads as the formatter words it.
  if (item.modified) texts.age = relativeDate(*item.modified, now);
  texts.size = QString::fromStdString(ByteFormat::string(item.bytes));
  // Tells only that the item carries a location; the disk isn't consulted.
  texts.canReveal = item.url.has_value();
  return texts;
}

}  // namespace quillbay
