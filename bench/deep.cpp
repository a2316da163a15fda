// bench_deep [folder] [quillbay-cli]: the deep scan against gdu on a home-like tree of more
// than a million entries. One project holds about 40 % of them in a node_modules-like
// tree; a package store is hard-linked into other projects; there are symbolic links (to
// files, to a folder, dangling), a sparse file and a few larger files. The tree is made in
// <folder>/home and kept for later runs, or in a fresh folder under $TMPDIR removed after.
//
// Checks that the snapshot's root size from `quillbay-cli deep ROOT --save` equals
// `du -s -B1 ROOT`, then times `quillbay-cli deep ROOT` (after a warm-up, so the cache's split
// hints apply) and `gdu -n -p ROOT`, with `deep ROOT --full` and du for information: best of
// 3, in rounds that run each program once. Prints the speed ratios and the peak resident
// memory per entry.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/bench_support.h"

namespace {

namespace fs = std::filesystem;
using bench::Output;
using bench::run;

constexpr const char* kMarker = ".bench-deep-tree";

// Goals: deep at least 1.3 times as fast as gdu, --full no slower than gdu, at most 60 bytes
// of peak memory per entry.
constexpr double kSpeedGoal = 1.3;
constexpr double kBytesPerEntryGoal = 60;

class Generator {
 public:
  explicit Generator(fs::path root) : root_(std::move(root)) {}

  long entries() const { return entries_; }

  void folder(const std::string& relative) {
    if (::mkdir((root_ / relative).c_str(), 0755) != 0 && errno != EEXIST) die(relative);
    ++entries_;
  }

  // A file of `size` bytes; sizes below one block still take one block, empty files none.
  void file(const std::string& relative, std::size_t size) {
    static const std::string bytes(1 << 20, 'q');
    const int fd =
        ::open((root_ / relative).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) die(relative);
    for (std::size_t left = size; left > 0;) {
      const std::size_t n = std::min(left, bytes.size());
      if (::write(fd, bytes.data(), n) != static_cast<ssize_t>(n)) die(relative);
      left -= n;
    }
    ::close(fd);
    ++entries_;
  }

  void sparse(const std::string& relative, off_t size) {
    const int fd =
        ::open((root_ / relative).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::ftruncate(fd, size) != 0) die(relative);
    ::close(fd);
    ++entries_;
  }

  void hardLink(const std::string& existing, const std::string& relative) {
    if (::link((root_ / existing).c_str(), (root_ / relative).c_str()) != 0) die(relative);
    ++entries_;
  }

  void symlink(const std::string& target, const std::string& relative) {
    if (::symlink(target.c_str(), (root_ / relative).c_str()) != 0) die(relative);
    ++entries_;
  }

  // Small text-like sizes: a quarter empty, the rest up to 3.5 KB (one block each).
  std::size_t smallSize() {
    seed_ = seed_ * 1103515245u + 12345u;
    const unsigned r = (seed_ >> 8) % 4096;
    return r < 1024 ? 0 : (r * 37) % 3500 + 1;
  }

 private:
  [[noreturn]] static void die(const std::string& relative) {
    std::fprintf(stderr, "cannot make %s: %s\n", relative.c_str(), std::strerror(errno));
    std::exit(1);
  }

  fs::path root_;
  long entries_ = 0;
  unsigned seed_ = 20'240'601;
};

std::string num(int i) {
  return std::to_string(i);
}

// A package: a few files at its top, lib/ and dist/ folders, nested small packages.
void package(Generator& g, const std::string& at, int nested) {
  g.folder(at);
  for (const char* name : {"package.json", "index.js", "README.md", "LICENSE"})
    g.file(at + "/" + name, g.smallSize());
  g.folder(at + "/lib");
  for (int f = 0; f < 60; ++f) g.file(at + "/lib/m" + num(f) + ".js", g.smallSize());
  g.folder(at + "/dist");
  for (int f = 0; f < 40; ++f) g.file(at + "/dist/b" + num(f) + ".js", g.smallSize());
  if (nested == 0) return;
  g.folder(at + "/node_modules");
  for (int n = 0; n < nested; ++n) {
    const std::string inner = at + "/node_modules/dep" + num(n);
    g.folder(inner);
    for (int f = 0; f < 5; ++f) g.file(inner + "/f" + num(f) + ".js", g.smallSize());
  }
}

// A source project: nested source folders, a .git object store and, when `store` files
// exist, a .pnpm folder of hard links into the package store.
void project(Generator& g, const std::string& at, int storeFrom, int storeCount) {
  g.folder(at);
  g.file(at + "/package.json", 600);
  for (int d = 0; d < 20; ++d) {
    const std::string src = at + "/src" + num(d);
    g.folder(src);
    g.folder(src + "/components");
    for (int f = 0; f < 80; ++f) g.file(src + "/components/c" + num(f) + ".tsx", g.smallSize());
    for (int f = 0; f < 40; ++f) g.file(src + "/s" + num(f) + ".ts", g.smallSize());
  }
  g.folder(at + "/.git");
  g.folder(at + "/.git/objects");
  for (int d = 0; d < 64; ++d) {
    const std::string objects = at + "/.git/objects/" + num(d);
    g.folder(objects);
    for (int f = 0; f < 25; ++f) g.file(objects + "/o" + num(f), g.smallSize());
  }
  if (storeCount == 0) return;
  g.folder(at + "/node_modules");
  g.folder(at + "/node_modules/.pnpm");
  for (int i = 0; i < storeCount; ++i) {
    const int s = storeFrom + i;
    g.hardLink(".local/share/pnpm/store/" + num(s % 100) + "/s" + num(s),
               at + "/node_modules/.pnpm/l" + num(i));
  }
}

// About 1.04 million entries; the big project's node_modules holds about 40 % of them.
long generate(const fs::path& root) {
  std::printf("generating the tree in %s …\n", root.c_str());
  const auto start = std::chrono::steady_clock::now();
  fs::create_directories(root);
  Generator g(root);

  // The package store first: projects hard-link into it.
  for (const char* f : {".local", ".local/share", ".local/share/pnpm", ".local/share/pnpm/store"})
    g.folder(f);
  for (int d = 0; d < 100; ++d) g.folder(".local/share/pnpm/store/" + num(d));
  for (int s = 0; s < 30'000; ++s)
    g.file(".local/share/pnpm/store/" + num(s % 100) + "/s" + num(s), g.smallSize());

  for (const char* f : {"Projects", "Projects/bigapp", "Projects/bigapp/node_modules",
                        "Projects/bigapp/node_modules/.bin"})
    g.folder(f);
  for (int p = 0; p < 3'570; ++p) {
    package(g, "Projects/bigapp/node_modules/pkg" + num(p), p % 4);
    g.symlink("../pkg" + num(p) + "/index.js", "Projects/bigapp/node_modules/.bin/pkg" + num(p));
  }
  for (int p = 0; p < 60; ++p) project(g, "Projects/proj" + num(p), p * 750, p < 24 ? 1'250 : 0);
  g.symlink("proj0", "Projects/current");  // a link to a folder, never followed
  g.symlink("gone", "Projects/dangling");

  for (const char* f : {"Library", "Library/Caches", "Library/Containers"}) g.folder(f);
  for (int a = 0; a < 60; ++a) {
    const std::string app = "Library/Caches/app" + num(a);
    g.folder(app);
    for (int d = 0; d < 25; ++d) {
      g.folder(app + "/" + num(d));
      for (int f = 0; f < 100; ++f) g.file(app + "/" + num(d) + "/e" + num(f), g.smallSize());
    }
  }
  // Over 40,000 files in one level-2 folder: split into its subfolders from the second scan.
  for (int c = 0; c < 60; ++c) {
    const std::string box = "Library/Containers/com.example.c" + num(c);
    g.folder(box);
    for (int d = 0; d < 10; ++d) {
      g.folder(box + "/" + num(d));
      for (int f = 0; f < 100; ++f) g.file(box + "/" + num(d) + "/x" + num(f), g.smallSize());
    }
  }

  for (const char* f : {".cache", ".cache/pip", ".config", "Documents", "Pictures", "Downloads"})
    g.folder(f);
  for (int d = 0; d < 300; ++d) {
    g.folder(".cache/pip/" + num(d));
    for (int f = 0; f < 150; ++f) g.file(".cache/pip/" + num(d) + "/w" + num(f), g.smallSize());
  }
  for (int d = 0; d < 100; ++d) {
    g.folder(".config/c" + num(d));
    for (int f = 0; f < 100; ++f) g.file(".config/c" + num(d) + "/k" + num(f), g.smallSize());
  }
  for (const char* top : {"Documents", "Pictures", "Downloads"}) {
    for (int d = 0; d < 150; ++d) {
      const std::string at = std::string(top) + "/f" + num(d);
      g.folder(at);
      for (int f = 0; f < 100; ++f) g.file(at + "/d" + num(f), g.smallSize());
      g.hardLink(at + "/d0", at + "/d0-again");  // a hard link inside one unit
    }
  }
  for (int i = 0; i < 8; ++i) g.file("Downloads/f0/big" + num(i) + ".iso", 8 << 20);
  g.sparse("Downloads/f1/disk.img", off_t(1) << 30);
  g.file(".bash_history", 30'000);
  g.hardLink(".bash_history", "Documents/history-copy");  // top level and a unit
  std::ofstream(root / kMarker) << g.entries() << "\n";
  std::printf("made %ld entries in %.1f s\n", g.entries(),
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return g.entries();
}

long long firstNumber(const std::string& text) {
  return std::atoll(text.c_str());
}

// The root's size in the newest snapshot under `data`; -1 when there is none.
long long snapshotRootSize(const fs::path& data, const std::string& root) {
  fs::path newest;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(data / "Quillbay/snapshots", ec))
    if (entry.path().extension() == ".json" && entry.path() > newest) newest = entry.path();
  if (newest.empty()) return -1;
  try {
    std::ifstream in(newest);
    return nlohmann::json::parse(in).at("sizes").at(root).get<long long>();
  } catch (const nlohmann::json::exception&) {
    return -1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  fs::path base;
  bool removeAfter = false;
  if (argc > 1) {
    base = fs::absolute(argv[1]);
  } else {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench-deep-XXXXXX";
    if (!::mkdtemp(pattern.data())) return 1;
    base = pattern;
    removeAfter = true;
  }
  const fs::path cli =
      argc > 2 ? fs::path(argv[2])
               : fs::read_symlink("/proc/self/exe").parent_path() / "../bin/quillbay-cli";
  if (!fs::exists(cli)) {
    std::fprintf(stderr, "no quillbay-cli at %s\n", cli.c_str());
    return 1;
  }
  const fs::path root = base / "home";
  long entries = 0;
  if (std::ifstream marker(root / kMarker); marker >> entries) {
    std::printf("reusing %ld entries in %s\n", entries, root.c_str());
  } else {
    entries = generate(root);
  }
  const std::string rootText = root.string();

  // The scans' cache and snapshots go to a data folder of the bench's own.
  const fs::path data = base / "data";
  fs::remove_all(data);
  fs::create_directories(data);
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  ::setenv("HOME", base.c_str(), 1);

  bool ok = true;
  const Output du = run({"du", "-s", "-B1", rootText});
  run({cli.string(), "deep", rootText, "--save"});
  const long long duTotal = firstNumber(du.text);
  const long long deepTotal = snapshotRootSize(data, rootText);
  const bool same = duTotal == deepTotal;
  ok &= same;
  std::printf("total: deep --save %lld, du -s -B1 %lld: %s\n", deepTotal, duTotal,
              same ? "equal" : "DIFFERENT");

  // Side by side: each round runs every program once, so a change in the machine's load
  // falls on all of them alike; the first round warms up and is not timed.
  struct Timed {
    std::vector<std::string> args;
    double best = 1e9;
    long peak = 0;
  };
  std::vector<Timed> programs = {{{cli.string(), "deep", rootText}},
                                 {{"gdu", "-n", "-p", rootText}},
                                 {{cli.string(), "deep", rootText, "--full"}},
                                 {{"du", "-s", "-B1", rootText}}};
  for (int round = 0; round < 4; ++round) {
    for (Timed& program : programs) {
      const Output out = run(program.args);
      if (round == 0) continue;
      program.best = std::min(program.best, out.seconds);
      program.peak = std::max(program.peak, out.peakKilobytes);
    }
  }
  const double tDeep = programs[0].best, tGdu = programs[1].best, tFull = programs[2].best,
               tDu = programs[3].best;
  const long deepPeak = programs[0].peak, gduPeak = programs[1].peak, fullPeak = programs[2].peak;
  // A child's peak also counts the pages it shared with this process until it started the
  // program: that floor is in every figure below.
  const long floorPeak = run({"true"}).peakKilobytes;

  auto perEntry = [&](long kilobytes) { return kilobytes * 1024.0 / entries; };
  std::printf("%ld entries, best of 3 after a warm-up:\n", entries);
  std::printf("  quillbay-cli deep ROOT         %8.3f s   peak %7ld KB  %6.1f B/entry\n", tDeep,
              deepPeak, perEntry(deepPeak));
  std::printf("  gdu -n -p ROOT                 %8.3f s   peak %7ld KB  %6.1f B/entry\n", tGdu,
              gduPeak, perEntry(gduPeak));
  std::printf("  quillbay-cli deep ROOT --full  %8.3f s   peak %7ld KB  %6.1f B/entry\n", tFull,
              fullPeak, perEntry(fullPeak));
  std::printf("  du -s -B1 ROOT                 %8.3f s   (for information)\n", tDu);
  std::printf("  (peak of `true`, the floor in every peak: %ld KB)\n", floorPeak);
  const double speed = tGdu / tDeep;
  const double fullSpeed = tGdu / tFull;
  std::printf("gdu time / deep time %.2f (goal ≥ %.1f): %s\n", speed, kSpeedGoal,
              speed >= kSpeedGoal ? "met" : "MISSED");
  std::printf("gdu time / deep --full time %.2f (goal ≥ 1.0): %s\n", fullSpeed,
              fullSpeed >= 1.0 ? "met" : "MISSED");
  std::printf("deep peak memory %.1f B/entry (goal ≤ %.0f): %s\n", perEntry(deepPeak),
              kBytesPerEntryGoal, perEntry(deepPeak) <= kBytesPerEntryGoal ? "met" : "MISSED");

  if (removeAfter) fs::remove_all(base);
  return ok ? 0 : 1;
}
