#include "Quillbay/model/clean_sheet_opener.h"

#include "Quillbay/model/clean_state.h"

namespace quillbay {

namespace {

// The clean sheet waits for the review sheet before it to leave.
constexpr double kCleanSheetDelay = 0.35;

}  // namespace

CleanSheetOpener::~CleanSheetOpener() {
  if (timer_) Scheduler::main().cancel(timer_);
}

void CleanSheetOpener::open(bool afterSheet) {
  if (timer_) Scheduler::main().cancel(timer_);
  timer_ = 0;
  clean_.setCleanPhase(Phase::idle());
  if (!afterSheet) return clean_.setShowCleanSheet(true);
  timer_ = Scheduler::main().after(kCleanSheetDelay, [this] {
    timer_ = 0;
    clean_.setShowCleanSheet(true);
  });
}

}  // namespace quillbay
