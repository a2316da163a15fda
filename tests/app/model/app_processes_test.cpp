// Which processes belong to an application: the user's own whose executable lies inside its
// bundle folder (not a folder that only starts with the same name), or, for a Flatpak
// application, whose sandbox carries its id; never by process name.
#include "Quillbay/model/app_processes.h"

#include <gtest/gtest.h>

#include <map>

namespace quillbay {
namespace {

class SandboxReader final : public platform::ProcessReader {
 public:
  std::map<std::int32_t, std::string> sandboxes;
  std::vector<platform::ProcessRow> processes() override { return {}; }
  std::optional<std::vector<std::string>> openFiles(std::int32_t) override { return {}; }
  std::optional<std::string> workingFolder(std::int32_t) override { return {}; }
  std::optional<std::vector<std::string>> unixSocketPaths(std::int32_t) override { return {}; }
  std::optional<std::string> sandboxedAppID(std::int32_t pid) override {
    auto it = sandboxes.find(pid);
    if (it == sandboxes.end()) return std::nullopt;
    return it->second;
  }
};

platform::ProcessRow row(std::int32_t pid, std::uint32_t uid, std::string executable,
                         std::string name = "figma") {
  platform::ProcessRow r;
  r.pid = pid;
  r.uid = uid;
  r.executable = std::move(executable);
  r.name = std::move(name);
  return r;
}

TEST(AppProcesses, ExecutableInsideTheBundleOrTheSandboxOfTheFlatpak) {
  constexpr std::uint32_t kMe = 1000;
  InstalledApp bundle;
  bundle.url = "/home/me/Applications/Figma.app";
  bundle.bundleID = "com.figma.Desktop";
  InstalledApp flatpak;
  flatpak.url = "/home/me/.local/share/flatpak/app/com.figma.Desktop";
  flatpak.bundleID = "com.figma.Desktop";

  const std::vector<platform::ProcessRow> table{
      row(10, kMe, "/home/me/Applications/Figma.app/Contents/MacOS/Figma"),
      row(11, kMe,
          "/home/me/Applications/Figma.app/Contents/Frameworks/Helper.app/Contents/MacOS/Helper"),
      row(12, 0, "/home/me/Applications/Figma.app/Contents/MacOS/Figma"),  // another user's
      row(13, kMe, "/home/me/Applications/Figma.app2/Contents/MacOS/Figma"),
      row(14, kMe, "/usr/bin/figma"),  // the same name, another program
      row(15, kMe, "/app/bin/figma"),  // inside a sandbox
      row(16, kMe, "/app/bin/other"),  // another sandbox
  };
  SandboxReader reader;
  reader.sandboxes = {{15, "com.figma.Desktop"}, {16, "org.example.Other"}};

  EXPECT_EQ(applicationProcessIDs(bundle, false, table, reader, kMe),
            (std::vector<std::int32_t>{10, 11}));
  EXPECT_EQ(applicationProcessIDs(flatpak, true, table, reader, kMe),
            (std::vector<std::int32_t>{15}));
  EXPECT_TRUE(applicationProcessIDs(bundle, false, table, reader, 4242).empty());
}

}  // namespace
}  // namespace quillbay
