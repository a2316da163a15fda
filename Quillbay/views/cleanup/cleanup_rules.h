// The Leftovers & caches page's rules: the findings that pass the safety filter, the
// category sections (largest first, unmeasured findings left out) and the "Not measured"
// block, the list's flat rows, the filter's choices, and the page's state and header
// texts. Pure functions over the model's findings; sections name findings by their index in
// the given list. Any thread.
#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "Quillbay/base/phase.h"
#include "core/platform/dates.h"
#include "core/vocabulary/recipe.h"

namespace quillbay {

// The page's enums, declared once: the rules decide them, the view model hands them on and
// QML reads them by its name (CleanupViewModel.List, CleanupViewModel.Finding).
namespace CleanupPage {
Q_NAMESPACE

// What the page shows: findings win over a running scan; a running scan shows its progress;
// else the first run's empty state.
enum class Face { FirstRun, Progress, List };
Q_ENUM_NS(Face)

// One line of the list: a category's caption, a finding, the "Not measured" caption, a
// finding that could not be measured.
enum class RowKind { Section, Finding, NotMeasuredTitle, NotMeasured };
Q_ENUM_NS(RowKind)

}  // namespace CleanupPage

// The findings kept by the filter (none keeps all), in the model's order.
std::vector<std::size_t> visibleFindings(std::span<const Finding> findings,
                                         std::optional<Safety> filter);

// The visible findings of one category without an unavailable reason, largest total first;
// equal totals keep the model's order.
std::vector<std::size_t> sectionFindings(std::span<const Finding> findings,
                                         std::optional<Safety> filter, RecipeCategory category);

// The visible findings with an unavailable reason, in the model's order, whatever their
// category.
std::vector<std::size_t> notMeasuredFindings(std::span<const Finding> findings,
                                             std::optional<Safety> filter);

struct CleanupSection {
  RecipeCategory category = RecipeCategory::ai;
  QString title;  // "AI & agents" …
  std::vector<std::size_t> rows;
};

// One section per category in the categories' order; a category without rows gives none.
std::vector<CleanupSection> cleanupSections(std::span<const Finding> findings,
                                            std::optional<Safety> filter);

// One line of the page's list.
struct CleanupRow {
  CleanupPage::RowKind kind = CleanupPage::RowKind::Section;
  QString title;
  QString findingId;
  QString symbol;
  QString reason;
  int gap = 0;  // space above the line: 26 between blocks, 10 under a caption, 8 between rows

  bool operator==(const CleanupRow&) const = default;
};

// The list as flat rows: each section's caption and its findings, then the "Not measured"
// caption and its findings with their reasons.
std::vector<CleanupRow> cleanupRows(std::span<const Finding> findings,
                                    std::optional<Safety> filter);

// One choice of the safety filter above the list.
struct CleanupFilterChoice {
  QString title;                 // "All", "Safe", "Check first"
  std::optional<Safety> filter;  // none: every finding
  bool chosen = false;

  bool operator==(const CleanupFilterChoice&) const = default;
};

// The three choices in order, the one matching `current` chosen.
std::vector<CleanupFilterChoice> cleanupFilterChoices(std::optional<Safety> current);

// Findings win over a running scan; otherwise a running scan shows progress, else the
// first-run empty state.
CleanupPage::Face cleanupPageState(bool hasFindings, const Phase& scanPhase);

// "Measured <relative date> · sizes are what each item really takes on disk" after a
// finished scan; "Sizes are real disk usage, not file lengths" otherwise.
QString cleanupSubtitle(const Phase& scanPhase, Date now);

// The first-run message naming how many recipes the catalogue holds.
QString cleanupFirstRunMessage(std::size_t recipeCount);

// The progress bar's value: the phase's fraction, 0 without one.
double cleanupProgressValue(const Phase& scanPhase);

}  // namespace quillbay
