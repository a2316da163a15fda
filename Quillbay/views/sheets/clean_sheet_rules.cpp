/*
 * Decides what the clean sheet says before, during and after a clean. Pending selections of either
 * type go through one template that builds a card from the recipe, and build-output folders get
 * their own fixed wording; actionsOf joins both into one list. The two byte totals are then summed
 * from those finished cards, so they agree with what the cards show. After the clean, the figures,
 * failure list, title and mood are worked out from the report alone.
 */
#include "Quillbay/views/sheets/clean_sheet_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

#include "Quillbay/views/view_text.h"
#include "core/scan/item_labels.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {

namespace {

// Failures first, so a refusal of the same id never replaces its failure.
std::map<std::string, std::string> mergedFailures(const CleanReport& report) {
  std::map<std::string, std::string> merged = report.failures;
  // Insert leaves existing keys alone, so the order of these two steps is what lets a failure's
  // reason win; starting from the refusals would reverse it.
  merged.insert(report.refused.begin(), report.refused.end());
  return merged;
}

}  // namespace

CleanSheet::Face cleanSheetFace(const Phase& cleanPhase) {
  switch (cleanPhase.kind) {
    case Phase::Kind::idle:
      return CleanSheet::Face::Confirmation;
    case Phase::Kind::running:
      return CleanSheet::Face::Cleaning;
    case Phase::Kind::done:
      return CleanSheet::Face::Result;
  }
  // The switch has no default, which lets a compiler warn when a new kind is added without a case;
  // this return covers a value outside the enum.
  return CleanSheet::Face::Confirmation;
}

QString cleanPercentText(std::optional<double> progress) {
  // Infinity is turned away here too, so it shows no text instead of being clamped to 100%.
  if (!progress || !std::isfinite(*progress)) return {};
  // Truncating keeps "100%" from showing early, and floating point can cost a point: 0.29 * 100 is
  // just under 29 and reads "28%". Progress outside 0 to 1 is held at "0%" or "100%".
  const double percent = std::trunc(std::clamp(*progress, 0.0, 1.0) * 100);
  return QString::number(static_cast<int>(percent)) + QLatin1Char('%');
}

std::vector<ResultFigure> resultFigures(const CleanReport& report) {
  std::vector<ResultFigure> figures;
  figures.push_back({QStringLiteral("Removed"), bytesText(report.removed())});
  if (report.movedToTrash > 0) {
    figures.push_back({QStringLiteral("In the Trash"), bytesText(report.movedToTrash)});
  }
  // Taken from the report's own verified figure, not computed from the removed bytes, and listed
  // even when it is zero.
  figures.push_back({QStringLiteral("Free space changed"),
                     QString::fromStdString(ByteFormat::signedString(report.verified))});
  figures.push_back({QStringLiteral("Took"), tookText(report.duration)});
  return figures;
}

QString tookText(double seconds) {
  return QString::asprintf("%.1f s", seconds);
}

std::vector<FailureLine> failureLines(const CleanReport& report) {
  std::vector<FailureLine> lines;
  for (const auto& [id, reason] : mergedFailures(report)) {
    // The full id stays the row's key, since only the text is shortened.
    lines.push_back({id, QString::fromStdString(tildePathForDisplay(id)) + QStringLiteral(" — ") +
                             QString::fromStdString(reason)});
  }
  return lines;
}

std::optional<QString> failureTitle(const CleanReport& report) {
  // Counted as two lists, as the report keeps them; the cleaner never puts one id in both.
  const std::size_t count = report.failures.size() + report.refused.size();
  if (count == 0) return std::nullopt;
  return QString::number(count) +
         (count == 1 ? QStringLiteral(" item") : QStringLiteral(" items")) +
         QStringLiteral(" couldn't be removed");
}

QString resultFoxMood(const CleanReport& report) {
  const bool troubled = !report.failures.empty() || !report.refused.empty();
  // The comparison and the && bind tighter than the ?:, so "idle" needs both an estimate of zero
  // or less and at least one failure or refusal. A partly successful clean stays "happy".
  return report.estimated <= 0 && troubled ? QStringLiteral("idle") : QStringLiteral("happy");
}

namespace {

// The method decides first in both rules: what goes to the Trash always says so.
QString undoAnswer(const Recipe& recipe) {
  if (recipe.method == RemovalMethod::trash) {
    return QStringLiteral(
        "Yes — it goes to the Trash. Put Back from Home › What happened until you empty it.");
  }
  // What the user is asked to review (agent transcripts, model downloads, say) is nothing a
  // tool or an app rebuilds.
  if (recipe.safety == Safety::review) return QStringLiteral("No — removed right away, for good.");
  // Tested after the review check, so a provider recipe marked for review is not promised to be
  // re-creatable.
  if (std::holds_alternative<source::Provider>(recipe.source)) {
    return QStringLiteral("No — the tool removes it for good, but it's all re-creatable.");
  }
  return QStringLiteral("No — removed right away. It's data apps rebuild on their own.");
}

// The first match wins: a Docker recipe that goes to the Trash gets the Trash answer, and one
// whose size is an upper bound gets the Docker answer without the "up to" wording.
QString spaceAnswer(const Recipe& recipe) {
  if (recipe.method == RemovalMethod::trash) return QStringLiteral("When you empty the Trash.");
  if (recipe.id == "docker" || recipe.id == "docker.images") {
    return QStringLiteral(
        "Right away on Docker Engine; on Docker Desktop once its disk image is compacted, which "
        "Quillbay does right after.");
  }
  if (recipe.sizeIsUpperBound) {
    return QStringLiteral(
        "Right away — up to this amount (the tool decides what's really unused).");
  }
  return QStringLiteral("Right away.");
}

// Works for any selection type that has a recipe and a list of items, which keeps the cards of
// CleanSelection and PendingSelection identical.
template <class Selection>
CleanAction selectionAction(const Selection& selection) {
  const Recipe& recipe = selection.recipe;
  CleanAction action;
  action.id = qtText(recipe.id);
  action.symbol = qtText(recipe.symbol);
  action.title = qtText(recipe.title);
  // The count appears from two items on: three items add " · 3 items", while one or none leaves
  // the recipe's title bare.
  if (selection.items.size() >= 2) {
    action.title +=
        QStringLiteral(" · ") + QString::number(selection.items.size()) + QStringLiteral(" items");
  }
  for (const FindingItem& item : selection.items) {
    // Plain addition of signed 64-bit values would be undefined on overflow; the saturating sum
    // stops at the limit instead.
    action.bytes = addSaturated(action.bytes, item.bytes);
  }
  action.change = qtText(recipe.what);
  action.undo = undoAnswer(recipe);
  action.cost = qtText(recipe.cost);
  action.returns = spaceAnswer(recipe);
  // The same test opens undoAnswer and spaceAnswer, so the mark, both texts and the Trash total
  // agree. Change all three together.
  action.undoable = recipe.method == RemovalMethod::trash;
  return action;
}

template <class Selection>
std::vector<CleanAction> actionsOf(std::span<const Selection> selections,
                                   std::span<const Artifact> artifacts) {
  std::vector<CleanAction> out;
  out.reserve(selections.size() + artifacts.size());
  // Overload resolution picks the card builder by element type; the header declares those
  // overloads, so they can be defined further down.
  for (const Selection& selection : selections) out.push_back(cleanAction(selection));
  for (const Artifact& artifact : artifacts) out.push_back(cleanAction(artifact));
  return out;
}

}  // namespace

CleanAction cleanAction(const CleanSelection& selection) {
  return selectionAction(selection);
}

CleanAction cleanAction(const PendingSelection& selection) {
  return selectionAction(selection);
}

// Builds the card without a recipe. The path serves as the id, so two folders of the same kind in
// one project still have different ids though their titles match.
CleanAction cleanAction(const Artifact& artifact) {
  const QString project = qtText(artifact.projectName());
  const QString kind = qtText(artifact.kind.title);
  CleanAction action;
  action.id = qtText(artifact.path);
  action.symbol = qtText(artifact.kind.symbol);
  action.title = project + QStringLiteral(" · ") + kind;
  action.bytes = artifact.bytes;
  action.change = QStringLiteral("Removes the ") + kind + QStringLiteral(" folder inside ") +
                  project + QStringLiteral(". Source code is never touched.");
  action.undo = QStringLiteral("No — removed right away, but it's generated output.");
  action.cost = QStringLiteral("Comes back with: ") + qtText(artifact.kind.rebuild);
  action.returns = QStringLiteral("Right away.");
  // Keeps build output out of cleanTrashBytes, in line with the "removed right away" answer above.
  action.undoable = false;
  return action;
}

std::vector<CleanAction> cleanActions(std::span<const CleanSelection> selections,
                                      std::span<const Artifact> artifacts) {
  return actionsOf(selections, artifacts);
}

// Has its own name instead of overloading cleanActions, but gives the same order: selections
// first, then artifacts.
std::vector<CleanAction> pendingCleanActions(std::span<const PendingSelection> selections,
                                             std::span<const Artifact> artifacts) {
  return actionsOf(selections, artifacts);
}

std::int64_t cleanTotalBytes(std::span<const CleanAction> actions) {
  std::int64_t total = 0;
  for (const CleanAction& action : actions) total = addSaturated(total, action.bytes);
  return total;
}

std::int64_t cleanTrashBytes(std::span<const CleanAction> actions) {
  std::int64_t total = 0;
  for (const CleanAction& action : actions) {
    // With a 5-byte card bound for the Trash and a 3-byte one that isn't, this gives 5 where
    // cleanTotalBytes gives 8.
    if (action.undoable) total = addSaturated(total, action.bytes);
  }
  return total;
}

QString undoMarkHelp(bool undoable) {
  return undoable ? QStringLiteral("Can be put back") : QStringLiteral("Removed for good");
}

std::optional<QString> trashReassurance(std::int64_t trashBytes) {
  // A negative total is treated like zero, so the line never shows a size that isn't positive.
  if (trashBytes <= 0) return std::nullopt;
  return QString::fromStdString(ByteFormat::string(trashBytes)) +
         QStringLiteral(" goes to the Trash so you can put it back.");
}

}  // namespace quillbay
