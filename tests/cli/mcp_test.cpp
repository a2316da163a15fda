// The tool server seen from outside: requests in on standard input, exact reply lines out,
// nothing on standard error, exit status 0 when input ends.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/clean/clean_plan.h"
#include "core/platform/shell.h"
#include "core/sessions/plan_receipt.h"
#include "tests/cli/cli_harness.h"
#include "tests/support/temp_home.h"

namespace quillbay::test {
namespace {

// Passes the text on as it is, so callers add the line feeds themselves; the tests for CRLF ends
// and for a last line without a line feed depend on that.
CliRun serve(const std::string& input) {
  return runCliWithInput({"mcp"}, input);
}

// Both arguments are pasted in as raw JSON, so a string id must bring its own quotes: the id "x"
// with an empty result gives {"id":"x","jsonrpc":"2.0","result":{}}. The keys stand in
// alphabetical order because the tests compare whole lines as text.
std::string reply(const std::string& id, const std::string& result) {
  return R"({"id":)" + id + R"(,"jsonrpc":"2.0","result":)" + result + "}";
}

// The message goes between quotes without escaping, so it must not hold a quote or a backslash.
// The id is raw JSON, with null for a request whose id can't be given back.
std::string error(const std::string& id, int code, const std::string& message) {
  return R"({"error":{"code":)" + std::to_string(code) + R"(,"message":")" + message +
         R"("},"id":)" + id + R"(,"jsonrpc":"2.0"})";
}

// One row of the table below. The loop adds the line feed to both sides, and leaves it off an
// empty expected reply, which then stands for no output at all.
struct Exchange {
  std::string request;   // one line, without its line feed
  std::string expected;  // the reply line, or empty for no reply
};

TEST(McpServer, AnswersEachLineExactly) {
  TempHome home;
  // Both shared errors carry a null id, because the line gave no id that may be echoed. A request
  // with a good id but no usable method gets its own id back, as the rows with 7 and "q" show.
  const std::string parseError = error("null", -32700, "Parse error");
  const std::string invalid = error("null", -32600, "Invalid Request");
  // Comparing text and not parsed JSON is what makes the number rows count: 2.50 and 2.5 parse to
  // the same value, and 18446744073709551616 is one more than an unsigned 64-bit integer holds.
  // With a repeated id the last one is answered, and an id inside the params is not mistaken for
  // the request's own.
  const std::vector<Exchange> cases = {
      // Blank lines, notifications and responses get no reply.
      {"", ""},
      {"   ", ""},
      {R"({"jsonrpc":"2.0","method":"ping"})", ""},
      {R"({"jsonrpc":"2.0","method":"notifications/initialized"})", ""},
      {R"({"jsonrpc":"2.0","id":4,"result":{}})", ""},
      {R"({"jsonrpc":"2.0","id":4,"error":{"code":1,"message":"x"}})", ""},
      // Ids of every allowed kind come back unchanged.
      {R"({"jsonrpc":"2.0","id":1,"method":"ping"})", reply("1", "{}")},
      {R"({"jsonrpc":"2.0","id":0,"method":"ping"})", reply("0", "{}")},
      {R"({"jsonrpc":"2.0","id":-1,"method":"ping"})", reply("-1", "{}")},
      {R"({"jsonrpc":"2.0","id":"x","method":"ping"})", reply(R"("x")", "{}")},
      {R"({"jsonrpc":"2.0","id":null,"method":"ping"})", reply("null", "{}")},
      {R"({"jsonrpc":"2.0","id":1.5,"method":"ping"})", reply("1.5", "{}")},
      // Numbers the parser would hand back in another form keep the text they were sent in.
      {R"({"jsonrpc":"2.0","id":123456789012345678901234567890,"method":"ping"})",
       reply("123456789012345678901234567890", "{}")},
      {R"({"jsonrpc":"2.0","id":-98765432109876543210987,"method":"ping"})",
       reply("-98765432109876543210987", "{}")},
      {R"({"jsonrpc":"2.0","id":18446744073709551616,"method":"ping"})",
       reply("18446744073709551616", "{}")},
      {R"({"jsonrpc":"2.0","id":1E2,"method":"ping"})", reply("1E2", "{}")},
      {R"({"jsonrpc":"2.0","id":2.50,"method":"ping"})", reply("2.50", "{}")},
      {R"({"id":99999999999999999999999,"params":{"id":1.0},"jsonrpc":"2.0","method":"x"})",
       error("99999999999999999999999", -32601, "Method not found: x")},
      {R"({"jsonrpc":"2.0","id":1e300})", error("1e300", -32600, "Invalid Request")},
      {R"({"jsonrpc":"2.0","id":1.5,"method":"ping","id":7.25})", reply("7.25", "{}")},
      {R"({"jsonrpc":"2.0","id":1.5,"method":"ping","id":"s"})", reply(R"("s")", "{}")},
      // JSON-RPC ids are strings, numbers or null: any other is never echoed.
      {R"({"jsonrpc":"2.0","id":{"a":[1]},"method":"ping"})", invalid},
      {R"({"jsonrpc":"2.0","id":[1],"method":"ping"})", invalid},
      {R"({"jsonrpc":"2.0","id":true,"method":"ping"})", invalid},
      {R"({"jsonrpc":"2.0","id":{"a":1}})", invalid},
      // Params that are not an object read as none.
      {R"({"jsonrpc":"2.0","id":2,"method":"ping","params":[1]})", reply("2", "{}")},
      // Malformed input.
      {"not json", parseError},
      {R"({"jsonrpc":"2.0","id":1,"method":"ping")", parseError},
      {"{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"p\xffng\"}", parseError},
      {"[]", invalid},
      {R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])", invalid},
      {"42", invalid},
      {R"("ping")", invalid},
      {R"({"jsonrpc":"2.0","id":7})", error("7", -32600, "Invalid Request")},
      {R"({"jsonrpc":"2.0","id":"q","method":3})", error(R"("q")", -32600, "Invalid Request")},
      // Unknown methods, notification names with an id and case variants included; slashes
      // stay plain.
      {R"({"jsonrpc":"2.0","id":3,"method":"notifications/initialized"})",
       error("3", -32601, "Method not found: notifications/initialized")},
      {R"({"jsonrpc":"2.0","id":3,"method":"shutdown"})",
       error("3", -32601, "Method not found: shutdown")},
      {R"({"jsonrpc":"2.0","id":3,"method":"Ping"})", error("3", -32601, "Method not found: Ping")},
      // A call without params names no tool.
      {R"({"jsonrpc":"2.0","id":5,"method":"tools/call"})",
       reply("5", R"({"content":[{"text":"Unknown tool .","type":"text"}],"isError":true})")},
      {R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"Plan_Cleanup"}})",
       reply(
           "5",
           R"({"content":[{"text":"Unknown tool Plan_Cleanup.","type":"text"}],"isError":true})")},
  };
  // Starts a new run for each row, so no row can be affected by what an earlier one sent.
  for (const auto& c : cases) {
    CliRun run = serve(c.request + "\n");
    EXPECT_EQ(run.status, 0) << c.request;
    EXPECT_EQ(run.out, c.expected.empty() ? "" : c.expected + "\n") << c.request;
    EXPECT_EQ(run.err, "") << c.request;
  }
}

TEST(McpServer, InitializeAnswersAVersionItSpeaks) {
  TempHome home;
  // Known versions are echoed. An unknown one, a number or a missing one gets 2025-06-18. In the
  // last row the params are a bare string and not an object, so the version it spells is not used.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"protocolVersion":"2025-06-18"})", "2025-06-18"},
      {R"({"protocolVersion":"2025-03-26"})", "2025-03-26"},
      {R"({"protocolVersion":"2024-11-05"})", "2024-11-05"},
      {R"({"protocolVersion":"1999-01-01"})", "2025-06-18"},
      {R"({"protocolVersion":20250618})", "2025-06-18"},
      {R"({})", "2025-06-18"},
      {R"("2025-03-26")", "2025-06-18"},
  };
  for (const auto& [params, version] : cases) {
    CliRun run =
        serve(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":)" + params + "}\n");
    // The whole reply is spelled out, so a change to the server's instructions, name or version
    // has to be made here as well.
    const std::string expected = reply(
        "1",
        R"({"capabilities":{"tools":{}},"instructions":"Quillbay explains what coding )"
        R"(sessions left on this computer and lets the user approve a cleanup in the Quillbay )"
        R"(app. Use plan_cleanup (read-only), then open_plan, then get_receipt. You can't )"
        R"(delete anything through these tools.","protocolVersion":")" +
            version + R"(","serverInfo":{"name":"quillbay","version":"1.0.0"}})");
    EXPECT_EQ(run.out, expected + "\n") << params;
  }
}

TEST(McpServer, ListsTheFourToolsInOrder) {
  TempHome home;
  CliRun run = serve(R"({"jsonrpc":"2.0","id":9,"method":"tools/list"})"
                     "\n");
  // Stops the test here if there is no single reply, since the next line indexes the first one.
  ASSERT_EQ(run.lines().size(), 1u) << run.out;
  auto message = nlohmann::json::parse(run.lines()[0]);
  const auto& tools = message["result"]["tools"];
  ASSERT_EQ(tools.size(), 4u);
  // The order of the rows is the order the tools must be listed in. A tool without required
  // arguments must still list an empty array; it is spelled out because empty braces would make a
  // JSON null.
  const std::vector<std::pair<std::string, nlohmann::json>> expected = {
      {"plan_cleanup", nlohmann::json::array()},
      {"open_plan", {"plan_id"}},
      {"get_receipt", {"plan_id"}},
      {"explain_item", {"path"}},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(tools[i]["name"], expected[i].first);
    EXPECT_EQ(tools[i]["inputSchema"]["type"], "object");
    EXPECT_EQ(tools[i]["inputSchema"]["required"], expected[i].second);
  }
  EXPECT_EQ(tools[2]["inputSchema"]["properties"]["wait_seconds"],
            (nlohmann::json{{"type", "integer"},
                            {"description", "Wait up to this long for the user (max 600)."}}));
  EXPECT_EQ(tools[1]["inputSchema"]["properties"]["plan_id"], (nlohmann::json{{"type", "string"}}));
  const std::string description = tools[0]["description"];
  // Searches the decoded description, so the dash must arrive as that one character however the
  // reply line wrote it.
  EXPECT_NE(description.find("this computer \u2014 worktrees"), std::string::npos);
  EXPECT_NE(description.find("quillbay://"), std::string::npos);
  // The reply line itself keeps slashes plain.
  EXPECT_NE(run.out.find("quillbay://"), std::string::npos);
}

TEST(McpServer, AnswersRequestsSentTogetherInOrderWhateverTheLineEnds) {
  TempHome home;
  CliRun run = serve(
      "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}\r\n"
      "\r\n"
      "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"nope\"}\n"
      "{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"ping\"}");  // the last line has no line feed
  EXPECT_EQ(run.status, 0);
  // Four lines give three replies: the one holding just a carriage return counts as blank, and the
  // unfinished last line is served when input ends.
  EXPECT_EQ(run.out, reply("1", "{}") + "\n" + error("2", -32601, "Method not found: nope") + "\n" +
                         reply("3", "{}") + "\n");
  EXPECT_EQ(run.err, "");
}

// Writes the opening text the given number of times, then the closing text as often: two levels of
// brackets give [[]]. It uses loops, so the depth costs the test no stack of its own.
std::string deep(int levels, const std::string& open, const std::string& close) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += open;
  for (int i = 0; i < levels; ++i) text += close;
  return text;
}

// A request nested a hundred thousand levels deep would take the stack of any recursive
// copy or print: it is not JSON to the server, which answers and serves the next line.
TEST(McpServer, AnswersTooDeepLinesAsParseErrorsAndGoesOn) {
  TempHome home;
  const std::string next = R"({"jsonrpc":"2.0","id":2,"method":"ping"})";
  // Puts the depth in the id, in the params, in a tool's arguments and in a notification. The last
  // would get no reply if it could be read; as a line that does not parse, it is answered with an
  // error like the others.
  const std::vector<std::string> lines = {
      R"({"jsonrpc":"2.0","id":)" + deep(100'000, "[", "]") + R"(,"method":"ping"})",
      R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"a":)" + deep(100'000, "{\"a\":", "}") +
          "}}",
      R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"explain_item",)"
      R"("arguments":{"path":)" +
          deep(55'000, "[", "]") + "}}}",
      R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":)" +
          deep(100'000, "[", "]") + "}}",
  };
  for (const std::string& line : lines) {
    // The ping behind the deep line shows that the server is still running and has found the start
    // of the next line.
    CliRun run = serve(line + "\n" + next + "\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, error("null", -32700, "Parse error") + "\n" + reply("2", "{}") + "\n");
    EXPECT_EQ(run.err, "");
  }
  // Nesting up to the limit is still served (an id is never an array, so the depth sits in
  // the params).
  const std::string params = deep(510, "[", "]");
  // The request and its params are two objects around the 510 arrays, which makes 512 levels in
  // all.
  CliRun run = serve(R"({"jsonrpc":"2.0","id":3,"method":"ping","params":{"a":)" + params + "}}\n");
  EXPECT_EQ(run.out, reply("3", "{}") + "\n");
}

// A line longer than 4 MiB is answered as an invalid request without being kept, and the
// server reads on from the next line feed; a line of exactly 4 MiB is still read.
TEST(McpServer, AnswersOverlongLinesAsInvalidAndReadsOn) {
  TempHome home;
  // 4 shifted left by 20 bits is 4,194,304 bytes, not counting the line feed.
  constexpr std::size_t kLimit = std::size_t{4} << 20;
  const std::string ping = R"({"jsonrpc":"2.0","id":2,"method":"ping"})";
  const std::string invalid = error("null", -32600, "Invalid Request");

  // Well formed apart from its length, so the length alone gets it refused. The error has a null
  // id although the line says 1.
  std::string huge = R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"pad":")";
  huge += std::string(10'000'000, 'x') + "\"}}";
  CliRun run = serve(huge + "\n" + ping + "\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, invalid + "\n" + reply("2", "{}") + "\n");
  EXPECT_EQ(run.err, "");

  // Padded with spaces to the limit (answered) and one byte past it (refused); the last
  // overlong line has no line feed at all.
  std::string atLimit = ping;
  // JSON allows blanks after the value, so padding changes the length of the ping and not its
  // meaning.
  atLimit.resize(kLimit, ' ');
  // Sends lines of 4,194,304 bytes, 4,194,305 bytes, a short ping and 4,194,305 spaces, answered
  // in turn as served, refused, served, refused. The last one holds nothing but spaces, yet gets
  // an error where a short blank line would get no reply.
  run = serve(atLimit + "\n" + atLimit + " \n" + ping + "\n" + std::string(kLimit + 1, ' '));
  EXPECT_EQ(run.out,
            reply("2", "{}") + "\n" + invalid + "\n" + reply("2", "{}") + "\n" + invalid + "\n");
}

TEST(McpServer, EndsWithStatusZeroWhenInputEndsUnused) {
  TempHome home;
  // Not even a line feed is sent, unlike the blank lines in the table of exchanges.
  CliRun run = serve("");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
}

// The id is fixed at 1, so replies to calls sent together are told apart by their order or
// content, and cancel("1") aims at such a call. The arguments are raw JSON, and the line feed is
// included.
std::string toolCall(const std::string& name, const std::string& arguments) {
  return R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":")" + name +
         R"(","arguments":)" + arguments + "}}\n";
}

// Gives the text as a JSON string, or null when the output is not exactly one line, so a
// comparison fails instead of indexing past the end. Where the text is itself JSON, the caller
// parses it a second time.
nlohmann::json toolText(const CliRun& run) {
  auto lines = run.lines();
  if (lines.size() != 1) return nullptr;
  auto result = nlohmann::json::parse(lines[0])["result"];
  return result["content"][0]["text"];
}

TEST(McpServer, GetReceiptWithoutAUsableWaitReadsOnceAndAnswersPending) {
  TempHome home;
  // A negative number, a fraction, a string and zero. The values are pasted in as raw JSON, so the
  // quotes around 30 are what make it a string.
  for (const std::string wait : {"-3", "2.5", R"("30")", "0"}) {
    CliRun run =
        serve(toolCall("get_receipt", R"({"plan_id":"0badf00d","wait_seconds":)" + wait + "}") +
              R"({"jsonrpc":"2.0","id":2,"method":"ping"})"
              "\n");
    ASSERT_EQ(run.lines().size(), 2u) << wait << run.out;
    // The result's text is indented JSON held in a JSON string, which is why its quotes and line
    // feeds appear escaped. A pending receipt is a normal answer, not an error.
    EXPECT_EQ(run.lines()[0],
              R"({"id":1,"jsonrpc":"2.0","result":{"content":[{"text":"{\n  \"plan\": )"
              R"(\"0badf00d\",\n  \"status\": \"pending\",\n  \"summary\": \"The user )"
              R"(hasn't finished with this plan yet.\"\n}","type":"text"}],"isError":false}})");
    EXPECT_EQ(run.lines()[1], reply("2", "{}"));
    EXPECT_EQ(run.err, "");
  }
}

TEST(McpServer, ExplainItemRepliesWithThePathsSlashesPlain) {
  TempHome home;
  const std::string path = (home.home() / "gone/away").string();
  CliRun run = serve(toolCall("explain_item", nlohmann::json{{"path", path}}.dump()));
  // Has to look at the raw output: JSON also allows a slash to be written with a backslash before
  // it, and parsing would hide the difference.
  EXPECT_NE(run.out.find(path), std::string::npos) << run.out;
  auto object = nlohmann::json::parse(toolText(run).get<std::string>());
  EXPECT_EQ(object["confidence"], "none");
  EXPECT_EQ(object["inUseBy"], nlohmann::json::array());
  EXPECT_EQ(run.err, "");
}

// open_plan runs the desktop's link opener; a stub placed on PATH stands in for it, and
// records its arguments. Only possible where no real one is found first.
TEST(McpServer, OpenPlanRunsXdgOpenWithTheLinkAsItsOneArgument) {
  if (Shell::resolve("xdg-open")) GTEST_SKIP() << "a real xdg-open would be found first";
  TempHome home;
  CleanPlan plan;
  plan.id = "00c0ffee";
  // The server is another process and finds the plan through what is saved. The time must be
  // recent, because a plan more than a day old is refused.
  plan.created = std::chrono::system_clock::now();
  plan.save();

  // Without any xdg-open.
  CliRun missing = serve(toolCall("open_plan", R"({"plan_id":"00c0ffee"})"));
  EXPECT_EQ(toolText(missing), "Couldn't open Quillbay: xdg-open: not found");

  const auto bin = home.folder("stub-bin");
  const auto stub =
      home.file("stub-bin/xdg-open", "#!/bin/sh\nprintf '%s|' \"$@\" > \"$HOME/opened\"\n");
  // A script needs the execute bit before it can be started as a program.
  std::filesystem::permissions(stub, std::filesystem::perms::owner_all);
  const char* path = std::getenv("PATH");
  // Puts the stub's folder first and keeps the rest of PATH behind it. An unset PATH is read as
  // empty, since a null pointer can't be added to a string.
  ScopedEnv withStub("PATH", bin.string() + ":" + (path ? path : ""));
  // The second call has the same id in capitals and is refused, so plan ids are matched by case.
  CliRun run = serve(toolCall("open_plan", R"({"plan_id":"00c0ffee"})") +
                     toolCall("open_plan", R"({"plan_id":"00C0FFEE"})"));
  ASSERT_EQ(run.lines().size(), 2u) << run.out;
  EXPECT_EQ(run.lines()[0],
            reply("1", R"({"content":[{"text":"Opened plan 00c0ffee in Quillbay. Ask the user )"
                       R"(to review it there; then call get_receipt.","type":"text"}],)"
                       R"("isError":false})"));
  EXPECT_EQ(run.lines()[1],
            reply("1", R"({"content":[{"text":"No such plan (or it's more than a day old).",)"
                       R"("type":"text"}],"isError":true})"));
  std::ifstream opened(home.home() / "opened");
  std::string arguments((std::istreambuf_iterator<char>(opened)), {});
  // The stub ends each argument with a bar, so a single bar means a single argument. It also
  // overwrites the file on each run, so the lower-case link shows that the refused call did not
  // start it.
  EXPECT_EQ(arguments, "quillbay://plan/00c0ffee|");
  EXPECT_EQ(run.err, "");
}

// The server as a live child on two pipes, for exchanges where the client's timing matters.
class LiveServer {
 public:
  // If a pipe can't be made, the process id and both descriptors keep their -1, which the
  // destructor skips.
  LiveServer() {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      // The child must drop its copy of the writing end of its own input. With that left open, it
      // would not see the end of input after the test closes its side.
      for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
      const std::string program = cliPath();
      execl(program.c_str(), program.c_str(), "mcp", static_cast<char*>(nullptr));
      // Reached when the program could not be started. Leaving this way skips the exit handlers
      // and buffered output copied from the test process.
      _exit(127);
    }
    // Drops the child's ends here too; while this process held the writing end of the output,
    // readLine() could not see that output end.
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    output_ = out[0];
  }
  ~LiveServer() {
    closeInput();
    if (output_ >= 0) close(output_);
    // A test that stops early may leave the server in a wait of up to 600 s, so it is killed and
    // reaped. After exitStatus() has reaped it, the number must not be signalled again, as it may
    // belong to another process.
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  void send(const std::string& text) {
    // A failed assertion leaves this method but not the test that called it. A partial write
    // counts as a failure.
    ASSERT_EQ(write(input_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  // The next reply line, blocking; empty once the server's output has ended.
  std::string readLine() {
    std::string line;
    char c;
    // Reads one byte at a time, so nothing beyond the line feed is taken and no buffer has to be
    // kept between calls.
    while (read(output_, &c, 1) == 1) {
      if (c == '\n') return line;
      line += c;
    }
    return line;
  }
  void closeInput() {
    if (input_ >= 0) close(input_);
    // Makes a second call harmless: tests close the input themselves and the destructor does so
    // again.
    input_ = -1;
  }
  // Blocks until the server ends, so tests close its input first. Gives -1 if it was ended by a
  // signal or could not be waited for.
  int exitStatus() {
    int status = 0;
    waited_ = waitpid(pid_, &status, 0) == pid_;
    return waited_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  // Stays -1 if there is no child. The destructor checks for that, because kill() with -1 would
  // signal many other processes.
  pid_t pid_ = -1;
  int input_ = -1, output_ = -1;
  bool waited_ = false;
};

const std::string kPing2 = R"({"jsonrpc":"2.0","id":2,"method":"ping"})"
                           "\n";

// Carries no id of its own, being a notification, so it adds no reply line. The argument is the
// raw JSON id of the request to stop.
std::string cancel(const std::string& id) {
  return R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":)" + id +
         "}}\n";
}

TEST(McpServer, ACancelEndsAReceiptWaitWithoutAReply) {
  TempHome home;
  LiveServer server;
  server.send(toolCall("get_receipt", R"({"plan_id":"0badf00d","wait_seconds":600})"));
  server.send(kPing2);       // waits behind the call
  server.send(cancel("7"));  // another request's cancel changes nothing
  server.send(cancel("1"));
  // The ping's reply comes first, which shows that the cancelled call wrote nothing. The input is
  // still open here, so it was the cancel that ended the wait and not the end of input.
  EXPECT_EQ(server.readLine(), reply("2", "{}"));
  server.closeInput();
  EXPECT_EQ(server.readLine(), "");
  EXPECT_EQ(server.exitStatus(), 0);
}

TEST(McpServer, AReceiptThatAppearsDuringTheWaitIsAnswered) {
  TempHome home;
  LiveServer server;
  server.send(toolCall("get_receipt", R"({"plan_id":"0badf00d","wait_seconds":600})"));
  // Saved from the test's process while the request is under way. Whether the server has begun to
  // wait by then does not matter, as the receipt is found either way.
  PlanReceipt receipt;
  receipt.plan = "0badf00d";
  receipt.date = std::chrono::sys_seconds{std::chrono::seconds{1'750'000'000}};
  receipt.save();
  auto line = nlohmann::json::parse(server.readLine());
  auto object = nlohmann::json::parse(line["result"]["content"][0]["text"].get<std::string>());
  // No status was set on the receipt above, so this is the one it has by default.
  EXPECT_EQ(object["status"], "declined");
  server.closeInput();
  EXPECT_EQ(server.exitStatus(), 0);
}

TEST(McpServer, ClosedInputEndsTheWaitAndAnswersWhatIsQueued) {
  TempHome home;
  // Live: the input closes while the call waits.
  LiveServer server;
  // One write holds three requests: the first starts to wait and the other two queue behind it.
  server.send(toolCall("get_receipt", R"({"plan_id":"0badf00d","wait_seconds":600})") +
              toolCall("get_receipt", R"({"plan_id":"1badf00d","wait_seconds":600})") + kPing2);
  server.closeInput();
  const std::vector<std::string> ids = {"0badf00d", "1badf00d"};
  for (const auto& id : ids) {
    auto line = nlohmann::json::parse(server.readLine());
    auto object = nlohmann::json::parse(line["result"]["content"][0]["text"].get<std::string>());
    // Both receipt calls carry the id 1, so the plan named in the text shows which one was
    // answered.
    EXPECT_EQ(object["plan"], id);
    EXPECT_EQ(object["status"], "pending");
  }
  EXPECT_EQ(server.readLine(), reply("2", "{}"));
  EXPECT_EQ(server.exitStatus(), 0);

  // From a file: a cancel already read still wins over the end of input behind it.
  CliRun run = serve(toolCall("get_receipt", R"({"plan_id":"0badf00d","wait_seconds":600})") +
                     cancel("1") + kPing2);
  // Only the ping is answered. Had the end of input decided, there would be a pending reply before
  // it, as in the live exchange above.
  EXPECT_EQ(run.out, reply("2", "{}") + "\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace quillbay::test
