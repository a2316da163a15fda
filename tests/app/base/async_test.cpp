/*
 * Runs work on the Async pool and checks that its progress and result come back on the main
 * thread, in order, and only while the context object lives. Deliveries wait in the main thread's
 * event queue, so a test controls when they arrive.
 */
#include "Quillbay/base/async.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <future>
#include <vector>

namespace quillbay {
namespace {

// The order matters: once the pool is done, its deliveries are queued, and processEvents then runs
// them. Swapped, late ones would stay in the queue.
void deliverAll() {
  Async::pool().waitForDone();
  QCoreApplication::processEvents();
}

TEST(Async, ProgressArrivesOnTheMainThreadInOrderBeforeTheFinish) {
  QObject context;
  std::vector<int> seen;
  bool workOffMain = false;
  bool deliveredOnMain = true;
  Async::runWithProgress<int>(
      &context,
      [&](const std::function<void(int)>& progress) {
        workOffMain = QThread::currentThread() != qApp->thread();
        for (int i = 1; i <= 200; ++i) progress(i);
        return -1;
      },
      [&](int value) {
        deliveredOnMain &= QThread::currentThread() == qApp->thread();
        seen.push_back(value);
      },
      [&](int result) {
        deliveredOnMain &= QThread::currentThread() == qApp->thread();
        seen.push_back(result);
      });
  deliverAll();
  ASSERT_EQ(seen.size(), 201u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(seen[i], i + 1);
  EXPECT_EQ(seen.back(), -1);
  EXPECT_TRUE(workOffMain);
  EXPECT_TRUE(deliveredOnMain);
}

TEST(Async, NothingIsDeliveredAfterTheContextIsGone) {
  int delivered = 0;
  {
    QObject context;
    Async::run(
        &context, [] { return 1; }, [&](int) { ++delivered; });
    // The result is ready but undelivered when the context is destroyed at the end of this block.
    Async::pool().waitForDone();
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(delivered, 0);
}

TEST(Async, ContextDeletedWhileTheWorkRunsGetsNothing) {
  int delivered = 0;
  std::promise<void> contextGone;
  auto* context = new QObject();
  Async::run(
      context,
      [gone = contextGone.get_future().share()] {
        gone.wait();
        return 1;
      },
      [&](int) { ++delivered; });
  delete context;
  // Releases the worker only after the delete, and before waitForDone, which would otherwise wait
  // forever.
  contextGone.set_value();
  Async::pool().waitForDone();
  QCoreApplication::processEvents();
  EXPECT_EQ(delivered, 0);
}

}  // namespace
}  // namespace quillbay
