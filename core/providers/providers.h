// The provider factory: the one place that maps a ProviderID to the CleanupProvider that
// serves it. Every call makes a fresh provider value; nothing is cached. Thread-safe. It is
// the ProviderLookup that scanContext() puts in the context the tool and the application
// hand to the scanner and the cleaner.
#pragma once

#include <memory>

#include "core/platform/dates.h"
#include "core/scan/scan_context.h"
#include "core/vocabulary/cleanup_provider.h"
#include "core/vocabulary/recipe.h"

namespace quillbay::Providers {

// A fresh provider for `id`. Every ProviderID has one; never fails, never null.
std::unique_ptr<CleanupProvider> provider(ProviderID id);

// provider() as the lookup a ScanContext carries.
ProviderLookup lookup();

// The context every real scan and clean starts from, in the tool and the application alike:
// the user's home folder, `now`, and lookup() connected; the running applications are read
// when first asked for (ScanContext::makeDeferred). Never fails.
ScanContext scanContext(Date now);

}  // namespace quillbay::Providers
