#include "Quillbay/model/registered_defaults.h"

#include <map>

namespace quillbay::RegisteredDefaults {

namespace {

std::map<std::string, nlohmann::json, std::less<>>& registered() {
  // Built on the first call, so a registration made during static initialisation still finds a
  // ready map.
  static std::map<std::string, nlohmann::json, std::less<>> values;
  return values;
}

}  // namespace

void set(const std::string& key, nlohmann::json value) {
  registered()[key] = std::move(value);
}

void clear() {
  registered().clear();
}

std::optional<nlohmann::json> lookup(const platform::DefaultsStore& defaults,
                                     std::string_view key) {
  if (auto stored = defaults.object(key)) return stored;
  auto found = registered().find(key);
  if (found == registered().end()) return std::nullopt;
  return found->second;
}

}  // namespace quillbay::RegisteredDefaults
