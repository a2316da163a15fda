#include "core/scan/claim.h"

#include <tbb/parallel_sort.h>

#include <algorithm>
#include <bit>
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
  std::string_view key;  // the path as the platform's URL type reports it (see keyOf)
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

// The path without trailing "/" (except for the root), viewed in the item that holds it.
std::string_view keyOf(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

// Orders keys as if every "/" were a NUL byte, which sorts before every other byte: in
// sorted keys everything inside a folder follows the folder and its repeats directly.
int compareKeys(std::string_view a, std::string_view b) {
  // Keys share long prefixes: the first difference is looked for eight bytes at a time.
  const std::size_t common = std::min(a.size(), b.size());
  std::size_t at = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; at + 8 <= common; at += 8) {
      std::uint64_t x = 0, y = 0;
      std::memcpy(&x, a.data() + at, 8);
      std::memcpy(&y, b.data() + at, 8);
      if (x != y) {
        at += static_cast<std::size_t>(std::countr_zero(x ^ y)) / 8;
        break;
      }
    }
  }
  while (at < common && a[at] == b[at]) ++at;
  if (at == common) return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
  const auto rank = [](char c) { return c == '/' ? 0 : static_cast<unsigned char>(c); };
  return rank(a[at]) < rank(b[at]) ? -1 : 1;
}

// The claim pass's working set: every claiming path, viewed in its item, as entries in
// (finding, item, place) order, and each finding's first slot.
struct Claims {
  std::vector<std::size_t> offset;  // offset[f]: the slot of finding f's first item; one more
  std::vector<Entry> entries;

  std::string_view keyOf(std::size_t e) const { return entries[e].key; }
};

Claims collectClaims(const std::vector<Finding>& findings) {
  Claims claims;
  // A flat slot per item: offset[f] + i.
  claims.offset.assign(findings.size() + 1, 0);
  for (std::size_t f = 0; f < findings.size(); ++f) {
    claims.offset[f + 1] = claims.offset[f] + findings[f].items.size();
  }

  claims.entries.reserve(claims.offset.back());
  auto add = [&](std::string_view path, std::size_t f, std::size_t slot, std::int64_t bytes) {
    claims.entries.push_back({keyOf(path), f, slot, bytes});
  };
  for (std::size_t f = 0; f < findings.size(); ++f) {
    const auto& items = findings[f].items;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i].url) {
        add(*items[i].url, f, claims.offset[f] + i, items[i].bytes);
      } else {
        for (const ItemPlace& place : items[i].places)
          add(place.path.native(), f, claims.offset[f] + i, place.bytes);
      }
    }
  }
  return claims;
}

// Entry indices sorted by key, then by arrival: repeats of a path sit together with the
// keeper first.
std::vector<std::size_t> sortedByKey(const Claims& claims) {
  std::vector<std::size_t> order(claims.entries.size());
  for (std::size_t e = 0; e < order.size(); ++e) order[e] = e;
  // Arrival breaks ties, so the order is total and any sort gives the same one: the cores
  // that walked share it, as the rest of the scan waits for it.
  tbb::parallel_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const int c = compareKeys(claims.keyOf(a), claims.keyOf(b));
    return c != 0 ? c < 0 : a < b;
  });
  return order;
}

// Running sums of the sorted entries' bytes, of all and of each finding's own (with the
// sorted positions of its entries), so the bytes other findings claim in a range of
// positions are a difference of sums.
struct RangeSums {
  Sums all;
  std::vector<std::vector<std::size_t>> ownPositions;
  std::vector<Sums> own;
};

RangeSums rangeSums(const Claims& claims, const std::vector<std::size_t>& order,
                    std::size_t findingCount) {
  RangeSums sums;
  sums.all.assign(order.size() + 1, 0);
  for (std::size_t s = 0; s < order.size(); ++s) {
    sums.all[s + 1] = sums.all[s] + static_cast<std::uint64_t>(claims.entries[order[s]].bytes);
  }
  sums.ownPositions.resize(findingCount);
  std::vector<std::size_t> counts(findingCount, 0);
  for (const Entry& entry : claims.entries) ++counts[entry.f];
  for (std::size_t f = 0; f < findingCount; ++f) sums.ownPositions[f].reserve(counts[f]);
  for (std::size_t s = 0; s < order.size(); ++s) {
    sums.ownPositions[claims.entries[order[s]].f].push_back(s);
  }
  sums.own.resize(findingCount);
  for (std::size_t f = 0; f < findingCount; ++f) {
    const std::vector<std::size_t>& positions = sums.ownPositions[f];
    Sums& own = sums.own[f];
    own.assign(positions.size() + 1, 0);
    for (std::size_t j = 0; j < positions.size(); ++j) {
      own[j + 1] = own[j] + static_cast<std::uint64_t>(claims.entries[order[positions[j]]].bytes);
    }
  }
  return sums;
}

// A run of equal keys [start, repeatsEnd) owns the positions [repeatsEnd, insideEnd):
// everything strictly inside it.
struct Run {
  std::size_t start, repeatsEnd, insideEnd;
};

// The runs in sorted order; a stack of the open folders finds insideEnd in one sweep.
std::vector<Run> runsOf(const Claims& claims, const std::vector<std::size_t>& order) {
  std::vector<Run> runs;
  runs.reserve(order.size());
  std::vector<std::size_t> open;  // indices into runs
  for (std::size_t s = 0; s < order.size();) {
    const std::string_view key = claims.keyOf(order[s]);
    std::size_t r = s + 1;
    while (r < order.size() && claims.keyOf(order[r]) == key) ++r;
    while (!open.empty() &&
           !platform::isInside(key, claims.keyOf(order[runs[open.back()].start]))) {
      runs[open.back()].insideEnd = s;
      open.pop_back();
    }
    open.push_back(runs.size());
    runs.push_back({s, r, order.size()});
    s = r;
  }
  return runs;
}

// Per item slot: whether it repeats an earlier item's url, and the bytes it gives up to
// other findings' paths inside it (or, for an item without a url, its places' share).
struct Losses {
  std::vector<bool> duplicate;
  std::vector<std::int64_t> bytes;
};

Losses lossesOf(const std::vector<Finding>& findings, const Claims& claims,
                const std::vector<std::size_t>& order, const RangeSums& sums,
                const std::vector<Run>& runs) {
  Losses losses{std::vector<bool>(claims.offset.back(), false),
                std::vector<std::int64_t>(claims.offset.back(), 0)};
  for (const Run& run : runs) {
    const std::size_t lo = run.repeatsEnd, hi = run.insideEnd;
    for (std::size_t s = run.start; s < run.repeatsEnd; ++s) {
      const Entry& e = claims.entries[order[s]];
      const FindingItem& item = findings[e.f].items[e.slot - claims.offset[e.f]];
      const bool repeat = s > run.start;
      std::int64_t nested = 0;
      if (lo != hi) {
        const auto& own = sums.ownPositions[e.f];
        const std::size_t ownLo = std::lower_bound(own.begin(), own.end(), lo) - own.begin();
        const std::size_t ownHi = std::lower_bound(own.begin(), own.end(), hi) - own.begin();
        nested = rangeSum(sums.all, lo, hi) - rangeSum(sums.own[e.f], ownLo, ownHi);
      }
      if (item.url) {
        losses.duplicate[e.slot] = repeat;
        losses.bytes[e.slot] = nested;
      } else if (repeat) {
        losses.bytes[e.slot] += e.bytes;
      } else {
        losses.bytes[e.slot] +=
            std::clamp<std::int64_t>(nested, 0, std::max<std::int64_t>(e.bytes, 0));
      }
    }
  }
  return losses;
}

// Survivors close up in place, each moved at most once; only a list whose order changed
// (an item without a url gave up bytes) is sorted again.
void applyLosses(std::vector<Finding>& findings, const std::vector<std::size_t>& offset,
                 const Losses& losses) {
  for (std::size_t f = 0; f < findings.size(); ++f) {
    std::vector<FindingItem>& items = findings[f].items;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
      FindingItem& item = items[i];
      const std::size_t slot = offset[f] + i;
      const std::int64_t loss = losses.bytes[slot];
      if (!item.url) {
        // Only the places of an item without a url can lower it; if all is gone, so is it.
        if (loss != 0) {
          item.bytes = std::max<std::int64_t>(item.bytes - loss, 0);
          if (item.bytes == 0) continue;
        }
      } else {
        if (losses.duplicate[slot]) continue;
        if (loss != 0) item.bytes = std::max<std::int64_t>(item.bytes - loss, 0);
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
}

}  // namespace

std::vector<Finding> claimItems(std::vector<Finding> findings) {
  const Claims claims = collectClaims(findings);
  const std::vector<std::size_t> order = sortedByKey(claims);
  const RangeSums sums = rangeSums(claims, order, findings.size());
  const std::vector<Run> runs = runsOf(claims, order);
  const Losses losses = lossesOf(findings, claims, order, sums, runs);
  applyLosses(findings, claims.offset, losses);
  return findings;
}

}  // namespace quillbay
