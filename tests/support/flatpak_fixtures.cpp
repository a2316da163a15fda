/*
 * Writes the files of a deployed application or of a fake process directly, without running
 * flatpak or touching the real /proc. installFlatpak fills a deployment folder first and then adds
 * the two links leading to it; addFakeProcess builds one numbered folder per call in a shared
 * tree.
 */
#include "tests/support/flatpak_fixtures.h"

#include <unistd.h>

#include <fstream>

namespace quillbay::test {
namespace fs = std::filesystem;

namespace {

void write(const fs::path& path, const std::string& contents) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
}

}  // namespace

fs::path installFlatpak(const fs::path& installation, const FlatpakFixtureApp& app) {
  const fs::path folder = installation / "app" / app.id;
  const std::string commit = "0123456789abcdef";
  const fs::path deployment = folder / "x86_64" / "stable" / commit;
  write(deployment / "files" / "bin" / "app", std::string(app.payloadBytes, 'p'));
  write(deployment / "metadata", "[Application]\nname=" + app.id + "\n");
  // The record starts with its origin and commit as NUL-terminated strings.
  write(deployment / "deploy", app.origin + std::string(1, '\0') + commit + std::string(1, '\0') +
                                   std::string("\x01\x02\x03", 3));
  // The entry holds two decoys around the real name: a localized Name[de] before it and the Name
  // of an action group after it. A reader that takes the first or last name-like line gets
  // "Anders" or "New".
  if (!app.name.empty()) {
    write(deployment / "export" / "share" / "applications" / (app.id + ".desktop"),
          "[Desktop Entry]\nType=Application\nName[de]=Anders\nName=" + app.name +
              "\nExec=/usr/bin/flatpak run " + app.id + "\n\n[Desktop Action new]\nName=New\n");
  }
  // Release 0.9 comes first with the older date, so the newest release is not simply the first one
  // listed.
  if (!app.version.empty()) {
    write(deployment / "files" / "share" / "metainfo" / (app.id + ".metainfo.xml"),
          "<?xml version=\"1.0\"?>\n<component type=\"desktop-application\">\n  <id>" + app.id +
              "</id>\n  <releases>\n    <release version=\"0.9\" date=\"2023-01-01\"/>\n"
              "    <release version=\"" +
              app.version +
              "\" date=\"2024-05-01\"/>\n"
              "  </releases>\n</component>\n");
  }
  // Both link targets are relative to the folder holding the link, so the tree stays valid if
  // moved. Creating a link that already exists throws, so install an id once per installation.
  fs::create_directory_symlink(commit, folder / "x86_64" / "stable" / "active");
  fs::create_directory_symlink("x86_64/stable", folder / "current");
  return folder;
}

void addFakeProcess(const fs::path& procRoot, int pid, const std::string& cgroup) {
  if (!fs::exists(procRoot / "stat")) write(procRoot / "stat", "btime 1700000000\n");
  const fs::path folder = procRoot / std::to_string(pid);
  // In proc's field order the parent is 1 and the start time, field 22, is 5 clock ticks after
  // boot.
  write(folder / "stat",
        std::to_string(pid) + " (p) S 1 0 0 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 5 1000 1 0\n");
  const std::string uid = std::to_string(::geteuid());
  write(folder / "status", "Uid:\t" + uid + "\t" + uid + "\t" + uid + "\t" + uid + "\n");
  // The explicit length keeps the NUL that ends an argument in cmdline.
  write(folder / "cmdline", std::string("p\0", 2));
  write(folder / "cgroup", cgroup);
  fs::create_directories(folder / "root");
}

}  // namespace quillbay::test
