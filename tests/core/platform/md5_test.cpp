/*
 * Compares md5Hex with published digests, then uses it as the yardstick for md5HexOfDescriptor,
 * which reads its input from an open file.
 */
#include "core/platform/md5.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "tests/support/temp_home.h"

namespace quillbay::platform {
namespace {

TEST(Md5, MatchesTheReferenceVectors) {
  // The 62-character input leaves no room in its 64-byte block for the padding and length, and the
  // 80-digit one fills more than one block.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"1234567890123456789012345678901234567890"
       "1234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [input, digest] : cases) EXPECT_EQ(md5Hex(input), digest) << input;
}

TEST(Md5, HashesADescriptorAcrossManyReads) {
  test::TempHome home;
  // 300000 is 4687 blocks of 64 bytes plus 32, so the data ends inside a block.
  const std::string big(300000, 'q');  // several read chunks
  const auto path = home.file("big.bin", big);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(md5HexOfDescriptor(fd), md5Hex(big));
  ::close(fd);
}

}  // namespace
}  // namespace quillbay::platform
