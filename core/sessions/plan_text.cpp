/*
 * Turns a finished plan into the JSON object an agent reads. planText walks the planned, kept and
 * unavailable entries in their given order, leaves each planned item to itemJSON, and moves the
 * three arrays into the outer object together with the link from openURL.
 */
#include "core/sessions/plan_text.h"

#include <nlohmann/json.hpp>

namespace quillbay::AgentHandoff {

namespace {

nlohmann::json textOrNull(const std::optional<std::string>& text) {
  // An absent text still yields a value, so its key stays in the object as null. Both branches are
  // wrapped because the conditional operator needs one common type.
  return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

}  // namespace

nlohmann::json itemJSON(const PlannedItem& entry) {
  const FindingItem& item = entry.item;
  return nlohmann::json{
      {"id", item.id},
      {"label", item.label},
      {"bytes", item.bytes},
      {"recipe", entry.recipe},
      {"path", item.url ? nlohmann::json(*item.url) : nlohmann::json(nullptr)},
      {"owner", entry.attribution.summary()},
      {"confidence", std::string(toString(entry.attribution.confidence))},
      {"why", entry.attribution.evidence},
  };
}

nlohmann::json planText(const PlanResult& result) {
  // Started as an explicit array: a default-constructed nlohmann value is null, so a plan without
  // items would otherwise give null instead of [].
  nlohmann::json items = nlohmann::json::array();
  for (const PlannedItem& entry : result.items) items.push_back(itemJSON(entry));
  nlohmann::json kept = nlohmann::json::array();
  for (const KeptItem& entry : result.kept) {
    // Each inner pair begins with a string, which makes nlohmann read the outer braces as one
    // object rather than as an array of arrays.
    kept.push_back({{"id", entry.item.id},
                    {"label", entry.item.label},
                    {"recipe", entry.recipe},
                    {"reason", entry.reason}});
  }
  nlohmann::json unavailable = nlohmann::json::array();
  for (const UnavailableRecipe& entry : result.unavailable) {
    unavailable.push_back({{"recipe", entry.recipe}, {"reason", entry.reason}});
  }
  return nlohmann::json{
      {"plan", result.plan.id},
      {"openURL", openURL(result.plan.id)},
      {"bytes", result.plan.totalBytes()},
      {"items", std::move(items)},
      {"kept", std::move(kept)},
      {"unavailable", std::move(unavailable)},
      {"next", std::string(kNextStep)},
      {"project", textOrNull(result.project)},
      {"session", textOrNull(result.session)},
  };
}

std::string openURL(std::string_view plan) {
  return "quillbay://plan/" + std::string(plan);
}

}  // namespace quillbay::AgentHandoff
