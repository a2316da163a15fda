/*
 * Pins the exact argument list and its order: the safety switches first, then the overrides for
 * named filters, then -C with the folder, then the caller's own command.
 */
#include "core/scan/git_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillbay {
namespace {

TEST(GitArguments, EveryRunSwitchesOffTheRepositorysOwnPrograms) {
  const std::vector<std::string> safety = {
      "--no-optional-locks",        "-c", "core.fsmonitor=false",      "-c",
      "core.hooksPath=/dev/null",   "-c", "protocol.allow=never",      "-c",
      "protocol.file.allow=never",  "-c", "protocol.git.allow=never",  "-c",
      "protocol.ssh.allow=never",   "-c", "protocol.http.allow=never", "-c",
      "protocol.https.allow=never", "-c", "protocol.ftp.allow=never",  "-c",
      "protocol.ftps.allow=never",  "-c", "protocol.ext.allow=never"};
  // Copies safety before appending, so every expectation starts from the same unchanged prefix.
  auto with = [&](std::vector<std::string> tail) {
    std::vector<std::string> args = safety;
    args.insert(args.end(), tail.begin(), tail.end());
    return args;
  };
  EXPECT_EQ(gitArguments("/r/app", {"worktree", "remove", "/r/wt"}),
            with({"-C", "/r/app", "worktree", "remove", "/r/wt"}));
  // Each filter name adds three overrides, in the order the names are given. The dot in a.b is
  // kept, which gives filter.a.b.clean= and its two companions.
  EXPECT_EQ(
      gitArguments("/r/wt", {"status"}, {"lfs", "a.b"}),
      with({"-c", "filter.lfs.clean=", "-c", "filter.lfs.process=", "-c",
            "filter.lfs.required=false", "-c", "filter.a.b.clean=", "-c",
            "filter.a.b.process=", "-c", "filter.a.b.required=false", "-C", "/r/wt", "status"}));
}

}  // namespace
}  // namespace quillbay
