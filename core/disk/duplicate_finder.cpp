#include "core/disk/duplicate_finder.h"

#include <fcntl.h>
#include <fts.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/disk/clone_info.h"
#include "core/platform/file_status.h"
#include "core/platform/hash_combine.h"
#include "core/platform/path_text.h"
#include "core/platform/paths.h"
#include "core/platform/sha256.h"
#include "core/platform/text.h"
#include "core/platform/unique_fd.h"
#include "core/platform/user_dirs.h"
#include "core/scan/access.h"
#include "core/scan/concurrent_map.h"
#include "core/scan/disk_usage.h"

namespace quillbay::DuplicateFinder {

namespace {

using platform::FileIdentity;
using platform::UniqueFd;

constexpr std::size_t kPartialPiece = 65'536;
// The piece the content pass reads of each file at once: two of them (the first file's and
// the one compared with it) stay in the processor's cache while compared and hashed.
constexpr std::size_t kContentPiece = 262'144;
// What one search worker reads into: two content pieces, the partial pass's two pieces fit.
constexpr std::size_t kWorkerBuffer = 2 * kContentPiece;
static_assert(kWorkerBuffer >= 2 * kPartialPiece);
// What sorts the files of one size before they are compared: the bytes a page holds at
// either end. Files alike there but not further on are told apart by the comparison.
constexpr std::size_t kQuickPiece = 4'096;
// Large enough to keep reads few, small enough that each worker's first touch of its buffer
// (a page fault a page) costs a small search little.
constexpr std::size_t kReadSize = 262'144;
constexpr std::size_t kBucketsAtOnce = 6;
// How many files are compared with one as it is read; each holds a descriptor meanwhile.
constexpr std::size_t kComparedAtOnce = 32;

constexpr std::array<std::string_view, 22> kBundleSuffixes = {
    ".app",           ".photoslibrary", ".xcarchive", ".fcpbundle",   ".logicx",       ".lrdata",
    ".lrcat-data",    ".lrlibrary",     ".cocatalog", ".cosessiondb", ".musiclibrary", ".tvlibrary",
    ".imovielibrary", ".band",          ".aplibrary", ".rtfd",        ".pages",        ".numbers",
    ".key",           ".sketch",        ".bundle",    ".framework"};
constexpr std::array<std::string_view, 4> kBundleWords = {"catalog", "library", "lightroom",
                                                          "capture one"};

struct IdentityHash {
  std::size_t operator()(const FileIdentity& identity) const noexcept {
    std::size_t seed = std::hash<std::uint64_t>{}(identity.device);
    platform::hashCombine(seed, std::hash<std::uint64_t>{}(identity.inode));
    return seed;
  }
};

Date wholeSeconds(const struct stat& st) {
  return std::chrono::system_clock::from_time_t(st.st_mtim.tv_sec);
}

// Opens the file for hashing: never through a final symbolic link, never blocking on a FIFO,
// and only when what opened is a regular file with `identity` (when given).
UniqueFd openForHashing(const std::string& path, const std::optional<FileIdentity>& identity) {
  // Raw open/fstat/pread: the hashing loop is hot and needs these exact flags.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) return fd;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      (identity && platform::identityOf(st) != *identity))
    fd.reset();
  return fd;
}

// Reads up to `count` bytes at `offset` into `into`, going on after short reads. The number
// read (fewer only at the end of the file), or -1 on an error.
ssize_t readAt(int fd, std::uint8_t* into, std::size_t count, off_t offset) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd, into + done, count - done, offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

bool asks(const IsCancelled& isCancelled) {
  return isCancelled && isCancelled();
}

using Scratch = std::span<std::uint8_t, kWorkerBuffer>;

// The read buffers of a search's workers, in one mapping asked to be backed by huge pages:
// touching a fresh 4 KiB page at a time cost a small search more than reading its files.
// Without huge pages it is plain memory. Never shared between workers.
class WorkerBuffers {
 public:
  explicit WorkerBuffers(std::size_t workers) : workers_(std::max<std::size_t>(workers, 1)) {
    const std::size_t wanted = workers_ * kWorkerBuffer;
    const std::size_t whole = (wanted + kHugePage - 1) / kHugePage * kHugePage;
    // A huge page starts on a huge page boundary: the mapping has one page to spare.
    length_ = whole + kHugePage;
    void* mapped =
        ::mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
      fallback_ = std::make_unique_for_overwrite<std::uint8_t[]>(wanted);
      start_ = fallback_.get();
      return;
    }
    mapping_ = static_cast<std::uint8_t*>(mapped);
    const auto address = reinterpret_cast<std::uintptr_t>(mapping_);
    start_ = mapping_ + (kHugePage - address % kHugePage) % kHugePage;
    ::madvise(start_, whole, MADV_HUGEPAGE);  // a hint only: without it the pages stay small
  }
  ~WorkerBuffers() {
    if (mapping_) ::munmap(mapping_, length_);
  }
  WorkerBuffers(const WorkerBuffers&) = delete;
  WorkerBuffers& operator=(const WorkerBuffers&) = delete;

  Scratch of(std::size_t worker) const {
    return Scratch(start_ + std::min(worker, workers_ - 1) * kWorkerBuffer, kWorkerBuffer);
  }

 private:
  static constexpr std::size_t kHugePage = 2 * 1024 * 1024;
  std::size_t workers_;
  std::size_t length_ = 0;
  std::uint8_t* mapping_ = nullptr;
  std::unique_ptr<std::uint8_t[]> fallback_;
  std::uint8_t* start_ = nullptr;
};

// The first `piece` bytes and, for a file above two pieces, the last `piece` bytes of the
// file, in `into`; their length, or nothing when the file cannot be read or became shorter.
// With 64 KiB pieces these are the bytes of the partial hash.
std::optional<std::size_t> readHeadAndTail(const std::string& path, std::int64_t size,
                                           const std::optional<FileIdentity>& identity,
                                           std::size_t piece, std::uint8_t* into) {
  UniqueFd fd = openForHashing(path, identity);
  if (!fd.valid() || size < 0) return std::nullopt;
  const ssize_t head = readAt(fd.get(), into, piece, 0);
  if (head < 0) return std::nullopt;
  std::size_t length = static_cast<std::size_t>(head);
  if (size <= static_cast<std::int64_t>(2 * piece)) {
    if (length != std::min(static_cast<std::size_t>(size), piece)) return std::nullopt;
    return length;
  }
  const ssize_t tail =
      readAt(fd.get(), into + length, piece, static_cast<off_t>(size) - static_cast<off_t>(piece));
  if (tail < 0) return std::nullopt;
  length += static_cast<std::size_t>(tail);
  if (length != 2 * piece) return std::nullopt;
  return length;
}

// A quick 64-bit digest that sorts candidates before their contents are compared. Equal
// bytes give equal digests; unequal bytes that collide cost a comparison, never a wrong group.
std::uint64_t quickDigest(const std::uint8_t* bytes, std::size_t size) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
  // Four independent lanes keep the multiplier busy.
  std::array<std::uint64_t, 4> lanes = {size, 1, 2, 3};
  std::size_t i = 0;
  for (; i + 32 <= size; i += 32)
    for (std::size_t lane = 0; lane < 4; ++lane) {
      std::uint64_t word = 0;
      std::memcpy(&word, bytes + i + 8 * lane, 8);
      lanes[lane] = std::rotl((lanes[lane] ^ word) * kMultiplier, 31);
    }
  std::uint64_t digest = size;
  for (; i < size; ++i) digest = (digest ^ bytes[i]) * kMultiplier;
  for (std::uint64_t lane : lanes) digest = std::rotl((digest ^ lane) * kMultiplier, 27);
  return digest ^ (digest >> 29);
}

// fullHash, reading into `buffer`.
std::optional<std::string> hashWhole(const std::string& path,
                                     std::optional<std::int64_t> expectedSize,
                                     const IsCancelled& isCancelled,
                                     const std::optional<FileIdentity>& identity,
                                     std::span<std::uint8_t> buffer) {
  UniqueFd fd = openForHashing(path, identity);
  if (!fd.valid()) return std::nullopt;
  if (asks(isCancelled)) return std::nullopt;
  platform::Sha256 hasher;
  std::int64_t total = 0;
  for (;;) {
    // Raw read into a reused buffer: this loop hashes every byte of every candidate.
    const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    hasher.update(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(n)));
    total += n;
    if (asks(isCancelled)) return std::nullopt;
  }
  if (expectedSize && total != *expectedSize) return std::nullopt;
  return hexString(hasher.finish());
}

using ByContent = std::map<std::string, std::vector<const Entry*>>;

// Appends the full hash of each file to its list in `byContent`; false on a stop.
bool addFullHashes(const std::vector<const Entry*>& entries, std::int64_t size,
                   const IsCancelled& isCancelled, ByContent& byContent, Scratch scratch) {
  for (const Entry* entry : entries) {
    if (asks(isCancelled)) return false;
    if (std::optional<std::string> hash =
            hashWhole(entry->path, size, isCancelled, entry->identity, scratch))
      byContent[*hash].push_back(entry);
  }
  return !asks(isCancelled);
}

// Sorts files of one size and one partial digest into `byContent` by their whole content.
// The first file that opens is read once and hashed, and up to kComparedAtOnce others are
// compared with it byte for byte as it is read: the ones equal to the last byte join its
// list. Those that differ, that did not fit, or that are left when the first cannot be read
// to its end go by their own full hash. False on a stop.
bool addByContent(const std::vector<const Entry*>& entries, std::int64_t size,
                  const IsCancelled& isCancelled, ByContent& byContent, Scratch scratch) {
  struct Compared {
    const Entry* entry;
    UniqueFd fd;
  };
  std::vector<const Entry*> hashedAlone;
  const Entry* first = nullptr;
  UniqueFd firstFd;
  std::vector<Compared> others;
  for (const Entry* entry : entries) {
    if (first && others.size() == kComparedAtOnce) {
      hashedAlone.push_back(entry);
      continue;
    }
    UniqueFd fd = openForHashing(entry->path, entry->identity);
    if (!fd.valid()) continue;
    if (!first) {
      first = entry;
      firstFd = std::move(fd);
    } else {
      others.push_back({entry, std::move(fd)});
    }
  }
  if (others.empty()) return addFullHashes(hashedAlone, size, isCancelled, byContent, scratch);
  if (asks(isCancelled)) return false;

  // What was just read is still in the processor's cache when it is compared and hashed.
  std::uint8_t* const buffer = scratch.data();
  std::uint8_t* const compared = scratch.data() + kContentPiece;
  platform::Sha256 hasher;
  std::int64_t total = 0;
  bool readWhole = true;
  for (;;) {
    const ssize_t n = readAt(firstFd.get(), buffer, kContentPiece, static_cast<off_t>(total));
    if (n < 0 || total + n > size) {
      readWhole = false;
      break;
    }
    // Every other file must end where the first does.
    const std::size_t expected = n > 0 ? static_cast<std::size_t>(n) : 1;
    std::erase_if(others, [&](Compared& other) {
      const ssize_t got = readAt(other.fd.get(), compared, expected, static_cast<off_t>(total));
      if (got == n && std::memcmp(buffer, compared, static_cast<std::size_t>(n)) == 0) return false;
      hashedAlone.push_back(other.entry);
      return true;
    });
    if (n == 0) break;
    hasher.update(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(n)));
    total += n;
    if (asks(isCancelled)) return false;
  }
  if (readWhole && total == size) {
    std::vector<const Entry*>& same = byContent[hexString(hasher.finish())];
    same.push_back(first);
    for (const Compared& other : others) same.push_back(other.entry);
  } else {
    for (const Compared& other : others) hashedAlone.push_back(other.entry);
  }
  return addFullHashes(hashedAlone, size, isCancelled, byContent, scratch);
}

// How many of the files take any space on disk. Files that are holes through and through
// free nothing and share no blocks, so a size with at most one other file is never read:
// no group of it could give anything back, and hashing gigabytes of holes costs minutes.
std::size_t occupyDisk(const std::vector<Entry>& entries) {
  return static_cast<std::size_t>(std::count_if(entries.begin(), entries.end(), [](const Entry& e) {
    return !e.allocated || *e.allocated > 0;
  }));
}

// confirm, reading into `scratch`.
std::vector<DuplicateGroup> confirmInto(const std::vector<Entry>& bucket, std::int64_t size,
                                        const IsCancelled& isCancelled, Scratch scratch) {
  if (asks(isCancelled)) return {};
  // Ordered maps keep the result the same from run to run. The ends only sort the files for
  // comparison, so a quick digest of them does; the content decides the groups.
  std::map<std::uint64_t, std::vector<const Entry*>> byPartial;
  for (const Entry& entry : bucket) {
    if (asks(isCancelled)) return {};
    if (std::optional<std::size_t> length =
            readHeadAndTail(entry.path, size, entry.identity, kQuickPiece, scratch.data()))
      byPartial[quickDigest(scratch.data(), *length)].push_back(&entry);
  }
  ByContent byFull;
  for (const auto& [partial, entries] : byPartial) {
    if (entries.size() < 2) continue;
    if (!addByContent(entries, size, isCancelled, byFull, scratch)) return {};
  }
  std::vector<DuplicateGroup> groups;
  for (auto& [hash, entries] : byFull) {
    if (entries.size() < 2) continue;
    // Back in the order the walk met them: the entries are the bucket's own, in order.
    std::sort(entries.begin(), entries.end(), std::less<const Entry*>());
    DuplicateGroup group{hash, size, {}};
    for (const Entry* entry : entries)
      group.files.push_back({entry->path, entry->modified, CloneInfo::sharesBlocks(entry->path),
                             entry->allocated, entry->hardLinks});
    std::stable_sort(
        group.files.begin(), group.files.end(),
        [](const DuplicateFile& a, const DuplicateFile& b) { return a.modified < b.modified; });
    groups.push_back(std::move(group));
  }
  return groups;
}

// The groups of each bucket, in the buckets' order, at most kBucketsAtOnce buckets at once;
// each worker reads into its own part of one buffer.
std::vector<std::vector<DuplicateGroup>> confirmAll(
    const std::vector<std::pair<std::int64_t, std::vector<Entry>>>& buckets,
    const IsCancelled& isCancelled) {
  const WorkerBuffers buffers(std::min(buckets.size(), kBucketsAtOnce));
  return concurrentMap(
      buckets, static_cast<int>(kBucketsAtOnce), [&](const auto& bucket, std::size_t worker) {
        return confirmInto(bucket.second, bucket.first, isCancelled, buffers.of(worker));
      });
}

}  // namespace

const std::set<std::string, std::less<>>& skippedFolderNames() {
  static const std::set<std::string, std::less<>> names{
      "node_modules", ".git",   ".venv", "Library", ".Trash", "DerivedData", ".build",
      "build",        "target", "venv",  "Pods",    ".next",  "__pycache__", ".cache"};
  return names;
}

bool isLibraryBundle(std::string_view name) {
  const std::string lower = platform::lowercased(name);
  for (std::string_view suffix : kBundleSuffixes)
    if (lower.ends_with(suffix)) return true;
  for (std::string_view word : kBundleWords)
    if (lower.find(word) != std::string::npos) return true;
  return lower.ends_with(" backups");
}

std::vector<std::string> defaultRoots(std::string_view home) {
  struct Folder {
    const char* name;
    const char* key;
  };
  static constexpr std::array<Folder, 6> kFolders = {{{"Desktop", "XDG_DESKTOP_DIR"},
                                                      {"Documents", "XDG_DOCUMENTS_DIR"},
                                                      {"Downloads", "XDG_DOWNLOAD_DIR"},
                                                      {"Movies", "XDG_VIDEOS_DIR"},
                                                      {"Music", "XDG_MUSIC_DIR"},
                                                      {"Pictures", "XDG_PICTURES_DIR"}}};
  std::vector<std::string> roots;
  for (const Folder& folder : kFolders) {
    std::string path;
    if (std::optional<std::string> named = platform::userDirectory(folder.key, home)) {
      path = std::move(*named);
    } else {
      path = platform::joined(home, folder.name);
      // Linux desktops call the movies folder "Videos".
      if (std::string_view(folder.name) == "Movies" && !platform::linkStatus(path))
        path = platform::joined(home, "Videos");
    }
    if (platform::linkStatus(path) && !Access::isSkipped(path, home))
      roots.push_back(std::move(path));
  }
  return roots;
}

std::vector<DuplicateGroup> find(const std::vector<std::string>& roots, std::int64_t minSize,
                                 const Progress& progress, const IsCancelled& isCancelled) {
  std::unordered_map<std::int64_t, std::vector<Entry>> buckets;
  // Keyed by device and inode: inode numbers repeat across file systems.
  std::unordered_set<FileIdentity, IdentityHash> seen;
  const std::string home = platform::homeFolder().string();

  for (const std::string& root : roots) {
    DiskUsage::walk(
        root, FTS_PHYSICAL | FTS_NOCHDIR | FTS_XDEV, [&](const DiskUsage::WalkEntry& entry) {
          const std::string_view name = platform::lastComponent(entry.path);
          if (entry.kind == FTS_F) {
            if (name.starts_with('.') || !entry.status) return DiskUsage::WalkAction::next;
            const struct stat& st = *entry.status;
            if (st.st_size < minSize) return DiskUsage::WalkAction::next;
            const FileIdentity identity = platform::identityOf(st);
            if (!seen.insert(identity).second) return DiskUsage::WalkAction::next;
            buckets[st.st_size].push_back({std::string(entry.path), wholeSeconds(st), identity,
                                           static_cast<std::int64_t>(st.st_blocks) * 512,
                                           static_cast<std::uint64_t>(st.st_nlink)});
            return DiskUsage::WalkAction::next;
          }
          if (entry.kind != FTS_D) return DiskUsage::WalkAction::next;
          if (asks(isCancelled)) return DiskUsage::WalkAction::stop;
          if (entry.level == 0) return DiskUsage::WalkAction::next;
          if (skippedFolderNames().contains(name) || isLibraryBundle(name) ||
              Access::isSkipped(entry.path, home))
            return DiskUsage::WalkAction::skip;
          if (entry.level == 1 && progress) progress(std::string(entry.path));
          return DiskUsage::WalkAction::next;
        });
  }

  std::vector<std::pair<std::int64_t, std::vector<Entry>>> candidates;
  for (auto& [size, entries] : buckets)
    if (entries.size() >= 2 && occupyDisk(entries) >= 2)
      candidates.emplace_back(size, std::move(entries));
  // Largest first, so the longest hashing starts early and no worker is left with it alone.
  std::sort(candidates.begin(), candidates.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });

  std::vector<std::vector<DuplicateGroup>> perBucket = confirmAll(candidates, isCancelled);
  std::vector<DuplicateGroup> groups;
  for (std::vector<DuplicateGroup>& found : perBucket)
    for (DuplicateGroup& group : found)
      if (group.reclaimable() > 0 || group.hasClones()) groups.push_back(std::move(group));
  std::stable_sort(groups.begin(), groups.end(),
                   [](const DuplicateGroup& a, const DuplicateGroup& b) {
                     return a.reclaimable() > b.reclaimable();
                   });
  return groups;
}

std::vector<DuplicateGroup> confirm(const std::vector<Entry>& bucket, std::int64_t size,
                                    const IsCancelled& isCancelled) {
  const WorkerBuffers buffers(1);
  return confirmInto(bucket, size, isCancelled, buffers.of(0));
}

std::optional<std::string> partialHash(const std::string& path, std::int64_t size,
                                       std::optional<FileIdentity> identity) {
  // Only the bytes read are hashed, so the buffer is not zeroed first.
  std::array<std::uint8_t, 2 * kPartialPiece> input;
  const std::optional<std::size_t> length =
      readHeadAndTail(path, size, identity, kPartialPiece, input.data());
  if (!length) return std::nullopt;
  return hexString(platform::sha256(std::span<const std::uint8_t>(input.data(), *length)));
}

std::optional<std::string> fullHash(const std::string& path,
                                    std::optional<std::int64_t> expectedSize,
                                    const IsCancelled& isCancelled,
                                    std::optional<FileIdentity> identity) {
  // One read buffer per thread, kept for the thread's next file. Left uninitialised: zeroing
  // it in every worker cost a small search more than its reading.
  thread_local const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kReadSize]);
  return hashWhole(path, expectedSize, isCancelled, identity,
                   std::span<std::uint8_t>(buffer.get(), kReadSize));
}

}  // namespace quillbay::DuplicateFinder
