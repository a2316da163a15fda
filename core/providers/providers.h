// The provider factory: the one place that maps a ProviderID to the CleanupProvider that
// serves it. Every call makes a fresh provider value; nothing is cached. Thread-safe. It is
// the ProviderLookup the tool puts in the scan context for the scanner and the cleaner.
#pragma once

#include <memory>

#include "core/scan/scan_context.h"
#include "core/vocabulary/cleanup_provider.h"
#include "core/vocabulary/recipe.h"

namespace quillbay::Providers {

// A fresh provider for `id`. Every ProviderID has one; never fails, never null.
std::unique_ptr<CleanupProvider> provider(ProviderID id);

// provider() as the lookup a ScanContext carries.
ProviderLookup lookup();

}  // namespace quillbay::Providers
