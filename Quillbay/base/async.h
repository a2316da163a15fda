// Work off the main thread on the application's own thread pool (apart from the core's
// TBB pool), with its progress and its finish step delivered on the main thread, in order:
// every progress report the work made arrives before the finish step. When the context
// object is destroyed first, nothing more is delivered. Start from the main thread only;
// the work itself runs on a pool thread.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <type_traits>

namespace quillbay::Async {

// The application's pool.
QThreadPool& pool();

// Where results are posted: the application object, which outlives every context. The
// context is only looked at on the main thread, where it is deleted; a pool thread that
// posted to it directly could race its deletion.
QObject* mainReceiver();

// Runs `work` on the pool; then `done(result)` on the main thread while `context` lives.
template <class Work, class Done>
void run(QObject* context, Work work, Done done) {
  using Result = std::invoke_result_t<Work>;
  QPointer<QObject> guard(context);
  pool().start([guard, work = std::move(work), done = std::move(done)]() mutable {
    auto result = std::make_shared<Result>(work());
    QMetaObject::invokeMethod(
        mainReceiver(),
        [guard, done = std::move(done), result] {
          if (guard) done(std::move(*result));
        },
        Qt::QueuedConnection);
  });
}

// As run, with a progress callback the work calls from its thread: each report reaches
// `onProgress` on the main thread, in order and before `done`.
template <class Progress, class Work, class OnProgress, class Done>
void runWithProgress(QObject* context, Work work, OnProgress onProgress, Done done) {
  QPointer<QObject> guard(context);
  auto deliver = [guard, onProgress = std::move(onProgress)](Progress value) {
    QMetaObject::invokeMethod(
        mainReceiver(),
        [guard, onProgress, value = std::move(value)] {
          if (guard) onProgress(value);
        },
        Qt::QueuedConnection);
  };
  run(
      context,
      [work = std::move(work), deliver] { return work(std::function<void(Progress)>(deliver)); },
      std::move(done));
}

// Lets go of `value` on the pool: freeing 100,000 items then costs the main thread nothing.
template <class T>
void release(T value) {
  pool().start([held = std::make_shared<T>(std::move(value))]() mutable { held.reset(); });
}

}  // namespace quillbay::Async
