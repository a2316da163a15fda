/*
 * Exchanges small files with a capturer outside the process. A request is written under its shot's
 * name, and its disappearance is the answer. The wait is a chain of timed looks, not a blocking
 * loop, so the main thread stays free meanwhile.
 */
#include "Quillbay/harness/shot_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <system_error>

#include "Quillbay/base/step_runner.h"
#include "core/platform/atomic_file.h"
#include "core/platform/file_ops.h"
#include "core/platform/unique_fd.h"
#include "core/platform/write_all.h"

namespace quillbay::ShotFiles {

namespace {

constexpr int kRequestLooks = 60;
constexpr double kRequestInterval = 0.15;

// Tests the link itself without following it, so a dangling link still counts as there.
bool isThere(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// With the request already gone, `done` is called before this returns. Otherwise each round waits
// and passes on one look fewer: 60 rounds of 0.15 s make 9 s, and a test after the final wait
// decides.
void look(std::filesystem::path request, int looksLeft, std::function<void(bool)> done) {
  if (!isThere(request)) {
    done(true);
    return;
  }
  waitThen(kRequestInterval, [request = std::move(request), looksLeft, done = std::move(done)] {
    if (looksLeft <= 1) {
      done(!isThere(request));
      return;
    }
    look(request, looksLeft - 1, done);
  });
}

}  // namespace

std::filesystem::path requestPath(const std::filesystem::path& folder, std::string_view shot) {
  return folder / (std::string(shot) + ".req");
}

bool writeRequest(const std::filesystem::path& folder, std::string_view shot,
                  std::uint64_t windowNumber) {
  return platform::writeFileAtomically(requestPath(folder, shot), std::to_string(windowNumber));
}

void waitForRequest(const std::filesystem::path& request, std::function<void(bool)> done) {
  look(request, kRequestLooks, std::move(done));
}

void noteMissed(const std::filesystem::path& folder, std::string_view shot,
                std::string_view reason) {
  std::string line = std::string(shot) + ": " + std::string(reason) + "\n";
  auto path = folder / "missed.txt";
  bool created = false;
  platform::UniqueFd fd = platform::openForAppending(path, created);
  if (fd.valid()) {
    platform::writeAll(fd.get(), line);
    return;
  }
  platform::writeFileAtomically(path, line);
}

}  // namespace quillbay::ShotFiles
