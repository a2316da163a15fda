#include "core/scan/git_command.h"

namespace quillbay {

std::vector<std::string> gitArguments(std::string_view folder,
                                      const std::vector<std::string>& command,
                                      const std::vector<std::string>& filterDrivers) {
  // No optional locks: a judgement never rewrites the index, so it neither races the
  // user's own git nor fires the post-index-change hook. Transports are barred because a
  // partial clone fetches missing objects on demand, through ssh, credential helpers and
  // upload-pack commands the repository may name; a per-protocol setting outranks
  // protocol.allow, so each built-in one is barred by name too.
  std::vector<std::string> args = {"--no-optional-locks",      "-c", "core.fsmonitor=false", "-c",
                                   "core.hooksPath=/dev/null", "-c", "protocol.allow=never"};
  for (const char* protocol : {"file", "git", "ssh", "http", "https", "ftp", "ftps", "ext"}) {
    args.push_back("-c");
    args.push_back(std::string("protocol.") + protocol + ".allow=never");
  }
  // An empty command switches a driver off. git then compares the file as it is with the
  // stored blob: equal means the blob already holds it, anything else reads as a change.
  for (const std::string& driver : filterDrivers) {
    const std::string key = "filter." + driver;
    args.insert(args.end(),
                {"-c", key + ".clean=", "-c", key + ".process=", "-c", key + ".required=false"});
  }
  args.insert(args.end(), {"-C", std::string(folder)});
  args.insert(args.end(), command.begin(), command.end());
  return args;
}

}  // namespace quillbay
