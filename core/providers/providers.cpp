#include "core/providers/providers.h"

#include <array>
#include <cstddef>
#include <mutex>
#include <utility>

#include "core/providers/unavailable_provider.h"

namespace quillbay::Providers {

namespace {

// Test overrides, one slot per ProviderID; an empty slot means the built-in provider.
std::mutex overridesMutex;
std::array<Maker, 12> overrides;  // guarded by overridesMutex

std::size_t slot(ProviderID id) {
  return static_cast<std::size_t>(id);
}

// The built-in table. A provider that has a real integration replaces its line here; the
// switch has no default, so a new ProviderID without a line fails to compile cleanly.
std::unique_ptr<CleanupProvider> builtIn(ProviderID id) {
  switch (id) {
    case ProviderID::docker:
      return std::make_unique<UnavailableProvider>();
    case ProviderID::dockerImages:
      return std::make_unique<UnavailableProvider>();
    case ProviderID::podman:
      return std::make_unique<UnavailableProvider>();
    case ProviderID::unavailableSimulators:
      return std::make_unique<UnavailableProvider>();
    case ProviderID::simulatorData:
      return std::make_unique<UnavailableProvider>();
    case ProviderID::conda:
      return std::make_unique<UnavailableProvider>();
    case ProviderID::homebrew:
      return std::make_unique<UnavailableProvider>();
    case ProviderID::pnpm:
      return std::make_unique<UnavailableProvider>();
    case ProviderID::orphanAgentSessions:
      return std::make_unique<UnavailableProvider>();
    case ProviderID::orphanAppData:
      return std::make_unique<UnavailableProvider>();
    case ProviderID::localModels:
      return std::make_unique<UnavailableProvider>();
    case ProviderID::worktrees:
      return std::make_unique<UnavailableProvider>();
  }
  // Only reached for a value outside the enumeration.
  return std::make_unique<UnavailableProvider>();
}

}  // namespace

std::unique_ptr<CleanupProvider> provider(ProviderID id) {
  Maker maker;
  {
    std::lock_guard lock(overridesMutex);
    if (slot(id) < overrides.size()) maker = overrides[slot(id)];
  }
  if (maker) {
    if (auto made = maker()) return made;
  }
  return builtIn(id);
}

ScopedOverride::ScopedOverride(ProviderID id, Maker maker) : id_(id) {
  std::lock_guard lock(overridesMutex);
  previous_ = std::exchange(overrides.at(slot(id_)), std::move(maker));
}

ScopedOverride::~ScopedOverride() {
  std::lock_guard lock(overridesMutex);
  overrides.at(slot(id_)) = std::move(previous_);
}

}  // namespace quillbay::Providers
