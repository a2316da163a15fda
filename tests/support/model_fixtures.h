// Test fixtures for local AI model stores in the tools' real on-disk layouts: an Ollama
// models folder (manifests/<registry>/<namespace>/<model>/<tag> JSON, blobs/sha256-<hex>),
// a Hugging Face hub cache (models--org--name/{blobs,snapshots,refs}, optionally linking
// into a shared blob folder) and LM Studio model folders. Large weights are sparse files
// with a written head, so they take real blocks without filling the disk. Also a folder on
// PATH where a test can put a stand-in tool so the runner resolves it.
// Not thread-safe: fixtures write files and FakeTools changes the environment.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbay::test {

// Media types Ollama writes in manifests.
inline constexpr std::string_view kOllamaModelType = "application/vnd.ollama.image.model";
inline constexpr std::string_view kOllamaParamsType = "application/vnd.ollama.image.params";
inline constexpr std::string_view kOllamaConfigType =
    "application/vnd.docker.container.image.v1+json";

// Writes a file of exactly `size` bytes: its first min(size, written) bytes are a pattern
// drawn from `seed`, the rest is a hole. Equal (size, seed, written) give equal content.
void writeSparseFile(const std::filesystem::path& path, std::int64_t size, std::uint32_t seed,
                     std::int64_t written = 64 * 1024);

// Lowercase hexadecimal SHA-256 of a file's content; empty when it cannot be read.
std::string sha256Hex(const std::filesystem::path& path);

// st_blocks × 512 of the path itself (a link not followed); 0 when it cannot be examined.
std::int64_t allocatedBytes(const std::filesystem::path& path);

// An Ollama models folder.
class OllamaFixture {
 public:
  struct Layer {
    std::string digest;  // "sha256:<hex>"
    std::int64_t size = 0;
    std::optional<std::string> mediaType;
  };

  explicit OllamaFixture(std::filesystem::path folder);
  const std::filesystem::path& folder() const { return folder_; }

  // A blob file with this content; returns its layer (digest from the content).
  Layer blob(std::string_view contents, std::string_view mediaType);
  // A sparse blob of `size` bytes; returns its layer.
  Layer sparseBlob(std::int64_t size, std::uint32_t seed, std::string_view mediaType);
  // A layer whose digest is made up from `seed` and whose blob is not written.
  static Layer phantom(std::uint32_t seed, std::int64_t size,
                       std::optional<std::string> mediaType = std::nullopt);

  // Writes manifests/<relative> as Ollama does; returns its path.
  std::filesystem::path manifest(std::string_view relative, const std::optional<Layer>& config,
                                 const std::vector<Layer>& layers);
  // manifests/registry.ollama.ai/library/<model>/<tag>.
  std::filesystem::path libraryManifest(std::string_view model, std::string_view tag,
                                        const std::optional<Layer>& config,
                                        const std::vector<Layer>& layers);
  // The blob file of a digest.
  std::filesystem::path blobFile(std::string_view digest) const;

 private:
  std::filesystem::path folder_;
};

// A Hugging Face hub cache.
class HubFixture {
 public:
  struct File {
    std::string name;  // name inside the snapshot
    std::int64_t size = 0;
    std::uint32_t seed = 0;
    std::int64_t written = 64 * 1024;
  };

  explicit HubFixture(std::filesystem::path cache);
  const std::filesystem::path& cache() const { return cache_; }

  // A repository folder in the usual layout: each file's content in blobs/<sha256>, a
  // snapshot of revision "0123abcd" whose entries link to "../../blobs/<sha256>", and
  // refs/main naming the revision. Returns the repository folder.
  std::filesystem::path repo(std::string_view entry, const std::vector<File>& files);
  // A regular file in the shared blob folder <cache>/blobs, named by its SHA-256.
  std::filesystem::path sharedBlob(std::int64_t size, std::uint32_t seed,
                                   std::int64_t written = 64 * 1024);
  // Links <repo>/blobs/<name of target> to `target` (absolute); returns the link.
  std::filesystem::path linkBlob(const std::filesystem::path& repo,
                                 const std::filesystem::path& target);

 private:
  std::filesystem::path cache_;
};

// An LM Studio model folder root/publisher/model holding the files; returns the folder.
std::filesystem::path lmStudioModel(const std::filesystem::path& root, std::string_view publisher,
                                    std::string_view model,
                                    const std::vector<HubFixture::File>& files);

// A private folder appended to PATH, so that Shell::resolve finds tools a test puts there.
// putOnPath() must run before the runner first builds its search path: call it from a
// namespace-scope initializer of the test file.
namespace FakeTools {
// Creates the folder (once per process) and appends it to PATH; returns true.
bool putOnPath();
// Whether the runner's search path includes the folder.
bool active();
// Places or removes an executable stand-in named `name` in the folder.
void install(const std::string& name);
void uninstall(const std::string& name);
}  // namespace FakeTools

}  // namespace quillbay::test
