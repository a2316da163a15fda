/*
 * Checks the two hook commands previewed for a given tool path, and that an unstable place swaps
 * the enabled Add button for a warning.
 */
#include "Quillbay/views/sheets/connect_sheet_rules.h"

#include <gtest/gtest.h>

namespace quillbay {
namespace {

TEST(ConnectSheet, PreviewsBothHookCommands) {
  const std::vector<HookPreviewRow> rows = hookPreviewRows("/usr/bin/quillbay-cli");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].title.toStdString(), "hooks › SessionStart runs");
  // The path is wrapped in quotes, so a shell still takes it as one word if it holds spaces.
  EXPECT_EQ(rows[0].command.toStdString(),
            "\"/usr/bin/quillbay-cli\" session start --tool claude-code");
  EXPECT_EQ(rows[1].title.toStdString(), "hooks › SessionEnd runs");
  EXPECT_EQ(rows[1].command.toStdString(),
            "\"/usr/bin/quillbay-cli\" session end --tool claude-code");
}

TEST(ConnectSheet, UnstablePlaceWarnsAndDisablesAdd) {
  const ConnectSheetView stable = connectSheet(true);
  EXPECT_FALSE(stable.showsWarning);
  EXPECT_TRUE(stable.addEnabled);
  const ConnectSheetView unstable = connectSheet(false);
  EXPECT_TRUE(unstable.showsWarning);
  EXPECT_FALSE(unstable.addEnabled);
}

}  // namespace
}  // namespace quillbay
