/*
 * Checks how Flatpak applications are recognised, described and found running. The first cases
 * feed text straight to the parsers for ids, desktop entries, release lists, deploy records,
 * sandbox files and cgroup lines. The installation cases then build deployed trees in a temporary
 * home and read ids and details from them. Last, a fake /proc tree shows how the sandbox file and
 * the cgroup scope of a process together give the set of running applications.
 */
#include "core/platform/flatpak.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/proc.h"
#include "core/platform/running_apps.h"
#include "tests/support/flatpak_fixtures.h"
#include "tests/support/temp_home.h"

namespace quillbay::platform {
namespace {

namespace fs = std::filesystem;
using Text = std::optional<std::string>;

// Creates the parent folders first and replaces a file that is already there.
void write(const fs::path& path, const std::string& contents) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
}

TEST(FlatpakAppID, ThreeOrMoreElementsOfPlainCharacters) {
  // The last two rows fix the length limit: "a.b." is 4 bytes, so 251 more make 255, the longest
  // id accepted, and 252 more make 256, one too many.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"org.gnome.Calculator", true},
      {"io.github.some_one.Tool-2", true},
      {"com.visualstudio.code", true},
      {"org.gnome", false},       // two elements
      {"org..gnome.App", false},  // an empty element
      {".org.gnome.App", false},
      {"org.gnome.App.", false},
      {"org.2gnome.App", false},      // an element begins with a digit
      {"--system.gnome.App", false},  // could pass for an option
      {"org.gnome/x.App", false},     // could pass for a path
      {"org.gnome.App x", false},
      {"org.gnome.Äpp", false},
      {"", false},
      {"a.b." + std::string(252, 'c'), false},  // 256 bytes
      {"a.b." + std::string(251, 'c'), true},
  };
  for (const auto& [id, valid] : cases) EXPECT_EQ(isFlatpakAppID(id), valid) << id;
}

TEST(FlatpakDesktopEntry, NameOfTheDesktopEntryGroup) {
  // Only the plain Name key inside [Desktop Entry] counts; Name[de] and a Name in another group
  // are passed over. In the second row the file holds \s, which decodes to a space, and a doubled
  // backslash, which decodes to one. An empty Name gives no name.
  const std::vector<std::pair<std::string, Text>> cases = {
      {"[Desktop Entry]\nName=Calculator\n", "Calculator"},
      {"[Desktop Entry]\nName[de]=Rechner\nName = Text\\sEditor\\\\2\n", "Text Editor\\2"},
      {"# c\n[Desktop Action new]\nName=New\n[Desktop Entry]\nName=Real\n", "Real"},
      {"[Desktop Entry]\nGenericName=Thing\nType=Application\n", std::nullopt},
      {"Name=Outside\n[Desktop Entry]\n", std::nullopt},
      {"[Desktop Entry]\nName=\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, name] : cases) EXPECT_EQ(desktopEntryName(text), name) << text;
}

TEST(FlatpakMetainfo, NewestReleaseVersion) {
  // The timestamp 1720000000 falls in July 2024, after 2024-03-01, so 3.1 beats 2.0 in the second
  // row. A bare > inside the description text must not upset the search for tags. A release
  // without a version gives nothing, while a tag cut off at the end of the text still gives its
  // version.
  const std::vector<std::pair<std::string, Text>> cases = {
      // Listed newest first, as AppStream asks.
      {"<releases><release version=\"2.0\" date=\"2024-03-01\"/>"
       "<release version=\"1.0\" date=\"2023-01-01\"/></releases>",
       "2.0"},
      // Listed oldest first: the dates decide; a timestamp counts as well.
      {"<releases><release version='1.0' date='2023-01-01'></release>"
       "<release timestamp=\"1720000000\" version=\"3.1\">"
       "<description><p>a > b</p></description></release>"
       "<release version=\"2.0\" date=\"2024-03-01T10:00:00Z\"/></releases>",
       "3.1"},
      // Without dates the first listed counts.
      {"<releases>\n  <release\n    version=\"5\"/>\n  <release version=\"4\"/></releases>", "5"},
      // Comments, CDATA and <releases> itself are no release; entities are decoded.
      {"<!-- <release version=\"9\" date=\"2030-01-01\"/> -->"
       "<releases version=\"8\"><![CDATA[<release version=\"7\" date=\"2031-01-01\"/>]]>"
       "<release version=\"1.0&#x2D;beta &amp; more\" date=\"2024-01-01\"/></releases>",
       "1.0-beta & more"},
      {"<releases><release date=\"2024-01-01\"/></releases>", std::nullopt},
      {"<component><name>x</name></component>", std::nullopt},
      {"<release version=\"1\" date=\"2024-01-01\"", "1"},  // cut off
      {"", std::nullopt},
  };
  for (const auto& [xml, version] : cases) EXPECT_EQ(newestReleaseVersion(xml), version) << xml;
}

TEST(FlatpakDeployRecord, OriginIsTheFirstString) {
  // The explicit lengths keep the NUL bytes inside the strings: 7 for "flathub", its terminator, 3
  // for "abc", another terminator and one last byte make 13.
  EXPECT_EQ(deployOrigin(std::string("flathub\0abc\0\x01", 13)), "flathub");
  EXPECT_EQ(deployOrigin(std::string("my-remote\0", 10)), "my-remote");
  // An empty first string is no origin.
  EXPECT_EQ(deployOrigin(std::string("\0abc\0", 5)), std::nullopt);
  EXPECT_EQ(deployOrigin("no terminator"), std::nullopt);
  // A slash or a control byte refuses the origin, so it can serve neither as a path nor as a
  // terminal sequence.
  EXPECT_EQ(deployOrigin(std::string("a/b\0", 4)), std::nullopt);
  EXPECT_EQ(deployOrigin(std::string("a\x1b[2Jb\0", 8)), std::nullopt);
}

TEST(FlatpakSandbox, ApplicationOfAFlatpakInfoFile) {
  // The name counts only inside [Application], wherever that group stands in the file.
  EXPECT_EQ(flatpakInfoAppID("[Application]\nname=org.x.App\nruntime=runtime/org.y/x86_64/1\n"),
            "org.x.App");
  EXPECT_EQ(flatpakInfoAppID("[Instance]\nname=org.y.Other\n[Application]\nname = org.x.App\n"),
            "org.x.App");
  EXPECT_EQ(flatpakInfoAppID("[Runtime]\nname=org.x.Platform\n"), std::nullopt);
  // The value must itself be a well-formed application id, so a path is refused.
  EXPECT_EQ(flatpakInfoAppID("[Application]\nname=../../etc\n"), std::nullopt);
}

TEST(FlatpakSandbox, ApplicationOfACgroupScope) {
  // The id lies between "app-flatpak-" and the final "-number.scope", so "My-App-12345" keeps the
  // hyphen of My-App and loses only 12345. The scope need not be the last path element, as the row
  // ending in /sub shows. A missing or non-numeric number, another prefix or an ill-formed id
  // gives nothing.
  const std::vector<std::pair<std::string, Text>> cases = {
      {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
       "app-flatpak-org.x.App-1.scope\n",
       "org.x.App"},
      {"0::/user.slice/user@1000.service/app.slice/app-flatpak-org.x.My-App-12345.scope\n",
       "org.x.My-App"},
      {"12:pids:/\n0::/user.slice/app-flatpak-org.x.App-7.scope/sub\n", "org.x.App"},
      {"0::/user.slice/user@1000.service/app.slice/app-gnome-org.x.App-1.scope\n", std::nullopt},
      {"0::/app.slice/app-flatpak-org.x.App-x.scope\n", std::nullopt},
      {"0::/app.slice/app-flatpak-org.x.App.scope\n", std::nullopt},
      {"0::/app.slice/app-flatpak-org..App-1.scope\n", std::nullopt},
      {"0::/\n", std::nullopt},
  };
  for (const auto& [text, id] : cases) EXPECT_EQ(cgroupFlatpakAppID(text), id) << text;
}

TEST(FlatpakInstallations, UserThenSystemAsTheFlatpakToolFindsThem) {
  test::TempHome home;
  const fs::path h = home.home();
  // The order matters: the user's installation comes first, and the flag marks the system one.
  EXPECT_EQ(flatpakInstallations(h),
            (std::vector<FlatpakInstallation>{{h / ".local/share/flatpak/app", false},
                                              {home.systemFlatpak() / "app", true}}));
  {
    test::ScopedEnv data("XDG_DATA_HOME", "/data/share");
    // Unset on purpose, so that the built-in /var/lib/flatpak shows.
    test::ScopedEnv system("FLATPAK_SYSTEM_DIR", std::nullopt);
    EXPECT_EQ(flatpakInstallations(h),
              (std::vector<FlatpakInstallation>{{"/data/share/flatpak/app", false},
                                                {"/var/lib/flatpak/app", true}}));
    // XDG_DATA_HOME is still set here, so this also shows that FLATPAK_USER_DIR wins over it.
    test::ScopedEnv user("FLATPAK_USER_DIR", "/fp/user/");
    EXPECT_EQ(flatpakInstallations(h)[0].apps, fs::path("/fp/user/app"));
  }
  // A relative XDG_DATA_HOME is ignored, and the default below the home applies.
  test::ScopedEnv relative("XDG_DATA_HOME", "relative/share");
  EXPECT_EQ(flatpakInstallations(h)[0].apps, h / ".local/share/flatpak/app");
}

TEST(FlatpakInstallations, DeployedApplicationsAndTheirDetails) {
  test::TempHome home;
  const fs::path user = home.path(".local/share/flatpak");
  test::installFlatpak(user, {"org.b.Editor", "Text Editor", "4.2", "flathub"});
  test::installFlatpak(user, {"org.a.Plain", "", "", "fedora"});
  // This entry has a branch folder but no current/active, so it does not count as deployed.
  write(user / "app" / "org.c.Undeployed" / "x86_64" / "stable" / "x", "");
  // Here current/active exists, but the folder name is no application id.
  write(user / "app" / "not-an-id" / "current" / "active" / "x", "");
  const FlatpakInstallation installation{user / "app", false};

  // Editor was installed first, yet Plain leads: the ids come back sorted.
  EXPECT_EQ(flatpakAppIDs(installation), (std::vector<std::string>{"org.a.Plain", "org.b.Editor"}));
  EXPECT_EQ(flatpakAppDetails(user / "app/org.b.Editor", "org.b.Editor"),
            (FlatpakAppDetails{"Text Editor", "4.2", "flathub"}));
  // A missing name or version becomes an empty string and does not hide the origin.
  EXPECT_EQ(flatpakAppDetails(user / "app/org.a.Plain", "org.a.Plain"),
            (FlatpakAppDetails{"", "", "fedora"}));

  // Only a direct child of an installation's app folder belongs to it; a path one level deeper or
  // in an unrelated folder gives nothing.
  EXPECT_EQ(flatpakInstallationOf(user / "app/org.b.Editor", home.home()), installation);
  EXPECT_EQ(flatpakInstallationOf(home.systemFlatpak() / "app/org.s.Tool", home.home())->system,
            true);
  EXPECT_EQ(flatpakInstallationOf(user / "app/org.b.Editor/current", home.home()), std::nullopt);
  EXPECT_EQ(flatpakInstallationOf(home.path("Applications/org.b.Editor"), home.home()),
            std::nullopt);

  // A missing installation has nothing installed; one that cannot be listed cannot tell.
  EXPECT_EQ(flatpakAppIDs({home.systemFlatpak() / "app", true}), std::vector<std::string>{});
  fs::create_directories(home.systemFlatpak());
  fs::create_symlink("app", home.systemFlatpak() / "app");  // a loop: ELOOP, even for root
  // Nothing differs from an empty list: a caller must not take an unreadable installation for one
  // without applications.
  EXPECT_EQ(flatpakAppIDs({home.systemFlatpak() / "app", true}), std::nullopt);
}

TEST(FlatpakInstallations, OversizedFilesAreNotRead) {
  test::TempHome home;
  const fs::path app =
      test::installFlatpak(home.path(".local/share/flatpak"), {"org.x.Big", "Big", "1", "flathub"});
  const fs::path entry = app / "current/active/export/share/applications/org.x.Big.desktop";
  // The name stands first and is well formed, so only the size, a little over 1 MiB, can explain
  // the empty result below.
  write(entry, "[Desktop Entry]\nName=Big\n# " + std::string(1024 * 1024, 'x') + "\n");
  EXPECT_EQ(flatpakAppDetails(app, "org.x.Big").name, "");
}

// A fake /proc tree: one process of ours per entry, sandboxed as given.
class FakeProcSandboxes : public testing::Test {
 protected:
  void process(int pid, const std::string& cgroup) { test::addFakeProcess(root_, pid, cgroup); }

  test::TempHome home_;
  // Has to be declared after home_, because its initializer uses it.
  fs::path root_ = home_.path("proc");
};

TEST_F(FakeProcSandboxes, AScopeOrAFlatpakInfoNamesTheRunningApplication) {
  process(10, "0::/user.slice/user@1000.service/app.slice/app-flatpak-org.x.App-1.scope\n");
  process(11, "0::/user.slice/user@1000.service/app.slice/app-flatpak-org.y.Scope-2.scope\n");
  // The sandbox's own file wins over the scope.
  write(root_ / "11/root/.flatpak-info", "[Application]\nname=org.y.Info\n");
  // A service that is no Flatpak scope names no application.
  process(12, "0::/user.slice/user@1000.service/session.slice/plain.service\n");
  process(13, "0::/\n");
  fs::create_directories(root_ / "13/root/.flatpak-info");  // not a file: passed over
  // A kernel thread's cgroup is not looked at for an application.
  process(14, "0::/user.slice/user@1000.service/app.slice/app-flatpak-org.z.Kernel-3.scope\n");
  // Parent 2 is kthreadd, and 2097216 includes the kernel-thread flag 0x200000. The scope written
  // for 14 would otherwise put org.z.Kernel into the set below.
  write(root_ / "14/stat", "14 (kworker) S 2 0 0 0 -1 2097216 0 0 0 0 0 0 0 0 20 0 1 0 5 0 0 0\n");

  ProcFsReader reader(root_);
  EXPECT_EQ(reader.sandboxedAppID(10), "org.x.App");
  EXPECT_EQ(reader.sandboxedAppID(11), "org.y.Info");
  EXPECT_EQ(reader.sandboxedAppID(12), std::nullopt);
  EXPECT_EQ(reader.sandboxedAppID(13), std::nullopt);
  EXPECT_EQ(reader.sandboxedAppID(99), std::nullopt);  // gone
  // The result is a set of ids, so processes 12, 13 and 14 leave no trace in it.
  EXPECT_EQ(runningBundleIDs(reader), (std::set<std::string>{"org.x.App", "org.y.Info"}));
  // A table read without asking the sandboxes knows no applications here.
  EXPECT_TRUE(runningBundleIDs(reader.processes()).empty());
}

}  // namespace
}  // namespace quillbay::platform
