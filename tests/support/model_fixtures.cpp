/*
 * Builds model stores on disk in the layouts of Ollama, the Hugging Face hub and LM Studio, plus a
 * folder of fake command-line tools. Large files are mostly holes with a seeded random head, so
 * they are cheap yet have distinct digests. Content-addressed files are written under a "partial-"
 * name, hashed, then renamed to their digest, because the name is known only once the contents
 * exist.
 */
#include "tests/support/model_fixtures.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/platform/sha256.h"
#include "core/platform/shell.h"
#include "core/scan/disk_usage.h"
#include "tests/support/file_checks.h"

namespace quillbay::test {
namespace fs = std::filesystem;

namespace {

nlohmann::json layerJson(const OllamaFixture::Layer& layer) {
  nlohmann::json value = {{"digest", layer.digest}, {"size", layer.size}};
  // Without a media type the key is left out altogether, not written as null.
  if (layer.mediaType) value["mediaType"] = *layer.mediaType;
  return value;
}

std::string textDigest(std::string_view text) {
  return hexString(platform::sha256(text));
}

}  // namespace

void writeSparseFile(const fs::path& path, std::int64_t size, std::uint32_t seed,
                     std::int64_t written) {
  fs::create_directories(path.parent_path());
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + path.string());
  // The random head is at most the whole file: size 100 with written 4096 gives 100 bytes.
  std::string head(static_cast<size_t>(std::min(size, written)), '\0');
  // Seeds a xorshift generator, so equal arguments give equal bytes and therefore equal digests.
  // Adding 1 gives seed 0 a non-zero state, as xorshift never leaves 0. Seed 0 starts at 1, steps
  // to 270369 (0x42021) and yields the byte 0x21 first.
  std::uint32_t state = seed * 2654435761u + 1;
  for (char& byte : head) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    byte = static_cast<char>(state & 0xFF);
  }
  // ftruncate extends the file to its full size with a hole that reads as zeros and takes no data
  // blocks. fsync makes file systems that delay allocation assign the head's blocks now, so
  // allocatedBytes does not change shortly afterwards.
  bool ok = ::write(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size()) &&
            ::ftruncate(fd, size) == 0 && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok) throw std::runtime_error("cannot write " + path.string());
}

// An unreadable file gives an empty string instead of an exception.
std::string sha256Hex(const fs::path& path) {
  std::optional<platform::Sha256Digest> digest = platform::sha256OfFile(path);
  return digest ? hexString(*digest) : std::string();
}

std::int64_t allocatedBytes(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return 0;
  // st_blocks counts units of 512 bytes whatever the file system's block size, so a sparse file
  // reports far less than its length.
  return static_cast<std::int64_t>(st.st_blocks) * 512;
}

OllamaFixture::OllamaFixture(fs::path folder) : folder_(std::move(folder)) {
  fs::create_directories(folder_ / "blobs");
  fs::create_directories(folder_ / "manifests");
}

OllamaFixture::Layer OllamaFixture::blob(std::string_view contents, std::string_view mediaType) {
  Layer layer{"sha256:" + textDigest(contents), static_cast<std::int64_t>(contents.size()),
              std::string(mediaType)};
  writeFile(blobFile(layer.digest), std::string(contents));
  return layer;
}

OllamaFixture::Layer OllamaFixture::sparseBlob(std::int64_t size, std::uint32_t seed,
                                               std::string_view mediaType) {
  const fs::path scratch = folder_ / "blobs" / ("partial-" + std::to_string(seed));
  writeSparseFile(scratch, size, seed);
  Layer layer{"sha256:" + sha256Hex(scratch), size, std::string(mediaType)};
  // A second blob with the same size and seed has the same digest and replaces the first.
  fs::rename(scratch, blobFile(layer.digest));
  return layer;
}

OllamaFixture::Layer OllamaFixture::phantom(std::uint32_t seed, std::int64_t size,
                                            std::optional<std::string> mediaType) {
  // Writes no file: the digest is that of a short text such as "phantom-3", so a manifest can name
  // a layer whose blob is absent.
  return Layer{"sha256:" + textDigest("phantom-" + std::to_string(seed)), size,
               std::move(mediaType)};
}

fs::path OllamaFixture::manifest(std::string_view relative, const std::optional<Layer>& config,
                                 const std::vector<Layer>& layers) {
  // The layers array is created up front, so a manifest without layers still has an empty list and
  // not a missing key.
  nlohmann::json value = {{"schemaVersion", 2},
                          {"mediaType", "application/vnd.docker.distribution.manifest.v2+json"},
                          {"layers", nlohmann::json::array()}};
  if (config) value["config"] = layerJson(*config);
  for (const Layer& layer : layers) value["layers"].push_back(layerJson(layer));
  const fs::path path = folder_ / "manifests" / fs::path(relative);
  writeFile(path, value.dump());
  return path;
}

fs::path OllamaFixture::libraryManifest(std::string_view model, std::string_view tag,
                                        const std::optional<Layer>& config,
                                        const std::vector<Layer>& layers) {
  return manifest("registry.ollama.ai/library/" + std::string(model) + "/" + std::string(tag),
                  config, layers);
}

fs::path OllamaFixture::blobFile(std::string_view digest) const {
  std::string name(digest);
  // Manifests write a digest as sha256:<hex>, while the blob's file name has a dash: sha256-<hex>.
  std::replace(name.begin(), name.end(), ':', '-');
  return folder_ / "blobs" / name;
}

HubFixture::HubFixture(fs::path cache) : cache_(std::move(cache)) {
  fs::create_directories(cache_);
}

fs::path HubFixture::repo(std::string_view entry, const std::vector<File>& files) {
  const fs::path dir = cache_ / fs::path(entry);
  const std::string revision = "0123abcd";
  fs::create_directories(dir / "blobs");
  fs::create_directories(dir / "snapshots" / revision);
  // refs/main holds the revision, which is also the snapshot folder's name; the two must match for
  // main to lead to the files.
  writeFile(dir / "refs" / "main", revision);
  for (const File& file : files) {
    const fs::path scratch = dir / "blobs" / ("partial-" + file.name);
    writeSparseFile(scratch, file.size, file.seed, file.written);
    const std::string digest = sha256Hex(scratch);
    // Files with equal contents end up as one blob, with a snapshot link from each name.
    fs::rename(scratch, dir / "blobs" / digest);
    const fs::path link = dir / "snapshots" / revision / fs::path(file.name);
    fs::create_directories(link.parent_path());
    // The two steps up lead from snapshots/<revision> to the repository folder, so the link
    // survives moving the cache.
    fs::create_symlink("../../blobs/" + digest, link);
  }
  return dir;
}

fs::path HubFixture::sharedBlob(std::int64_t size, std::uint32_t seed, std::int64_t written) {
  // This blob lies in the cache's own blobs folder, outside any repository; linkBlob ties it to
  // one.
  const fs::path scratch = cache_ / "blobs" / ("partial-" + std::to_string(seed));
  writeSparseFile(scratch, size, seed, written);
  const fs::path blob = cache_ / "blobs" / sha256Hex(scratch);
  fs::rename(scratch, blob);
  return blob;
}

fs::path HubFixture::linkBlob(const fs::path& repo, const fs::path& target) {
  const fs::path link = repo / "blobs" / target.filename();
  fs::create_directories(link.parent_path());
  // The target is stored as given, so a relative one would be resolved from the repository's blobs
  // folder.
  fs::create_symlink(target, link);
  return link;
}

fs::path lmStudioModel(const fs::path& root, std::string_view publisher, std::string_view model,
                       const std::vector<HubFixture::File>& files) {
  const fs::path dir = root / fs::path(publisher) / fs::path(model);
  fs::create_directories(dir);
  for (const HubFixture::File& file : files)
    writeSparseFile(dir / fs::path(file.name), file.size, file.seed, file.written);
  return dir;
}

namespace FakeTools {
namespace {

fs::path& folder() {
  // Created on the first call, which putOnPath makes before registering removeFolder. Exit runs
  // these in reverse order, so the path still exists when the handler reads it.
  static fs::path path;
  return path;
}

void removeFolder() {
  std::error_code ignored;
  if (!folder().empty()) fs::remove_all(folder(), ignored);
}

}  // namespace

bool putOnPath() {
  // Later calls change nothing, so PATH gets the folder once.
  if (!folder().empty()) return true;
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/quillbay-tools-XXXXXX";
  // mkdtemp replaces the X characters in place, so pattern then holds the real name.
  if (!::mkdtemp(pattern.data())) return false;
  folder() = pattern;
  std::atexit(removeFolder);
  const char* path = std::getenv("PATH");
  // The folder goes last, so a real tool of the same name earlier in PATH is found first.
  std::string value = path && *path ? std::string(path) + ":" + pattern : pattern;
  ::setenv("PATH", value.c_str(), 1);
  return true;
}

bool active() {
  if (folder().empty()) return false;
  // Asks for the list Shell really searches, because a changed PATH does not by itself show that
  // Shell looks in the folder.
  const std::vector<std::string>& searched = Shell::searchPath();
  return std::find(searched.begin(), searched.end(), folder().string()) != searched.end();
}

void install(const std::string& name) {
  // Needs a successful putOnPath first: while folder() is empty this path is the bare name in the
  // current directory.
  const fs::path tool = folder() / name;
  writeFile(tool, "#!/bin/sh\nexit 0\n");
  fs::permissions(tool, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

void uninstall(const std::string& name) {
  std::error_code ignored;
  // Removing a tool that is not there is no error, so tests can clean up unconditionally.
  fs::remove(folder() / name, ignored);
}

}  // namespace FakeTools

}  // namespace quillbay::test
