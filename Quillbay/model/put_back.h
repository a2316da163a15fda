// Putting an item back from the Trash and the list of what still can be: the history
// page's "Put back" and its appearance. A put-back is the trash log's checks and one move,
// done on the main thread; the list is read off it. A press on a record already put back
// is ignored, and a success drops the record from the list at once. Main thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "core/clean/trash_log.h"

namespace quillbay {

class AppModel;

class PutBack {
 public:
  explicit PutBack(AppModel& model);
  PutBack(const PutBack&) = delete;
  PutBack& operator=(const PutBack&) = delete;

  // Moves the record's item back to where it was through TrashLog::shared() and reports
  // it: an info line and the tick sound, or a warning line and a 6 s alert (the file
  // manager shows the Trash copy when it is not the item that was moved). Then the list
  // and the disk are refreshed. Demo mode only drops the record and logs the demo notice.
  void putBack(const TrashLog::Record& record);

  // Reads the restorable records off the main thread into `restorable`.
  void refreshRestorable();

  // The history page appeared: the demo entries in demo mode, else a fresh read.
  void historyShown();

  // Shows a path in the file manager without opening it (reveal.h); tests record instead.
  std::function<void(const std::filesystem::path&)> reveal;

 private:
  AppModel& model_;
  std::set<std::string> putBackIds_;  // ids of the records put back by this model
};

}  // namespace quillbay
