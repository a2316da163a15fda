#include "core/scan/claim.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/platform/path_text.h"

namespace quillbay {
namespace {

// One path that claims bytes: an item's url, or one place of an item without a url.
struct Entry {
  std::size_t keyBegin = 0;
  std::size_t keyLength = 0;
  std::size_t f = 0;
  std::size_t slot = 0;  // offset[f] + item index
  std::int64_t bytes = 0;
};

// Running sums kept unsigned so that wrap-around is defined; a difference of two sums is
// exact whenever the real range total fits in 64 bits.
using Sums = std::vector<std::uint64_t>;

std::int64_t rangeSum(const Sums& sums, std::size_t lo, std::size_t hi) {
  return static_cast<std::int64_t>(sums[hi] - sums[lo]);
}

// The path as the platform's URL type reports it (no trailing "/" except for the root),
// appended to keys with every "/" turned into a NUL byte. NUL sorts before every other byte,
// so in sorted keys everything inside a folder follows the folder and its repeats directly.
void appendKey(const std::filesystem::path& url, std::string& keys) {
  std::string_view text = url.native();
  while (text.size() > 1 && text.back() == '/') text.remove_suffix(1);
  const std::size_t begin = keys.size();
  keys.append(text);
  std::replace(keys.begin() + static_cast<std::ptrdiff_t>(begin), keys.end(), '/', '\0');
}

}  // namespace

std::vector<Finding> claimItems(std::vector<Finding> findings) {
  // A flat slot per item: offset[f] + i.
  std::vector<std::size_t> offset(findings.size() + 1, 0);
  for (std::size_t f = 0; f < findings.size(); ++f) {
    offset[f + 1] = offset[f] + findings[f].items.size();
  }

  // All keys in one buffer; entries stand in (finding, item, place) order.
  std::string keys;
  std::vector<Entry> entries;
  entries.reserve(offset.back());
  auto add = [&](const std::filesystem::path& path, std::size_t f, std::size_t slot,
                 std::int64_t bytes) {
    const std::size_t begin = keys.size();
    appendKey(path, keys);
    entries.push_back({begin, keys.size() - begin, f, slot, bytes});
  };
  std::size_t keyBytes = 0;  // reserved up front: a growing buffer costs more than the sort
  for (const Finding& finding : findings) {
    for (const FindingItem& item : finding.items) {
      if (item.url) keyBytes += item.url->native().size();
      for (const ItemPlace& place : item.places) keyBytes += place.path.native().size();
    }
  }
  keys.reserve(keyBytes);
  for (std::size_t f = 0; f < findings.size(); ++f) {
    const auto& items = findings[f].items;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i].url) {
        add(*items[i].url, f, offset[f] + i, items[i].bytes);
      } else {
        for (const ItemPlace& place : items[i].places)
          add(place.path, f, offset[f] + i, place.bytes);
      }
    }
  }
  auto keyOf = [&](std::size_t e) {
    return std::string_view(keys.data() + entries[e].keyBegin, entries[e].keyLength);
  };

  // Sorted by key, then by arrival: repeats of a path sit together with the keeper first.
  std::vector<std::size_t> order(entries.size());
  for (std::size_t e = 0; e < order.size(); ++e) order[e] = e;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const int c = keyOf(a).compare(keyOf(b));
    return c != 0 ? c < 0 : a < b;
  });

  Sums allSums(order.size() + 1, 0);
  for (std::size_t s = 0; s < order.size(); ++s) {
    allSums[s + 1] = allSums[s] + static_cast<std::uint64_t>(entries[order[s]].bytes);
  }
  // Sorted positions of each finding's entries, so its own items can be taken back out.
  std::vector<std::vector<std::size_t>> ownPositions(findings.size());
  for (std::size_t s = 0; s < order.size(); ++s) ownPositions[entries[order[s]].f].push_back(s);
  std::vector<Sums> ownSums(findings.size());
  for (std::size_t f = 0; f < findings.size(); ++f) {
    Sums& sums = ownSums[f];
    sums.assign(ownPositions[f].size() + 1, 0);
    for (std::size_t j = 0; j < ownPositions[f].size(); ++j) {
      sums[j + 1] = sums[j] + static_cast<std::uint64_t>(entries[order[ownPositions[f][j]]].bytes);
    }
  }

  // Each run of equal keys [start, repeatsEnd) owns the positions [repeatsEnd, insideEnd):
  // everything strictly inside it. A stack of the open folders finds insideEnd in one sweep.
  struct Run {
    std::size_t start, repeatsEnd, insideEnd;
  };
  std::vector<Run> runs;
  std::vector<std::size_t> open;  // indices into runs
  for (std::size_t s = 0; s < order.size();) {
    const std::string_view key = keyOf(order[s]);
    std::size_t r = s + 1;
    while (r < order.size() && keyOf(order[r]) == key) ++r;
    while (!open.empty() && !platform::isInside(key, keyOf(order[runs[open.back()].start]), '\0')) {
      runs[open.back()].insideEnd = s;
      open.pop_back();
    }
    open.push_back(runs.size());
    runs.push_back({s, r, order.size()});
    s = r;
  }

  std::vector<bool> duplicate(offset.back(), false);
  std::vector<std::int64_t> loss(offset.back(), 0);  // what places give up, per item
  for (const Run& run : runs) {
    const std::size_t lo = run.repeatsEnd, hi = run.insideEnd;
    for (std::size_t s = run.start; s < run.repeatsEnd; ++s) {
      const Entry& e = entries[order[s]];
      const FindingItem& item = findings[e.f].items[e.slot - offset[e.f]];
      const bool repeat = s > run.start;
      std::int64_t nested = 0;
      if (lo != hi) {
        const auto& own = ownPositions[e.f];
        const std::size_t ownLo = std::lower_bound(own.begin(), own.end(), lo) - own.begin();
        const std::size_t ownHi = std::lower_bound(own.begin(), own.end(), hi) - own.begin();
        nested = rangeSum(allSums, lo, hi) - rangeSum(ownSums[e.f], ownLo, ownHi);
      }
      if (item.url) {
        duplicate[e.slot] = repeat;
        loss[e.slot] = nested;
      } else if (repeat) {
        loss[e.slot] += e.bytes;
      } else {
        loss[e.slot] += std::clamp<std::int64_t>(nested, 0, std::max<std::int64_t>(e.bytes, 0));
      }
    }
  }

  // Survivors close up in place, each moved at most once; only a list whose order changed
  // (an item without a url gave up bytes) is sorted again.
  for (std::size_t f = 0; f < findings.size(); ++f) {
    std::vector<FindingItem>& items = findings[f].items;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
      FindingItem& item = items[i];
      const std::size_t slot = offset[f] + i;
      if (!item.url) {
        // Only the places of an item without a url can lower it; if all is gone, so is it.
        if (loss[slot] != 0) {
          item.bytes = std::max<std::int64_t>(item.bytes - loss[slot], 0);
          if (item.bytes == 0) continue;
        }
      } else {
        if (duplicate[slot]) continue;
        if (loss[slot] != 0) item.bytes = std::max<std::int64_t>(item.bytes - loss[slot], 0);
        if (item.bytes <= 0) continue;
      }
      if (kept != i) items[kept] = std::move(item);
      ++kept;
    }
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(kept), items.end());
    // The order of sortByBytesDescending: largest first, equal sizes in arrival order.
    const auto larger = [](const FindingItem& a, const FindingItem& b) {
      return a.bytes > b.bytes;
    };
    if (!std::is_sorted(items.begin(), items.end(), larger))
      std::stable_sort(items.begin(), items.end(), larger);
  }
  return findings;
}

}  // namespace quillbay
