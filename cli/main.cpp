// quillbay-cli: one subcommand per run, ended with an explicit exit status.
#include <malloc.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/invocation.h"
#include "core/platform/launch_args.h"
#include "core/scan/app_support.h"

int main(int argc, char** argv) {
  // Scan and search workers share two heaps rather than one each, so what a worker frees
  // serves the others instead of staying reserved for it: a scan's peak memory is lower.
  ::mallopt(M_ARENA_MAX, 2);
  // The core looks up "--no-fda" and "--no-prompts" in the recorded arguments itself.
  quillbay::platform::setLaunchArguments(argc, argv);
  // The earlier product's data folder must be in place before any subcommand reads data.
  quillbay::AppSupport::moveLegacyFolder(quillbay::AppSupport::userApplicationSupport());

  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  int status = quillbay::cli::dispatch(quillbay::cli::Invocation(std::move(args)));
  std::fflush(stdout);
  return status;
}
