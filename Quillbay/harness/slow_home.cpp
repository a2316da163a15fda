/*
 * Wraps the core services so that three of the scans take at least a given time. Each does its
 * real work first and then sleeps out the remainder; a cancel cuts the sleep short but the result
 * is still returned. wrapIfAsked() takes the setting from askedSeconds() and puts the wrapper in
 * place, while without a valid setting the caller gets its own services back.
 */
#include "Quillbay/harness/slow_home.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "Quillbay/base/launch_options.h"

namespace quillbay::SlowHome {

namespace {

constexpr double kMostSeconds = 600;
constexpr auto kPoll = std::chrono::milliseconds(50);

class SlowServices final : public ForwardingCoreServices {
 public:
  SlowServices(CoreServices& inner, double seconds)
      : ForwardingCoreServices(inner),
        hold_(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(seconds))) {}

  // Only the parts that can be stopped are held back; the others keep their own pace.
  std::vector<Finding> scanRecipes(const std::function<void(const std::string&, double)>& progress,
                                   const IsCancelled& isCancelled) override {
    auto began = std::chrono::steady_clock::now();
    auto found = inner_.scanRecipes(progress, isCancelled);
    holdBack(began, isCancelled);
    return found;
  }
  std::vector<Artifact> scanArtifacts(const std::vector<std::string>& roots,
                                      const std::function<void(const std::string&)>& progress,
                                      const IsCancelled& isCancelled) override {
    auto began = std::chrono::steady_clock::now();
    auto found = inner_.scanArtifacts(roots, progress, isCancelled);
    holdBack(began, isCancelled);
    return found;
  }
  DeepScanResult scanDeep(const DeepProgress& progress, const IsCancelled& isCancelled) override {
    auto began = std::chrono::steady_clock::now();
    auto result = inner_.scanDeep(progress, isCancelled);
    holdBack(began, isCancelled);
    return result;
  }

 private:
  // Runs on the application's pool thread that awaits the part, never inside a TBB task.
  void holdBack(std::chrono::steady_clock::time_point began, const IsCancelled& isCancelled) {
    // The time counts from before the real scan: with 10 s asked, a scan of 4 s is held for 6 s
    // more and one of 12 s not at all. A cancel is noticed at the next poll, after about 50 ms.
    while (std::chrono::steady_clock::now() - began < hold_ && !isCancelled()) {
      std::this_thread::sleep_for(kPoll);
    }
  }

  std::chrono::steady_clock::duration hold_;
};

}  // namespace

std::optional<double> askedSeconds(const LaunchOptions& options) {
  if (!options.snapshots) return std::nullopt;
  const char* text = std::getenv("QUILLBAY_SLOW_HOME_SECONDS");
  if (!text) return std::nullopt;
  std::string_view digits(text);
  double seconds = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
  // The whole text must be one number: "5s" leaves the "s" unread and is refused. from_chars also
  // accepts "inf" and "nan", hence the test for a finite value.
  if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(seconds) ||
      seconds <= 0 || seconds > kMostSeconds) {
    return std::nullopt;
  }
  return seconds;
}

std::unique_ptr<CoreServices> slowed(CoreServices& services, double seconds) {
  return std::make_unique<SlowServices>(services, seconds);
}

// The wrapper is a static local, made at the first call with a valid setting. Later such calls get
// the same one, whatever services or seconds they bring, so the services of that first call must
// stay alive as long as it is used.
CoreServices& wrapIfAsked(CoreServices& services, const LaunchOptions& options) {
  auto seconds = askedSeconds(options);
  if (!seconds) return services;
  // Left alive at exit, like the model that calls it.
  static CoreServices* wrapper = slowed(services, *seconds).release();
  return *wrapper;
}

}  // namespace quillbay::SlowHome
