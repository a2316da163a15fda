// The application's launch switches, read once into one plain value. main() alone parses the
// command line and hands each part the options it needs; nothing else looks at the arguments.
// Every switch the application knows is named here and nowhere else.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quillbay {

struct LaunchOptions {
  // A switch with a value takes the argument after its first appearance; none when it is
  // the last argument.
  std::optional<std::string> snapshots;  // "--snapshots <folder>": the screenshot harness
  std::optional<std::string> tour;       // "--tour <folder>": the tour recorder (with --demo)
  std::optional<std::string> stallLog;   // "--stall-log <file>"
  std::optional<std::string> renderArt;  // "--render-art <folder>": the art export
  std::optional<std::string> page;       // "--page <name>": the window opens on it (benches)
  bool demo = false;                     // "--demo"
  bool welcome = false;                  // "--welcome": the welcome shows whatever was saved
  bool slowmo = false;                   // "--slowmo": the pill's spring slowed down
  bool stopTest = false;                 // "--stop-test"
  bool noScan = false;                   // "--no-scan"
  bool minSize = false;                  // "--min-size"
  bool filmstrip = false;                // "--filmstrip"
  bool pillFilm = false;                 // "--island-film"
  bool launchedAtLogin = false;          // "--launched-at-login"
  bool front = false;                    // "--front"
  bool startHidden = false;              // "--start-hidden"

  // The switches among `arguments`, the program's name first.
  static LaunchOptions parse(const std::vector<std::string>& arguments);
};

}  // namespace quillbay
