// The largest-files view model over a started model: the app-managed switch.
#include "Quillbay/views/space/large_files_view_model.h"

#include <gtest/gtest.h>

#include "tests/app/support/model_fixture.h"

namespace quillbay::testing {
namespace {

using LargeFilesViewModelTest = ModelFixture;

TEST_F(LargeFilesViewModelTest, TheSwitchHidesAppManagedFilesWhichNeverGetTheTrash) {
  auto& app = start();
  DeepScanResult deep;
  deep.largeFiles = {{"/h/Downloads/a.iso", 3000, {}, false},
                     {"/h/.cache/blob.bin", 2000, {}, true}};
  app.scan().setDeep(deep);
  LargeFilesViewModel files(app);
  // No setter has run yet, so this also pins the default: the switch starts on and only a.iso
  // shows.
  ASSERT_EQ(files.rows().size(), 1u);
  EXPECT_TRUE(files.rows()[0].trashable);
  // The rows follow the switch using the scan already set; no second setDeep() is needed to bring
  // blob.bin in.
  files.setHideAppManaged(false);
  ASSERT_EQ(files.rows().size(), 2u);
  EXPECT_FALSE(files.rows()[1].trashable);
}

}  // namespace
}  // namespace quillbay::testing
