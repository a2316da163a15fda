#include "core/clean/trash_journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

using Unwritable = TrashLog::NotRecorded;

TEST(TrashJournal, AppendsLinesAfterALineCutShort) {
  test::TempHome home;
  const auto path = home.file("data/trash-log.json.journal", "{\"id\":\"a\",\"orig");
  TrashJournal journal(path);
  journal.appendStart({"b", "/home/me/b"});
  journal.appendStarts({{"c", "/home/me/c"}});
  const TrashJournal::Contents contents = journal.read();
  ASSERT_EQ(contents.starts.size(), 2u);
  EXPECT_EQ(contents.starts[0].id, "b");
  EXPECT_EQ(contents.starts[1].original, "/home/me/c");
}

// A journal that is not a regular file refuses every line, not only the first: the descriptor
// that failed its checks is not kept for the next one.
TEST(TrashJournal, RefusesEveryLineWhenTheJournalIsNoRegularFile) {
  test::TempHome home;
  const auto path = home.path("data/trash-log.json.journal");
  std::filesystem::create_directories(path.parent_path());
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  TrashJournal journal(path);
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    EXPECT_THROW(journal.appendStart({"a", "/home/me/a"}), Unwritable);
  }
}

}  // namespace
}  // namespace quillbay
