// The pill's messages and rest state, the working pill, the idle watch and the scan's
// progress.
#include "Quillbay/model/app_model.h"
#include "Quillbay/model/observed.h"
#include "core/platform/launch_args.h"

namespace quillbay {

namespace {

constexpr double kIdleTickSeconds = 2.0;
constexpr double kIdleAfterSeconds = 15.0;

}  // namespace

// --- the pill -------------------------------------------------------------------------

void AppModel::setIsland(IslandActivity activity) {
  if (observed::assign(island_, std::move(activity))) emit islandChanged();
}

void AppModel::setIslandSnoozed(bool value) {
  if (observed::assign(islandSnoozed_, value)) emit islandSnoozedChanged();
}

IslandActivity AppModel::restState() const {
  return islandResting_ && !islandSnoozed_ ? IslandActivity::resting() : IslandActivity::hidden();
}

void AppModel::flash(IslandActivity activity, double seconds) {
  auto& scheduler = Scheduler::main();
  scheduler.cancel(islandDismiss_);
  setIsland(std::move(activity));
  QPointer<AppModel> self(this);
  islandDismiss_ = scheduler.after(seconds, [self] {
    if (self) self->setIsland(self->restState());
  });
}

void AppModel::snoozeIsland() {
  Scheduler::main().cancel(islandDismiss_);
  setIslandSnoozed(true);
  setIsland(IslandActivity::hidden());
}

bool AppModel::isBusy() const {
  for (const Phase* phase :
       {&scanPhase_, &cleanPhase_, &deepPhase_, &artifactPhase_, &protectionPhase_}) {
    if (phase->isRunning()) return true;
  }
  return false;
}

void AppModel::refreshIsland() {
  setIslandSnoozed(false);
  if (cleanPhase_.isRunning()) {
    Scheduler::main().cancel(islandDismiss_);
    setIsland(IslandActivity::working("Cleaning", cleanPhase_.label, cleanPhase_.progress));
    return;
  }
  if (!scanPhase_.isRunning() && !artifactPhase_.isRunning() && !deepPhase_.isRunning()) return;
  Scheduler::main().cancel(islandDismiss_);
  std::string detail = scanPhase_.isRunning()       ? scanPhase_.label
                       : deepPhase_.isRunning()     ? deepPhase_.label
                       : artifactPhase_.isRunning() ? artifactPhase_.label
                                                    : "Measuring";
  setIsland(IslandActivity::working("Scanning", detail, scanProgress()));
}

// --- idle watch -----------------------------------------------------------------------

void AppModel::setIdleStill(bool value) {
  if (observed::assign(idleStill_, value)) emit idleStillChanged();
}

void AppModel::noteUserInput() {
  lastInput_ = Scheduler::main().now();
  if (idleStill_) setIdleStill(false);
}

void AppModel::startIdleWatch() {
  if (idleTimer_ != 0) return;
  if (platform::launchValue("--snapshots") || platform::launchValue("--tour")) return;
  QPointer<AppModel> self(this);
  auto tick = std::make_shared<std::function<void()>>();
  *tick = [self, tick] {
    if (!self) return;
    auto& scheduler = Scheduler::main();
    self->idleTimer_ = scheduler.after(kIdleTickSeconds, [self, tick] {
      if (!self) return;
      (*tick)();
      double elapsed = secondsBetween(self->lastInput_, Scheduler::main().now());
      bool idle = elapsed > kIdleAfterSeconds && !self->isBusy();
      if (idle != self->idleStill_) self->setIdleStill(idle);
    });
  };
  (*tick)();
}

// --- scan progress --------------------------------------------------------------------

std::optional<double> AppModel::rawScanProgress() const {
  if (!scanPhase_.isRunning() && !artifactPhase_.isRunning() && !deepPhase_.isRunning() &&
      !protectionPhase_.isRunning()) {
    return std::nullopt;
  }
  auto share = [](const Phase& phase, std::optional<double> fallback) {
    switch (phase.kind) {
      case Phase::Kind::done:
        return 1.0;
      case Phase::Kind::idle:
        return 0.0;
      case Phase::Kind::running:
        if (phase.progress) return *phase.progress;
        return fallback.value_or(0.0);
    }
    return 0.0;
  };
  return 0.25 * share(scanPhase_, std::nullopt) + 0.10 * share(artifactPhase_, 0.5) +
         0.55 * share(deepPhase_, deepFraction_) + 0.10 * share(protectionPhase_, 0.5);
}

std::optional<double> AppModel::scanProgress() {
  auto raw = rawScanProgress();
  if (!raw) return std::nullopt;
  setSmartProgressFloor(std::max(smartProgressFloor_, *raw));
  return smartProgressFloor_;
}

}  // namespace quillbay
