// Flatpak installations on disk for tests: an application folder laid out as flatpak deploys
// one ("current" → "<arch>/<branch>", "active" → the deployment), with its exported desktop
// entry, AppStream metainfo, "deploy" record naming its origin and a payload of a chosen
// size; and processes of a fake /proc tree in a sandbox's cgroup. For one test thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace quillbay::test {

struct FlatpakFixtureApp {
  std::string id{};
  std::string name{};     // Name= of the desktop entry; none written when empty
  std::string version{};  // newest release of the metainfo; none written when empty
  std::string origin = "flathub";
  std::size_t payloadBytes = 4096;  // written into the deployment's files/bin
};

// Deploys the application into the installation folder `installation` (the one holding
// "app/"); returns its application folder "<installation>/app/<id>".
std::filesystem::path installFlatpak(const std::filesystem::path& installation,
                                     const FlatpakFixtureApp& app);

// Adds a process of the current user to a fake /proc tree at `procRoot` (for
// platform::ProcFsReader), with `cgroup` as its cgroup file and an empty root folder; the
// tree's "stat" gets a boot time when it has none.
void addFakeProcess(const std::filesystem::path& procRoot, int pid, const std::string& cgroup);

}  // namespace quillbay::test
