// The connect sheet's view model: the two hook commands it previews for the tool it is given,
// and its warning and button following whether that tool may move.
#include "Quillbay/views/sheets/connect_sheet_view_model.h"

#include <gtest/gtest.h>

namespace quillbay {
namespace {

TEST(ConnectSheetViewModel, PreviewsBothHooksForItsTool) {
  ConnectSheetViewModel sheet;
  sheet.setCli("/usr/lib/quillbay/quillbay-cli");
  sheet.setStable(true);
  auto* hooks = sheet.hookList();
  ASSERT_EQ(hooks->count(), 2);
  const auto roles = hooks->roleNames();
  auto text = [&](int row, const char* name) {
    return hooks->data(hooks->index(row), roles.key(name)).toString();
  };
  EXPECT_EQ(text(0, "title"), "hooks › SessionStart runs");
  EXPECT_EQ(text(0, "command"),
            "\"/usr/lib/quillbay/quillbay-cli\" session start --tool claude-code");
  EXPECT_EQ(text(1, "title"), "hooks › SessionEnd runs");
  EXPECT_TRUE(sheet.addEnabled());
  EXPECT_FALSE(sheet.showsWarning());

  sheet.setStable(false);
  EXPECT_FALSE(sheet.addEnabled());
  EXPECT_TRUE(sheet.showsWarning());
}

}  // namespace
}  // namespace quillbay
