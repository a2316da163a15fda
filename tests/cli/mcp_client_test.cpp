// The tool server as agents meet it: driven by the reference MCP client over stdio (with the
// few variables that client passes), launching a link opener that stands in for the
// installed one, and ending cleanly however the client goes away.
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/clean/clean_plan.h"
#include "core/platform/shell.h"
#include "core/sessions/plan_receipt.h"
#include "tests/cli/cli_harness.h"
#include "tests/support/child_process.h"
#include "tests/support/forked_child.h"
#include "tests/support/git_fixtures.h"
#include "tests/support/temp_home.h"
#include "tests/support/transcript_fixtures.h"

namespace quillbay::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// A program on two pipes: its standard input and output belong to the test, its standard
// error goes to the test's. Killed and reaped when the object goes, if still running.
class Piped {
 public:
  explicit Piped(const std::vector<std::string>& argv) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      std::vector<char*> args;
      for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    output_ = out[0];
  }
  ~Piped() {
    closeInput();
    closeOutput();
    if (pid_ > 0 && !ended_) killChild(pid_);
  }
  Piped(const Piped&) = delete;
  Piped& operator=(const Piped&) = delete;

  bool started() const { return pid_ > 0; }

  bool send(const std::string& text) {
    return write(input_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }
  void closeInput() {
    if (input_ >= 0) close(input_);
    input_ = -1;
  }
  void closeOutput() {
    if (output_ >= 0) close(output_);
    output_ = -1;
  }

  // The next line of output; nothing once output ended or `limit` passed without a line.
  std::optional<std::string> readLine(std::chrono::seconds limit) {
    const auto until = Clock::now() + limit;
    while (true) {
      if (auto end = buffer_.find('\n'); end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
      if (output_ < 0 || left.count() <= 0) return std::nullopt;
      pollfd entry{output_, POLLIN, 0};
      if (poll(&entry, 1, static_cast<int>(left.count())) <= 0) continue;
      char chunk[4096];
      const ssize_t count = read(output_, chunk, sizeof chunk);
      if (count <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<std::size_t>(count));
    }
  }

  ChildEnd end() {
    ended_ = true;
    return waitForChild(pid_);
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1, output_ = -1;
  std::string buffer_;
  bool ended_ = false;
};

// Node and the driver script, or why they cannot run here.
struct NodeClient {
  std::string node;
  std::string script;
  std::string whyNot;
};

NodeClient nodeClient() {
  fs::path folder = fs::path(__FILE__).parent_path() / "mcp_client";
  if (const char* source = std::getenv("QUILLBAY_SOURCE_DIR"); source && *source)
    folder = fs::path(source) / "tests/cli/mcp_client";
  const auto node = Shell::resolve("node");
  if (!node) return {"", "", "node is not installed"};
  if (!fs::exists(folder / "node_modules/@modelcontextprotocol/sdk/package.json"))
    return {"", "", "the MCP client is not installed (scripts/install-deps.sh runs npm ci)"};
  return {*node, (folder / "client.mjs").string(), ""};
}

std::string toolCall(int id, const std::string& name, const json& arguments) {
  return json{{"jsonrpc", "2.0"},
              {"id", id},
              {"method", "tools/call"},
              {"params", {{"name", name}, {"arguments", arguments}}}}
             .dump() +
         "\n";
}

std::string readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// An xdg-open stand-in: records its arguments and the bus address it was given in the home
// folder, or fails with a message of its own once "$HOME/fail" exists.
fs::path xdgOpenStub(TempHome& home) {
  const fs::path stub = home.file("stub-bin/xdg-open",
                                  "#!/bin/sh\n"
                                  "if [ -e \"$HOME/fail\" ]; then\n"
                                  "  echo \"xdg-open: no method available for opening '$1'\" >&2\n"
                                  "  exit 3\n"
                                  "fi\n"
                                  "printf '%s|' \"$@\" > \"$HOME/opened\"\n"
                                  "printf '%s' \"${DBUS_SESSION_BUS_ADDRESS-unset}\" > "
                                  "\"$HOME/bus\"\n");
  fs::permissions(stub, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  return stub;
}

// Makes the stub in the home folder the xdg-open the server finds: bound over an installed
// one in this process's own mount namespace (gone with the object), else first on PATH.
// whyNot() tells why neither could be done.
class StubOpener {
 public:
  explicit StubOpener(TempHome& home) {
    const fs::path stub = xdgOpenStub(home);
    const char* path = std::getenv("PATH");
    path_.emplace("PATH", home.path("stub-bin").string() + ":" + (path ? path : ""));
    const auto installed = Shell::resolve("xdg-open");
    if (!installed) return;
    target_ = fs::canonical(*installed);
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(stub.c_str(), target_.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      whyNot_ = "may not bind a stub over " + target_.string();
      target_.clear();
    }
  }
  ~StubOpener() {
    if (!target_.empty()) ::umount2(target_.c_str(), MNT_DETACH);
  }
  StubOpener(const StubOpener&) = delete;
  StubOpener& operator=(const StubOpener&) = delete;
  const std::string& whyNot() const { return whyNot_; }

 private:
  std::optional<ScopedEnv> path_;
  fs::path target_;
  std::string whyNot_;
};

CleanPlan savedPlan(const std::string& id) {
  CleanPlan plan;
  plan.id = id;
  plan.created = std::chrono::system_clock::now();
  plan.save();
  return plan;
}

// Waits until the child has replaced itself with `name`, so /proc shows what it holds.
void awaitProgram(pid_t pid, const std::string& name) {
  for (int i = 0; i < 500; ++i) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string current;
    std::getline(comm, current);
    if (current == name) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The JSON inside a reported tool result; throws (failing the test) when there is none.
json toolText(const json& step) {
  return json::parse(step.at("result").at("content").at(0).at("text").get<std::string>());
}

TEST(McpClient, AnAgentPlansOpensWaitsAndAsksThroughTheReferenceClient) {
  const NodeClient client = nodeClient();
  if (!client.whyNot.empty()) GTEST_SKIP() << client.whyNot;
  TempHome home;
  GitRepo project(home.folder("code/app"));
  const std::string sessionId = "5e551011-0000-4000-8000-000000000001";
  const fs::path transcript =
      TranscriptFixtures(home.home()).claudeTranscript(project.folder().string(), sessionId);
  // Holds the transcript open without naming it on its command line.
  Child holder({"/bin/sh", "-c", "exec sleep 120 3<\"$0\"", transcript.string()});
  ASSERT_GT(holder.pid(), 0);
  awaitProgram(holder.pid(), "sleep");

  const StubOpener opener(home);
  if (!opener.whyNot().empty()) GTEST_SKIP() << opener.whyNot();

  Piped driver({client.node, client.script, "tour", cliPath(), home.home().string()});
  ASSERT_TRUE(driver.started());
  ASSERT_TRUE(driver.send(
      json{{"project", project.folder().string()}, {"held", transcript.string()}}.dump() + "\n"));
  auto next = [&](const std::string& step) {
    auto line = driver.readLine(std::chrono::seconds(120));
    if (!line) return json();
    json report = json::parse(*line);
    EXPECT_EQ(report["step"], step) << *line;
    return report;
  };

  // This client asks for a newer version than the server speaks, and takes its newest.
  json init = next("initialize");
  EXPECT_EQ(init["protocolVersion"], "2025-06-18");
  EXPECT_EQ(init["serverInfo"], (json{{"name", "quillbay"}, {"version", "1.0.0"}}));
  EXPECT_EQ(init["capabilities"], (json{{"tools", json::object()}}));
  EXPECT_TRUE(init["instructions"].get<std::string>().starts_with("Quillbay explains"));

  EXPECT_EQ(next("tools/list")["names"],
            (json{"plan_cleanup", "open_plan", "get_receipt", "explain_item"}));

  json planned = next("plan_cleanup");
  ASSERT_EQ(planned["result"]["isError"], false) << planned.dump();
  json plan = toolText(planned);
  EXPECT_EQ(plan.size(), 9u) << plan.dump();
  for (const char* key :
       {"plan", "openURL", "bytes", "items", "kept", "unavailable", "next", "project", "session"})
    EXPECT_TRUE(plan.contains(key)) << key;
  const std::string id = plan["plan"];
  EXPECT_EQ(plan["project"], project.folder().string());
  EXPECT_EQ(CleanPlan::load(id).id, id);

  json opened = next("open_plan");
  EXPECT_EQ(opened["result"]["isError"], false);
  EXPECT_EQ(readFile(home.path("opened")), "quillbay://plan/" + id + "|");

  json pending = next("get_receipt");
  EXPECT_EQ(toolText(pending)["status"], "pending");
  std::cout << "get_receipt with a wait of 1 s answered pending after " << pending["ms"] << " ms\n";
  EXPECT_GE(pending["ms"].get<int>(), 500);

  // The receipt comes while the server waits up to 600 s for it.
  next("waiting");
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  PlanReceipt receipt;
  receipt.plan = id;
  receipt.status = PlanReceipt::Status::cleaned;
  receipt.date = std::chrono::sys_seconds{std::chrono::seconds{1'750'000'000}};
  receipt.approved = 2;
  receipt.cleared = 4096;
  receipt.save();
  const auto written = Clock::now();
  json waited = next("get_receipt");
  const auto answeredAfter =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - written);
  std::cout << "a receipt written during the wait was answered after " << answeredAfter.count()
            << " ms\n";
  EXPECT_LT(answeredAfter, std::chrono::seconds(10));
  json answer = toolText(waited);
  EXPECT_EQ(answer.size(), 11u) << answer.dump();
  EXPECT_EQ(answer["status"], "cleaned");
  EXPECT_EQ(answer["plan"], id);
  EXPECT_EQ(toolText(next("get_receipt")), answer);

  json explained = toolText(next("explain_item"));
  EXPECT_EQ(explained["path"], transcript.string());
  EXPECT_EQ(explained["inUseBy"], (json::array({{{"pid", holder.pid()}, {"command", "sleep"}}})));
  EXPECT_NE(explained["session"].dump().find(sessionId), std::string::npos) << explained.dump();

  json closed = next("closed");
  EXPECT_EQ(closed["stderr"], "");
  const ChildEnd end = driver.end();
  EXPECT_EQ(end.exitCode, 0);
}

TEST(McpClient, ClosingTheConnectionDuringAReceiptWaitEndsTheServerAtOnce) {
  const NodeClient client = nodeClient();
  if (!client.whyNot.empty()) GTEST_SKIP() << client.whyNot;
  TempHome home;
  Piped driver({client.node, client.script, "close-during-wait", cliPath(), home.home().string()});
  ASSERT_TRUE(driver.started());
  auto line = driver.readLine(std::chrono::seconds(60));
  ASSERT_TRUE(line);
  json closed = json::parse(*line);
  ASSERT_EQ(closed["step"], "closed") << *line;
  std::cout << "the server ended " << closed["ms"] << " ms after the client closed its input\n";
  // The client sends SIGTERM to a server still running 2 s after it closed the input.
  EXPECT_EQ(closed["exitCode"], 0) << *line;
  EXPECT_EQ(closed["signal"], nullptr) << *line;
  EXPECT_LT(closed["ms"].get<int>(), 10'000);
  EXPECT_EQ(closed["stderr"], "");
  EXPECT_EQ(driver.end().exitCode, 0);
}

TEST(McpClient, AClientThatStopsReadingDuringPlanCleanupLeavesAWholePlan) {
  TempHome home;
  GitRepo project(home.folder("code/app"));
  Piped server({cliPath(), "mcp"});
  ASSERT_TRUE(server.started());
  ASSERT_TRUE(server.send(toolCall(1, "plan_cleanup", {{"project", project.folder().string()}})));
  // Gone before the reply: its write fails, and the end of input ends the server.
  server.closeOutput();
  server.closeInput();
  const ChildEnd end = server.end();
  EXPECT_FALSE(end.signalled()) << "signal " << end.signal;
  EXPECT_EQ(end.exitCode, 0);

  std::vector<fs::path> plans;
  for (const auto& entry : fs::directory_iterator(CleanPlan::directory()))
    plans.push_back(entry.path());
  ASSERT_EQ(plans.size(), 1u);
  const std::string id = plans[0].stem().string();
  EXPECT_EQ(CleanPlan::load(id).id, id);
}

TEST(McpClient, OpenPlanRunsAStubBoundOverTheInstalledXdgOpen) {
  const auto installed = Shell::resolve("xdg-open");
  if (!installed) GTEST_SKIP() << "no xdg-open installed (the PATH stub test covers open_plan)";
  TempHome home;
  const fs::path stub = xdgOpenStub(home);
  savedPlan("00c0ffee");
  const fs::path target = fs::canonical(*installed);
  const int status = exitStatusOf(forkRunning([&]() -> int {
    if (::unshare(CLONE_NEWNS) != 0) return kChildNotPermitted;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return kChildNotPermitted;
    if (::mount(stub.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0)
      return kChildNotPermitted;

    CliRun opened = runCliWithInput({"mcp"}, toolCall(1, "open_plan", {{"plan_id", "00c0ffee"}}));
    CHILD_CHECK(opened.lines().size() == 1);
    json result = json::parse(opened.lines()[0])["result"];
    CHILD_CHECK(result["isError"] == false);
    CHILD_CHECK(readFile(home.path("opened")) == "quillbay://plan/00c0ffee|");

    home.file("fail");
    CliRun failed = runCliWithInput({"mcp"}, toolCall(2, "open_plan", {{"plan_id", "00c0ffee"}}));
    CHILD_CHECK(failed.lines().size() == 1);
    json error = json::parse(failed.lines()[0])["result"];
    CHILD_CHECK(error["isError"] == true);
    CHILD_CHECK(error["content"][0]["text"] ==
                "Couldn't open Quillbay: xdg-open: no method available for opening "
                "'quillbay://plan/00c0ffee'\n");
    CHILD_CHECK(opened.err.empty() && failed.err.empty());

    // A file that is not a program where xdg-open was: as if none were installed.
    const fs::path blank = home.file("blank-xdg-open");
    CHILD_CHECK(::mount(blank.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0);
    CliRun missing = runCliWithInput({"mcp"}, toolCall(3, "open_plan", {{"plan_id", "00c0ffee"}}));
    CHILD_CHECK(missing.lines().size() == 1);
    json gone = json::parse(missing.lines()[0])["result"];
    CHILD_CHECK(gone["isError"] == true);
    CHILD_CHECK(gone["content"][0]["text"] == "Couldn't open Quillbay: xdg-open: not found");
    return 0;
  }));
  if (status == kChildNotPermitted) GTEST_SKIP() << "may not bind-mount over " << target;
  EXPECT_EQ(status, 0);
}

// Leaves a Unix socket file at `path` (bound, never listened on).
bool makeSocket(const fs::path& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  const bool made = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return made;
}

TEST(McpClient, XdgOpenGetsTheUsersSessionBusWhenTheClientPassedNone) {
  TempHome home;
  savedPlan("00c0ffee");
  const StubOpener opener(home);
  if (!opener.whyNot().empty()) GTEST_SKIP() << opener.whyNot();
  const std::string bus = "/run/user/" + std::to_string(getuid()) + "/bus";

  struct Case {
    const char* name;
    std::function<bool()> setUp;  // makes what /run/user/<uid>/bus is
    std::optional<std::string> given;
    std::string seen;
  };
  const std::vector<Case> cases = {
      {"the user's socket", [&] { return makeSocket(bus); }, std::nullopt, "unix:path=" + bus},
      {"an address already given", [&] { return makeSocket(bus); }, "unix:path=/tmp/elsewhere",
       "unix:path=/tmp/elsewhere"},
      {"another user's socket",
       [&] { return makeSocket(bus) && chown(bus.c_str(), kNobody, kNobody) == 0; }, std::nullopt,
       "unset"},
      {"a plain file", [&] { return std::ofstream(bus).good(); }, std::nullopt, "unset"},
      {"nothing", [] { return true; }, std::nullopt, "unset"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(home.path("bus"));
    // /run is a fresh tmpfs in the child's own mount namespace (only root may make one, so
    // the socket can be handed to another user): the machine's /run stays as it is.
    const int status = withTmpfs("/run", [&]() -> int {
      CHILD_CHECK(fs::create_directories(fs::path(bus).parent_path()));
      CHILD_CHECK(c.setUp());
      if (c.given) {
        setenv("DBUS_SESSION_BUS_ADDRESS", c.given->c_str(), 1);
      } else {
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
      }
      CliRun run = runCliWithInput({"mcp"}, toolCall(1, "open_plan", {{"plan_id", "00c0ffee"}}));
      CHILD_CHECK(run.lines().size() == 1);
      CHILD_CHECK(run.err.empty());
      return 0;
    });
    if (status == kChildNotPermitted) GTEST_SKIP() << "may not mount a tmpfs on /run";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readFile(home.path("bus")), c.seen);
  }
}

}  // namespace
}  // namespace quillbay::test
