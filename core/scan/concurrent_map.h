// concurrentMap: applies a blocking transform to every element of a list with at most
// `limit` transforms running at a time, and returns the results in list order. The transform
// may wait on other programs, so each worker is a thread of its own (the calling thread is
// one of them) rather than a pool task. The transform is called from several threads at once
// and must be thread-safe; one that takes a second argument is also told which worker calls
// it (below the limit), for state a worker keeps to itself.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/platform/thread_placement.h"

namespace quillbay {

// Returns transform(items[i]) for every i, in input order, after every transform has ended.
// Elements start in input order; whenever one finishes, the next starts. A limit below 1 is
// taken as 1; an empty list starts nothing. Should a transform throw anyway, the others still
// run and the first exception is rethrown here.
template <typename Transform, typename Element>
using MapResult = std::decay_t<
    typename std::conditional_t<std::is_invocable_v<Transform&, const Element&, std::size_t>,
                                std::invoke_result<Transform&, const Element&, std::size_t>,
                                std::invoke_result<Transform&, const Element&>>::type>;

template <typename Element, typename Transform>
auto concurrentMap(const std::vector<Element>& items, int limit, Transform transform)
    -> std::vector<MapResult<Transform, Element>> {
  using Result = MapResult<Transform, Element>;
  const size_t count = items.size();
  std::vector<std::optional<Result>> slots(count);
  std::atomic<size_t> next{0};
  std::mutex failureMutex;
  std::exception_ptr failure;  // guarded by failureMutex

  // Each worker takes the next unstarted index when its element is done, which is exactly
  // "replace a finished child at once by the next element".
  auto work = [&](size_t worker) {
    for (size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
      try {
        if constexpr (std::is_invocable_v<Transform&, const Element&, size_t>) {
          slots[i].emplace(transform(items[i], worker));
        } else {
          (void)worker;
          slots[i].emplace(transform(items[i]));
        }
      } catch (...) {
        std::lock_guard lock(failureMutex);
        if (!failure) failure = std::current_exception();
      }
    }
  };
  platform::runSideBySide(std::min(count, static_cast<size_t>(std::max(limit, 1))), work);
  if (failure) std::rethrow_exception(failure);

  std::vector<Result> results;
  results.reserve(count);
  for (std::optional<Result>& slot : slots) results.push_back(std::move(*slot));
  return results;
}

}  // namespace quillbay
