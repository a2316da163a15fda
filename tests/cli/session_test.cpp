// `session start|end|list` against the real binary: hook JSON on standard input as the agent
// sends it, records in real repositories and worktrees, keys that are no file name, bad
// input, the list in text and JSON, a fake agent whose children hold temporary files, and
// many hooks at once.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/platform/atomic_file.h"
#include "core/platform/folder_listing.h"
#include "core/platform/text.h"
#include "core/scan/app_support.h"
#include "core/sessions/claude_hooks.h"
#include "core/sessions/session_record.h"
#include "core/sessions/session_store.h"
#include "tests/cli/cli_harness.h"
#include "tests/support/file_dates.h"
#include "tests/support/git_fixtures.h"
#include "tests/support/temp_home.h"
#include "tests/support/transcript_fixtures.h"

namespace quillbay::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

const std::string kUsage = "usage: quillbay-cli session start|end|list [--tool claude-code]";
const std::string kLegend = "● recorded by a hook   ○ inferred from the tool's transcript";

fs::path sessionsFolder() {
  return AppSupport::directory() / "sessions";
}

std::string hookJSON(const std::string& session, const fs::path& cwd) {
  return Json{{"session_id", session},
              {"cwd", cwd.string()},
              {"transcript_path", "/x/t.jsonl"},
              {"hook_event_name", "SessionStart"}}
      .dump();
}

Json storedJSON(const std::string& fileName) {
  auto bytes = platform::readFile(sessionsFolder() / fileName);
  return bytes ? Json::parse(*bytes) : Json();
}

mode_t modeOf(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

const std::regex kIsoDate(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)");

TEST(SessionCommand, StartThenEndInARepositoryAndInALinkedWorktree) {
  TempHome home;
  GitRepo repo(home.path("code/app"));
  const fs::path linked = repo.addWorktree(home.path("code/app-wt"), "feature");
  fs::create_directories(linked / "src");

  struct Case {
    std::string session;
    fs::path cwd;
    fs::path worktree;
  };
  for (const Case& c :
       {Case{"s-main", repo.folder(), repo.folder()}, Case{"s-linked", linked / "src", linked}}) {
    SCOPED_TRACE(c.session);
    CliRun start = runCliWithInput({"session", "start"}, hookJSON(c.session, c.cwd));
    EXPECT_EQ(start.status, 0);
    EXPECT_EQ(start.out, "");
    EXPECT_EQ(start.err, "");
    const std::string file = "claude-code-" + c.session + ".json";
    Json started = storedJSON(file);
    ASSERT_TRUE(started.is_object());
    EXPECT_EQ(started["cwd"], c.cwd.string());
    EXPECT_EQ(started["worktree"], c.worktree.string());
    EXPECT_EQ(started["repo"], repo.folder().string());
    EXPECT_EQ(started["source"], "recorded");
    EXPECT_EQ(started["tool"], "claude-code");
    EXPECT_EQ(started["sessionID"], c.session);
    EXPECT_TRUE(std::regex_match(started["started"].get<std::string>(), kIsoDate));
    EXPECT_FALSE(started.contains("ended"));
    const std::string text = *platform::readFile(sessionsFolder() / file);
    EXPECT_NE(text.find("\\/"), std::string::npos) << text;
    EXPECT_EQ(modeOf(sessionsFolder() / file), 0600u);
    EXPECT_EQ(modeOf(sessionsFolder()), 0700u);

    CliRun end = runCliWithInput({"session", "end"}, hookJSON(c.session, c.cwd));
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.out, "");
    Json ended = storedJSON(file);
    EXPECT_TRUE(std::regex_match(ended["ended"].get<std::string>(), kIsoDate));
    EXPECT_EQ(ended["started"], started["started"]);
  }
}

TEST(SessionCommand, KeysAndInputs) {
  TempHome home;
  const fs::path folder = home.folder("work");
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string input;
    std::string file;  // empty: nothing is recorded
  };
  const Case cases[] = {
      {"slash and colon", {"session", "start", "--session", "a/b:c"}, "", "claude-code-a_b-c.json"},
      {"control character", {"session", "start", "--session", "a\x01z"}, "", ""},
      {"300 bytes", {"session", "start", "--session", std::string(300, 'x')}, "", ""},
      {"id from input with a newline", {"session", "start"}, R"({"session_id":"a\nb"})", ""},
      {"bad JSON but --session",
       {"session", "start", "--session", "given", "--cwd", folder.string()},
       "not json at all",
       "claude-code-given.json"},
      {"another tool",
       {"session", "end", "--tool", "codex", "--session", "x1"},
       "{}",
       "codex-x1.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(sessionsFolder());
    CliRun run = runCliWithInput(c.args, c.input, folder);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    std::vector<std::string> names;
    for (const auto& name : platform::listNames(sessionsFolder()))
      if (name != ".lock") names.push_back(name);
    if (c.file.empty()) {
      EXPECT_TRUE(names.empty());
    } else {
      EXPECT_EQ(names, std::vector<std::string>{c.file});
      EXPECT_EQ(storedJSON(c.file)["cwd"], folder.string());
    }
  }
}

TEST(SessionCommand, VerboseUnknownActionAndNoAction) {
  TempHome home;
  CliRun verbose =
      runCliWithInput({"session", "start", "--session", "v1", "--verbose"}, "", home.home());
  EXPECT_EQ(verbose.status, 0);
  EXPECT_TRUE(std::regex_match(
      verbose.out, std::regex("session start claude-code:v1 · \\d+ processes · \\d+ folders\n")))
      << verbose.out;

  CliRun unknown = runCli({"session", "pause"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.out, kUsage + "\n");

  CliRun none = runCli({"session"});
  EXPECT_EQ(none.status, 0);
  // No volume line: the list alone (the session recorded above, a blank line, the legend).
  const auto lines = none.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].starts_with("● Claude Code  running  ")) << lines[0];
  EXPECT_EQ(lines[2], kLegend);
}

TEST(SessionCommand, ListShowsThirtyRowsAndTheJsonAll) {
  TempHome home;
  ScopedEnv zone("TZ", "UTC");
  const Date base = Date{} + std::chrono::seconds(1741944413);  // 2025-03-14T09:26:53Z
  for (int i = 0; i < 32; ++i) {
    SessionRecord record;
    record.tool = i == 0 ? "a-very-long-tool-name" : "claude-code";
    record.sessionID = "s" + std::to_string(i);
    record.cwd = "/home/me/project" + std::to_string(i);
    record.started = base - std::chrono::hours(i);
    if (i % 2 == 1) record.ended = record.started + std::chrono::minutes(5);
    if (i == 1) {
      record.processes = {{10, base, "node claude"}, {11, base, "sh"}};
      record.resources = {"/tmp/claude-0/x"};
    }
    SessionStore::save(record);
  }
  CliRun text = runCli({"session", "list"});
  EXPECT_EQ(text.status, 0);
  const auto lines = text.lines();
  ASSERT_EQ(lines.size(), 32u);
  EXPECT_EQ(lines[0], "● a-very-long- running  Mar 14, 2025 at 9:26 AM  project0");
  EXPECT_EQ(lines[1],
            "● Claude Code  ended    Mar 14, 2025 at 8:26 AM  project1 · 2 processes · 1 temp "
            "folders");
  EXPECT_EQ(lines[29], "● Claude Code  ended    Mar 13, 2025 at 4:26 AM  project29");
  EXPECT_EQ(lines[30], "");
  EXPECT_EQ(lines[31], kLegend);

  CliRun json = runCli({"session", "list", "--json"});
  EXPECT_EQ(json.status, 0);
  Json all = Json::parse(json.out);
  ASSERT_EQ(all.size(), 32u);
  EXPECT_EQ(all[0]["sessionID"], "s0");
  EXPECT_FALSE(all[0].contains("ended"));
  EXPECT_NE(json.out.find(R"("\/home\/me\/project0")"), std::string::npos);
}

// The list merges the sessions inferred from Claude Code transcripts and Codex rollout files
// ("○"), a recorded session winning its id.
TEST(SessionCommand, ListMergesTheInferredSessions) {
  TempHome home;
  const Date now = std::chrono::system_clock::now();
  TranscriptFixtures agents(home.home());
  agents.claudeTranscript("/home/me/app", "c-live");
  const fs::path old = agents.claudeTranscript("/home/me/old", "c-old");
  ASSERT_TRUE(setModificationDate(old, now - std::chrono::seconds(1801)));
  agents.claudeTranscript("/home/me/app", "c-recorded");
  const fs::path rollout = agents.codexRollout("/home/me/svc", "x1", now - std::chrono::hours(1));
  ASSERT_TRUE(setModificationDate(rollout, now - std::chrono::seconds(1790)));

  SessionRecord recorded;
  recorded.tool = "claude-code";
  recorded.sessionID = "c-recorded";
  recorded.cwd = "/home/me/recorded";
  recorded.started = now - std::chrono::hours(48);
  recorded.ended = now - std::chrono::hours(47);
  SessionStore::save(recorded);

  CliRun json = runCli({"session", "list", "--json"});
  ASSERT_EQ(json.status, 0);
  std::map<std::string, std::pair<std::string, bool>> seen;  // id -> source, has ended
  for (const Json& session : Json::parse(json.out)) {
    const std::string id =
        session["tool"].get<std::string>() + ":" + session["sessionID"].get<std::string>();
    EXPECT_FALSE(seen.count(id)) << id;
    seen[id] = {session["source"], session.contains("ended")};
  }
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen["claude-code:c-live"], std::make_pair(std::string("inferred"), false));
  EXPECT_EQ(seen["claude-code:c-old"], std::make_pair(std::string("inferred"), true));
  EXPECT_EQ(seen["claude-code:c-recorded"], std::make_pair(std::string("recorded"), true));
  EXPECT_EQ(seen["codex:" + rollout.stem().string()],
            std::make_pair(std::string("inferred"), false));

  CliRun text = runCli({"session", "list"});
  const auto lines = text.lines();
  ASSERT_EQ(lines.size(), 6u);
  // The three inferred sessions started just now, in some order; the recorded one two days
  // ago comes last.
  std::set<std::string> inferredRows;
  for (int i = 0; i < 3; ++i) {
    const std::size_t dates = lines[i].find("  ", 26);
    ASSERT_NE(dates, std::string::npos) << lines[i];
    inferredRows.insert(lines[i].substr(0, 26) + lines[i].substr(dates + 2));
  }
  EXPECT_EQ(inferredRows,
            (std::set<std::string>{"○ Claude Code  running  app", "○ Claude Code  ended    old",
                                   "○ Codex        running  svc"}));
  EXPECT_TRUE(std::regex_match(lines[3], std::regex("● Claude Code  ended    .+  recorded")))
      << lines[3];
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], kLegend);
}

TEST(SessionCommand, ListFindsTranscriptsInTheAgentsOwnFolders) {
  TempHome home;
  const fs::path claude = home.path("elsewhere/claude"), codex = home.path("elsewhere/codex");
  TranscriptFixtures agents(claude, codex);
  agents.claudeTranscript("/home/me/app", "c-moved");
  const fs::path rollout =
      agents.codexRollout("/home/me/svc", "x2", std::chrono::system_clock::now());
  // The usual folders hold nothing the list may show.
  TranscriptFixtures(home.home()).claudeTranscript("/home/me/usual", "c-usual");
  ScopedEnv claudeDir("CLAUDE_CONFIG_DIR", claude.string());
  ScopedEnv codexHome("CODEX_HOME", codex.string());

  CliRun json = runCli({"session", "list", "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  std::set<std::string> ids;
  for (const Json& session : Json::parse(json.out))
    ids.insert(session["tool"].get<std::string>() + ":" + session["sessionID"].get<std::string>());
  EXPECT_EQ(ids,
            (std::set<std::string>{"claude-code:c-moved", "codex:" + rollout.stem().string()}));
}

// The hook's path reaches the fake agents through the environment: an agent whose own
// command line named quillbay-cli would not count as the agent.
// A fake agent: a bash script whose command line holds "claude", holding a Unix socket it
// inherited, with children that hold files in a task folder of the temporary folder, in the
// cache folder, in the session's own folder and in a folder of ours; it runs the hook.
TEST(SessionCommand, AFakeAgentsProcessesAndTemporaryFolders) {
  // The home must not lie below /tmp, or every path in it would read as a temporary one.
  ScopedEnv base("TMPDIR", "/var/tmp");
  ScopedEnv cli("QB_CLI", cliPath());
  TempHome home;
  const fs::path tmp = home.tmp();
  const fs::path session = tmp / "work/repo";
  fs::create_directories(session);
  const fs::path script = home.file("bin/claude-agent.sh", R"(#!/bin/bash
hook="$1"; session="$2"
mkdir -p "$TMPDIR/claude-0/task-7" "$HOME/.cache/ms-playwright/chromium-1" "$TMPDIR/quillbay-demo"
: > "$HOME/.cache/ms-playwright/chromium-1/Cookies"
pids=()
hold() { while [ ! -e "/proc/$!/fd/3" ]; do sleep 0.01; done; pids+=("$!"); }
sleep 60 3>"$TMPDIR/claude-0/task-7/out.log" & hold
sleep 60 3<"$HOME/.cache/ms-playwright/chromium-1/Cookies" & hold
sleep 60 3>"$session/held.log" & hold
sleep 60 3>"$TMPDIR/quillbay-demo/state.json" & hold
"$QB_CLI" session start --verbose < "$hook"
status=$?
echo "agent $$"
echo "children ${pids[*]}"
kill "${pids[@]}"
exit $status
)");
  const fs::path hook = home.file("hook.json", hookJSON("agent1", session));

  // The socket is the agent's own: inherited over fork and exec.
  const fs::path socketPath = tmp / "agent.sock";
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::listen(sock, 1);
  CliRun run = runWithInput("bash", {script.string(), hook.string(), session.string()}, "");
  ::close(sock);
  ASSERT_EQ(run.status, 0) << run.err;

  std::smatch match;
  ASSERT_TRUE(std::regex_search(run.out, match, std::regex("agent (\\d+)")));
  const int agent = std::stoi(match[1]);
  ASSERT_TRUE(std::regex_search(run.out, match, std::regex("children ([\\d ]+)")));
  std::set<int> children;
  const std::string childList = match[1].str();
  for (const auto& pid : platform::splitDroppingEmpty(childList, ' '))
    children.insert(std::stoi(std::string(pid)));

  Json record = storedJSON("claude-code-agent1.json");
  ASSERT_TRUE(record.is_object());
  std::set<int> pids;
  for (const Json& proc : record["processes"]) {
    pids.insert(proc["pid"].get<int>());
    EXPECT_LE(proc["command"].get<std::string>().size(), 300u);
    EXPECT_TRUE(std::regex_match(proc["started"].get<std::string>(), kIsoDate));
  }
  EXPECT_TRUE(pids.count(agent));
  for (int child : children) EXPECT_TRUE(pids.count(child)) << child;

  // What the product's own files add (a build tree below a temporary root) is not the
  // agent's doing; leave those out of the comparison.
  std::vector<std::string> resources;
  for (const Json& resource : record["resources"]) {
    const std::string path = resource.get<std::string>();
    if (!cliPath().starts_with(path + "/")) resources.push_back(path);
  }
  EXPECT_EQ(resources, (std::vector<std::string>{home.path(".cache/ms-playwright").string(),
                                                 (tmp / "agent.sock").string(),
                                                 (tmp / "claude-0/task-7").string()}));
}

// The hook lines as installed in Claude Code's settings, for a tool in a folder whose name a
// shell would act on: run through sh and bash, they record the session and run nothing else.
TEST(SessionCommand, InstalledHookLinesRecordThroughAShell) {
  TempHome home;
  const fs::path odd = home.folder("apps/we\"ird $(touch x) `touch x` back\\slash");
  fs::create_symlink(cliPath(), odd / "quillbay-cli");
  ClaudeHooks::install(home.home(), (odd / "quillbay-cli").string(),
                       std::chrono::system_clock::now());
  const Json settings = ClaudeHooks::readSettings(ClaudeHooks::settingsFile(home.home()));
  int n = 0;
  for (const char* shell : {"/bin/sh", "/bin/bash"}) {
    for (const char* event : {"SessionStart", "SessionEnd"}) {
      const std::string line = settings["hooks"][event][0]["hooks"][0]["command"];
      const std::string session = "hook" + std::to_string(++n);
      CliRun run = runWithInput(shell, {"-c", line}, hookJSON(session, home.home()), home.home());
      EXPECT_EQ(run.status, 0) << line;
      EXPECT_EQ(run.out + run.err, "") << line;
      auto record = SessionStore::load("claude-code:" + session);
      ASSERT_TRUE(record) << line;
      EXPECT_EQ(record->isRunning(), std::string(event) == "SessionStart");
    }
  }
  EXPECT_FALSE(fs::exists(home.path("x")));
  EXPECT_FALSE(fs::exists(home.path("apps/x")));
}

// Sixteen hooks at once under one agent: eight of one session (start and end alternating),
// eight of sessions of their own. Every file decodes, the shared record holds every hook
// process, and no temporary file is left.
TEST(SessionCommand, SixteenHooksAtOnce) {
  ScopedEnv base("TMPDIR", "/var/tmp");
  ScopedEnv cli("QB_CLI", cliPath());
  TempHome home;
  const fs::path work = home.folder("work");
  const fs::path script = home.file("bin/claude-many.sh", R"(#!/bin/bash
work="$1"
pids=()
for i in $(seq 1 16); do
  if [ $((i % 2)) -eq 0 ]; then event=start; else event=end; fi
  if [ "$i" -le 8 ]; then id=shared; else id="own$i"; fi
  "$QB_CLI" session "$event" --session "$id" --cwd "$work" < /dev/null &
  pids+=("$!")
done
wait
echo "shared ${pids[*]:0:8}"
)");
  CliRun run = runWithInput("bash", {script.string(), work.string()}, "");
  ASSERT_EQ(run.status, 0) << run.err;

  std::vector<std::string> names = platform::listNames(sessionsFolder());
  std::sort(names.begin(), names.end());
  // Nine records and the lock file; no writer's temporary file is left.
  EXPECT_EQ(names.size(), 10u);
  for (const auto& name : names) EXPECT_TRUE(name == ".lock" || !name.starts_with(".")) << name;
  const auto records = SessionStore::all();
  EXPECT_EQ(records.size(), 9u);

  std::smatch match;
  ASSERT_TRUE(std::regex_search(run.out, match, std::regex("shared ([\\d ]+)")));
  auto shared = SessionStore::load("claude-code:shared");
  ASSERT_TRUE(shared);
  std::set<int> pids;
  for (const auto& proc : shared->processes) pids.insert(proc.pid);
  const std::string sharedList = match[1].str();
  for (const auto& pid : platform::splitDroppingEmpty(sharedList, ' '))
    EXPECT_TRUE(pids.count(std::stoi(std::string(pid)))) << pid;
}

}  // namespace
}  // namespace quillbay::test
