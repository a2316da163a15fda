// Opening the clean sheet on the pending lists: what the reviews, an approved agent plan and
// a session's tidy all end with. Main thread only.
#pragma once

#include "Quillbay/base/scheduler.h"

namespace quillbay {

class CleanState;

class CleanSheetOpener {
 public:
  // The group must outlive the sheet.
  explicit CleanSheetOpener(CleanState& clean) : clean_(clean) {}
  ~CleanSheetOpener();
  CleanSheetOpener(const CleanSheetOpener&) = delete;
  CleanSheetOpener& operator=(const CleanSheetOpener&) = delete;

  // Shows the clean sheet on the pending lists, ready to clean; `afterSheet` when a review
  // sheet closes for it: it opens 0.35 s later, once that sheet has left. A later call
  // replaces a waiting one.
  void open(bool afterSheet = false);

 private:
  CleanState& clean_;
  Scheduler::Handle timer_ = 0;
};

}  // namespace quillbay
