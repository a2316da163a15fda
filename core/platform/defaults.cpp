/*
 * Keeps one JSON object of settings per domain on disk and holds no copy of it between calls. The
 * getters all end in a fresh read of the path that file() works out, while set() and remove() each
 * hand a small edit to update(), which locks, reads, edits and replaces the file. Readers take no
 * lock, so they depend on writers swapping the whole file in at once. The only shared state is the
 * process-wide folder override, which file() looks up on each call, so a store built before the
 * override was set follows it as well.
 */
#include "core/platform/defaults.h"

#include <functional>
#include <mutex>
#include <system_error>

#include "core/platform/atomic_file.h"
#include "core/platform/file_lock.h"
#include "core/platform/file_name.h"
#include "core/platform/json_util.h"
#include "core/platform/paths.h"

namespace quillbay::platform {
namespace fs = std::filesystem;

namespace {

constexpr const char* kOwnDomain = "Quillbay";

std::mutex ownFolderLock;
std::optional<fs::path> ownFolder;  // guarded by ownFolderLock

std::optional<fs::path> ownDomainFolder() {
  std::lock_guard guard(ownFolderLock);
  // Returned as a copy, so callers build paths from it after the mutex is released.
  return ownFolder;
}

std::optional<nlohmann::json> readObject(const fs::path& file) {
  // An empty path is how file() reports a refused domain.
  if (file.empty()) return std::nullopt;
  auto bytes = readFile(file, nullptr, kLargeForeignFileCap);
  if (!bytes) return std::nullopt;
  auto parsed = json::parse(*bytes);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  return parsed;
}

// Read-modify-write of the domain's file under its lock. `change` edits the object and
// says whether anything changed; nothing is written when it did not.
bool update(const fs::path& file, const std::function<bool(nlohmann::json&)>& change) {
  if (file.empty()) return false;
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  // The lock sits on a separate file because the write replaces the data file: a lock on the old
  // file would not exclude a writer that opens the new one.
  const std::optional<FileLock> lock = FileLock::acquire(fs::path(file) += ".lock");
  if (!lock) return false;

  nlohmann::json object = nlohmann::json::object();
  bool movedAside = false;
  // The link itself is examined, so a dangling symbolic link counts as present and goes to the
  // read below instead of passing for a missing file.
  if (fs::exists(fs::symlink_status(file, ec))) {
    auto bytes = readFile(file, nullptr, kLargeForeignFileCap);
    // A file we cannot read is not ours to replace: it may hold good settings.
    if (!bytes) return false;
    auto parsed = json::parse(*bytes);
    if (parsed && parsed->is_object()) {
      object = std::move(*parsed);
    } else {
      if (!moveAsideCorrupt(file)) return false;
      movedAside = true;
    }
  }
  // The edit has to run first, as it fills the object. After a file was moved aside the write
  // happens even without a change: removing a key from a file that holds [1] leaves an empty
  // object in its place.
  if (!change(object) && !movedAside) return true;
  return writeFileAtomically(file, json::prettySortedPlainSlashes(object) + "\n");
}

}  // namespace

DefaultsStore::DefaultsStore(std::string domain) : domain_(std::move(domain)) {}

DefaultsStore DefaultsStore::standard() {
  return DefaultsStore(kOwnDomain);
}

void DefaultsStore::keepOwnDomainIn(std::optional<fs::path> configFolder) {
  std::lock_guard guard(ownFolderLock);
  ownFolder = std::move(configFolder);
}

fs::path DefaultsStore::file() const {
  // The domain becomes a folder name: anything else than one plain component could
  // reach outside the config folder.
  if (!isPlainFileName(domain_)) return {};
  if (domain_ == kOwnDomain) {
    if (auto folder = ownDomainFolder()) return *folder / domain_ / "defaults.json";
  }
  return configHome() / domain_ / "defaults.json";
}

std::optional<nlohmann::json> DefaultsStore::persistentDomain() const {
  return readObject(file());
}

std::optional<nlohmann::json> DefaultsStore::object(std::string_view key) const {
  auto domain = persistentDomain();
  if (!domain) return std::nullopt;
  auto it = domain->find(key);
  if (it == domain->end()) return std::nullopt;
  return *it;
}

bool DefaultsStore::boolValue(std::string_view key) const {
  auto value = object(key);
  if (!value) return false;
  if (value->is_boolean()) return value->get<bool>();
  // Tested before the signed case because is_number_integer() is also true for unsigned values,
  // and one above the signed maximum would not fit an int64.
  if (value->is_number_unsigned()) return value->get<std::uint64_t>() != 0;
  if (value->is_number_integer()) return value->get<std::int64_t>() != 0;
  if (value->is_number_float()) return value->get<double>() != 0.0;
  return false;
}

std::vector<std::string> DefaultsStore::stringArray(std::string_view key) const {
  std::vector<std::string> strings;
  auto value = object(key);
  if (!value || !value->is_array()) return strings;
  for (const auto& element : *value)
    if (element.is_string()) strings.push_back(element.get<std::string>());
  return strings;
}

bool DefaultsStore::set(std::string_view key, const nlohmann::json& value) {
  return update(file(), [&](nlohmann::json& object) {
    object[std::string(key)] = value;
    return true;
  });
}

bool DefaultsStore::remove(std::string_view key) {
  // erase() returns how many entries went, so an absent key gives 0 and the file is not rewritten.
  return update(file(), [&](nlohmann::json& object) { return object.erase(std::string(key)) > 0; });
}

}  // namespace quillbay::platform
