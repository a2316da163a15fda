// Startup impact: the process-table parser, CPU times, matching an item's program, the sums
// and the order of the rows, and the one read of the process table.
#include "core/protection/startup_impact.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/platform/seam.h"
#include "tests/support/fake_process_reader.h"

namespace quillbay {
namespace {

using StartupImpact::Entry;
using StartupImpact::Usage;

// The path is built from the label before the label is moved away; in the other order it could
// lose its file name.
StartupItem item(std::string label, std::optional<std::string> program) {
  StartupItem startup;
  startup.plist = "/home/me/.config/systemd/user/" + label + ".service";
  startup.label = std::move(label);
  startup.program = std::move(program);
  startup.domain = "User agent";
  return startup;
}

TEST(StartupImpact, ParsesProcessTableLines) {
  // Memory is given in KiB and stored in bytes, 2048 * 1024 = 2,097,152, and 1:05.25 becomes 65.25
  // seconds.
  EXPECT_EQ(StartupImpact::parseProcessTable("  2048   1:05.25 /usr/libexec/helperd\n"),
            (std::vector<Entry>{{2'097'152, 65.25, "/usr/libexec/helperd", ""}}));
  // A line is split at blanks into a size, a time and a command that takes the rest, so "My App"
  // keeps its inner blank while the trailing ones are cut. A line without all three fields is
  // dropped. A negative size is a valid number and is kept: -3 becomes -3072 bytes.
  const std::string table =
      "RSS TIME COMMAND\n"  // not a number: skipped
      "\n"
      "100 0:00.01 /Applications/My App.app/Contents/MacOS/My App  \n"  // blanks inside stay
      "+7 0:01\t/bin/x\n"                                               // a tab separates no fields
      "5 0:02\n"                                                        // two fields
      "5 0:02 \n"                                                       // an empty third field
      "-3 1:00 /bin/y\n";
  EXPECT_EQ(
      StartupImpact::parseProcessTable(table),
      (std::vector<Entry>{{102'400, 0.01, "/Applications/My App.app/Contents/MacOS/My App", ""},
                          {-3 * 1024, 60, "/bin/y", ""}}));
}

TEST(StartupImpact, CpuTimeWeighsPartsFromTheRight) {
  struct Case {
    std::string text;
    double seconds;
  };
  // Each step to the left weighs 60 times more, so 1:02:03 is 3600 + 120 + 3 = 3723. An empty part
  // is left out and holds no place, which makes 1::30 the same as 1:30. A fourth part gets 60 * 60
  // * 60 and is not taken as days: 2:00:00:00 is 2 * 216,000 = 432,000.
  const std::vector<Case> cases = {
      {"12:34.50", 754.5}, {"1:02:03", 3723}, {"0:00.00", 0}, {"42", 42},
      {"1::30", 90},       {"x:30", 30},      {"", 0},        {"2:00:00:00", 432'000},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(StartupImpact::cpuSeconds(c.text), c.seconds) << c.text;
}

TEST(StartupImpact, UsageSumsTheProgramsProcesses) {
  // The first two entries add up to 2,048,000 bytes and 3.5 seconds. The third has a path that
  // merely begins with the same text and must not be added. The fourth runs an interpreter, so it
  // matches through its second path.
  const std::vector<Entry> entries = {
      {1'024'000, 1.5, "/usr/libexec/helperd", ""},
      {1'024'000, 2.0, "/usr/libexec/helperd", ""},
      {9'999, 9, "/usr/libexec/helperd2", ""},
      {4'096, 0.5, "/usr/bin/python3", "/opt/agent/run"},  // started under the item's program
      {8'192, 0, "helperd", ""},
  };
  EXPECT_EQ(StartupImpact::usage(item("a", "/usr/libexec/helperd"), entries),
            (Usage{2, 2'048'000, 3.5}));
  EXPECT_EQ(StartupImpact::usage(item("b", "/opt/agent/run"), entries), (Usage{1, 4'096, 0.5}));
  // A relative program never matches, even when a process of that name runs.
  EXPECT_EQ(StartupImpact::usage(item("c", "helperd"), entries), std::nullopt);
  EXPECT_EQ(StartupImpact::usage(item("d", std::nullopt), entries), std::nullopt);
  // Paths are compared with case, as file names are on Linux.
  EXPECT_EQ(StartupImpact::usage(item("e", "/usr/libexec/HELPERD"), entries), std::nullopt);
}

TEST(StartupImpact, RowsHeaviestFirstWithoutUsageLast) {
  // C uses the most memory and leads. B and D tie at 10000, and D's longer CPU time does not lift
  // it above B: they keep the order of the items. A and Z have no usage and follow, also in item
  // order.
  const std::string table =
      "10000 0:01 /opt/b\n"
      "20000 0:02 /opt/c\n"
      "10000 0:03 /opt/d\n";
  const std::vector<StartupItem> items = {item("A", "/opt/a"), item("B", "/opt/b"),
                                          item("C", "/opt/c"), item("Z", std::nullopt),
                                          item("D", "/opt/d")};
  std::vector<std::string> order;
  for (const StartupImpact::Row& row : StartupImpact::measure(items, table))
    order.push_back(row.item.label);
  EXPECT_EQ(order, (std::vector<std::string>{"C", "B", "D", "A", "Z"}));
  EXPECT_TRUE(StartupImpact::measure({}, table).empty());
}

TEST(StartupImpact, TwoProcessesOfOneProgramAddUp) {
  const std::vector<StartupImpact::Row> rows =
      StartupImpact::measure({item("x", "/opt/x")}, "1000 0:01.50 /opt/x\n1000 1:00 /opt/x\n");
  // Guards the access to rows[0] below, which would be out of bounds on an empty result.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].usage, (Usage{2, 2'048'000, 61.5}));
}

TEST(StartupImpact, MeasureReadsTheProcessTableOnce) {
  test::FakeProcessReader reader;
  platform::ProcessRow copy = test::FakeProcessReader::row(40, "helperd", {"helperd", "300"});
  // Linux adds this suffix to the link of a running program whose file was removed or replaced,
  // for instance by an update. It has to be cut off for the item to match, since argv[0] is just
  // the relative name "helperd".
  copy.executable = "/home/me/agent/helperd (deleted)";
  // Rows from the reader carry bytes already, so this value reaches the usage unchanged, unlike
  // the KiB of the text table.
  copy.rssBytes = 20'000'000;
  copy.cpuSeconds = 0.25;
  platform::ProcessRow other = test::FakeProcessReader::row(41, "bash", {"/bin/bash"});
  other.executable = "/usr/bin/bash";
  other.rssBytes = 5'000'000;
  reader.setRows({copy, other});
  platform::ScopedSeam<platform::ProcessReader> seam(reader);

  EXPECT_TRUE(StartupImpact::measure({}).empty());
  // The table is read even when there are no items to measure.
  EXPECT_EQ(reader.processCalls(), 1);

  const std::vector<StartupImpact::Row> rows = StartupImpact::measure(
      {item("idle", "/home/me/agent/idle"), item("helperd", "/home/me/agent/helperd"),
       item("shell", "/bin/bash")});
  // One more read for three items: the table is fetched once per call, not once per item.
  EXPECT_EQ(reader.processCalls(), 2);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].item.label, "helperd");
  EXPECT_EQ(rows[0].usage, (Usage{1, 20'000'000, 0.25}));
  // Matched by argv[0] although the program file is /usr/bin/bash.
  EXPECT_EQ(rows[1].item.label, "shell");
  EXPECT_EQ(rows[1].usage, (Usage{1, 5'000'000, 0}));
  EXPECT_EQ(rows[2].item.label, "idle");
  EXPECT_EQ(rows[2].usage, std::nullopt);
}

TEST(StartupImpact, ProcessNameIsTheProgramsFileElseTheLabel) {
  // The folder is dropped, leaving the last part of the program's path.
  EXPECT_EQ(StartupImpact::processName(item("com.example.agent", "/opt/agent/helperd")), "helperd");
  EXPECT_EQ(StartupImpact::processName(item("com.example.agent", std::nullopt)),
            "com.example.agent");
}

}  // namespace
}  // namespace quillbay
