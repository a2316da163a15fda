// What the model's operations reach once the model has started: the core services main()
// chose, the history store and the activity log on the data folder, the sound player and
// the launch switches main() parsed.
// AppModel owns one, fills it in start() and hands it by reference to each operation, so an
// operation takes exactly the groups and services it uses. Before start() every pointer is
// null: operations that need the services do nothing until then.
#pragma once

#include "Quillbay/base/launch_options.h"

namespace quillbay {

class ActivityLog;
class CoreServices;
class HistoryStore;
class ISoundFX;

struct ModelServices {
  CoreServices* core = nullptr;
  HistoryStore* store = nullptr;
  ActivityLog* log = nullptr;
  ISoundFX* sound = nullptr;
  LaunchOptions launch;

  bool started() const { return core != nullptr; }
};

}  // namespace quillbay
