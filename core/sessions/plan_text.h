// What an agent reads of its cleanup plan: one JSON object with the plan's id, link, total
// size, planned, kept and unavailable entries and the next step, and the link through which
// the user opens the plan in the application. Pure functions over values; thread-safe.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "core/sessions/agent_handoff.h"

namespace quillbay::AgentHandoff {

// The step the agent is told to take next.
inline constexpr std::string_view kNextStep =
    "Show the user the openURL (or call open_plan); nothing is removed until they approve it in "
    "Quillbay.";

// The plan object: "plan", "openURL", "bytes" (the saved plan's total), "items", "kept",
// "unavailable", "next", and "project" and "session" (null when absent). Byte counts are
// plain integers. Never fails.
nlohmann::json planText(const PlanResult& result);

// One planned item: "id", "label", "bytes", "recipe", "path" (null without a location),
// "owner" (the attribution's summary), "confidence" (its case name) and "why" (its evidence).
nlohmann::json itemJSON(const PlannedItem& entry);

// "quillbay://plan/" followed by the id, unchanged.
std::string openURL(std::string_view plan);

}  // namespace quillbay::AgentHandoff
