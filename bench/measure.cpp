// Folder measuring against du and gdu on one large generated tree: one folder at once, and
// many folders side by side. Usage: bench_measure [folder]. The tree (200,000 small files
// in nested folders, some hard links, a few larger files) is made in the given folder and
// kept there for the next run, or in a fresh folder under $TMPDIR that is removed after.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/platform/file_status.h"
#include "core/scan/disk_usage.h"

namespace {

using bench::bestOf3;
using bench::check;
using bench::Output;
using bench::run;

namespace fs = std::filesystem;
using quillbay::DiskUsage::Measure;

// The shape constants take effect only when a tree is generated. A kept tree that has the marker
// is reused as it is, so a change here shows only in a new folder.
constexpr int kTops = 40;            // top-level folders
constexpr int kFoldersPerTop = 100;  // in two levels of ten below each top
constexpr int kFilesPerFolder = 50;  // 40 × 100 × 50 = 200,000 files
constexpr int kLinksPerTop = 20;
// These go into top0 to top5, one each, so the count must not exceed kTops: writeFile creates no
// folders.
constexpr int kLargeFiles = 6;
constexpr std::size_t kLargeFileBytes = 4 << 20;
constexpr const char* kMarker = ".bench-measure-tree";

// Any failure, a short write included, ends the whole program, so a tree with missing data never
// gets as far as its marker.
void writeFile(const std::string& path, const char* data, std::size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
  if (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size)) std::exit(1);
  ::close(fd);
}

void generate(const fs::path& root) {
  std::printf("generating %d files under %s …\n", kTops * kFoldersPerTop * kFilesPerFolder,
              root.c_str());
  const std::string small(300, 's');
  for (int t = 0; t < kTops; ++t) {
    const fs::path top = root / ("top" + std::to_string(t));
    for (int d = 0; d < kFoldersPerTop; ++d) {
      // The two digits of d name the two levels: d = 37 gives d3/e7.
      const fs::path folder = top / ("d" + std::to_string(d / 10)) / ("e" + std::to_string(d % 10));
      fs::create_directories(folder);
      for (int f = 0; f < kFilesPerFolder; ++f) {
        const std::string path = (folder / ("file-" + std::to_string(f) + ".txt")).string();
        // Sizes run from 1 to 300 bytes, so no file is empty and the write stays inside `small`.
        // For f = 10, d = 5: 375 % 300 = 75, so 76 bytes.
        writeFile(path, small.data(), 1 + (f * 37 + d) % small.size());
      }
    }
    // All links of a top share one inode, giving 21 names for one file's blocks. A measure that
    // counts names instead of inodes would come out above du.
    for (int l = 0; l < kLinksPerTop; ++l)
      fs::create_hard_link(top / "d0/e0/file-0.txt", top / ("link-" + std::to_string(l)));
  }
  const std::string large(kLargeFileBytes, 'L');
  for (int i = 0; i < kLargeFiles; ++i)
    writeFile((root / ("top" + std::to_string(i)) / "large.bin").string(), large.data(),
              large.size());
  // Written last, because main takes the marker as proof that the whole tree is there.
  writeFile((root / kMarker).string(), "", 0);
}

// Sum of the first number of every line ("12345\tpath" from du and gdu --no-prefix).
long long sumOfFirstNumbers(const std::string& text) {
  std::istringstream lines(text);
  long long total = 0;
  // atoll stops at the tab, and a line without a leading number adds 0. "4096\ta" and "8192\tb"
  // give 12288.
  for (std::string line; std::getline(lines, line);) total += std::atoll(line.c_str());
  return total;
}

// The same measure straight from an fts walk, to show what the descriptor-relative walker
// inside DiskUsage::measure saves.
Measure ftsMeasure(const std::string& path) {
  using namespace quillbay::DiskUsage;
  Measure m;
  // Inode numbers are unique only within one device, so the key needs both.
  std::set<std::pair<dev_t, ino_t>> seen;
  // FTS_PHYSICAL reports symbolic links themselves instead of following them, and FTS_NOCHDIR
  // leaves the process's working folder alone.
  walk(path, FTS_PHYSICAL | FTS_NOCHDIR | FTS_XDEV, [&](const WalkEntry& e) {
    if (e.kind == FTS_DNR || e.kind == FTS_ERR || e.kind == FTS_NS) ++m.unreadable;
    // fts returns a folder before and after its contents. Skipping the second visit keeps its
    // blocks from being added twice.
    if (e.kind == FTS_DP || e.kind == FTS_DNR || e.kind == FTS_ERR || !e.status)
      return WalkAction::next;
    const bool folder = S_ISDIR(e.status->st_mode);
    // Only files with several names enter the set, which keeps it small. The first name met is
    // counted and later ones are skipped.
    if (!folder && e.status->st_nlink > 1 &&
        !seen.insert({e.status->st_dev, e.status->st_ino}).second)
      return WalkAction::next;
    m.allocated += quillbay::platform::allocatedBytes(*e.status);
    // A folder adds its own blocks to the allocated sum, as in du, but neither logical bytes nor a
    // file.
    if (!folder) m.logical += e.status->st_size, ++m.files;
    return WalkAction::next;
  });
  return m;
}

void line(const char* what, double seconds, long long bytes) {
  std::printf("  %-44s %8.1f ms   %14lld bytes\n", what, seconds * 1000, bytes);
}

}  // namespace

int main(int argc, char** argv) {
  const bench::WorkFolder work = bench::workFolder(argc, argv, "bench-measure");
  const fs::path& root = work.path;
  const bool removeAfter = work.removeAfter;
  if (!fs::exists(root / kMarker)) generate(root);

  std::vector<fs::path> tops;
  // is_directory follows symbolic links, hence the second test. The iteration order is
  // unspecified, so the list is sorted afterwards.
  for (const auto& entry : fs::directory_iterator(root))
    if (entry.is_directory() && !entry.is_symlink()) tops.push_back(entry.path());
  std::sort(tops.begin(), tops.end());
  const std::string rootText = root.string();
  // `command -v` prints something only when it finds the program, so empty output means no gdu.
  const bool haveGdu = run({"sh", "-c", "command -v gdu"}).text.size() > 0;

  bool ok = true;
  std::printf("\none folder (%s)\n", rootText.c_str());
  Measure ours, viaFts;
  Output du, gdu;
  const double tOurs = bestOf3([&] { ours = quillbay::DiskUsage::measure(root); });
  const double tFts = bestOf3([&] { viaFts = ftsMeasure(rootText); });
  // -B1 makes du print allocated space in bytes, the unit the check below compares.
  const double tDu = bestOf3([&] { du = run({"du", "-s", "-B1", rootText}); });
  double tGdu = 0;
  if (haveGdu)
    tGdu = bestOf3([&] { gdu = run({"gdu", "-n", "-p", "-s", "--no-prefix", rootText}); });
  line("DiskUsage::measure", tOurs, ours.allocated);
  line("fts walk with the same counting", tFts, viaFts.allocated);
  line("du -s -B1", tDu, sumOfFirstNumbers(du.text));
  if (haveGdu) line("gdu -n -p -s --no-prefix", tGdu, sumOfFirstNumbers(gdu.text));
  std::printf("  files %lld, logical %lld, unreadable %lld\n", static_cast<long long>(ours.files),
              static_cast<long long>(ours.logical), static_cast<long long>(ours.unreadable));
  std::printf("  ours/du %.2f   ours/fts %.2f", tOurs / tDu, tOurs / tFts);
  if (haveGdu) std::printf("   ours/gdu %.2f", tOurs / tGdu);
  std::printf("\n");
  // `&=` does not short-circuit, so every check runs and reports even after one has failed.
  ok &= check("allocated equals du", ours.allocated, sumOfFirstNumbers(du.text));
  ok &= check("fts walk agrees", ours.allocated, viaFts.allocated);

  std::printf("\nmany folders at once (%zu top-level folders)\n", tops.size());
  std::vector<Measure> all;
  std::vector<std::string> duArgs = {"du", "-s", "-B1"};
  // One du process gets all the folders. It counts a hard-linked file once across its arguments,
  // and generated links stay inside their own top, so per-folder sums can still match.
  for (const fs::path& top : tops) duArgs.push_back(top.string());
  Output duAll;
  const double tAll = bestOf3([&] { all = quillbay::DiskUsage::measureAll(tops); });
  const double tDuAll = bestOf3([&] { duAll = run(duArgs); });
  // This sum leaves out the root folder's own blocks, so it is compared with duAll and not with
  // the first du total.
  long long ourSum = 0;
  for (const Measure& m : all) ourSum += m.allocated;
  line("DiskUsage::measureAll", tAll, ourSum);
  line("du -s -B1 <every folder>", tDuAll, sumOfFirstNumbers(duAll.text));
  // The gdu run is not repeated: time and bytes are those of the whole root.
  if (haveGdu) line("gdu over the root (from above)", tGdu, sumOfFirstNumbers(gdu.text));
  std::printf("  ours/du %.2f", tAll / tDuAll);
  if (haveGdu) std::printf("   ours/gdu %.2f", tAll / tGdu);
  std::printf("\n");
  ok &= check("allocated equals du", ourSum, sumOfFirstNumbers(duAll.text));
  if (!haveGdu) std::printf("  (gdu is not installed: its columns are left out)\n");

  if (removeAfter) fs::remove_all(root);
  return ok ? 0 : 1;
}
