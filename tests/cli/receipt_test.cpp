// `receipt <plan-id> [--wait [seconds]] [--json]` against the real binary: hand-written
// receipt files in text and JSON, files that do not load, ids that are no file name, and
// receipts that another process writes while the tool waits.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/atomic_file.h"
#include "core/scan/app_support.h"
#include "core/sessions/plan_receipt.h"
#include "tests/cli/cli_harness.h"
#include "tests/support/forked_child.h"
#include "tests/support/temp_home.h"

namespace quillbay::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Seconds = std::chrono::duration<double>;

const std::string kReceiptUsage = "usage: quillbay-cli receipt <plan-id> [--wait [seconds]]";

fs::path receiptsFolder() {
  return AppSupport::directory() / "receipts";
}

// A cleaned receipt file as the application writes it, every clause of the summary present.
Json receiptObject(const std::string& plan) {
  return Json{{"plan", plan},
              {"status", "cleaned"},
              {"date", "2025-06-01T09:30:00Z"},
              {"approved", 3},
              {"unticked", {"/home/me/.cache/a"}},
              {"skipped", {{"/home/me/.cache/b", "Changed"}, {"docker:images", "Changed"}}},
              {"cleared", 2'000'000},
              {"movedToTrash", 5'000},
              {"freeSpaceChange", 7'000},
              {"failures", {{"/home/me/.cache/c", "Permission denied"}}}};
}

void writeReceipt(const fs::path& file, const Json& object) {
  ASSERT_TRUE(platform::writeFileAtomically(file, object.dump(2)));
}

std::string pendingLine(const std::string& plan) {
  return "Plan " + plan + ": the user hasn't finished with it yet.";
}

// What the text form printed after the volume line and its empty line.
std::string lastLine(const CliRun& run) {
  auto lines = run.lines();
  return lines.empty() ? "" : lines.back();
}

TEST(ReceiptCommand, WithoutAPlanIdPrintsTheUsageLine) {
  TempHome home;
  CliRun run = runCli({"receipt"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(lastLine(run), kReceiptUsage);
}

TEST(ReceiptCommand, ReportsHandWrittenReceiptsOrPending) {
  TempHome home;
  const fs::path folder = receiptsFolder();

  Json everything = receiptObject("aaaa0001");
  Json declined = receiptObject("aaaa0002");
  declined["status"] = "declined";
  Json negative = receiptObject("aaaa0003");
  negative["freeSpaceChange"] = -7'000;
  negative["movedToTrash"] = 0;
  negative["unticked"] = Json::array();
  negative["skipped"] = Json::object();
  negative["failures"] = Json::object();
  Json missingKey = receiptObject("aaaa0004");
  missingKey.erase("failures");
  Json fractionalDate = receiptObject("aaaa0005");
  fractionalDate["date"] = "2025-06-01T09:30:00.5Z";
  for (const Json* object : {&everything, &declined, &negative, &missingKey, &fractionalDate})
    writeReceipt(folder / ((*object)["plan"].get<std::string>() + ".json"), *object);
  // Valid receipts where ids that are no file name would lead if they were joined unchecked.
  writeReceipt(folder.parent_path() / "plans" / "x.json", receiptObject("x"));
  for (const char* name : {".json", "..json"}) writeReceipt(folder / name, receiptObject("y"));

  struct Case {
    std::string plan;
    std::string summary;  // empty: pending
  };
  const Case cases[] = {
      {"aaaa0001",
       "Tidied 3 items (2 MB, 5 KB of it in the Trash); free space changed by +7 KB. The user "
       "kept 1 item. 2 left alone because they changed after the plan. 1 couldn't be removed."},
      {"aaaa0002", "The user looked at plan aaaa0002 and chose not to tidy anything."},
      {"aaaa0003", "Tidied 3 items (2 MB); free space changed by \u22127 KB."},
      {"aaaa0004", ""},
      {"aaaa0005", ""},
      {"never-made", ""},
      {"../plans/x", ""},
      {".", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("plan id '" + c.plan + "'");
    CliRun text = runCli({"receipt", c.plan});
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(lastLine(text), c.summary.empty() ? pendingLine(c.plan) : c.summary);

    CliRun json = runCli({"receipt", c.plan, "--json"});
    EXPECT_EQ(json.status, 0);
    Json printed = Json::parse(json.out, nullptr, false);
    if (c.summary.empty()) {
      EXPECT_EQ(printed, (Json{{"plan", c.plan}, {"status", "pending"}}));
      continue;
    }
    Json expected = c.plan == "aaaa0001" ? everything : c.plan == "aaaa0002" ? declined : negative;
    expected["summary"] = c.summary;
    EXPECT_EQ(printed, expected);
    EXPECT_EQ(printed.size(), 11u);
    // Pretty-printed, sorted, slashes escaped, and no volume line ahead of the JSON.
    EXPECT_EQ(json.out.substr(0, 18), "{\n  \"approved\": 3,");
    if (c.plan == "aaaa0001") {
      EXPECT_NE(json.out.find("\\/home\\/me"), std::string::npos);
    }
  }
}

// A receipt file that never ends (a link into /proc, which states size 0), is far larger than
// any receipt or is a FIFO is unreadable, so the plan reads as pending, at once: never an
// abort for want of memory, never a hang.
TEST(ReceiptCommand, AnEndlessHugeOrBlockingReceiptFileReadsAsPending) {
  TempHome home;
  const fs::path folder = receiptsFolder();
  fs::create_directories(folder);
  fs::create_symlink("/proc/self/pagemap", folder / "endless.json");
  writeReceipt(folder / "huge.json", receiptObject("huge"));
  fs::resize_file(folder / "huge.json", platform::kReceiptCap + 1);
  ASSERT_EQ(::mkfifo((folder / "fifo.json").c_str(), 0600), 0);
  for (const std::string plan : {"endless", "huge", "fifo"}) {
    SCOPED_TRACE(plan);
    CliRun run = runCli({"receipt", plan});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(lastLine(run), pendingLine(plan));
  }
}

TEST(ReceiptCommand, AFollowingWaitIsThePlanIdAndANegativeWaitReadsOnce) {
  TempHome home;
  // "--wait 0.5" right after the subcommand: the plan id is "--wait", and the wait is 0.5 s.
  CliRun asId = runCli({"receipt", "--wait", "0.5"});
  EXPECT_EQ(asId.status, 0);
  EXPECT_EQ(lastLine(asId), pendingLine("--wait"));

  for (const char* wait : {"-3", "0", "+0.0"}) {
    SCOPED_TRACE(wait);
    CliRun run = runCli({"receipt", "abcd1234", "--wait", wait});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(lastLine(run), pendingLine("abcd1234"));
  }
}

TEST(ReceiptCommand, AWaitOfTwoAndAHalfSecondsEndsAfterItsDeadline) {
  TempHome home;
  const auto start = std::chrono::steady_clock::now();
  CliRun run = runCli({"receipt", "abcd1234", "--wait", "2.5", "--json"});
  const double elapsed = Seconds(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Json::parse(run.out, nullptr, false),
            (Json{{"plan", "abcd1234"}, {"status", "pending"}}));
  // Reads at about 0, 1, 2 and 3 s. The bound above only tells the deadline from the default
  // wait of 300 s: a sanitized tool on a loaded two-core machine takes seconds to start.
  EXPECT_GE(elapsed, 2.5);
  EXPECT_LE(elapsed, 30);
}

TEST(ReceiptCommand, AReceiptWrittenByAnotherProcessWhileWaitingIsReported) {
  TempHome home;
  // Every wait here is long or unbounded: "--wait" alone and "--wait" with text that is no
  // plain decimal wait 300 s, a decimal too large for the clock waits until the receipt comes.
  struct Case {
    std::string plan;
    std::vector<std::string> wait;
  };
  const std::vector<Case> cases = {
      {"wait0010", {"--wait", "10"}},
      {"waitbare", {"--wait"}},
      {"waitinf0", {"--wait", "inf"}},
      {"waitnan0", {"--wait", "nan"}},
      {"wait1e30", {"--wait", "1e3"}},
      {"waithex0", {"--wait", "0x10"}},
      {"waitminf", {"--wait", "-inf"}},
      {"waithuge", {"--wait", "99999999999999999999999999999999"}},
      {"waitover", {"--wait", "1" + std::string(400, '0') + ".5"}},
  };
  std::vector<std::future<CliRun>> runs;
  for (const Case& c : cases) {
    std::vector<std::string> args{"receipt", c.plan};
    args.insert(args.end(), c.wait.begin(), c.wait.end());
    runs.push_back(std::async(std::launch::async, [args] { return runCli(args); }));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));

  const fs::path folder = receiptsFolder();
  const pid_t writer = forkRunning([&]() -> int {
    for (const Case& c : cases) {
      Json object = receiptObject(c.plan);
      object["status"] = "declined";
      CHILD_CHECK(platform::writeFileAtomically(folder / (c.plan + ".json"), object.dump()));
    }
    return 0;
  });
  ASSERT_EQ(exitStatusOf(writer), 0);
  const auto written = std::chrono::steady_clock::now();

  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].wait.size() > 1 ? cases[i].wait[1] : "bare --wait");
    CliRun run = runs[i].get();
    // Read again about once a second: well before the 10 s deadline of the slowest case.
    EXPECT_LT(Seconds(std::chrono::steady_clock::now() - written).count(), 8.0);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(lastLine(run),
              "The user looked at plan " + cases[i].plan + " and chose not to tidy anything.");
  }
}

}  // namespace
}  // namespace quillbay::test
