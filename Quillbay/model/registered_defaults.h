// Values that stand in for absent user-defaults keys for the life of the process: they are
// never written to the defaults file and never override a stored value. Main thread only.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/platform/defaults.h"

namespace quillbay::RegisteredDefaults {

// Where the first status item starts until the user moves it.
inline constexpr const char* kStatusItemPositionKey = "NSStatusItem Preferred Position Item-0";

// Registers (or replaces) the stand-in value of `key`.
void set(const std::string& key, nlohmann::json value);
// Forgets every registration (tests).
void clear();
// The stored value of `key` in `defaults`, else its registered value, else nothing.
std::optional<nlohmann::json> lookup(const platform::DefaultsStore& defaults, std::string_view key);

}  // namespace quillbay::RegisteredDefaults
