/*
 * Turns the argument list into a plain value by exact text match, searching the whole list again
 * for each switch, so the switches may come in any order and unknown arguments are passed over.
 */
#include "Quillbay/base/launch_options.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace quillbay {

LaunchOptions LaunchOptions::parse(const std::vector<std::string>& arguments) {
  auto has = [&](std::string_view flag) {
    return std::find(arguments.begin(), arguments.end(), flag) != arguments.end();
  };
  auto value = [&](std::string_view flag) -> std::optional<std::string> {
    auto found = std::find(arguments.begin(), arguments.end(), flag);
    // The following argument is taken as it stands, even when it is itself a switch: "--page
    // --demo" gives page the text "--demo" and also sets demo.
    if (found == arguments.end() || std::next(found) == arguments.end()) return std::nullopt;
    return *std::next(found);
  };
  LaunchOptions options;
  options.snapshots = value("--snapshots");
  options.tour = value("--tour");
  options.stallLog = value("--stall-log");
  options.renderArt = value("--render-art");
  options.page = value("--page");
  options.demo = has("--demo");
  options.welcome = has("--welcome");
  options.slowmo = has("--slowmo");
  options.stopTest = has("--stop-test");
  options.noScan = has("--no-scan");
  options.minSize = has("--min-size");
  options.filmstrip = has("--filmstrip");
  options.pillFilm = has("--island-film");
  options.launchedAtLogin = has("--launched-at-login");
  options.front = has("--front");
  options.startHidden = has("--start-hidden");
  return options;
}

}  // namespace quillbay
