// One road for the work the model hands its core services: real work runs on the
// application's pool (async.h); work the services only act out (the demo's clean) runs at
// once on the main thread, its progress reported as it comes, and lands after the services'
// pause on the main thread's clock, so an acted run keeps its pace on any machine and on a
// test's manual clock. Either way nothing lands once `context` is gone. Main thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include "Quillbay/base/async.h"
#include "Quillbay/base/scheduler.h"

namespace quillbay::ServiceWork {

// `work(report)` with its reports reaching `onProgress` and its result reaching `done` on
// the main thread; on the pool without `actedPause`, else as described above.
template <class Progress, class Work, class OnProgress, class Done>
void run(QObject* context, std::optional<double> actedPause, Work work, OnProgress onProgress,
         Done done) {
  if (!actedPause) {
    Async::runWithProgress<Progress>(context, std::move(work), std::move(onProgress),
                                     std::move(done));
    return;
  }
  using Result = std::invoke_result_t<Work, const std::function<void(Progress)>&>;
  auto result = std::make_shared<Result>(work(std::function<void(Progress)>(onProgress)));
  QPointer<QObject> guard(context);
  Scheduler::main().after(*actedPause, [guard, done = std::move(done), result]() mutable {
    if (guard) done(std::move(*result));
  });
}

// As above, for work without progress reports.
template <class Work, class Done>
void run(QObject* context, std::optional<double> actedPause, Work work, Done done) {
  if (!actedPause) {
    Async::run(context, std::move(work), std::move(done));
    return;
  }
  auto result = std::make_shared<std::invoke_result_t<Work>>(work());
  QPointer<QObject> guard(context);
  Scheduler::main().after(*actedPause, [guard, done = std::move(done), result]() mutable {
    if (guard) done(std::move(*result));
  });
}

}  // namespace quillbay::ServiceWork
