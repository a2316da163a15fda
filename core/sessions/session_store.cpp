/*
 * Keeps each session record as a JSON file named after its id. Keyed calls pass through fileName
 * before a path is formed, and reads share decodeFile, which turns failures into an empty result,
 * whereas save throws. A writer should call loadForUpdate before save, so that a file it could not
 * decode is moved aside instead of replaced.
 */
#include "core/sessions/session_store.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/platform/atomic_file.h"
#include "core/platform/file_name.h"
#include "core/platform/folder_listing.h"
#include "core/platform/json_util.h"
#include "core/platform/path_text.h"
#include "core/platform/system_error.h"
#include "core/platform/text.h"
#include "core/scan/app_support.h"

namespace quillbay::SessionStore {

namespace fs = std::filesystem;

namespace {

// Only the read step is given error; a parse or conversion failure leaves the caller's value as it
// was.
std::optional<SessionRecord> decodeFile(const fs::path& file, int* error = nullptr) {
  auto bytes = platform::readFile(file, error, platform::kSessionRecordCap);
  if (!bytes) return std::nullopt;
  auto parsed = json::parse(*bytes);
  if (!parsed) return std::nullopt;
  // Well-formed JSON can still lack fields or hold wrong types, which makes the conversion throw;
  // catching it lets a listing go on past one bad file.
  try {
    return parsed->get<SessionRecord>();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

void makeDirectory(const fs::path& target) {
  std::error_code ec;
  // A folder that already exists keeps its permissions.
  if (fs::is_directory(target, ec)) return;
  // Makes only the parents, leaving the last folder to mkdir and its mode. A failure here is not
  // checked, as mkdir then fails too and reports it. EEXIST is accepted because another process
  // may create the folder after the check above.
  fs::create_directories(target.parent_path(), ec);
  // Raw mkdir: created 0700 at once, never readable by others even for a moment.
  if (::mkdir(target.c_str(), 0700) != 0 && errno != EEXIST)
    platform::throwFileError("Couldn't create the sessions folder", target);
}

fs::path directory() {
  return AppSupport::directory() / "sessions";
}

std::optional<std::string> fileName(std::string_view key) {
  std::string name =
      platform::replacingAll(platform::replacingAll(std::string(key), "/", "_"), ":", "-");
  name += ".json";
  // The limit includes the ".json" ending, so a key can have at most 250 bytes. For example,
  // "agent/a:b" becomes "agent_a-b.json".
  if (name.size() > 255 || !platform::isPlainFileName(name) || !platform::isValidUtf8(name))
    return std::nullopt;
  return name;
}

void save(const SessionRecord& record, const std::optional<fs::path>& folder) {
  // Checked before anything is created, so a rejected key leaves no folder behind.
  auto name = fileName(record.id());
  if (!name) throw std::runtime_error("A session key that is no file name: not recorded");
  const fs::path target = folder.value_or(directory());
  makeDirectory(target);
  std::string error;
  if (!platform::writeFileAtomically(target / *name, json::prettySorted(nlohmann::json(record)),
                                     &error, 0600))
    throw std::runtime_error(error);
}

std::optional<SessionRecord> load(std::string_view key, const std::optional<fs::path>& folder) {
  auto name = fileName(key);
  if (!name) return std::nullopt;
  return decodeFile(folder.value_or(directory()) / *name);
}

std::optional<SessionRecord> loadForUpdate(std::string_view key,
                                           const std::optional<fs::path>& folder) {
  auto name = fileName(key);
  if (!name) return std::nullopt;
  const fs::path file = folder.value_or(directory()) / *name;
  int error = 0;
  std::optional<SessionRecord> record = decodeFile(file, &error);
  // An error still at 0 means the file was read but not decoded, so it is moved too; only a
  // missing file is left out.
  if (!record && error != ENOENT) platform::moveAsideCorrupt(file);
  return record;
}

std::vector<SessionRecord> all(const std::optional<fs::path>& folder) {
  const fs::path target = folder.value_or(directory());
  std::vector<SessionRecord> records;
  for (const std::string& name : platform::listNames(target)) {
    // The length test drops a file named just ".json", which has 5 characters.
    if (name.size() < 6 || !name.ends_with(".json")) continue;
    if (auto record = decodeFile(target / name)) records.push_back(std::move(*record));
  }
  std::stable_sort(
      records.begin(), records.end(),
      [](const SessionRecord& a, const SessionRecord& b) { return a.started > b.started; });
  return records;
}

}  // namespace quillbay::SessionStore
