// The agent tools called directly: argument checks, the receipt wait and its end, open_plan's
// link and launcher, and the shape of every result.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "cli/mcp/tools.h"
#include "core/clean/clean_plan.h"
#include "core/platform/seam.h"
#include "core/sessions/plan_receipt.h"
#include "tests/support/fake_runner.h"
#include "tests/support/temp_home.h"

namespace quillbay::test {
namespace {

using cli::mcp::Json;
using cli::mcp::Pause;

// A pause that never waits; counts its calls and runs `onPause` on each.
struct CountingPause {
  // Incremented before `onPause` runs, so the callback sees 1 for the first pause, and 0
  // afterwards means the tool never paused.
  int calls = 0;
  std::function<bool(int call)> onPause = [](int) { return false; };
  // The lambda holds `this`, so the struct must stay in place for as long as the tool may call the
  // pause. The requested duration is ignored, which lets a 600-second wait finish at once.
  // Returning true ends the wait; returning false lets it go on.
  Pause pause() {
    return [this](std::chrono::milliseconds) { return onPause(++calls); };
  }
};

// An empty `Pause` tests false and is replaced by one that ends the wait at its first call, so a
// test that passes no pause can't block.
Json call(const std::string& name, const Json& arguments, const Pause& pause = {}) {
  return cli::mcp::callTool(
      name, arguments, pause ? pause : [](std::chrono::milliseconds) { return true; });
}

// Expects a well-formed result with at least one content item: indexing a const Json doesn't check
// for a missing key. The conversion to string throws if the item's text is of another type.
std::string text(const Json& result) {
  return result["content"][0]["text"];
}

// Compares the whole result rather than the message alone, so a wrong `isError` or an extra field
// fails too.
void expectError(const Json& result, const std::string& message) {
  EXPECT_EQ(result, cli::mcp::toolResult(message, true)) << result.dump();
}

// `created` is both the plan's own date and the time handed to `save`, so a test can store a plan
// that is already old. Callers make a TempHome first.
CleanPlan savedPlan(const std::string& id, Date created) {
  CleanPlan plan;
  plan.id = id;
  plan.created = created;
  plan.recipes = {"ai.worktrees"};
  plan.save(std::nullopt, created);
  return plan;
}

// The date is a constant, so two calls with the same id describe the same receipt. The receipt
// test saves one and builds its expected text from another.
PlanReceipt receiptOf(const std::string& plan) {
  PlanReceipt receipt;
  receipt.plan = plan;
  receipt.status = PlanReceipt::Status::declined;
  receipt.date = std::chrono::sys_seconds{std::chrono::seconds{1'750'000'000}};
  return receipt;
}

TEST(McpTools, ReceiptWaitIsAWholeNumberCappedAtTenMinutes) {
  // Only whole numbers count: 5.0 gives 5, but 2.5 gives 0 rather than being cut to 2, and neither
  // "30" nor true is converted. The largest 64-bit unsigned value and 1e300 don't fit an int, so
  // the cap has to apply before any narrowing; a plain cast could turn them negative or into
  // garbage.
  const std::vector<std::pair<Json, int>> cases = {
      {Json::object(), 0},
      {{{"wait_seconds", 0}}, 0},
      {{{"wait_seconds", 30}}, 30},
      {{{"wait_seconds", 600}}, 600},
      {{{"wait_seconds", 601}}, 600},
      {{{"wait_seconds", 18446744073709551615ull}}, 600},
      {{{"wait_seconds", 5.0}}, 5},
      {{{"wait_seconds", 1e300}}, 600},
      {{{"wait_seconds", -3}}, 0},
      {{{"wait_seconds", -3.0}}, 0},
      {{{"wait_seconds", 2.5}}, 0},
      {{{"wait_seconds", "30"}}, 0},
      {{{"wait_seconds", true}}, 0},
      {{{"wait_seconds", nullptr}}, 0},
      {{{"wait_seconds", Json::array({30})}}, 0},
  };
  for (const auto& [arguments, seconds] : cases)
    EXPECT_EQ(cli::mcp::receiptWaitSeconds(arguments), seconds) << arguments.dump();
}

TEST(McpTools, ResultsAreOneTextItemWithJSONPrettySortedAndSlashesPlain) {
  EXPECT_EQ(
      cli::mcp::toolResult("a/b", true),
      (Json{{"content", Json::array({{{"type", "text"}, {"text", "a/b"}}})}, {"isError", true}}));
  // The keys go in as z, a and must come out as a, z, indented by two spaces. A string argument,
  // as above, becomes the text as it is, without JSON quotes.
  EXPECT_EQ(text(cli::mcp::toolResult(Json{{"z", 1}, {"a", "/tmp/x"}}, false)),
            "{\n  \"a\": \"/tmp/x\",\n  \"z\": 1\n}");
}

TEST(McpTools, MissingOrMistypedArgumentsAreAnsweredAsErrors) {
  TempHome home;
  // An absent, mistyped, unknown or path-like plan id all get the same open_plan answer. 12345678
  // has eight digits but is a number, not a string, so it is refused as well. Tool names are
  // matched by exact case, and an empty name leaves the gap in "Unknown tool .".
  const std::vector<std::tuple<std::string, Json, std::string>> cases = {
      {"plan_cleanup", Json::object(), "Give a project path or a session id."},
      {"plan_cleanup", {{"project", 3}}, "Give a project path or a session id."},
      {"open_plan", Json::object(), "No such plan (or it's more than a day old)."},
      {"open_plan", {{"plan_id", 12345678}}, "No such plan (or it's more than a day old)."},
      {"open_plan", {{"plan_id", "0badf00d"}}, "No such plan (or it's more than a day old)."},
      {"open_plan", {{"plan_id", "../../x"}}, "No such plan (or it's more than a day old)."},
      {"get_receipt", Json::object(), "plan_id is required."},
      {"get_receipt", {{"plan_id", 1}}, "plan_id is required."},
      {"explain_item", Json::object(), "path is required."},
      {"explain_item", {{"path", nullptr}}, "path is required."},
      {"", Json::object(), "Unknown tool ."},
      {"Plan_Cleanup", Json::object(), "Unknown tool Plan_Cleanup."},
  };
  for (const auto& [name, arguments, message] : cases) {
    SCOPED_TRACE(name + " " + arguments.dump());
    expectError(call(name, arguments), message);
  }
}

TEST(McpTools, GetReceiptAnswersTheReceiptOrPendingAfterOneReadWithoutAWait) {
  TempHome home;
  CountingPause pause;
  Json pending =
      call("get_receipt", {{"plan_id", "0badf00d"}, {"wait_seconds", 2.5}}, pause.pause());
  // A wait of 2.5 counts as 0, so the tool reads once and answers without pausing. Pending is an
  // ordinary answer, not an error.
  EXPECT_EQ(pause.calls, 0);
  EXPECT_FALSE(pending["isError"]);
  EXPECT_EQ(nlohmann::json::parse(text(pending)),
            (Json{{"plan", "0badf00d"},
                  {"status", "pending"},
                  {"summary", "The user hasn't finished with this plan yet."}}));

  receiptOf("0badf00d").save();
  Json found = call("get_receipt", {{"plan_id", "0badf00d"}});
  EXPECT_FALSE(found["isError"]);
  EXPECT_EQ(text(found),
            cli::mcp::toolResult(receiptOf("0badf00d").jsonText(), false)["content"][0]["text"]);
}

TEST(McpTools, GetReceiptReadsBetweenPausesAndOnceMoreWhenTheWaitIsEnded) {
  TempHome home;
  // The receipt appears during the second pause, which does not end the wait.
  CountingPause appears;
  // The sequence is read, pause 1, read, pause 2 (which saves the receipt), read and found. Two
  // calls therefore show that the tool looks again after each pause instead of sitting out the 600
  // seconds.
  appears.onPause = [](int call) {
    if (call == 2) receiptOf("1234abcd").save();
    return false;
  };
  Json found =
      call("get_receipt", {{"plan_id", "1234abcd"}, {"wait_seconds", 600}}, appears.pause());
  EXPECT_EQ(appears.calls, 2);
  EXPECT_EQ(nlohmann::json::parse(text(found))["status"], "declined");

  // A wait ended by cancel or closed input reads once more and answers.
  CountingPause ended;
  // The receipt is saved in the same pause that ends the wait, so it can only be found by a read
  // made after that pause returns true.
  ended.onPause = [](int) {
    receiptOf("5678abcd").save();
    return true;
  };
  found = call("get_receipt", {{"plan_id", "5678abcd"}, {"wait_seconds", 600}}, ended.pause());
  EXPECT_EQ(ended.calls, 1);
  EXPECT_EQ(nlohmann::json::parse(text(found))["status"], "declined");

  CountingPause stops;
  stops.onPause = [](int) { return true; };
  Json pending =
      call("get_receipt", {{"plan_id", "9999abcd"}, {"wait_seconds", 600}}, stops.pause());
  // Nothing is ever saved here, so the last read finds nothing and the answer is pending after a
  // single pause.
  EXPECT_EQ(stops.calls, 1);
  EXPECT_EQ(nlohmann::json::parse(text(pending))["status"], "pending");
}

TEST(McpTools, OpenPlanHandsTheLinkToXdgOpenForAPlanOfTheLastDay) {
  TempHome home;
  const Date now = std::chrono::system_clock::now();
  // Both plans carry the same fresh date, so age can't explain why the second is refused: its id
  // contains an "l", which is not a hex digit.
  savedPlan("00c0ffee", now);
  savedPlan("0ldc0ffe", now);  // not a generated id: never looked up
  FakeRunner runner;
  runner.script("xdg-open", {"quillbay://plan/00c0ffee"}, {0, "", ""});
  // Must be in place before the first open_plan call, so that the launch goes to the fake.
  // `runner` is declared first and so outlives the seam that refers to it.
  platform::ScopedSeam<CommandRunner> seam(runner);

  Json opened = call("open_plan", {{"plan_id", "00c0ffee"}});
  EXPECT_EQ(opened, cli::mcp::toolResult("Opened plan 00c0ffee in Quillbay. Ask the user to "
                                         "review it there; then call get_receipt.",
                                         false));
  ASSERT_EQ(runner.calls().size(), 1u);
  EXPECT_EQ(runner.calls()[0], (FakeRunner::Call{"xdg-open", {"quillbay://plan/00c0ffee"}, 10}));

  expectError(call("open_plan", {{"plan_id", "0ldc0ffe"}}),
              "No such plan (or it's more than a day old).");
  // One hour past the one-day limit, with a well-formed id, so only the age can refuse it.
  savedPlan("0000aaaa", now - std::chrono::hours(25));
  expectError(call("open_plan", {{"plan_id", "0000aaaa"}}),
              "No such plan (or it's more than a day old).");
  // Still one call: neither refused plan got as far as the launcher.
  EXPECT_EQ(runner.calls().size(), 1u);

  // The same command is scripted again, now with a failing status. Its error output goes into the
  // message unchanged, trailing newline included.
  runner.script("xdg-open", {"quillbay://plan/00c0ffee"}, {4, "", "no handler\n"});
  expectError(call("open_plan", {{"plan_id", "00c0ffee"}}), "Couldn't open Quillbay: no handler\n");
}

TEST(McpTools, ExplainItemAnswersForAPathThatDoesNotExist) {
  TempHome home;
  const std::string path = (home.home() / "nowhere/else").string();
  Json result = call("explain_item", {{"path", path}});
  EXPECT_FALSE(result["isError"]);
  Json object = nlohmann::json::parse(text(result));
  EXPECT_EQ(object["path"], path);
  EXPECT_EQ(object["confidence"], "none");
  EXPECT_EQ(object["owner"], "Not tied to one project");
  EXPECT_EQ(object["project"], nullptr);
  EXPECT_EQ(object["session"], nullptr);
  EXPECT_TRUE(object["why"].is_array());
  EXPECT_EQ(object["inUseBy"], Json::array());
  // The seven fields are the ones checked above; an additional one would fail here.
  EXPECT_EQ(object.size(), 7u);
  EXPECT_NE(text(result).find(path), std::string::npos);  // slashes plain
}

TEST(McpTools, PlanCleanupSavesAPlanForAProjectOrASession) {
  TempHome home;
  // An empty project string is accepted, unlike a missing one. In the second case the session is
  // enough, so the mistyped project doesn't cause an error.
  for (const Json& arguments : {Json{{"project", ""}}, Json{{"session", "abc"}, {"project", 7}}}) {
    SCOPED_TRACE(arguments.dump());
    Json result = call("plan_cleanup", arguments);
    ASSERT_FALSE(result["isError"]) << text(result);
    Json plan = nlohmann::json::parse(text(result));
    const std::string id = plan["plan"];
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}")));
    EXPECT_EQ(plan["openURL"], "quillbay://plan/" + id);
    EXPECT_TRUE(std::filesystem::exists(CleanPlan::directory() / (id + ".json")));
    EXPECT_EQ(plan["session"], arguments.contains("session") ? Json("abc") : Json(nullptr));
  }
}

}  // namespace
}  // namespace quillbay::test
