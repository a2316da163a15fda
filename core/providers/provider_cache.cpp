/*
 * Keeps tool results as JSON files and gives them back only while the caller's fingerprint still
 * matches. The functions fit together in one order: take the fingerprint of the tool's folders,
 * try load(), and after a miss run the tool and hand its items to save() with that fingerprint. A
 * key that gives no file name, a file that cannot be read and a text that cannot be encoded all
 * end as a miss or a skipped write.
 */
#include "core/providers/provider_cache.h"

#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <system_error>

#include "core/platform/atomic_file.h"
#include "core/platform/file_name.h"
#include "core/platform/file_ops.h"
#include "core/platform/file_status.h"
#include "core/platform/folder_listing.h"
#include "core/platform/json_util.h"
#include "core/scan/app_support.h"
#include "core/scan/disk_usage.h"

namespace quillbay::ProviderCache {

namespace fs = std::filesystem;
using json::Json;

namespace {

// Tells an absent value from a wrong one: a missing or null key leaves *ok alone, a value of
// another type sets it to false. It is never set to true here, so one flag can gather the outcome
// of several calls.
std::optional<std::string> optionalString(const Json& object, const char* key, bool* ok) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) {
    *ok = false;
    return std::nullopt;
  }
  return it->get<std::string>();
}

std::optional<Item> decodeItem(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  auto id = value.find("id");
  auto label = value.find("label");
  const std::optional<std::int64_t> bytes = json::int64Field(value, "bytes");
  if (id == value.end() || !id->is_string() || label == value.end() || !label->is_string() ||
      !bytes)
    return std::nullopt;
  Item item;
  item.id = id->get<std::string>();
  item.label = label->get<std::string>();
  item.bytes = *bytes;
  bool ok = true;
  item.detail = optionalString(value, "detail", &ok);
  item.token = optionalString(value, "token", &ok);
  if (!ok) return std::nullopt;
  return item;
}

}  // namespace

fs::path directory() {
  return AppSupport::directory() / "provider-cache";
}

std::optional<fs::path> fileFor(std::string_view key) {
  std::string name(key);
  // Done before the name check, because a name that still held a slash would not be a single
  // component. The key "a/b" gives "a_b.json".
  std::replace(name.begin(), name.end(), '/', '_');
  if (!platform::isPlainFileName(name)) return std::nullopt;
  return directory() / (name + ".json");
}

std::string fingerprint(const std::vector<std::string>& paths, int depth) {
  std::vector<std::string> sorted = paths;
  // The same folders passed in another order must give the same digest.
  std::sort(sorted.begin(), sorted.end());
  platform::Sha256 hasher;
  for (const std::string& path : sorted) hashListing(path, 1, depth, hasher);
  platform::Sha256Digest digest = hasher.finish();
  return hexString(digest);
}

void hashListing(const std::string& folder, int level, int depth, platform::Sha256& hasher) {
  std::optional<std::vector<std::string>> names = platform::tryListNames(folder);
  if (!names) {
    // An empty folder feeds nothing, so this marker is what makes a folder that cannot be listed
    // differ from an empty one.
    hasher.update("\u2205" + folder);
    return;
  }
  // A file system may list the same entries in a different order each time; unsorted, that alone
  // would change the digest.
  std::sort(names->begin(), names->end());
  for (const std::string& name : *names) {
    const std::string path = folder + "/" + name;
    struct stat st {};
    if (!platform::linkStatus(path, st)) continue;  // gone since the listing, or unreadable
    // The path makes a rename count, even when size and time stay the same. Only the type bits of
    // the mode go in, so changed permissions leave the digest as it was.
    hasher.update(path + "|" + std::to_string(st.st_size) + "|" +
                  std::to_string(st.st_mtim.tv_sec) + "|" +
                  std::to_string(static_cast<unsigned>(st.st_mode & S_IFMT)) + "\n");
    // With depth 2, the entries of a given folder are level 1 and those of its sub-folders level
    // 2, where it stops. Changes further down show only if they alter the size or time of an entry
    // already listed.
    if (level < depth && S_ISDIR(st.st_mode)) hashListing(path, level + 1, depth, hasher);
  }
}

std::optional<std::vector<FindingItem>> load(std::string_view key, const std::string& fingerprint,
                                             Date now) {
  std::optional<fs::path> file = fileFor(key);
  if (!file) return std::nullopt;
  std::optional<std::string> text = platform::readFile(*file, nullptr, platform::kProviderCacheCap);
  if (!text) return std::nullopt;
  std::optional<Entry> entry = decode(*text);
  if (!entry || entry->fingerprint != fingerprint) return std::nullopt;
  // An age of 86,399 seconds still passes, 86,400 does not.
  if (secondsSince2001(now) - secondsSince2001(entry->date) >= kMaxAgeSeconds) return std::nullopt;
  std::vector<FindingItem> items;
  items.reserve(entry->items.size());
  for (Item& item : entry->items) {
    items.push_back(FindingItem::make(std::move(item.id), std::nullopt, std::move(item.label),
                                      std::move(item.detail), item.bytes, std::nullopt,
                                      std::move(item.token)));
  }
  return items;
}

void save(std::string_view key, const std::string& fingerprint,
          const std::vector<FindingItem>& items, Date now) {
  std::optional<fs::path> file = fileFor(key);
  if (!file) return;
  std::error_code ec;
  // The error code keeps a failed creation from throwing; a folder that already exists is not an
  // error.
  fs::create_directories(file->parent_path(), ec);
  Entry entry{fingerprint, now, {}};
  for (const FindingItem& item : items)
    entry.items.push_back(Item{item.id, item.label, item.detail, item.bytes, item.token});
  // A text that is not UTF-8 would come back altered; the next scan asks the tool again.
  if (std::optional<std::string> text = encode(entry)) platform::writeFileAtomically(*file, *text);
}

void invalidate(std::string_view key) {
  std::optional<fs::path> file = fileFor(key);
  if (!file) return;
  // The cache's own entry file: unlinked by name; already gone is fine.
  platform::removeFile(*file);
}

std::optional<std::string> encode(const Entry& entry) {
  Json items = Json::array();
  for (const Item& item : entry.items) {
    Json object = {{"id", item.id}, {"label", item.label}, {"bytes", item.bytes}};
    // Absent values are left out instead of written as null; decode() reads both as absent, so an
    // entry comes back equal either way.
    if (item.detail) object["detail"] = *item.detail;
    if (item.token) object["token"] = *item.token;
    items.push_back(std::move(object));
  }
  Json object = {{"fingerprint", entry.fingerprint},
                 {"date", secondsSince2001(entry.date)},
                 {"items", std::move(items)}};
  // The strict handler makes dump() throw on invalid UTF-8, which the catch turns into nothing.
  // The library's other handlers would replace or drop the bad bytes without a sign.
  try {
    return json::escapeSlashes(object.dump(-1, ' ', false, Json::error_handler_t::strict));
  } catch (const Json::exception&) {
    return std::nullopt;
  }
}

std::optional<Entry> decode(std::string_view text) {
  std::optional<Json> value = json::parse(text);
  if (!value || !value->is_object()) return std::nullopt;
  auto fingerprint = value->find("fingerprint");
  auto date = value->find("date");
  auto items = value->find("items");
  if (fingerprint == value->end() || !fingerprint->is_string() || date == value->end() ||
      !date->is_number() || items == value->end() || !items->is_array())
    return std::nullopt;
  Entry entry;
  entry.fingerprint = fingerprint->get<std::string>();
  entry.date = dateFromSecondsSince2001(date->get<double>());
  for (const Json& element : *items) {
    std::optional<Item> item = decodeItem(element);
    // One bad item rejects the whole entry: a shortened list would pass for the tool's full
    // answer.
    if (!item) return std::nullopt;
    entry.items.push_back(std::move(*item));
  }
  return entry;
}

}  // namespace quillbay::ProviderCache
