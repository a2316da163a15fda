#include "core/platform/file_head.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_home.h"

namespace quillbay::platform {
namespace {

namespace fs = std::filesystem;

TEST(FileHead, ReadsAtMostTheLimitFromTheStart) {
  test::TempHome home;
  const fs::path file = home.file("t.jsonl", "0123456789");
  EXPECT_EQ(readTextHead(file, 4), "0123");
  EXPECT_EQ(readTextHead(file, 100), "0123456789");
  EXPECT_EQ(readTextHead(file, 0), "");
  EXPECT_EQ(readTextHead(home.file("empty.jsonl"), 10), "");
  // A character cut off by the limit becomes one replacement character.
  EXPECT_EQ(readTextHead(home.file("cut.jsonl", "ab\xC3\xA9"), 3), "ab\xEF\xBF\xBD");
}

TEST(FileHead, OnlyRegularFilesAreRead) {
  test::TempHome home;
  EXPECT_EQ(readTextHead(home.path("missing.jsonl"), 10), std::nullopt);
  EXPECT_EQ(readTextHead(home.folder("folder.jsonl"), 10), std::nullopt);
  // A FIFO without a writer would block a plain open; a device never ends.
  const fs::path fifo = home.path("pipe.jsonl");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(readTextHead(fifo, 10), std::nullopt);
  fs::create_symlink("/dev/zero", home.path("zero.jsonl"));
  EXPECT_EQ(readTextHead(home.path("zero.jsonl"), 10), std::nullopt);
  // A link to a regular file reads that file.
  fs::create_symlink(home.file("real.txt", "linked"), home.path("link.jsonl"));
  EXPECT_EQ(readTextHead(home.path("link.jsonl"), 10), "linked");
}

TEST(FileHead, IllFormedUtf8BecomesReplacementCharacters) {
  const std::string r = "\xEF\xBF\xBD";
  const std::pair<std::string, std::string> cases[] = {
      {"plain /home/me", "plain /home/me"},
      {"caf\xC3\xA9 \xF0\x9F\x93\x81", "caf\xC3\xA9 \xF0\x9F\x93\x81"},
      {"a\x80z", "a" + r + "z"},    // lone continuation byte
      {"\xC0\xAF", r + r},          // overlong form
      {"\xED\xA0\x80", r + r + r},  // surrogate
      {"\xE2\x82z", r + "z"},       // truncated sequence: one replacement
      {"\xF5\x80", r + r},          // beyond U+10FFFF
      {"\xFF\xFE", r + r},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(decodeUtf8Lossy(bytes), text) << bytes;
}

}  // namespace
}  // namespace quillbay::platform
