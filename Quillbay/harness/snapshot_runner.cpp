#include "Quillbay/harness/snapshot_runner.h"

#include "core/platform/launch_args.h"

namespace quillbay {

std::optional<std::filesystem::path> SnapshotRunner::directory() {
  auto folder = platform::launchValue("--snapshots");
  if (!folder) return std::nullopt;
  return std::filesystem::absolute(*folder);
}

void SnapshotRunner::start(AppModel&) {}

}  // namespace quillbay
