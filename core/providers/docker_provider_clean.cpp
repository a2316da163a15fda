// DockerProvider::clean and the disk-image compaction that follows it on Docker Desktop. An
// item is acted on only when the engine that is active now is the one its token names and
// that engine listens on a local socket.
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>

#include "core/platform/shell.h"
#include "core/platform/text.h"
#include "core/providers/docker_provider.h"
#include "core/scan/path_standardize.h"

namespace quillbay {

namespace {

using platform::trimmed;

constexpr std::string_view kLocalScheme = "unix://";
constexpr std::string_view kVolumeKind = "volume:";
// Docker Desktop's engine socket, on a Mac and on Linux; other local engines (Docker Engine,
// Colima, OrbStack) keep theirs elsewhere.
constexpr std::string_view kDesktopSockets[] = {"/.docker/run/docker.sock",
                                                "/.docker/desktop/docker.sock"};

void report(const DockerProvider::Progress& progress, const std::string& text) {
  if (progress) progress(text);
}

}  // namespace

std::map<std::string, std::string> DockerProvider::clean(const std::vector<FindingItem>& items,
                                                         const ScanContext& /*context*/,
                                                         const Progress& progress) const {
  // The exit status is not looked at: a failed query prints no context and so no engine.
  const std::optional<Context> engine = parseContext(
      Shell::run("docker", {"context", "inspect", "--format", std::string(kContextFormat)}, 12)
          .out);
  std::map<std::string, std::string> failures;
  if (items.empty()) return failures;

  bool anyRemoved = false;
  for (const FindingItem& item : items) {
    const std::optional<TokenParts> parts =
        item.token ? tokenParts(*item.token) : std::optional<TokenParts>();
    if (!parts) {
      failures[item.id] = "Unrecognised item";
      continue;
    }
    if (!engine) {
      failures[item.id] = "Docker isn't reachable now — nothing was changed";
      continue;
    }
    if (parts->contextName != engine->name || parts->host != engine->host) {
      failures[item.id] =
          "Docker's active engine changed since the scan (now “" + engine->name + "”) — scan again";
      continue;
    }
    if (!engine->host.starts_with(kLocalScheme)) {
      failures[item.id] = "That Docker engine isn't on this computer — nothing was changed";
      continue;
    }

    std::vector<std::string> args = {"--context", engine->name};
    double timeout = 0;
    if (parts->kind == "images") {
      report(progress, "Removing unused Docker images");
      args.insert(args.end(), {"image", "prune", "-af"});
      timeout = 600;
    } else if (parts->kind == "buildcache") {
      report(progress, "Clearing Docker build cache");
      args.insert(args.end(), {"builder", "prune", "-af"});
      timeout = 600;
    } else if (parts->kind.starts_with(kVolumeKind)) {
      report(progress, "Removing orphaned builder cache");
      args.insert(args.end(), {"volume", "rm", parts->kind.substr(kVolumeKind.size())});
      timeout = 120;
    } else {
      failures[item.id] = "Unrecognised item";
      continue;
    }

    const Shell::Output result = Shell::run("docker", args, timeout);
    if (result.succeeded()) {
      anyRemoved = true;
    } else {
      failures[item.id] = trimmed(result.err);
    }
  }

  if (anyRemoved && engine && isDesktopEngine(*engine)) compactDiskImage(engine->name, progress);
  return failures;
}

bool DockerProvider::isDesktopEngine(const Context& engine) {
  if (!engine.host.starts_with(kLocalScheme)) return false;
  // A system-wide socket that links to Docker Desktop's counts as Docker Desktop's.
  const std::string socket = resolvingSymlinksInPath(engine.host.substr(kLocalScheme.size()));
  return std::any_of(std::begin(kDesktopSockets), std::end(kDesktopSockets),
                     [&](std::string_view own) { return socket.find(own) != std::string::npos; });
}

void DockerProvider::compactDiskImage(const std::string& contextName, const Progress& progress) {
  std::error_code error;
  if (!std::filesystem::exists(diskImagePath(), error)) return;
  report(progress, "Compacting Docker's disk image");

  const std::string image(kHelperImage);
  const bool helperPresent =
      Shell::run("docker", {"--context", contextName, "image", "inspect", image}, 15).succeeded();
  if (!helperPresent) report(progress, "Fetching a 4 MB helper image to compact Docker's disk");

  Shell::run("docker",
             {"--context", contextName, "run", "--rm", "--privileged", "--pid=host", image,
              "nsenter", "-t", "1", "-m", "-u", "-i", "-n", "fstrim", "-a"},
             helperPresent ? 180 : 120);
  // Leave the engine as we found it.
  if (!helperPresent) Shell::run("docker", {"--context", contextName, "rmi", image}, 30);
}

}  // namespace quillbay
