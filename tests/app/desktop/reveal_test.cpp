#include <gtest/gtest.h>

#include <QString>

#include "Quillbay/desktop/reveal.h"

namespace quillbay {
namespace {

TEST(Reveal, TheFallbackOpensTheFolderThatHoldsThePath) {
  struct Case {
    const char* path;
    const char* folder;
  };
  const Case cases[] = {
      {"/home/ana/Downloads/Figma-124.dmg", "/home/ana/Downloads"},
      {"/home/ana/Projects/app/node_modules/", "/home/ana/Projects/app"},
      {"/home/ana/a/../b/c", "/home/ana/b"},
      {"/tmp", "/"},
      {"/", "/"},
      {"relative/name", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(revealFallbackFolder(QString::fromUtf8(c.path)), QString::fromUtf8(c.folder))
        << c.path;
  }
}

}  // namespace
}  // namespace quillbay
