// The plan review sheet: the rows of an agent's plan held against a fresh scan, the rows left
// alone with their reasons, the ticks, the footer's total and the section title with the
// plan's age. Pure functions of the plan, its reconciliation and the ticked ids; any thread.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/clean/clean_plan.h"
#include "core/clean/plan_reconciliation.h"
#include "core/platform/dates.h"

namespace quillbay {

// One item the plan will remove, with its recipe.
struct PlanRow {
  FindingItem item;
  std::string recipe;

  bool operator==(const PlanRow&) const = default;
};

// The items of every selection, selection by selection, each in its order.
std::vector<PlanRow> planRows(const CleanPlan::Reconciled& reconciled);
// The safety of each recipe of the selections.
std::map<std::string, Safety> recipeSafety(const CleanPlan::Reconciled& reconciled);
// "safe" for a recipe known to be safe, "checkFirst" for review recipes and unknown ones.
QString planChipKind(const std::map<std::string, Safety>& safety, const std::string& recipe);
// The ticks a new review starts with: the items of the safe recipes' selections.
std::set<std::string> initialPlanTicks(const CleanPlan::Reconciled& reconciled);
// Flips one id.
std::set<std::string> togglePlanTick(std::set<std::string> ticked, const std::string& id);

// One planned item set aside, with the reason.
struct LeftAloneRow {
  std::string id;
  QString label;
  QString reason;

  bool operator==(const LeftAloneRow&) const = default;
};
// By id in plain text order; the label is the first planned item's of that id, else the id's
// last path component.
std::vector<LeftAloneRow> leftAloneRows(const CleanPlan& plan,
                                        const CleanPlan::Reconciled& reconciled);

// The rows the sheet lists: the planned items with their chip, attribution, size and tick,
// and the items set aside.
struct PlanItemRow {
  QString id;
  QString label;
  QString chipKind;
  QString attribution;
  QString sizeText;
  QString path;
  bool ticked = false;

  bool operator==(const PlanItemRow&) const = default;
};

struct PlanLeftAloneRow {
  QString id;
  QString label;
  QString reason;

  bool operator==(const PlanLeftAloneRow&) const = default;
};

// One row per plan row, in order; `attribution` gives a row's one-line attribution.
std::vector<PlanItemRow> planItemRows(const CleanPlan::Reconciled& reconciled,
                                      const std::set<std::string>& ticked,
                                      const std::function<QString(const PlanRow&)>& attribution);
// leftAloneRows as the sheet lists them.
std::vector<PlanLeftAloneRow> planLeftAloneRows(const CleanPlan& plan,
                                                const CleanPlan::Reconciled& reconciled);

// The bytes of the plan rows whose ids are ticked (other ticked ids add nothing), held at the
// 64-bit limit. The footer shows it only above 0.
std::int64_t planTotal(const CleanPlan::Reconciled& reconciled,
                       const std::set<std::string>& ticked);
// "Review & tidy" is enabled while any id is ticked, whether or not it matches a row.
bool planApproveEnabled(const std::set<std::string>& ticked);

// "JUST NOW" below 60 s, else the relative date upper-cased ("5 MINUTES AGO").
QString planAgeText(Date created, Date now);
// "PLAN <ID> · MADE <age>".
QString planSectionTitle(const CleanPlan& plan, Date now);
// "Checking plan <id> against your computer right now…"; the id empty when none is loading.
QString planLoadingText(const std::optional<std::string>& loading);

}  // namespace quillbay
