// Memory holders: which family a process belongs to, the lines of the process and model
// listings, the grouping with its floor and details, and the reading from the process table.
#include "core/protection/memory_holders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/platform/seam.h"
#include "core/platform/shell.h"
#include "tests/support/fake_process_reader.h"
#include "tests/support/fake_runner.h"

namespace quillbay {
namespace {

using MemoryHolders::ModelRow;
using MemoryHolders::ProcessRow;

// The order of the rules decides. The claude binary inside Claude.app would match Claude Code by
// its name, but the rule for the desktop application is tried first. Names also differ in
// strictness: codex2 counts as Codex, while claude2 has no family.
TEST(MemoryHolders, FamilyOfACommandFirstMatchWins) {
  struct Case {
    std::string command;
    std::optional<std::string> family;
  };
  const std::vector<Case> cases = {
      {"/Applications/LM Studio.app/Contents/MacOS/LM Studio", "LM Studio"},
      {"/opt/LM Studio/lm-studio", "LM Studio"},  // its Linux executable
      {"/Applications/Cursor.app/Contents/Frameworks/Cursor Helper (Renderer).app/x", "Cursor"},
      {"/usr/share/cursor/cursor", "Cursor"},
      // Inside the desktop application even when the name is claude.
      {"/Applications/Claude.app/Contents/Resources/claude", "Claude"},
      {"/usr/lib/claude-desktop/claude-desktop", "Claude"},
      {"/Applications/ChatGPT.app/Contents/MacOS/ChatGPT", "ChatGPT"},
      {"/usr/share/windsurf/windsurf", "Windsurf"},
      {"/Applications/Ollama.app/Contents/MacOS/Ollama", "Ollama"},
      {"claude", "Claude Code"},
      {"/home/me/.local/bin/claude", "Claude Code"},
      {"codex", "Codex"},
      {"codex2", "Codex"},
      {"/home/me/.codex/bin/helper", "Codex"},
      {"gemini", "Gemini CLI"},
      {"ollama", "Ollama"},
      {"/usr/lib/ollama/ollama_llama_server", "Ollama"},
      {"llama-server", "Ollama"},
      // Case-sensitive, whole names, and no family for everything else.
      {"Claude", std::nullopt},
      {"claude2", std::nullopt},
      {"Gemini", std::nullopt},
      {"/usr/bin/code", std::nullopt},
      {"bash", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(MemoryHolders::family(c.command), c.family) << c.command;
}

// The first space after the number splits the line and the outer blanks go, but blanks inside the
// command stay, since family() needs the full "LM Studio" path. Only whole numbers count, with an
// optional plus sign.
TEST(MemoryHolders, ProcessLineIsKibibytesAndTheRestAsCommand) {
  EXPECT_EQ(MemoryHolders::processRow("  123456 /Applications/LM Studio.app/Contents/MacOS/LM "
                                      "Studio  "),
            (ProcessRow{123456, "/Applications/LM Studio.app/Contents/MacOS/LM Studio"}));
  EXPECT_EQ(MemoryHolders::processRow("+7 claude"), (ProcessRow{7, "claude"}));
  EXPECT_EQ(MemoryHolders::processRow("12345"), std::nullopt);        // no space
  EXPECT_EQ(MemoryHolders::processRow("RSS COMMAND"), std::nullopt);  // not a number
  EXPECT_EQ(MemoryHolders::processRow("1.5 ollama"), std::nullopt);
}

// The header appears a second time in the middle of the listing, so leaving out just the first
// line would not prove enough. A line that stops before its size is dropped without ending the
// parse.
TEST(MemoryHolders, ModelListingSkipsTheHeaderAndUnreadableLines) {
  const std::string listing =
      "NAME              ID              SIZE      PROCESSOR    UNTIL\n"
      "llama3.1:8b       46e0c10c039e    4.7 GB    100% GPU     4 minutes from now\n"
      "NAME              ID              SIZE      PROCESSOR    UNTIL\n"
      "\n"
      "tiny              0123456789ab    512 KB    100% CPU     Forever\n"
      "odd               0123456789ab    3 B       100% CPU     Forever\n"
      "short             0123456789ab\n";
  // Units are decimal, unlike the KiB of the process rows: 4.7 GB is 4,700,000,000 bytes and 512
  // KB is 512,000.
  EXPECT_EQ(MemoryHolders::ollamaModels(listing),
            (std::vector<ModelRow>{{"llama3.1:8b", 4'700'000'000}, {"tiny", 512'000}, {"odd", 3}}));
  EXPECT_TRUE(MemoryHolders::ollamaModels("NAME ID SIZE PROCESSOR UNTIL\n").empty());
  EXPECT_TRUE(MemoryHolders::ollamaModels("").empty());
  EXPECT_EQ(MemoryHolders::ollamaModel("m id 1.25 TB x"), (ModelRow{"m", 1'250'000'000'000}));
  // "inf" can parse as a floating-point number but has no integer byte count, so it must be
  // refused before the conversion.
  EXPECT_EQ(MemoryHolders::ollamaModel("m id inf GB x"), std::nullopt);
  // Number and unit have to be separate fields; "4.7GB" in one piece is not read as a size.
  EXPECT_EQ(MemoryHolders::ollamaModel("m id 4.7GB x"), std::nullopt);
}

// Rows come in KiB while the floor is in bytes, so the limit falls between two neighbouring KiB
// values.
TEST(MemoryHolders, FloorIsFiftyMillionBytes) {
  // 48,828 KiB is 49,999,872 bytes; 48,829 KiB is 50,000,896.
  EXPECT_TRUE(MemoryHolders::group({{48'828, "codex"}}, {}).empty());
  EXPECT_EQ(MemoryHolders::group({{48'829, "codex"}}, {}),
            (std::vector<MemoryHolder>{{"Codex", "1 session", 50'000'896}}));
  // The floor applies to the family's total, not to each process.
  EXPECT_EQ(MemoryHolders::group({{30'000, "codex"}, {30'000, "codex2"}}, {}),
            (std::vector<MemoryHolder>{{"Codex", "2 sessions", 61'440'000}}));
}

// The command-line tools count sessions, the desktop applications processes. The largest row,
// bash, is missing from the result because it has no family.
TEST(MemoryHolders, DetailsCountSessionsOrProcessesLargestFirst) {
  const std::vector<ProcessRow> rows = {
      {100'000, "/usr/share/cursor/cursor"},
      {100'000, "/usr/share/cursor/cursor"},
      {199'999, "gemini"},
      {60'000, "/usr/share/windsurf/windsurf"},
      {900'000, "bash"},
      {300'000, "claude"},
      {1, "claude"},
  };
  // Claude Code adds up to 300,001 KiB, and even its 1 KiB process counts as a session. Cursor's
  // 200,000 KiB beats Gemini CLI's 199,999 by a single KiB, which shows that the order goes by
  // total bytes and not by a single process.
  EXPECT_EQ(MemoryHolders::group(rows, {}),
            (std::vector<MemoryHolder>{{"Claude Code", "2 sessions", 307'201'024},
                                       {"Cursor", "2 processes", 204'800'000},
                                       {"Gemini CLI", "1 session", 204'798'976},
                                       {"Windsurf", "1 process", 61'440'000}}));
  EXPECT_TRUE(MemoryHolders::group({}, {}).empty());
}

// The two figures are compared, never added: 300,000,256 bytes of processes and 6,700,000,000 of
// models give 6,700,000,000. Loaded models set the detail text even when the process total is the
// larger one.
TEST(MemoryHolders, OllamaTakesTheLargerOfItsProcessesAndItsModels) {
  const std::vector<ModelRow> models = {{"llama3.1:8b", 4'700'000'000},
                                        {"qwen2:1.5b", 2'000'000'000}};
  // 300 MB of processes against 6.7 GB of models.
  const std::vector<ProcessRow> small = {{146'484, "ollama"}, {146'485, "ollama_llama_server"}};
  EXPECT_EQ(
      MemoryHolders::group(small, models),
      (std::vector<MemoryHolder>{{"Ollama", "llama3.1:8b, qwen2:1.5b loaded", 6'700'000'000}}));
  // Processes holding more than the models keep their own total.
  const std::vector<ProcessRow> large = {{8'000'000, "llama-server"}};
  EXPECT_EQ(
      MemoryHolders::group(large, models),
      (std::vector<MemoryHolder>{{"Ollama", "llama3.1:8b, qwen2:1.5b loaded", 8'192'000'000}}));
  // Without models the detail counts processes.
  EXPECT_EQ(MemoryHolders::group(large, {}),
            (std::vector<MemoryHolder>{{"Ollama", "1 process", 8'192'000'000}}));
}

// An interpreter's own path would hide the tool it runs, so argv[0] is preferred: the node process
// counts as claude.
TEST(MemoryHolders, ProcessRowsTakeArgvZeroElseTheProgram) {
  platform::ProcessRow named = test::FakeProcessReader::row(10, "node", {"claude", "--resume"});
  named.executable = "/usr/bin/node";
  // 12,288 bytes become 12 KiB, the unit that group() expects.
  named.rssBytes = 4096 * 3;
  platform::ProcessRow bare = test::FakeProcessReader::row(11, "ollama");
  // Linux adds " (deleted)" to the path of a running program whose file has been replaced; it has
  // to be removed or the name would no longer match a family.
  bare.executable = "/usr/local/bin/ollama (deleted)";
  bare.rssBytes = 2048;
  // With neither arguments nor a program path there is no command to judge, so this row is left
  // out and its process name is not used instead.
  platform::ProcessRow kernel = test::FakeProcessReader::row(12, "kworker/0:1");
  EXPECT_EQ(MemoryHolders::processRows({named, bare, kernel}),
            (std::vector<ProcessRow>{{12, "claude"}, {2, "/usr/local/bin/ollama"}}));
}

// The other user's process is far above the floor and belongs to a known family, so only the user
// check can keep it out.
TEST(MemoryHolders, CurrentReadsTheUsersProcessesOnly) {
  test::FakeProcessReader reader;
  platform::ProcessRow mine = test::FakeProcessReader::row(20, "claude", {"claude"});
  mine.rssBytes = 60'000'000;
  platform::ProcessRow theirs = test::FakeProcessReader::row(21, "codex", {"codex"});
  theirs.uid = ::geteuid() + 1;
  theirs.rssBytes = 900'000'000;
  reader.setRows({mine, theirs});
  test::FakeRunner runner;
  // The seams are declared after the fakes they refer to, so they are destroyed first.
  platform::ScopedSeam<platform::ProcessReader> readerSeam(reader);
  platform::ScopedSeam<CommandRunner> runnerSeam(runner);

  const std::vector<MemoryHolder> holders = MemoryHolders::current();
  // Whether the tool is installed depends on the machine, so both outcomes are accepted. The
  // holders are the same either way, since the fake runner has no listing scripted.
  if (Shell::resolve("ollama")) {
    EXPECT_EQ(runner.callCount("ollama", std::vector<std::string>{"ps"}), 1u);
  } else {
    // No listing is run for a tool that is not there.
    EXPECT_EQ(runner.callCount("ollama"), 0u);
  }
  // 60,000,000 bytes are cut to 58,593 whole KiB, and 58,593 × 1024 = 59,999,232.
  EXPECT_EQ(holders, (std::vector<MemoryHolder>{{"Claude Code", "1 session", 59'999'232}}));
  EXPECT_EQ(reader.processCalls(), 1);
}

// Equal values must have equal hashes. For the changed copy only inequality is checked, because
// different values may still share a hash.
TEST(MemoryHolders, EqualHoldersHashAlike) {
  const MemoryHolder a{"Cursor", "1 process", 60'000'000};
  MemoryHolder b = a;
  EXPECT_EQ(std::hash<MemoryHolder>{}(a), std::hash<MemoryHolder>{}(b));
  b.bytes += 1;
  EXPECT_NE(a, b);
  EXPECT_EQ(a.id(), "Cursor");
}

}  // namespace
}  // namespace quillbay
