// The provider factory: the one place that maps a ProviderID to the CleanupProvider that
// serves it. Every call makes a fresh provider value; nothing is cached. Thread-safe;
// tests can put a provider of their own in place of one ProviderID for a scope.
#pragma once

#include <functional>
#include <memory>

#include "core/providers/cleanup_provider.h"
#include "core/scan/recipe.h"

namespace quillbay::Providers {

// A fresh provider for `id`. Every ProviderID has one; never fails, never null.
std::unique_ptr<CleanupProvider> provider(ProviderID id);

using Maker = std::function<std::unique_ptr<CleanupProvider>()>;

// Makes provider(id) answer with `maker` for the lifetime of the object, then restores
// what was there before (overrides nest). Tests only; may be made while other threads ask.
class ScopedOverride {
 public:
  ScopedOverride(ProviderID id, Maker maker);
  ~ScopedOverride();
  ScopedOverride(const ScopedOverride&) = delete;
  ScopedOverride& operator=(const ScopedOverride&) = delete;

 private:
  ProviderID id_;
  Maker previous_;
};

}  // namespace quillbay::Providers
