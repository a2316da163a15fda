// DockerProvider::scan: makes sure the active engine is this machine's own and running, then
// turns its disk usage summary (and, for leftovers, the orphaned builder volumes) into items
// whose tokens name the engine the clean must find again.
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "core/platform/file_status.h"
#include "core/platform/json_util.h"
#include "core/platform/shell.h"
#include "core/platform/text.h"
#include "core/providers/docker_provider.h"
#include "core/scan/disk_usage.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {

namespace {

Finding unavailable(const Recipe& recipe, std::string reason) {
  return Finding(recipe, {}, {}, std::nullopt, std::move(reason));
}

// Appended to every detail when the engine is not one of Docker's usual local contexts.
std::string engineSuffix(const std::string& contextName) {
  if (contextName == "default" || contextName == "desktop-linux") return "";
  return " · engine “" + contextName + "”";
}

std::string engineTail(const DockerProvider::Context& context) {
  return "|" + context.name + "|" + context.host;
}

FindingItem tokenItem(std::string token, std::string label, std::string detail,
                      std::int64_t bytes) {
  return FindingItem::make(token, std::nullopt, std::move(label), std::move(detail), bytes,
                           std::nullopt, token);
}

// What both Docker recipes ask of the engine, asked once per scan.
struct EngineProbe {
  std::optional<std::string> unavailable;  // why there is nothing to measure
  std::optional<DockerProvider::Context> engine;
  std::string usage;  // `docker system df` lines
};

// Where a Unix-socket endpoint lives: the host without its "unix://".
bool socketIsThere(const std::string& host) {
  struct stat status {};
  const std::string path = host.substr(std::string_view("unix://").size());
  return platform::fileStatus(path, status) && S_ISSOCK(status.st_mode);
}

// The engine cannot be reached: what to say instead of its usage. Docker Desktop is started
// from its app; a system engine is a service, and its socket may be closed to this account.
std::string unreachableEngineReason(const DockerProvider::Context& engine, std::string_view error) {
  if (DockerProvider::isDesktopEngine(engine)) {
    // Allocated blocks, not the nominal length: the image file is sparse.
    const std::int64_t used = DiskUsage::measure(DockerProvider::diskImagePath()).allocated;
    std::string reason = "Start Docker Desktop to measure what's reclaimable.";
    if (used >= 1) reason += " Its disk image currently uses " + ByteFormat::string(used) + ".";
    return reason;
  }
  if (platform::lowercased(error).find("permission denied") != std::string::npos) {
    return "Your account may not use Docker's socket — add it to the “docker” group to measure "
           "what's reclaimable.";
  }
  return "Start Docker Engine (sudo systemctl start docker) to measure what's reclaimable.";
}

EngineProbe probeEngine(const std::string& home) {
  EngineProbe probe;
  if (!Shell::resolve("docker")) {
    probe.unavailable = "Docker isn't installed.";
    return probe;
  }
  // Asking `docker` which context is active costs a process start (tens of milliseconds);
  // when nothing chooses a context the answer is known, and when its socket is not there
  // the engine cannot be running, so an idle machine spawns nothing.
  if (auto known = DockerProvider::unchosenDefaultContext(home)) {
    probe.engine = std::move(known);
    if (!socketIsThere(probe.engine->host)) {
      probe.unavailable = unreachableEngineReason(*probe.engine, "");
      return probe;
    }
  } else {
    const Shell::Output inspect = Shell::run(
        "docker", {"context", "inspect", "--format", std::string(DockerProvider::kContextFormat)},
        12);
    probe.engine = DockerProvider::parseContext(inspect.out);
  }
  if (!probe.engine) {
    probe.unavailable = "Couldn't tell which Docker engine is active.";
    return probe;
  }
  const DockerProvider::Context& engine = *probe.engine;
  if (!engine.host.starts_with("unix://")) {
    probe.unavailable = "Docker points at another machine (“" + engine.name + "”, " + engine.host +
                        ") — Quillbay only cleans this computer's engine.";
    return probe;
  }

  const Shell::Output info = Shell::run(
      "docker", {"--context", engine.name, "info", "--format", "{{.ServerVersion}}"}, 12);
  if (!info.succeeded()) {
    probe.unavailable = unreachableEngineReason(engine, info.err);
    return probe;
  }
  probe.usage =
      Shell::run("docker", {"--context", engine.name, "system", "df", "--format", "{{json .}}"}, 60)
          .out;
  return probe;
}

}  // namespace

Finding DockerProvider::scan(const Recipe& recipe, const ScanContext& context) const {
  const std::shared_ptr<const EngineProbe> probe =
      context.memo ? context.memo->get<EngineProbe>(
                         "docker.engine", [&context] { return probeEngine(context.home); })
                   : std::make_shared<const EngineProbe>(probeEngine(context.home));
  if (probe->unavailable) return unavailable(recipe, *probe->unavailable);
  const Context* engine = &*probe->engine;
  const std::string& usageText = probe->usage;

  const std::string suffix = engineSuffix(engine->name);

  std::vector<FindingItem> items;
  std::size_t start = 0;
  while (start <= usageText.size()) {
    std::size_t end = usageText.find('\n', start);
    if (end == std::string::npos) end = usageText.size();
    const std::string line = usageText.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;

    const nlohmann::json row = json::parse(line).value_or(nullptr);
    if (!row.is_object()) continue;
    const auto type = row.find("Type");
    const auto reclaimable = row.find("Reclaimable");
    if (type == row.end() || reclaimable == row.end()) continue;
    if (!type->is_string() || !reclaimable->is_string()) continue;
    const std::int64_t bytes = parseSize(reclaimable->get<std::string>());
    if (bytes < 1) continue;

    if (*type == "Images" && mode_ == Mode::images) {
      items.push_back(tokenItem("images" + engineTail(*engine), "Unused images",
                                "Not used by any container" + suffix, bytes));
    } else if (*type == "Build Cache" && mode_ == Mode::leftovers) {
      items.push_back(tokenItem("buildcache" + engineTail(*engine), "Build cache",
                                "Layer cache from docker build" + suffix, bytes));
    }
  }

  if (mode_ == Mode::leftovers) {
    for (const OrphanVolume& volume : orphanedBuilderVolumes(engine->name)) {
      items.push_back(tokenItem("volume:" + volume.name + engineTail(*engine),
                                "Cache of deleted builder “" + volume.builder + "”",
                                volume.name + suffix, volume.bytes));
    }
  }
  return Finding(recipe, std::move(items));
}

}  // namespace quillbay
