// Moving small files to the Trash through the trash log, side by side with GLib's `gio trash`
// and trash-cli's trash-put on the same files, each with a Trash of its own (a private
// XDG_DATA_HOME). Also what one move costs with a short and a long log, which must be the
// same, and what folding 200 moves into each costs.
// Then the whole command: `quillbay-cli clean --recipe installers --yes` moving the files as
// old .deb installers of a fake home, against `gio trash` (else trash-put) of the same files,
// paired and interleaved, with an empty clean of the recipe for the clean's fixed costs.
// Usage: bench_trash [files] [quillbay-cli]   (default 2,000; everything is made under $TMPDIR
// and removed)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/clean/cleaner.h"
#include "core/clean/trash_log.h"
#include "core/platform/atomic_file.h"
#include "core/platform/json_util.h"

namespace {

namespace fs = std::filesystem;
using quillbay::TrashLog;

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// bench::bestOf3 with an untimed set-up before every run: each run needs fresh files.
template <typename Prepare, typename Body>
double bestOf3Prepared(Prepare&& prepare, Body&& body) {
  prepare();
  body();
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    prepare();
    const auto start = std::chrono::steady_clock::now();
    body();
    best = std::min(best, seconds(start));
  }
  return best;
}

std::vector<fs::path> makeFiles(const fs::path& folder, int count) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::vector<fs::path> files;
  for (int i = 0; i < count; ++i) {
    fs::path file = folder / ("file-" + std::to_string(i) + ".txt");
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, "small\n", 6) != 6) std::exit(1);
    ::close(fd);
    files.push_back(file);
  }
  return files;
}

// A fresh Trash and log under `dataHome`, used from now on.
void useDataHome(const fs::path& dataHome) {
  fs::remove_all(dataHome);
  fs::create_directories(dataHome);
  ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
}

size_t entriesIn(const fs::path& folder) {
  std::error_code ec;
  size_t n = 0;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
       it.increment(ec))
    ++n;
  return n;
}

bool check(const char* what, size_t got, size_t want) {
  std::printf("  %s: %zu of %zu%s\n", what, got, want, got == want ? "" : "  MISMATCH");
  return got == want;
}

// A log of `count` records whose item (one file) is in the Trash, so no fold prunes them.
void writeLongLog(const TrashLog& log, const fs::path& dataHome, int count) {
  fs::path kept = dataHome / "Trash/files/kept";
  fs::create_directories(kept.parent_path());
  quillbay::platform::writeFileAtomically(kept, "k");
  std::string text = "[";
  for (int i = 0; i < count; ++i) {
    char id[40];
    std::snprintf(id, sizeof id, "6F9619FF-8B86-4011-B42D-%012X", i);
    if (i > 0) text += ",";
    text += "{\"id\":\"" + std::string(id) + "\",\"original\":\"\\/old\\/" + std::to_string(i) +
            "\",\"inTrash\":\"" + quillbay::json::escapeSlashes(kept.string()) +
            "\",\"label\":\"old\",\"bytes\":4096,\"date\":700000000.5}";
  }
  quillbay::platform::writeFileAtomically(log.url(), text + "]");
}

// `count` old installers (200 days) in `home`/Downloads, the folder emptied first.
std::vector<fs::path> makeInstallers(const fs::path& home, int count) {
  std::vector<fs::path> files = makeFiles(home / "Downloads", count);
  std::vector<fs::path> debs;
  const struct timespec old[2] = {{std::time(nullptr) - 200 * 86400, 0},
                                  {std::time(nullptr) - 200 * 86400, 0}};
  for (const fs::path& file : files) {
    fs::path deb = file;
    deb.replace_extension(".deb");
    fs::rename(file, deb);
    ::utimensat(AT_FDCWD, deb.c_str(), old, AT_SYMLINK_NOFOLLOW);
    debs.push_back(deb);
  }
  return debs;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The command end to end against the peer; prints the ratios. False when a count is wrong.
bool wholeCommand(const fs::path& root, const std::string& cli, int count,
                  const std::vector<std::string>& peer) {
  const fs::path home = root / "home", peerData = root / "peer-data";
  fs::create_directories(home / "tmp");
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("TMPDIR", (home / "tmp").c_str(), 1);
  ::unsetenv("XDG_CONFIG_HOME");
  ::unsetenv("XDG_CACHE_HOME");
  const std::vector<std::string> clean = {cli,          "clean", "--recipe",
                                          "installers", "--yes", "--include-review"};
  std::vector<double> ours, empty, theirs, ratio, ratioWithout;
  bool ok = true;
  for (int round = 0; round < 6; ++round) {
    ::unsetenv("XDG_DATA_HOME");
    fs::remove_all(home / ".local/share");
    makeInstallers(home, 0);
    const double e = bench::run(clean).seconds;
    makeInstallers(home, count);
    const double o = bench::run(clean).seconds;
    const size_t moved = entriesIn(home / ".local/share/Trash/files");
    std::vector<std::string> args = peer;
    for (const fs::path& deb : makeInstallers(home, count)) args.push_back(deb.string());
    useDataHome(peerData);
    const double t = bench::run(args).seconds;
    if (round == 0) {
      ok &= check("moved by the clean", moved, static_cast<size_t>(count));
      ok &= check("moved by the peer", entriesIn(peerData / "Trash/files"), count);
      continue;  // warm-up
    }
    ours.push_back(o);
    empty.push_back(e);
    theirs.push_back(t);
    ratio.push_back(o / t);
    ratioWithout.push_back((o - e) / t);
  }
  auto minMax = [](const std::vector<double>& v) {
    return std::pair(*std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
  };
  std::printf("\nquillbay-cli clean moving %d old .deb, against %s (medians of 5 paired rounds)\n",
              count, peer.front().c_str());
  std::printf("  %-44s %8.1f ms\n", "clean --recipe installers --yes", median(ours) * 1000);
  std::printf("  %-44s %8.1f ms\n", "the same clean with nothing to move", median(empty) * 1000);
  std::printf("  %-44s %8.1f ms\n", (peer.front() + " <every file>").c_str(),
              median(theirs) * 1000);
  const auto [low, high] = minMax(ratio);
  const auto [lowWithout, highWithout] = minMax(ratioWithout);
  std::printf("  clean/%s %.2f (%.2f-%.2f); without the fixed costs %.2f (%.2f-%.2f) (goal 1.2)\n",
              peer.front().c_str(), median(ratio), low, high, median(ratioWithout), lowWithout,
              highWithout);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench-trash-XXXXXX";
  if (!::mkdtemp(pattern.data())) return 1;
  const fs::path root = pattern;
  const fs::path items = root / "items", ours = root / "ours", peer = root / "peer";
  const bool haveTrashPut = bench::run({"sh", "-c", "command -v trash-put"}).text.size() > 0;
  const bool haveGio = bench::run({"sh", "-c", "command -v gio"}).text.size() > 0;
  bool ok = true;
  std::vector<fs::path> files;

  std::printf("\n%d small files to the Trash\n", count);
  auto prepareOurs = [&] {
    files = makeFiles(items, count);
    useDataHome(ours);
  };
  const double tList = bestOf3Prepared(prepareOurs, [&] {
    TrashLog log(ours / "Quillbay");
    log.moveToTrash(files);
  });
  ok &= check("recorded (moveToTrash)", TrashLog(ours / "Quillbay").records().size(), count);
  ok &= check("in the Trash", entriesIn(ours / "Trash/files"), count);

  // The cleaner's way: every item re-checked (safety guard, identity), then one list.
  const double tClean = bestOf3Prepared(prepareOurs, [&] {
    auto log = std::make_shared<TrashLog>(ours / "Quillbay");
    TrashLog::setShared(log);
    quillbay::Recipe recipe;
    recipe.id = "installers";
    recipe.title = "Installers";
    recipe.symbol = "folder";
    recipe.source = quillbay::source::Globs{{"~/items/*"}, {}};
    recipe.method = quillbay::RemovalMethod::trash;
    std::vector<quillbay::FindingItem> selection;
    for (const auto& file : files)
      selection.push_back(quillbay::FindingItem::make(std::nullopt, file, file.filename().string(),
                                                      std::nullopt, 4096));
    quillbay::Cleaner::Environment environment = quillbay::Cleaner::Environment::system();
    environment.readFree = [] { return std::optional<std::int64_t>(0); };
    environment.sleep = [](std::chrono::nanoseconds) {};  // the free-space wait is not ours
    quillbay::Cleaner cleaner(
        quillbay::SafetyGuard(root.string()),
        quillbay::ScanContext::make(root.string(), std::chrono::system_clock::now()), {}, {},
        environment);
    cleaner.clean({{recipe, selection}});
  });
  ok &= check("recorded (Cleaner::clean)", TrashLog(ours / "Quillbay").records().size(), count);

  // One trash() per item, then one fold.
  const double tEach = bestOf3Prepared(prepareOurs, [&] {
    TrashLog log(ours / "Quillbay");
    for (const auto& file : files) log.trash(file);
    log.settle();
  });
  ok &= check("recorded (trash + settle)", TrashLog(ours / "Quillbay").records().size(), count);

  // The peers get every file on one command line, as a user would give them.
  auto peerRun = [&](const fs::path& dataHome, const std::vector<std::string>& command) {
    std::vector<std::string> args;
    return bestOf3Prepared(
        [&] {
          files = makeFiles(items, count);
          useDataHome(dataHome);
          args = command;
          for (const auto& file : files) args.push_back(file.string());
        },
        [&] { bench::run(args); });
  };
  double tGio = 0;
  if (haveGio) {
    tGio = peerRun(root / "gio", {"gio", "trash"});
    ok &= check("in gio's Trash", entriesIn(root / "gio/Trash/files"), count);
  }
  double tPeer = 0;
  if (haveTrashPut) {
    std::vector<std::string> args = {"trash-put"};
    tPeer = bestOf3Prepared(
        [&] {
          files = makeFiles(items, count);
          useDataHome(peer);
          args.resize(1);
          for (const auto& file : files) args.push_back(file.string());
        },
        [&] { bench::run(args); });
    ok &= check("in trash-cli's Trash", entriesIn(peer / "Trash/files"), count);
  }
  std::printf("  %-44s %8.1f ms\n", "Cleaner::clean (checks, then one list)", tClean * 1000);
  std::printf("  %-44s %8.1f ms\n", "TrashLog::moveToTrash (one list)", tList * 1000);
  std::printf("  %-44s %8.1f ms\n", "TrashLog::trash per item, then settle", tEach * 1000);
  if (haveGio) {
    std::printf("  %-44s %8.1f ms\n", "gio trash <every file> (one process)", tGio * 1000);
    std::printf("  clean/gio trash %.2f (goal at most 1.5)   moveToTrash/gio trash %.2f\n",
                tClean / tGio, tList / tGio);
  } else {
    std::printf("  (gio is not installed, package libglib2.0-bin: its column is left out)\n");
  }
  if (haveTrashPut) {
    std::printf("  %-44s %8.1f ms\n", "trash-put <every file> (one process)", tPeer * 1000);
    std::printf("  moveToTrash/trash-put %.2f   trash+settle/trash-put %.2f\n", tList / tPeer,
                tEach / tPeer);
  } else {
    std::printf("  (trash-put is not installed: its column is left out)\n");
  }

  // One move must cost the same whatever the log holds: it only appends to the journal.
  std::printf("\none trash() with a short and a long log (200 moves each, best of 3)\n");
  for (int logged : {10, 20000}) {
    double perMove = 1e9, fold = 1e9;
    for (int round = 0; round < 4; ++round) {
      files = makeFiles(items, 200);
      useDataHome(ours);
      writeLongLog(TrashLog(ours / "Quillbay"), ours, logged);
      auto start = std::chrono::steady_clock::now();
      {
        TrashLog log(ours / "Quillbay");
        for (const auto& file : files) log.trash(file);
      }
      const double moves = seconds(start) / 200;
      start = std::chrono::steady_clock::now();
      TrashLog(ours / "Quillbay").settle();
      const double folded = seconds(start);
      if (round == 0) continue;  // warm-up
      perMove = std::min(perMove, moves);
      fold = std::min(fold, folded);
    }
    std::printf("  %6d records in the log: %8.3f ms per move, %6.1f ms to fold 200 moves in\n",
                logged, perMove * 1000, fold * 1000);
    ok &= check("records after the fold", TrashLog(ours / "Quillbay").records().size(),
                static_cast<size_t>(logged) + 200);
  }

  const std::string cli =
      (argc > 2 ? fs::path(argv[2])
                : fs::read_symlink("/proc/self/exe").parent_path() / "../bin/quillbay-cli")
          .string();
  if (fs::exists(cli) && (haveGio || haveTrashPut))
    ok &= wholeCommand(
        root, cli, count,
        haveGio ? std::vector<std::string>{"gio", "trash"} : std::vector<std::string>{"trash-put"});

  fs::remove_all(root);
  return ok ? 0 : 1;
}
