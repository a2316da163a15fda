// A harness stand-in for a home folder too large to scan in a few seconds. In a harness run
// ("--snapshots") with QUILLBAY_SLOW_HOME_SECONDS set, the scan parts that can be stopped
// (the recipes, the build folders, the home measurement) do their real work, then hold the
// finished result back until that many seconds have passed since they began, or until they
// are stopped. The stop test needs a scan still running when it stops it, and the full
// results arriving after the stop; a real home that slow would take minutes to build.
// Thread-safe as far as the wrapped services are.
#pragma once

#include <memory>
#include <optional>

#include "Quillbay/model/core_services.h"

namespace quillbay {
struct LaunchOptions;
}

namespace quillbay::SlowHome {

// The seconds asked for in a harness run: a number above 0 and at most 600. Nothing
// without "--snapshots", without the variable, or for any other text.
std::optional<double> askedSeconds(const LaunchOptions& options);

// `services` slowed as above; `seconds` above 0.
std::unique_ptr<CoreServices> slowed(CoreServices& services, double seconds);

// `services` itself, or, when askedSeconds() gives a value, one slowed wrapper of it that
// lives as long as the process.
CoreServices& wrapIfAsked(CoreServices& services, const LaunchOptions& options);

}  // namespace quillbay::SlowHome
