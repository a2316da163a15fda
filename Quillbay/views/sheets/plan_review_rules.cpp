/*
 * Turns a reconciled plan and a set of ticked ids into the rows, total and texts of the review.
 * Selections are flattened into plan rows that carry their recipe id, which later finds the chip
 * through the safety map. Ticks are plain item ids passed in and handed back, so the caller owns
 * them and no state lives here. The richer row builders at the end are layered on the simpler ones
 * above them.
 */
#include "Quillbay/views/sheets/plan_review_rules.h"

#include <chrono>
#include <limits>

#include "Quillbay/base/qt_text.h"
#include "Quillbay/views/relative_date.h"
#include "Quillbay/views/view_text.h"
#include "core/platform/path_text.h"

namespace quillbay {
std::vector<PlanRow> planRows(const CleanPlan::Reconciled& reconciled) {
  std::vector<PlanRow> rows;
  for (const CleanSelection& selection : reconciled.selections) {
    for (const FindingItem& item : selection.items) rows.push_back({item, selection.recipe.id});
  }
  return rows;
}

std::map<std::string, Safety> recipeSafety(const CleanPlan::Reconciled& reconciled) {
  std::map<std::string, Safety> safety;
  for (const CleanSelection& selection : reconciled.selections) {
    // If two selections share a recipe id, the later one's safety stands for both.
    safety[selection.recipe.id] = selection.recipe.safety;
  }
  return safety;
}

QString planChipKind(const std::map<std::string, Safety>& safety, const std::string& recipe) {
  const auto known = safety.find(recipe);
  // An id missing from the map takes the cautious branch, so a recipe must be found and be safe to
  // get the safe chip.
  return known != safety.end() && known->second == Safety::safe ? QStringLiteral("safe")
                                                                : QStringLiteral("checkFirst");
}

std::set<std::string> initialPlanTicks(const CleanPlan::Reconciled& reconciled) {
  std::set<std::string> ticked;
  for (const CleanSelection& selection : reconciled.selections) {
    if (selection.recipe.safety != Safety::safe) continue;
    for (const FindingItem& item : selection.items) ticked.insert(item.id);
  }
  return ticked;
}

std::set<std::string> togglePlanTick(std::set<std::string> ticked, const std::string& id) {
  // erase returns how many ids it removed, so 0 means the id was not ticked. From {a, b}, flipping
  // b gives {a} and flipping c gives {a, b, c}.
  if (!ticked.erase(id)) ticked.insert(id);
  return ticked;
}

std::vector<LeftAloneRow> leftAloneRows(const CleanPlan& plan,
                                        const CleanPlan::Reconciled& reconciled) {
  std::vector<LeftAloneRow> rows;
  // The map already iterates by id in byte order.
  for (const auto& [id, reason] : reconciled.skipped) {
    // The label starts as the fallback from the id and is replaced only if a planned item matches.
    LeftAloneRow row{id, qtText(platform::lastComponent(id)), qtText(reason)};
    for (const CleanPlan::Item& item : plan.items) {
      if (item.id == id) {
        row.label = qtText(item.label);
        // Stopping here makes the first planned item win when several share an id.
        break;
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::int64_t planTotal(const CleanPlan::Reconciled& reconciled,
                       const std::set<std::string>& ticked) {
  std::int64_t total = 0;
  for (const CleanSelection& selection : reconciled.selections) {
    for (const FindingItem& item : selection.items) {
      // Walks the rows rather than the ticks, so an id on two rows counts both sizes and a ticked
      // id without a row counts nothing.
      if (ticked.contains(item.id)) total = addSaturated(total, item.bytes);
    }
  }
  return total;
}

bool planApproveEnabled(const std::set<std::string>& ticked) {
  return !ticked.empty();
}

QString planAgeText(Date created, Date now) {
  // A plan dated ahead of the clock is also "just now".
  if (addingSaturated(created, std::chrono::seconds(60)) > now) return QStringLiteral("JUST NOW");
  return relativeDate(created, now).toUpper();
}

QString planSectionTitle(const CleanPlan& plan, Date now) {
  return QStringLiteral("PLAN ") + qtText(plan.id).toUpper() + QStringLiteral(" · MADE ") +
         planAgeText(plan.created, now);
}

QString planLoadingText(const std::optional<std::string>& loading) {
  return QStringLiteral("Checking plan ") + qtText(loading.value_or(std::string())) +
         QStringLiteral(" against your computer right now…");
}

std::vector<PlanItemRow> planItemRows(const CleanPlan::Reconciled& reconciled,
                                      const std::set<std::string>& ticked,
                                      const std::function<QString(const PlanRow&)>& attribution) {
  // Built once before the loop, so each row's chip is a lookup and not another walk over the
  // selections.
  const auto safety = recipeSafety(reconciled);
  std::vector<PlanItemRow> rows;
  for (const auto& entry : planRows(reconciled)) {
    PlanItemRow row;
    row.id = qtText(entry.item.id);
    row.label = qtText(entry.item.label);
    row.chipKind = planChipKind(safety, entry.recipe);
    row.attribution = attribution(entry);
    row.sizeText = bytesText(entry.item.bytes);
    // An item without a url leaves path empty.
    if (entry.item.url) row.path = qtText(*entry.item.url);
    row.ticked = ticked.contains(entry.item.id);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<PlanLeftAloneRow> planLeftAloneRows(const CleanPlan& plan,
                                                const CleanPlan::Reconciled& reconciled) {
  std::vector<PlanLeftAloneRow> rows;
  for (const auto& entry : leftAloneRows(plan, reconciled)) {
    rows.push_back({qtText(entry.id), entry.label, entry.reason});
  }
  return rows;
}

}  // namespace quillbay
