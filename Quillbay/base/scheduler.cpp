/*
 * Runs delayed work from single-shot timers kept in a map by handle. An entry leaves the map when
 * its timer fires or is cancelled, whichever comes first, so work runs at most once. Callers reach
 * it through main(), which prefers an installed scheduler.
 */
#include "Quillbay/base/scheduler.h"

#include <QObject>
#include <QTimer>
#include <cmath>
#include <map>
#include <memory>

namespace quillbay {

namespace {

// QTimer-backed scheduler; each pending item owns a single-shot timer.
class QtScheduler final : public Scheduler {
 public:
  Handle after(double seconds, std::function<void()> work) override {
    Handle handle = ++last_;
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    // Rounded to the nearest millisecond: 0.25 becomes 250, and zero or a negative delay becomes
    // 0.
    int ms = seconds > 0 ? static_cast<int>(std::lround(seconds * 1000)) : 0;
    QObject::connect(timer.get(), &QTimer::timeout, [this, handle, work = std::move(work)] {
      auto found = pending_.find(handle);
      if (found == pending_.end()) return;
      // The timer is deleted once control is back in the event loop.
      found->second.release()->deleteLater();
      // Erased before the work runs, so work that cancels its own handle finds nothing and can
      // schedule more.
      pending_.erase(found);
      work();
    });
    timer->start(ms);
    pending_.emplace(handle, std::move(timer));
    return handle;
  }

  void cancel(Handle handle) override {
    auto found = pending_.find(handle);
    if (found == pending_.end()) return;
    found->second.release()->deleteLater();
    pending_.erase(found);
  }

  Clock::time_point now() const override { return Clock::now(); }

 private:
  Handle last_ = 0;
  std::map<Handle, std::unique_ptr<QTimer>> pending_;
};

Scheduler* installed = nullptr;

}  // namespace

Scheduler& Scheduler::main() {
  static QtScheduler qt;
  return installed ? *installed : qt;
}

void Scheduler::install(Scheduler* scheduler) {
  installed = scheduler;
}

}  // namespace quillbay
