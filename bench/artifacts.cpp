// The build-output scan against `find ROOT -name node_modules -prune` on one generated tree
// of ordinary projects with node_modules, Rust targets, virtual environments, Gradle and
// web build folders among their files. Usage: bench_artifacts [folder]. The tree is made
// afresh (its expected counts come from making it) in "tree" inside the given folder, or in
// a fresh folder under $TMPDIR, and removed after. Times are the best of 3 after one
// untimed warm-up.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/scan/disk_usage.h"
#include "core/sessions/artifact_scanner.h"

namespace {

using bench::bestOf3;
using bench::check;
using bench::Output;
using bench::run;

namespace fs = std::filesystem;
using quillbay::Artifact;

// 20 organisations of 30 projects give 600 projects, with indexes 0 to 599.
constexpr int kOrgs = 20;
constexpr int kProjectsPerOrg = 30;
constexpr int kSmallEvery = 7;  // every 7th project's output stays below the size floor
// Size of the one file that lifts an output above the floor; the other generated files are empty.
constexpr off_t kBlobBytes = 1'100'000;

// What the generator made, tallied while making it, so that main can compare the scan and find
// with figures neither of them produced.
struct Tree {
  long long entries = 0;
  std::map<std::string, int> expected;  // kind id -> artifacts above the floor
  int nodeModules = 0;                  // folders named node_modules outside other ones
};

void die(const std::string& what) {
  std::perror(what.c_str());
  std::exit(1);
}

// Creates folders and files and counts each one in the Tree it refers to, which must outlive it. A
// failed creation ends the benchmark, because a partial tree would make the expected counts
// meaningless.
class Generator {
 public:
  explicit Generator(Tree& tree) : tree_(tree) {}

  void folder(const fs::path& path) {
    // An existing folder is accepted but still counted, so each folder should be requested only
    // once.
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) die(path);
    ++tree_.entries;
  }

  void file(const fs::path& path, off_t allocated = 0) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) die(path);
    // Reserves real disk blocks; merely setting the length would leave a sparse file that takes up
    // almost no space.
    if (allocated > 0 && ::posix_fallocate(fd, 0, allocated) != 0) die(path);
    ::close(fd);
    ++tree_.entries;
  }

  // Makes the folder itself too, so a call adds count + 1 entries: 12 files give 13.
  void files(const fs::path& in, int count, const char* stem) {
    folder(in);
    for (int i = 0; i < count; ++i) file(in / (stem + std::to_string(i)));
  }

  // An ordinary project's own files: sources, tests, docs.
  void sources(const fs::path& project) {
    folder(project / "src");
    for (int d = 0; d < 5; ++d) files(project / "src" / ("module" + std::to_string(d)), 20, "f");
    files(project / "tests", 12, "test");
    files(project / "docs", 6, "page");
    file(project / "README.md");
    file(project / ".gitignore");
    folder(project / ".git");
    files(project / ".git/objects", 10, "obj");
  }

  // Fills one node_modules folder with 15 packages. With nested set, the first three get a
  // node_modules of their own, and the recursion stops there because the inner call passes false.
  // One level is 1 + 15 × 15 = 226 entries; with nesting it is 4 × 226 = 904, plus the blob if
  // big.
  void nodeModules(const fs::path& modules, bool big, bool nested) {
    folder(modules);
    for (int p = 0; p < 15; ++p) {
      const fs::path package = modules / ("pkg" + std::to_string(p));
      folder(package);
      file(package / "package.json");
      files(package / "lib", 12, "m");
      if (nested && p < 3) nodeModules(package / "node_modules", false, false);
    }
    if (big) file(modules / "blob", kBlobBytes);
  }

  // The index alone decides a project's kind, size and extras, so every run makes the same tree.
  // Index 20, for example, is big (20 % 7 = 6), has node_modules and dist (20 % 6 = 2) and also
  // .next (20 % 10 = 0), which adds one each to node, dist and web.
  void project(const fs::path& path, int index) {
    folder(path);
    sources(path);
    const bool big = index % kSmallEvery != 0;
    // Small outputs are created but not expected, as the scan should leave them out.
    auto count = [&](const char* kind) {
      if (big) tree_.expected[kind] += 1;
    };
    switch (index % 6) {
      case 0:
      case 1:
      case 2: {
        file(path / "package.json");
        nodeModules(path / "node_modules", big, true);
        // Raised for small projects too, since find matches by name and knows no size floor. The
        // nested folders are left out because -prune keeps find from entering the outer one.
        ++tree_.nodeModules;
        count("node");
        if (index % 6 == 2) {
          files(path / "dist", 40, "chunk");
          if (big) file(path / "dist/blob", kBlobBytes);
          count("dist");
        }
        if (index % 10 == 0) {
          files(path / ".next", 60, "page");
          if (big) file(path / ".next/blob", kBlobBytes);
          count("web");
        }
        if (index % 30 == 0) {  // a monorepo: packages with their own node_modules
          for (int p = 0; p < 3; ++p) {
            const fs::path package = path / "packages" / ("app" + std::to_string(p));
            // Made on the first pass only; a repeat would succeed but count the same folder again.
            if (p == 0) folder(path / "packages");
            folder(package);
            file(package / "package.json");
            nodeModules(package / "node_modules", big, false);
            ++tree_.nodeModules;
            count("node");
          }
        }
        break;
      }
      case 3:
        file(path / "Cargo.toml");
        folder(path / "target");
        folder(path / "target/debug");
        files(path / "target/debug/deps", 150, "lib");
        for (int b = 0; b < 20; ++b)
          files(path / "target/debug" / ("build-" + std::to_string(b)), 3, "out");
        if (big) file(path / "target/blob", kBlobBytes);
        count("rust");
        break;
      case 4: {
        file(path / "requirements.txt");
        folder(path / ".venv");
        file(path / ".venv/pyvenv.cfg");
        const fs::path site = path / ".venv/lib";
        folder(site);
        for (int p = 0; p < 20; ++p) files(site / ("pkg" + std::to_string(p)), 8, "py");
        if (big) file(path / ".venv/blob", kBlobBytes);
        count("venv");
        break;
      }
      case 5:
        file(path / "build.gradle");
        folder(path / "build");
        for (int d = 0; d < 10; ++d)
          files(path / "build" / ("classes" + std::to_string(d)), 10, "c");
        if (big) file(path / "build/blob", kBlobBytes);
        count("gradle");
        break;
    }
  }

 private:
  Tree& tree_;
};

Tree generate(const fs::path& root) {
  Tree tree;
  Generator make(tree);
  for (int o = 0; o < kOrgs; ++o) {
    const fs::path org = root / ("org" + std::to_string(o));
    make.folder(org);
    // Numbers the projects across organisations. As 30 is a multiple of 6, every organisation gets
    // five projects of each remainder, and its first one is the monorepo. That makes 300 + 20 × 3
    // = 360 node_modules folders outside others.
    for (int p = 0; p < kProjectsPerOrg; ++p)
      make.project(org / ("project" + std::to_string(p)), o * kProjectsPerOrg + p);
  }
  return tree;
}

// Counts newlines, which equals find's matches because it prints one path per line and no
// generated name contains a newline.
long long lines(const std::string& text) {
  return static_cast<long long>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

int main(int argc, char** argv) {
  const bench::WorkFolder work = bench::workFolder(argc, argv, "bench-artifacts");
  const fs::path& root = work.path;
  const bool removeAfter = work.removeAfter;
  const fs::path tree = root / "tree";
  // Leftovers of an earlier run in a given folder would add entries that the new counts don't
  // include.
  fs::remove_all(tree);
  std::printf("generating the tree under %s …\n", tree.c_str());
  fs::create_directories(tree);
  const Tree made = generate(tree);
  std::printf("  %lld entries, %d node_modules folders outside others\n", made.entries,
              made.nodeModules);
  if (made.entries < 200'000) std::printf("  (fewer than 200,000 entries)\n");

  const std::string rootText = tree.string();
  std::vector<Artifact> found;
  Output find;
  // The body runs four times, warm-up included, and each run overwrites found, so the checks below
  // use the last result.
  const double tScan =
      bestOf3([&] { found = quillbay::ArtifactScanner::scan({rootText}, 9, {}, {}); });
  const double tFind = bestOf3([&] {
    find = run({"find", rootText, "-name", "node_modules", "-prune"});
  });
  std::vector<fs::path> folders;
  for (const Artifact& a : found) folders.emplace_back(a.path);
  // Measures the found folders again on their own, so that subtracting this time from the scan's
  // leaves an estimate of the walk.
  const double tMeasure = bestOf3([&] { quillbay::DiskUsage::measureAll(folders); });

  std::map<std::string, int> counts;
  long long bytes = 0;
  for (const Artifact& a : found) counts[a.kind.id] += 1, bytes += a.bytes;
  std::printf("\n  %-52s %8.1f ms   %zu artifacts, %lld bytes\n",
              "ArtifactScanner::scan (walk + measure), depth 9", tScan * 1000, found.size(), bytes);
  std::printf("  %-52s %8.1f ms\n", "  of which measuring the found folders, about",
              tMeasure * 1000);
  std::printf("  %-52s %8.1f ms   %lld lines\n", "find ROOT -name node_modules -prune",
              tFind * 1000, lines(find.text));
  // The two times come from separate runs, so the difference can fall below zero and is held at 0.
  std::printf("  scan/find %.2f   (walk alone, about %.2f)\n", tScan / tFind,
              std::max(0.0, tScan - tMeasure) / tFind);

  bool ok = lines(find.text) == made.nodeModules;
  std::printf("\n  find's node_modules: %lld of %d %s\n", lines(find.text), made.nodeModules,
              ok ? "(equal)" : "(DIFFERENT)");
  for (const auto& [kind, expected] : made.expected) {
    // A kind the scan missed entirely reads as 0 here, because operator[] inserts it. The loop
    // carries on after a mismatch so that every differing kind is printed.
    const bool same = counts[kind] == expected;
    ok &= same;
    std::printf("  %-7s found %4d, expected %4d %s\n", kind.c_str(), counts[kind], expected,
                same ? "" : "DIFFERENT");
  }
  // A folder given by the user stays and loses only its "tree"; a temporary one goes completely.
  // The exit status is 1 if any compared count differed.
  fs::remove_all(removeAfter ? root : tree);
  return ok ? 0 : 1;
}
