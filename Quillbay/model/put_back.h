// Putting an item back from the Trash and the list of what still can be: the history
// page's "Put back" and its appearance. A put-back is the trash log's checks and one move
// through the core services, done on the main thread; the list is read off it. A press on a record already put back
// is ignored, and a success drops the record from the list at once. Main thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "core/clean/clean_report.h"
#include "core/clean/trash_log.h"

namespace quillbay {

class CleanState;
class DiskMonitor;
class DuplicatesState;
class Pill;
class ScanState;
struct ModelServices;

// The clean report that moved `record`'s item to the Trash, without that item: when the
// record was made while the clean ran (from its start to its end, a second's grace for the
// stored whole-second date), its bytes leave what the clean cleared and moved to the Trash
// (never below 0); the free-space change stays as it was measured. Nothing for a report of
// another time. Pure.
std::optional<CleanReport> reportWithoutPutBack(const CleanReport& report,
                                                const TrashLog::Record& record);

class PutBack {
 public:
  // `duplicates` holds the restorable list, `clean` the clean reports, `scan` the measured
  // tree; `monitor` reads the disk again after a put-back.
  PutBack(DuplicatesState& duplicates, CleanState& clean, ScanState& scan, Pill& pill,
          DiskMonitor& monitor, const ModelServices& services);
  PutBack(const PutBack&) = delete;
  PutBack& operator=(const PutBack&) = delete;

  // Moves the record's item back to where it was through TrashLog::shared() and reports
  // it: an info line and the tick sound, or a warning line and a 6 s alert (the file
  // manager shows the Trash copy when it is not the item that was moved). A clean report
  // that counted the item no longer does, in the model and in the history store alike, and
  // the measured tree grows by it again. Then the list, the disk and the ledger are
  // refreshed. A put-back that changed nothing on disk just drops the record and logs what
  // the services said.
  void putBack(const TrashLog::Record& record);

  // Reads the restorable records off the main thread into `restorable`.
  void refreshRestorable();

  // Shows a path in the file manager without opening it (reveal.h); tests record instead.
  std::function<void(const std::filesystem::path&)> reveal;

 private:
  // The clean report that counted the record's item is amended (reportWithoutPutBack).
  void dropFromReports(const TrashLog::Record& record);

  DuplicatesState& duplicates_;
  CleanState& clean_;
  ScanState& scan_;
  Pill& pill_;
  DiskMonitor& monitor_;
  const ModelServices& services_;
  std::set<std::string> putBackIds_;  // ids of the records put back by this model
};

}  // namespace quillbay
