// bench_scan [home] [quillbay-cli]: builds a fake home of about 100,000 files spread over
// the folders the catalogue's recipes look at, then times `quillbay-cli scan --json` with
// HOME pointing there against `du -s -B1` over the same folders (best of 3 after a warm-up).
// Without a home argument a fresh folder under $TMPDIR is used and removed afterwards; a
// given home is filled once and reused on later runs.
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMarker = ".quillbay-bench";

// One area of the fake home: a folder, how many files go below it, how many sub-folders
// they are spread over, how deep each sub-folder chain is, and the files' name suffix.
struct Area {
  std::string folder;
  int files;
  int groups;
  int depth;
  std::string suffix = ".bin";
};

const std::vector<Area>& areas() {
  static const std::vector<Area> list = {
      {".npm/_cacache/content-v2/sha512", 20'000, 256, 2},
      {".npm/_npx", 4'000, 40, 4},  // node_modules-like trees
      {".cache/pip/http", 8'000, 128, 3},
      {".cache/uv/archive-v0", 6'000, 60, 3},
      {".cargo/registry/cache/index.crates.io", 3'000, 1, 1},
      {"Library/Caches/Yarn/v6", 8'000, 200, 4},
      {"Library/Caches/com.example.app", 6'000, 50, 2},
      {"Library/Caches/org.example.browser", 6'000, 50, 3},
      {"Library/Caches/net.example.editor", 3'000, 30, 2},
      {"Library/Developer/Xcode/DerivedData/App-abcdef", 12'000, 120, 4},
      {"Library/Application Support/Code/CachedData", 4'000, 40, 2},
      {"Library/Logs/ExampleApp", 2'000, 1, 1},
      {".claude/file-history", 5'000, 100, 1},
      {".claude/todos", 2'000, 1, 1},
      {".claude/debug", 1'000, 1, 1},
      {".claude/projects/-Users-someone-code-app", 1'000, 1, 1, ".jsonl"},
      {".cache/torch/hub", 1'500, 15, 2},
      {".Trash", 7'500, 150, 2},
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

// Fills `home` with the areas' files; returns the number written.
long populate(const fs::path& home) {
  auto old = std::chrono::system_clock::now() - kAge;
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = std::chrono::system_clock::to_time_t(old);
  times[0].tv_nsec = times[1].tv_nsec = 0;

  long written = 0;
  unsigned seed = 12345;
  for (const Area& area : areas()) {
    for (int g = 0; g < area.groups; ++g) {
      fs::path folder = home / area.folder;
      if (area.groups > 1 || area.depth > 1) {
        folder /= fmt::format("g{:03x}", g);
        for (int d = 1; d < area.depth; ++d)
          folder /= (d % 2 ? "node_modules" : fmt::format("p{}", d));
      }
      fs::create_directories(folder);
      int count = area.files / area.groups + (g < area.files % area.groups ? 1 : 0);
      for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        std::size_t size = (seed >> 8) % 16'384;
        if (!writeFile(folder / fmt::format("f{:05}{}", i, area.suffix), size, times)) {
          fmt::print(stderr, "cannot write below {}\n", folder.string());
          std::exit(1);
        }
        ++written;
      }
    }
  }
  std::ofstream(home / kMarker) << written << "\n";
  return written;
}

// Runs the program with its outputs sent to `out` (or /dev/null) and waits; the exit status.
int runProgram(const std::vector<std::string>& argv, const char* outPath = "/dev/null") {
  pid_t pid = fork();
  if (pid == 0) {
    int out = ::open(outPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int null = ::open("/dev/null", O_WRONLY);
    if (out >= 0) ::dup2(out, STDOUT_FILENO);
    if (null >= 0) ::dup2(null, STDERR_FILENO);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// One warm-up, then the best wall-clock time of three runs, in seconds.
double bestOfThree(const std::vector<std::string>& argv) {
  if (int status = runProgram(argv); status != 0) {
    fmt::print(stderr, "{} exited with status {}\n", argv[0], status);
    std::exit(1);
  }
  double best = 1e300;
  for (int i = 0; i < 3; ++i) {
    auto start = std::chrono::steady_clock::now();
    runProgram(argv);
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  bool fresh = argc < 2;
  fs::path home;
  if (fresh) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quillbay-bench-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
      fmt::print(stderr, "cannot make a folder under the temporary folder\n");
      return 1;
    }
    home = fs::path(pattern) / "home";
  } else {
    home = fs::absolute(argv[1]);
  }
  fs::path cli = argc >= 3
                     ? fs::path(argv[2])
                     : fs::read_symlink("/proc/self/exe").parent_path() / "../bin/quillbay-cli";
  if (!fs::exists(cli)) {
    fmt::print(stderr, "no quillbay-cli at {}\n", cli.string());
    return 1;
  }

  fs::create_directories(home);
  fs::path tmp = home.parent_path() / (home.filename().string() + "-tmp");
  fs::create_directories(tmp);
  long files = 0;
  if (fs::exists(home / kMarker)) {
    std::ifstream(home / kMarker) >> files;
  } else {
    auto start = std::chrono::steady_clock::now();
    files = populate(home);
    fmt::print("made {} files in {} in {:.1f} s\n", files, home.string(),
               std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }

  // The child processes inherit these: the scan sees the fake home and temporary folder.
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("TMPDIR", tmp.c_str(), 1);
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("XDG_CONFIG_HOME");

  std::vector<std::string> du = {"du", "-s", "-B1"};
  for (const Area& area : areas()) du.push_back((home / area.folder).string());

  double scanSeconds = bestOfThree({cli.string(), "scan", "--json"});
  double duSeconds = bestOfThree(du);

  // What the scan reported, as a check that it really walked the tree.
  fs::path report = tmp / "scan.json";
  runProgram({cli.string(), "scan", "--json"}, report.c_str());
  long items = 0;
  long long bytes = 0;
  try {
    std::ifstream in(report);
    auto parsed = nlohmann::json::parse(in);
    for (const auto& finding : parsed["findings"]) {
      items += static_cast<long>(finding["items"].size());
      bytes += finding["bytes"].get<long long>();
    }
  } catch (const nlohmann::json::exception&) {
    fmt::print(stderr, "the scan's report is not JSON\n");
  }

  fmt::print("files: {}  scan found {} items, {} bytes\n", files, items, bytes);
  fmt::print("quillbay-cli scan --json  best of 3: {:.3f} s\n", scanSeconds);
  fmt::print("du -s -B1 (same folders)  best of 3: {:.3f} s\n", duSeconds);
  fmt::print("ratio scan / du: {:.2f}\n", duSeconds > 0 ? scanSeconds / duSeconds : 0.0);

  if (fresh) {
    std::error_code ec;
    fs::remove_all(home.parent_path(), ec);
  }
  return 0;
}
