#include "core/scan/claim.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

namespace quillbay {
namespace {

// One item that has a URL: where it sits (finding f, item i) and what it holds.
struct Entry {
  std::string path;
  std::size_t f = 0;
  std::size_t i = 0;
  std::int64_t bytes = 0;
};

// The URL's path as the platform's URL type reports it: no trailing "/" except for the root.
std::string pathText(const std::filesystem::path& url) {
  std::string text = url.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// Running sums kept unsigned so that wrap-around is defined; a difference of two sums is
// exact whenever the real range total fits in 64 bits.
using Sums = std::vector<std::uint64_t>;

std::int64_t rangeSum(const Sums& sums, std::size_t lo, std::size_t hi) {
  return static_cast<std::int64_t>(sums[hi] - sums[lo]);
}

// Index of the first path (in a path-sorted sequence) that is not less than key.
template <typename PathAt>
std::size_t lowerBound(std::size_t count, std::string_view key, PathAt pathAt) {
  std::size_t lo = 0, hi = count;
  while (lo < hi) {
    std::size_t mid = lo + (hi - lo) / 2;
    if (pathAt(mid) < key) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

}  // namespace

std::vector<Finding> claimItems(std::vector<Finding> findings) {
  // A flat slot per item: offset[f] + i.
  std::vector<std::size_t> offset(findings.size() + 1, 0);
  for (std::size_t f = 0; f < findings.size(); ++f) {
    offset[f + 1] = offset[f] + findings[f].items.size();
  }

  std::vector<Entry> entries;
  entries.reserve(offset.back());
  for (std::size_t f = 0; f < findings.size(); ++f) {
    const auto& items = findings[f].items;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i].url) entries.push_back({pathText(*items[i].url), f, i, items[i].bytes});
    }
  }

  // Sorted by path, then by (finding, item): repeats of a path sit together with the keeper
  // first, and everything strictly inside a folder P forms one run from P+"/" up to P+"0"
  // ('0' is the character right after '/').
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return std::tie(a.path, a.f, a.i) < std::tie(b.path, b.f, b.i);
  });

  Sums allSums(entries.size() + 1, 0);
  for (std::size_t k = 0; k < entries.size(); ++k) {
    allSums[k + 1] = allSums[k] + static_cast<std::uint64_t>(entries[k].bytes);
  }
  // The same run restricted to one finding, so its own items can be taken back out.
  std::vector<std::vector<std::size_t>> ownEntries(findings.size());
  for (std::size_t k = 0; k < entries.size(); ++k) ownEntries[entries[k].f].push_back(k);
  std::vector<Sums> ownSums(findings.size());
  for (std::size_t f = 0; f < findings.size(); ++f) {
    Sums& sums = ownSums[f];
    sums.assign(ownEntries[f].size() + 1, 0);
    for (std::size_t j = 0; j < ownEntries[f].size(); ++j) {
      sums[j + 1] = sums[j] + static_cast<std::uint64_t>(entries[ownEntries[f][j]].bytes);
    }
  }

  std::vector<bool> duplicate(offset.back(), false);
  std::vector<std::int64_t> nested(offset.back(), 0);
  std::string inside, beyond;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const Entry& e = entries[k];
    const std::size_t slot = offset[e.f] + e.i;
    duplicate[slot] = k > 0 && entries[k - 1].path == e.path;

    inside = e.path + '/';
    beyond = e.path + '0';
    auto globalPath = [&](std::size_t m) -> std::string_view { return entries[m].path; };
    const std::size_t lo = lowerBound(entries.size(), inside, globalPath);
    const std::size_t hi = lowerBound(entries.size(), beyond, globalPath);
    if (lo == hi) continue;

    const auto& own = ownEntries[e.f];
    auto ownPath = [&](std::size_t m) -> std::string_view { return entries[own[m]].path; };
    const std::size_t ownLo = lowerBound(own.size(), inside, ownPath);
    const std::size_t ownHi = lowerBound(own.size(), beyond, ownPath);
    nested[slot] = rangeSum(allSums, lo, hi) - rangeSum(ownSums[e.f], ownLo, ownHi);
  }

  for (std::size_t f = 0; f < findings.size(); ++f) {
    std::vector<FindingItem> kept;
    kept.reserve(findings[f].items.size());
    for (std::size_t i = 0; i < findings[f].items.size(); ++i) {
      FindingItem& item = findings[f].items[i];
      if (!item.url) {
        kept.push_back(std::move(item));
        continue;
      }
      const std::size_t slot = offset[f] + i;
      if (duplicate[slot]) continue;
      if (nested[slot] != 0) item.bytes = std::max<std::int64_t>(item.bytes - nested[slot], 0);
      if (item.bytes > 0) kept.push_back(std::move(item));
    }
    sortByBytesDescending(kept);
    findings[f].items = std::move(kept);
  }
  return findings;
}

}  // namespace quillbay
