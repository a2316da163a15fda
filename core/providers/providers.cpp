/*
 * Turns a provider id into a new object of the class that serves it and hands the caller its
 * ownership. lookup() offers that function as a plain value, and scanContext() stores it in the
 * context, through which code holding only the context can reach the providers. Some ids share a
 * class and differ just in the mode given to its constructor.
 */
#include "core/providers/providers.h"

#include "core/platform/paths.h"
#include "core/providers/conda_provider.h"
#include "core/providers/docker_provider.h"
#include "core/providers/homebrew_provider.h"
#include "core/providers/local_models_provider.h"
#include "core/providers/orphan_agent_sessions_provider.h"
#include "core/providers/orphan_app_data_provider.h"
#include "core/providers/pnpm_provider.h"
#include "core/providers/podman_provider.h"
#include "core/providers/simulator_provider.h"
#include "core/providers/unavailable_provider.h"
#include "core/providers/worktrees_provider.h"

namespace quillbay::Providers {

// The one table from a recipe's provider id to its integration.
std::unique_ptr<CleanupProvider> provider(ProviderID id) {
  // There is no default label, so a compiler that checks enumerations can point out a new id that
  // has no case here.
  switch (id) {
    case ProviderID::docker:
      return std::make_unique<DockerProvider>(DockerProvider::Mode::leftovers);
    case ProviderID::dockerImages:
      return std::make_unique<DockerProvider>(DockerProvider::Mode::images);
    case ProviderID::podman:
      return std::make_unique<PodmanProvider>();
    // The modes of the two simulator ids must not be swapped: unavailable deletes devices from the
    // system, while erase empties available ones and keeps them.
    case ProviderID::unavailableSimulators:
      return std::make_unique<SimulatorProvider>(SimulatorProvider::Mode::unavailable);
    case ProviderID::simulatorData:
      return std::make_unique<SimulatorProvider>(SimulatorProvider::Mode::erase);
    case ProviderID::conda:
      return std::make_unique<CondaProvider>();
    case ProviderID::homebrew:
      return std::make_unique<HomebrewProvider>();
    case ProviderID::pnpm:
      return std::make_unique<PnpmProvider>();
    case ProviderID::orphanAgentSessions:
      return std::make_unique<OrphanAgentSessionsProvider>();
    case ProviderID::orphanAppData:
      return std::make_unique<OrphanAppDataProvider>();
    case ProviderID::localModels:
      return std::make_unique<LocalModelsProvider>();
    case ProviderID::worktrees:
      return std::make_unique<WorktreesProvider>();
  }
  // Only reached for a value outside the enumeration.
  return std::make_unique<UnavailableProvider>();
}

ProviderLookup lookup() {
  // A pointer to a free function captures nothing, so the lookup stays valid wherever the context
  // is copied.
  return &provider;
}

ScanContext scanContext(Date now) {
  ScanContext context = ScanContext::makeDeferred(platform::homeFolder().string(), now);
  // makeDeferred is given only the home folder and the time, so the lookup has to be connected
  // before the context is handed out.
  context.providers = lookup();
  return context;
}

}  // namespace quillbay::Providers
