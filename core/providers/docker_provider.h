// DockerProvider: the cleanup provider behind the two Docker recipes. In mode leftovers it
// reports the build cache and the state volumes of builders that no longer exist; in mode
// images the images no container uses. It only ever works on this machine's own engine, and
// its clean checks that the engine is still the one the scan saw. A small immutable value;
// every function is thread-safe and blocks while `docker` runs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/scan/scan_context.h"
#include "core/vocabulary/cleanup_provider.h"

namespace quillbay {

class DockerProvider final : public CleanupProvider {
 public:
  enum class Mode { leftovers, images };

  // The active Docker context: its name and its endpoint host ("unix:///…/docker.sock").
  struct Context {
    std::string name;
    std::string host;
    bool operator==(const Context&) const = default;
  };

  // A builder cache volume that nothing uses any more.
  struct OrphanVolume {
    std::string name;        // "buildx_buildkit_<builder>_state"
    std::string builder;     // the builder's display name
    std::int64_t bytes = 0;  // as the engine reports it; 0 when unknown
    bool operator==(const OrphanVolume&) const = default;
  };

  // The three parts of an item token: "images", "buildcache" or "volume:<name>", then the
  // context name and host of the engine the scan talked to.
  struct TokenParts {
    std::string kind;
    std::string contextName;
    std::string host;
    bool operator==(const TokenParts&) const = default;
  };

  using Progress = std::function<void(const std::string&)>;

  // The image run privileged to trim Docker Desktop's disk. Pinned by digest so a retagged
  // image can never be what runs with those rights.
  static constexpr std::string_view kHelperImage =
      "alpine:3.20@sha256:d9e853e87e55526f6b2917df91a2115c36dd7c696a35be12163d44e6e2a4b6bc";

  // The format given to `docker context inspect` (one argument).
  static constexpr std::string_view kContextFormat = "{{.Name}}|{{.Endpoints.docker.Host}}";

  // The engine Docker's command-line tool talks to when nothing chooses one: no DOCKER_HOST
  // or DOCKER_CONTEXT in the environment and no current context in its config file
  // ($DOCKER_CONFIG/config.json, else <home>/.docker/config.json): context "default" at
  // unix:///var/run/docker.sock. Nothing when anything chooses, or when the config file
  // exists but cannot be read as a JSON object; the scan then asks `docker` itself.
  static std::optional<Context> unchosenDefaultContext(const std::filesystem::path& home);

  explicit DockerProvider(Mode mode) : mode_(mode) {}
  Mode mode() const { return mode_; }

  // The finding of `recipe`: in mode images the "Unused images" item, in mode leftovers the
  // "Build cache" item and one item per orphaned builder volume. A missing tool, an unknown
  // or remote engine, or a stopped engine is told in unavailableReason. The engine is asked
  // once per scan: both modes share the probe through the context's memo. Never throws.
  Finding scan(const Recipe& recipe, const ScanContext& context) const override;

  // Checks which engine is active (always, even for no items), then prunes images, prunes
  // the build cache or removes a volume as each item's token says, one after the other.
  // Returns the failures by item id: "Unrecognised item", the engine texts when the engine
  // is unreachable, changed or remote (nothing runs for such an item), or the tool's trimmed
  // standard error. When anything was removed on Docker Desktop's own engine, its disk
  // image is compacted afterwards (never a failure). The context is not read.
  std::map<std::string, std::string> clean(const std::vector<FindingItem>& items,
                                           const ScanContext& context,
                                           const Progress& progress) const override;

  // The context in the output of `docker context inspect --format kContextFormat`: trimmed,
  // then split at the first "|" into name and host (the host may hold further bars).
  // Nothing when either part is empty or the text begins or ends with a bar.
  static std::optional<Context> parseContext(std::string_view output);

  // Bytes of a size as Docker or Podman print it ("1.5GB", "512kB", "2.3GB (45%)"): the
  // first word, its unit in powers of 1000 (TB, GB, MB, kB, KB, B; case-sensitive), the
  // number truncated toward zero. 0 for anything unreadable; never fails.
  static std::int64_t parseSize(std::string_view text);

  // The parts of an item token, split at the first two bars with empty pieces dropped.
  // Nothing unless exactly three pieces come out.
  static std::optional<TokenParts> tokenParts(std::string_view token);

  // The state volumes of deleted builders on the engine of `contextName`, in listing order.
  // Empty when the volume listing fails or names no "buildx_buildkit_…_state" volume (then
  // nothing further runs). A failed size listing gives sizes of 0. Never fails.
  static std::vector<OrphanVolume> orphanedBuilderVolumes(const std::string& contextName);

  // The volume as an OrphanVolume when its builder is not named anywhere in `builders` (the
  // output of `docker buildx ls`) and a container listing succeeded and found no container
  // using it; nothing when it is in use, or when the container listing failed or timed out.
  static std::optional<OrphanVolume> volumeIsUnused(
      const std::string& volume, const std::string& builders, const std::string& contextName,
      const std::map<std::string, std::int64_t>& sizes);

  // Trims Docker Desktop's disk image with the privileged helper when the image file exists,
  // fetching the helper first when it is absent and removing it again afterwards. Reports
  // its steps through `progress` (may be empty); reports no failure.
  static void compactDiskImage(const std::string& contextName, const Progress& progress);

  // True when the engine is Docker Desktop's own: its socket (after links) is Desktop's on a
  // Mac or on Linux. A system engine (Docker Engine, Colima, OrbStack) is not.
  static bool isDesktopEngine(const Context& engine);

  // Docker Desktop's disk image below the process's home folder (not the scan context's): the
  // Mac's place, or Docker Desktop for Linux's (~/.docker/desktop/…) when only that exists.
  static std::filesystem::path diskImagePath();

 private:
  Mode mode_;
};

}  // namespace quillbay
