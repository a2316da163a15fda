// PodmanProvider: the cleanup provider behind the Podman recipe. Its scan asks Podman's disk
// usage summary how much its unused images hold; its clean has Podman prune them. It keeps
// no state and caches nothing. Thread-safe; both operations block while `podman` runs.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/scan/scan_context.h"
#include "core/vocabulary/cleanup_provider.h"

namespace quillbay {

class PodmanProvider final : public CleanupProvider {
 public:
  // The format given to `podman system df` (one argument, a tab between the fields).
  static constexpr std::string_view kUsageFormat = "{{.Type}}\t{{.Reclaimable}}";

  PodmanProvider() = default;

  // The finding of `recipe`: one "Unused images" item when Podman reports reclaimable image
  // bytes, no item when it reports none. Unavailable with "Podman isn't installed.", or when
  // the usage command failed or timed out with "Podman's machine isn't running." where a
  // machine was set up (hasMachine) and "Podman couldn't report its disk use." for Podman
  // running natively. Never throws.
  Finding scan(const Recipe& recipe, const ScanContext& context) const override;

  // True when `podman machine init` left a machine folder in the context's home
  // ({XDG_CONFIG_HOME}/containers/podman/machine or ~/.local/share/containers/podman/machine).
  static bool hasMachine(const ScanContext& context);

  // Runs `podman image prune -af` once for all items (nothing for no items). When it fails,
  // every item fails with the command's standard error exactly as printed. Never throws.
  std::map<std::string, std::string> clean(
      const std::vector<FindingItem>& items, const ScanContext& context,
      const std::function<void(const std::string&)>& progress) const override;

  // The reclaimable bytes of the first row whose type reads "images" (case and surrounding
  // spaces ignored) in the usage output; 0 when there is none. Never fails.
  static std::int64_t reclaimableImageBytes(std::string_view output);
};

}  // namespace quillbay
