// bench_scan [home] [quillbay-cli]: builds a fake home of about 520,000 entries, 40 % of
// them in one npm cache, and prints side by side, best and median of 7 rounds after a
// warm-up: `quillbay-cli scan --json` with HOME pointing there, `du -s -B1` over the very
// paths the scan reported (so both measure the same bytes; every timed scan is checked
// against du), `gdu -n -p` over the home, and a bare 8-thread getdents64 + fstatat walk of
// the home, all in turn in each round. The bare walk is timed twice: started as a program
// of its own (bench_bare_walk, beside this one), as the scan, du and gdu are, and run
// inside this process, which spares it a program's start and end.
// Then the big home with 60 application bundles in ~/Applications against none, an empty
// home (median of 20 scans beside `du -s` of it), and the scan's peak memory an entry: the
// big home's peak above the empty one's. Without a home argument a fresh
// folder under $TMPDIR is used and removed afterwards; a given home is filled once and
// reused on later runs.
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <tbb/task_arena.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bare_walk.h"
#include "bench/bench_support.h"
#include "core/scan/disk_usage.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMarker = ".quillbay-bench";
constexpr const char* kPeakOf = "--peak-of";
constexpr int kRounds = 7;

// One area of the fake home: a folder, how many files go below it, how many sub-folders
// they are spread over, how deep each sub-folder chain is, and the files' name suffix.
struct Area {
  std::string folder;
  int files;
  int groups;
  int depth;
  std::string suffix = ".bin";
};

// Linux places of the tools the catalogue knows. The npm cache holds 40 % of all entries,
// spread like the real one (256 × 16 folders of content).
const std::vector<Area>& areas() {
  static const std::vector<Area> list = {
      {".npm/_cacache/content-v2/sha512", 204'000, 4096, 2},
      {".npm/_npx", 30'000, 300, 4},  // node_modules-like trees
      {".cache/pip/http", 50'000, 512, 3},
      {".cache/uv/archive-v0", 40'000, 400, 3},
      {".cache/yarn/v6", 30'000, 300, 4},
      {".cargo/registry/cache/index.crates.io", 6'000, 1, 1},
      {".cache/org.example.browser", 30'000, 300, 3},
      {".cache/net.example.editor", 20'000, 200, 2},
      {".config/Code/CachedData", 20'000, 200, 2},
      {".claude/file-history", 20'000, 200, 1},
      {".claude/todos", 4'000, 1, 1},
      {".claude/projects/-home-someone-code-app", 4'000, 1, 1, ".jsonl"},
      {".cache/torch/hub", 10'000, 100, 2},
      {".local/share/Trash/files", 20'000, 200, 2},
  };
  return list;
}

// Old enough for every age filter of the catalogue (the longest is 90 days).
constexpr auto kAge = std::chrono::hours(24 * 120);

bool writeFile(const fs::path& path, std::size_t size, const timespec times[2]) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  static const std::string block(16'384, 'q');
  bool ok = ::write(fd, block.data(), size) == static_cast<ssize_t>(size);
  ok = ::futimens(fd, times) == 0 && ok;
  ::close(fd);
  return ok;
}

// Fills `home` with the areas' files; returns the number of entries below it.
long populate(const fs::path& home) {
  auto old = std::chrono::system_clock::now() - kAge;
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = std::chrono::system_clock::to_time_t(old);
  times[0].tv_nsec = times[1].tv_nsec = 0;

  unsigned seed = 12345;
  for (const Area& area : areas()) {
    for (int g = 0; g < area.groups; ++g) {
      fs::path folder = home / area.folder;
      if (area.groups > 1 || area.depth > 1) {
        folder /= fmt::format("g{:02x}", g % 256);
        if (area.groups > 256) folder /= fmt::format("h{:x}", g / 256);
        for (int d = 1; d < area.depth; ++d)
          folder /= (d % 2 ? "node_modules" : fmt::format("p{}", d));
      }
      fs::create_directories(folder);
      int count = area.files / area.groups + (g < area.files % area.groups ? 1 : 0);
      for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Most cache entries are small; one in four is empty.
        std::size_t size = (seed >> 8) % 4 == 0 ? 0 : (seed >> 12) % 6'000;
        if (!writeFile(folder / fmt::format("f{:05}{}", i, area.suffix), size, times)) {
          fmt::print(stderr, "cannot write below {}\n", folder.string());
          std::exit(1);
        }
      }
    }
  }
  const long made = bench::bareWalk({home.string()}).entries;
  std::ofstream(home / kMarker) << made << "\n";
  return made;
}

// The paths the scan reported and their bytes, from `scan --json`; false when unreadable.
struct Scanned {
  std::vector<std::string> paths;
  long long bytes = 0;  // of the items with a path
  long long items = 0;
};

bool parseScan(const std::string& text, Scanned& scanned) {
  try {
    auto parsed = nlohmann::json::parse(text);
    for (const auto& finding : parsed["findings"])
      for (const auto& item : finding["items"]) {
        scanned.items += 1;
        if (!item["path"].is_string()) continue;
        scanned.paths.push_back(item["path"].get<std::string>());
        scanned.bytes += item["bytes"].get<long long>();
      }
    std::sort(scanned.paths.begin(), scanned.paths.end());
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

// The sum of `du -s -B1` lines (one per path; none of them nest).
long long sumOfDu(const std::string& text) {
  long long sum = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) sum += std::atoll(line.c_str());
  return sum;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The timings of one contestant over the rounds.
struct Times {
  std::vector<double> seconds;
  double best() const { return *std::min_element(seconds.begin(), seconds.end()); }
  double middle() const { return median(seconds); }
};

// The median of 20 timed runs after one untimed one.
template <typename F>
double medianOf20(F&& body) {
  body();
  std::vector<double> times;
  for (int i = 0; i < 20; ++i) {
    const auto start = std::chrono::steady_clock::now();
    body();
    times.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return median(times);
}

void makeBundles(const fs::path& folder, int count) {
  for (int i = 0; i < count; ++i) {
    const fs::path contents = folder / fmt::format("Example Tool {:02}.app/Contents", i);
    fs::create_directories(contents / "MacOS");
    std::ofstream(contents / "Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
        << fmt::format("<key>CFBundleIdentifier</key><string>org.example.tool{:02}</string>\n", i)
        << fmt::format("<key>CFBundleName</key><string>Example Tool {:02}</string>\n", i)
        << "<key>CFBundleShortVersionString</key><string>1.0</string>\n</dict></plist>\n";
    std::ofstream(contents / "MacOS/tool") << "#!/bin/sh\n";
  }
}

// The peak memory of a program run to its end, in KB. A program started from this process
// would count this process's own peak as its own (the kernel carries the larger over the
// exec), so it is started from a fresh, small copy of this benchmark (see main).
long ownPeak(const std::vector<std::string>& args) {
  std::vector<std::string> launcher = {fs::read_symlink("/proc/self/exe").string(), kPeakOf};
  launcher.insert(launcher.end(), args.begin(), args.end());
  return std::atol(bench::run(launcher).text.c_str());
}

void setHome(const fs::path& home, const fs::path& tmp) {
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("TMPDIR", tmp.c_str(), 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string_view(argv[1]) == kPeakOf) {
    std::printf("%ld\n", bench::run(std::vector<std::string>(argv + 2, argv + argc)).peakKilobytes);
    return 0;
  }
  bool fresh = argc < 2;
  fs::path base;
  fs::path home;
  if (fresh) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quillbay-bench-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
      fmt::print(stderr, "cannot make a folder under the temporary folder\n");
      return 1;
    }
    base = pattern;
    home = base / "home";
  } else {
    home = fs::absolute(argv[1]);
    base = home.parent_path();
  }
  const std::string cli =
      (argc >= 3 ? fs::path(argv[2])
                 : fs::read_symlink("/proc/self/exe").parent_path() / "../bin/quillbay-cli")
          .string();
  if (!fs::exists(cli)) {
    fmt::print(stderr, "no quillbay-cli at {}\n", cli);
    return 1;
  }

  fs::create_directories(home);
  fs::path tmp = home.parent_path() / (home.filename().string() + "-tmp");
  fs::create_directories(tmp);
  long entries = 0;
  if (fs::exists(home / kMarker)) {
    std::ifstream(home / kMarker) >> entries;
  } else {
    auto start = std::chrono::steady_clock::now();
    entries = populate(home);
    fmt::print("made {} entries in {} in {:.1f} s\n", entries, home.string(),
               std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  fs::remove_all(home / "Applications");

  // The child processes inherit these: the scan sees the fake home and temporary folder.
  setHome(home, tmp);
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("XDG_CONFIG_HOME");
  ::unsetenv("XDG_CACHE_HOME");

  // The folders the scan measures, from an untimed scan; du then reads the same ones.
  Scanned first;
  if (!parseScan(bench::run({cli, "scan", "--json"}).text, first)) {
    fmt::print(stderr, "the scan's report is not JSON\n");
    return 1;
  }
  std::vector<std::string> du = {"du", "-s", "-B1"};
  du.insert(du.end(), first.paths.begin(), first.paths.end());
  const long long duTotal = sumOfDu(bench::run(du).text);

  // Side by side: each round runs all of them in turn, so a slower spell of the machine
  // falls on all alike; a warm-up round goes first. Every scan is checked against du.
  const std::string bareProgram =
      (fs::read_symlink("/proc/self/exe").parent_path() / "bench_bare_walk").string();
  if (!fs::exists(bareProgram)) {
    fmt::print(stderr, "no bench_bare_walk at {}\n", bareProgram);
    return 1;
  }
  int scans = 0, equalScans = 0;
  Times scanTimes, duTimes, gduTimes, bareTimes, bareInsideTimes;
  std::string gduText;
  bench::BareTotal bare;
  for (int round = 0; round <= kRounds; ++round) {
    const bench::Output scan = bench::run({cli, "scan", "--json"});
    Scanned scanned;
    const bool ok = parseScan(scan.text, scanned);
    scans += 1;
    equalScans += ok && scanned.bytes == duTotal && scanned.paths == first.paths ? 1 : 0;
    const double duRun = bench::run(du).seconds;
    bench::Output gdu = bench::run({"gdu", "-n", "-p", "-s", "--no-prefix", home.string()});
    gduText = std::move(gdu.text);
    const double bareRun = bench::run({bareProgram, home.string()}).seconds;
    const auto bareStart = std::chrono::steady_clock::now();
    bare = bench::bareWalk({home.string()});
    const double bareInsideRun =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - bareStart).count();
    if (round == 0) continue;
    scanTimes.seconds.push_back(scan.seconds);
    duTimes.seconds.push_back(duRun);
    gduTimes.seconds.push_back(gdu.seconds);
    bareTimes.seconds.push_back(bareRun);
    bareInsideTimes.seconds.push_back(bareInsideRun);
  }
  bench::BareTotal covered = bench::bareWalk(first.paths);

  fmt::print("home: {} entries; the scan's {} items with a path cover {} of them\n", entries,
             first.paths.size(), covered.entries);
  fmt::print("{:<44}{:>9}  {:>9}  {:>16}\n", "", "best", "median", "bytes");
  auto row = [](std::string_view name, const Times& times, long long bytes) {
    fmt::print("{:<44}{:>8.3f}s  {:>8.3f}s  {:>16}\n", name, times.best(), times.middle(), bytes);
  };
  row("quillbay-cli scan --json", scanTimes, first.bytes);
  row("du -s -B1 (the scan's paths)", duTimes, duTotal);
  row("gdu -n -p (whole home)", gduTimes, std::atoll(gduText.c_str()));
  row("bare 8-thread walk, own program (whole home)", bareTimes, bare.allocated);
  row("bare 8-thread walk, in this process", bareInsideTimes, bare.allocated);
  fmt::print("totals equal du's in {} of {} scans: {}\n", equalScans, scans,
             equalScans == scans ? "yes" : "NO");
  fmt::print(
      "scan / bare walk: {:.2f} median, {:.2f} best (goal 1.1); against the walk in this "
      "process {:.2f} median, {:.2f} best\n",
      scanTimes.middle() / bareTimes.middle(), scanTimes.best() / bareTimes.best(),
      scanTimes.middle() / bareInsideTimes.middle(), scanTimes.best() / bareInsideTimes.best());
  fmt::print("scan / du: {:.2f}   scan / gdu: {:.2f} (medians)\n",
             scanTimes.middle() / duTimes.middle(), scanTimes.middle() / gduTimes.middle());
  const double scanSeconds = scanTimes.best();

  // The largest folder alone: measured on the pool, on one thread, and by the bare walk.
  const std::string npm = (home / ".npm/_cacache").string();
  quillbay::DiskUsage::Measure pooled, single;
  const double pooledSeconds = bench::bestOf3([&] { pooled = quillbay::DiskUsage::measure(npm); });
  tbb::task_arena oneThread(1);
  const double singleSeconds = bench::bestOf3(
      [&] { oneThread.execute([&] { single = quillbay::DiskUsage::measure(npm); }); });
  bench::BareTotal bareNpm;
  const double bareNpmSeconds = bench::bestOf3([&] { bareNpm = bench::bareWalk({npm}); });
  fmt::print(
      "~/.npm/_cacache alone ({} entries, {:.0f} % of the home): measure {:.3f} s, "
      "on one thread {:.3f} s, bare walk {:.3f} s; {}\n",
      bareNpm.entries, 100.0 * bareNpm.entries / entries, pooledSeconds, singleSeconds,
      bareNpmSeconds, pooled == single ? "equal measures" : "MEASURES DIFFER");

  // Sixty application bundles against none.
  makeBundles(home / "Applications", 60);
  const double bundleSeconds = bench::bestOf3Runs([&] {
    return bench::run({cli, "scan", "--json"}).seconds;
  });
  fs::remove_all(home / "Applications");
  fmt::print("with 60 bundles in ~/Applications: {:.3f} s, {:+.1f} % against none (goal 10 %)\n",
             bundleSeconds, 100.0 * (bundleSeconds / scanSeconds - 1.0));

  // An empty home.
  const fs::path empty = base / "empty-home";
  const fs::path emptyTmp = base / "empty-home-tmp";
  fs::create_directories(empty);
  fs::create_directories(emptyTmp);
  setHome(empty, emptyTmp);
  const double emptyScan = medianOf20([&] { bench::run({cli, "scan", "--json"}); });
  const double emptyDu = medianOf20([&] { bench::run({"du", "-s", empty.string()}); });
  fmt::print("empty home, median of 20: scan {:.1f} ms (goal 100), du -s {:.1f} ms\n",
             emptyScan * 1000, emptyDu * 1000);
  // What the scan holds for the entries: its peak over that of a scan of the empty home
  // (the program, its libraries and start-up), the largest of three scans of the big home
  // against the smallest of three of the empty one.
  long emptyKilobytes = std::numeric_limits<long>::max();
  for (int i = 0; i < 3; ++i)
    emptyKilobytes = std::min(emptyKilobytes, ownPeak({cli, "scan", "--json"}));
  setHome(home, tmp);
  long peakKilobytes = 0;
  for (int i = 0; i < 3; ++i)
    peakKilobytes = std::max(peakKilobytes, ownPeak({cli, "scan", "--json"}));
  fmt::print(
      "scan peak memory: {} KB, empty home {} KB: {:.1f} bytes an entry above it (goal 13), "
      "{:.1f} with it\n",
      peakKilobytes, emptyKilobytes,
      (peakKilobytes - emptyKilobytes) * 1024.0 / static_cast<double>(entries),
      peakKilobytes * 1024.0 / static_cast<double>(entries));
  fs::remove_all(empty);
  fs::remove_all(emptyTmp);

  if (fresh) {
    std::error_code ec;
    fs::remove_all(base, ec);
  }
  return equalScans == scans ? 0 : 1;
}
