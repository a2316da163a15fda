// The duplicate finder against jdupes and rmlint on one generated home: the personal folders
// hold over 100,000 entries, most of them small files, and about 2 GB in files of 1 MiB and
// more: groups of 2 to 5 copies, files of a group's size with other content, and files that
// share a group's first and last 64 KiB but differ in between. All three must find the same
// groups and reclaimable bytes; each is timed warm, best of three. Usage: bench_dups [folder].
// The home is made in the given folder and kept for the next run, or in a fresh folder under
// $TMPDIR that is removed after. First two searches of the whole command against jdupes,
// paired and interleaved: `quillbay-cli dups` in a home of four groups of 1–2 MiB copies,
// then in one of 300 such files in 80 groups.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/disk/duplicate_finder.h"

namespace {

using bench::bestOf3;
using bench::check;
using bench::Output;
using bench::run;
namespace fs = std::filesystem;

constexpr const char* kRoots[] = {"Desktop", "Documents", "Downloads",
                                  "Movies",  "Music",     "Pictures"};
constexpr int kFoldersPerRoot = 20;  // each with ten subfolders
constexpr int kSmallPerFolder = 85;  // 6 × 20 × 10 × 85 = 102,000 small files
constexpr std::int64_t kMiB = 1 << 20;
constexpr std::int64_t kLargeTotal = 2'000'000'000;
constexpr const char* kMarker = "bench-dups-home";

std::uint64_t nextRandom(std::uint64_t& state) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

std::string randomBytes(std::size_t size, std::uint64_t seed) {
  std::string bytes(size, '\0');
  std::uint64_t state = seed * 0x9E3779B97F4A7C15ULL + 1;
  for (std::size_t i = 0; i + 8 <= size; i += 8) {
    const std::uint64_t value = nextRandom(state);
    std::copy_n(reinterpret_cast<const char*>(&value), 8, bytes.data() + i);
  }
  return bytes;
}

void writeFile(const fs::path& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    std::perror(path.c_str());
    std::exit(1);
  }
  ::close(fd);
}

// A folder below one of the roots, picked by `n`.
fs::path folderFor(const fs::path& home, std::uint64_t n) {
  return home / kRoots[n % 6] / ("f" + std::to_string(n / 6 % kFoldersPerRoot)) /
         ("s" + std::to_string(n / 120 % 10));
}

void generate(const fs::path& home) {
  std::printf("generating the home in %s …\n", home.c_str());
  const std::string small = randomBytes(4096, 1);
  for (const char* root : kRoots)
    for (int f = 0; f < kFoldersPerRoot; ++f)
      for (int s = 0; s < 10; ++s) {
        const fs::path folder = home / root / ("f" + std::to_string(f)) / ("s" + std::to_string(s));
        fs::create_directories(folder);
        for (int i = 0; i < kSmallPerFolder; ++i)
          writeFile(folder / ("note-" + std::to_string(i) + ".txt"),
                    small.substr(0, 100 + (i * 53 + f * 7 + s) % 3000));
      }

  std::uint64_t state = 42, placed = 0;
  std::int64_t total = 0;
  for (int group = 0; total < kLargeTotal; ++group) {
    const auto size = static_cast<std::size_t>(kMiB + nextRandom(state) % (7 * kMiB));
    const std::string content = randomBytes(size, 1000 + group);
    const int copies = 2 + group % 4;
    for (int c = 0; c < copies; ++c) {
      writeFile(folderFor(home, placed++ * 7919) /
                    ("g" + std::to_string(group) + "-" + std::to_string(c) + ".bin"),
                content);
      total += static_cast<std::int64_t>(size);
    }
    if (group % 3 == 0) {  // same size, other content
      writeFile(folderFor(home, placed++ * 7919) / ("other" + std::to_string(group) + ".bin"),
                randomBytes(size, 500'000 + group));
      total += static_cast<std::int64_t>(size);
    }
    if (group % 4 == 1) {  // same first and last 64 KiB, other middle
      std::string twin = content;
      twin[size / 2] = static_cast<char>(twin[size / 2] ^ 1);
      writeFile(folderFor(home, placed++ * 7919) / ("twin" + std::to_string(group) + ".bin"), twin);
      total += static_cast<std::int64_t>(size);
    }
  }
  writeFile(home / kMarker, "");
}

struct Found {
  long long groups = 0;
  long long reclaimable = 0;
};

// Groups from fdupes-style output: paths one per line, a blank line between groups. A line
// that is not a path (a "N bytes each:" header, colour codes) is ignored.
Found parseSets(const std::string& text) {
  Found found;
  std::istringstream lines(text);
  std::vector<std::string> set;
  auto close = [&] {
    if (set.size() >= 2) {
      struct stat st {};
      if (::lstat(set.front().c_str(), &st) == 0) {
        found.groups += 1;
        found.reclaimable +=
            static_cast<long long>(st.st_size) * static_cast<long long>(set.size() - 1);
      }
    }
    set.clear();
  };
  for (std::string line; std::getline(lines, line);) {
    std::string path;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\x1b') {  // skip an escape sequence up to its final letter
        while (i < line.size() && !std::isalpha(static_cast<unsigned char>(line[i]))) ++i;
        continue;
      }
      path += line[i];
    }
    while (!path.empty() && path.back() == ' ') path.pop_back();
    if (path.empty()) {
      close();
    } else if (path.front() == '/') {
      set.push_back(path);
    }
  }
  close();
  return found;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// `quillbay-cli dups` against jdupes on the personal folders of `home`, paired and interleaved
// for `rounds` rounds after a warm-up: the medians, the best of each, and the ratio of each
// round with its spread. False when they find different groups.
bool pairedSearch(const std::string& cli, const std::string& title, const fs::path& home,
                  int rounds, std::size_t groups) {
  const char* given = std::getenv("HOME");
  const std::string userHome = given ? given : "";
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home / "no-config").c_str(), 1);
  const std::vector<std::string> ours = {cli, "dups"};
  std::vector<std::string> jdupesArgs = {"jdupes", "-r", "-q", "-X", "size+=:1MiB"};
  for (const std::string& root : quillbay::DuplicateFinder::defaultRoots(home.string()))
    jdupesArgs.push_back(root);
  std::vector<double> ratios, oursSeconds, jdupesSeconds;
  Output lastOurs, lastJdupes;
  for (int round = 0; round <= rounds; ++round) {
    lastOurs = run(ours);
    lastJdupes = run(jdupesArgs);
    if (round == 0) continue;
    oursSeconds.push_back(lastOurs.seconds);
    jdupesSeconds.push_back(lastJdupes.seconds);
    ratios.push_back(lastOurs.seconds / lastJdupes.seconds);
  }
  const double bestOurs = *std::min_element(oursSeconds.begin(), oursSeconds.end());
  const double bestJdupes = *std::min_element(jdupesSeconds.begin(), jdupesSeconds.end());
  std::printf("\n%s, warm, %d paired rounds\n", title.c_str(), rounds);
  std::printf("  %-40s %8.1f ms   best %8.1f ms\n", "quillbay-cli dups", median(oursSeconds) * 1000,
              bestOurs * 1000);
  std::printf("  %-40s %8.1f ms   best %8.1f ms\n", "jdupes -r -X size+=:1MiB",
              median(jdupesSeconds) * 1000, bestJdupes * 1000);
  std::printf("  dups/jdupes %.2f (%.2f-%.2f), best against best %.2f\n", median(ratios),
              *std::min_element(ratios.begin(), ratios.end()),
              *std::max_element(ratios.begin(), ratios.end()), bestOurs / bestJdupes);
  const std::string found = std::to_string(groups) + " groups";
  const bool ok =
      check("groups equal jdupes's", parseSets(lastJdupes.text).groups,
            lastOurs.text.find(found) != std::string::npos ? static_cast<long long>(groups) : -1);
  ::setenv("HOME", userHome.c_str(), 1);
  return ok;
}

// The fixed costs of a search: four groups of two 1–2 MiB copies (goal 1.2).
bool smallSearch(const std::string& cli) {
  const bench::WorkFolder work = bench::workFolder(1, nullptr, "bench-dups-small");
  const fs::path home = work.path;
  for (int group = 0; group < 4; ++group) {
    const std::string bytes = randomBytes(kMiB + group * (kMiB / 4), 1000 + group);
    for (const char* root : {"Documents", "Downloads"}) {
      fs::create_directories(home / root);
      writeFile(home / root / ("copy-" + std::to_string(group) + ".bin"), bytes);
    }
  }
  const bool ok =
      pairedSearch(cli, "a small search: 4 groups of two 1–2 MiB copies (goal 1.2)", home, 11, 4);
  fs::remove_all(home);
  return ok;
}

// A search of mostly copies: 300 files of 1–1.86 MiB in 80 groups of 3 and 4 copies across
// the six personal folders, about 450 MB (goal 1.0).
bool copiesSearch(const std::string& cli) {
  const bench::WorkFolder work = bench::workFolder(1, nullptr, "bench-dups-copies");
  const fs::path home = work.path;
  std::uint64_t state = 7;
  for (int group = 0; group < 80; ++group) {
    const auto size = static_cast<std::size_t>(kMiB + nextRandom(state) % (kMiB * 86 / 100));
    const std::string bytes = randomBytes(size, 2000 + group);
    for (int copy = 0; copy < (group % 4 == 0 ? 3 : 4); ++copy) {
      const fs::path folder = home / kRoots[(group + copy) % 6];
      fs::create_directories(folder);
      writeFile(folder / ("g" + std::to_string(group) + "-" + std::to_string(copy) + ".bin"),
                bytes);
    }
  }
  const bool ok = pairedSearch(
      cli, "300 files of 1 MiB and more in 80 groups, about 450 MB (goal 1.0)", home, 5, 80);
  fs::remove_all(home);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string cli =
      (fs::read_symlink("/proc/self/exe").parent_path() / "../bin/quillbay-cli").string();
  bool smallOk = !fs::exists(cli) || (smallSearch(cli) && copiesSearch(cli));
  const bench::WorkFolder work = bench::workFolder(argc, argv, "bench-dups");
  const fs::path& home = work.path;
  const bool removeAfter = work.removeAfter;
  if (!fs::exists(home / kMarker)) generate(home);
  // The roots as the finder picks them for this home (no user-dirs.dirs is read here).
  ::setenv("XDG_CONFIG_HOME", (home / "no-config").c_str(), 1);
  const std::vector<std::string> roots = quillbay::DuplicateFinder::defaultRoots(home.string());

  std::vector<std::string> jdupesArgs = {"jdupes", "-r", "-q", "-X", "size+=:1MiB"};
  std::vector<std::string> rmlintArgs = {"rmlint", "-T",  "df", "-L",
                                         "--size", "1MB", "-o", "fdupes:stdout"};
  for (const std::string& root : roots) {
    jdupesArgs.push_back(root);
    rmlintArgs.push_back(root);
  }

  std::vector<quillbay::DuplicateGroup> groups;
  Output jdupes, rmlint;
  const double tOurs = bestOf3(
      [&] { groups = quillbay::DuplicateFinder::find(roots, kMiB, {}, [] { return false; }); });
  const double tJdupes = bestOf3([&] { jdupes = run(jdupesArgs); });
  const double tRmlint = bestOf3([&] { rmlint = run(rmlintArgs); });

  Found ours;
  for (const quillbay::DuplicateGroup& group : groups) {
    ours.groups += 1;
    ours.reclaimable += group.reclaimable();
  }
  const Found byJdupes = parseSets(jdupes.text), byRmlint = parseSets(rmlint.text);
  std::printf("\nduplicates in %zu personal folders of %s\n", roots.size(), home.c_str());
  std::printf("  %-40s %8.1f ms   %lld groups, %lld bytes\n", "DuplicateFinder::find", tOurs * 1000,
              ours.groups, ours.reclaimable);
  std::printf("  %-40s %8.1f ms   %lld groups, %lld bytes\n", "jdupes -r -X size+=:1MiB",
              tJdupes * 1000, byJdupes.groups, byJdupes.reclaimable);
  std::printf("  %-40s %8.1f ms   %lld groups, %lld bytes\n", "rmlint -T df -L --size 1MB",
              tRmlint * 1000, byRmlint.groups, byRmlint.reclaimable);
  std::printf("  ours/jdupes %.2f   ours/rmlint %.2f\n", tOurs / tJdupes, tOurs / tRmlint);
  bool ok = true;
  ok &= check("groups equal jdupes's", ours.groups, byJdupes.groups);
  ok &= check("reclaimable equals jdupes's", ours.reclaimable, byJdupes.reclaimable);
  ok &= check("groups equal rmlint's", ours.groups, byRmlint.groups);
  ok &= check("reclaimable equals rmlint's", ours.reclaimable, byRmlint.reclaimable);

  if (removeAfter) fs::remove_all(home);
  return ok && smallOk ? 0 : 1;
}
