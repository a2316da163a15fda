// concurrentMap: applies a blocking transform to every element of a list with at most
// `limit` transforms running at a time, and returns the results in list order. The transform
// may wait on other programs, so each worker is its own thread rather than a pool task. The
// transform is called from several threads at once and must be thread-safe.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace quillbay {

// Returns transform(items[i]) for every i, in input order, after every transform has ended.
// Elements start in input order; whenever one finishes, the next starts. A limit below 1 is
// taken as 1; an empty list starts nothing. Should a transform throw anyway, the others still
// run and the first exception is rethrown here.
template <typename Element, typename Transform>
auto concurrentMap(const std::vector<Element>& items, int limit, Transform transform)
    -> std::vector<std::decay_t<std::invoke_result_t<Transform&, const Element&>>> {
  using Result = std::decay_t<std::invoke_result_t<Transform&, const Element&>>;
  const size_t count = items.size();
  std::vector<std::optional<Result>> slots(count);
  std::atomic<size_t> next{0};
  std::mutex failureMutex;
  std::exception_ptr failure;  // guarded by failureMutex

  // Each worker takes the next unstarted index when its element is done, which is exactly
  // "replace a finished child at once by the next element".
  auto work = [&] {
    for (size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
      try {
        slots[i].emplace(transform(items[i]));
      } catch (...) {
        std::lock_guard lock(failureMutex);
        if (!failure) failure = std::current_exception();
      }
    }
  };
  {
    const size_t workers = std::min(count, static_cast<size_t>(std::max(limit, 1)));
    std::vector<std::jthread> threads;
    threads.reserve(workers);
    for (size_t w = 0; w < workers; ++w) threads.emplace_back(work);
  }  // joined here
  if (failure) std::rethrow_exception(failure);

  std::vector<Result> results;
  results.reserve(count);
  for (std::optional<Result>& slot : slots) results.push_back(std::move(*slot));
  return results;
}

}  // namespace quillbay
