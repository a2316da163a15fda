/*
 * Turns scan findings into a plan, stores it as JSON text and reads it back. A save checks the id,
 * opens the folder, encodes, writes and then prunes, so a failure in an earlier step leaves the
 * older plans in place. A load reads the file, parses it, decodes it through from_json and checks
 * the age last. The small readers at the top turn a missing key or a wrong type into DecodeError,
 * so callers need not handle the JSON library's own exceptions for these.
 */
#include "core/clean/clean_plan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <system_error>

#include "core/platform/anchored_path.h"
#include "core/platform/atomic_file.h"
#include "core/platform/file_name.h"
#include "core/platform/file_ops.h"
#include "core/platform/hash_combine.h"
#include "core/platform/json_util.h"
#include "core/platform/text.h"
#include "core/scan/app_support.h"

namespace quillbay {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// The reference points into `object` and is valid only as long as that is.
const Json& member(const Json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end()) throw CleanPlan::DecodeError();
  return *found;
}

std::string text(const Json& object, const char* key) {
  const Json& value = member(object, key);
  if (!value.is_string()) throw CleanPlan::DecodeError();
  return value.get<std::string>();
}

// The kind is tested before get_ref, which would otherwise throw the library's type_error instead
// of DecodeError.
Date date(const Json& value) {
  if (!value.is_string()) throw CleanPlan::DecodeError();
  auto parsed = parseIso8601(value.get_ref<const std::string&>());
  if (!parsed) throw CleanPlan::DecodeError();
  return *parsed;
}

// Absent and null both read as none; any other value must be of the right kind.
const Json* optionalMember(const Json& object, const char* key) {
  // Hands out a pointer into `object`, not a copy; checking the kind is left to the caller.
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

std::int64_t int64(const Json& value) {
  if (auto n = json::int64Of(value)) return *n;
  throw CleanPlan::DecodeError();
}

// The plans folder opened for the save, never through a symbolic link: a link in its place
// could send the prune to another folder's files.
platform::UniqueFd openPlansFolder(const fs::path& folder) {
  platform::UniqueFd fd = platform::openFolder(folder);
  if (fd.valid()) return fd;
  // Saved at once, because building the messages below allocates and may change errno.
  const int error = errno;
  if (error == ELOOP || error == ENOTDIR)
    throw std::runtime_error("The plans folder " + folder.string() +
                             " is a symbolic link or not a folder — it is not used");
  throw fs::filesystem_error("Couldn't open the plans folder", folder,
                             std::error_code(error, std::generic_category()));
}

// Best effort: every failure here is ignored, so one odd entry never blocks a save. Only
// the store's own plan files ("<8 lowercase hex>.json") are looked at, each relative to the
// folder's descriptor.
void prune(int folder, const fs::path& where, const std::string& justWritten, Date now) {
  // The names are gathered in full before the first unlink, so deleting does not disturb a listing
  // in progress.
  std::vector<std::string> names;
  try {
    names = platform::namesIn(folder, where);
  } catch (const fs::filesystem_error&) {
    return;
  }
  constexpr std::string_view kExtension = ".json";
  for (const std::string& name : names) {
    // The new file is skipped by name, not by age: with a `now` two days ahead of the real clock
    // it would count as too old and be deleted right after its save.
    if (!name.ends_with(kExtension) || name == justWritten) continue;
    // "0a1b2c3d.json" has 13 characters, less 5 for the extension leaves "0a1b2c3d". The ends_with
    // test above keeps this subtraction from going below zero.
    if (!platform::isPlanId(std::string_view(name).substr(0, name.size() - kExtension.size())))
      continue;
    struct stat info {};
    // A link is judged by its own time, not its target's. An entry that another process has
    // removed since the listing fails here and is passed over.
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    // A folder that happens to have a plan's name is never taken apart.
    if (S_ISDIR(info.st_mode)) continue;
    Date modified = Date{
        std::chrono::duration_cast<Date::duration>(std::chrono::seconds{info.st_mtim.tv_sec} +
                                                   std::chrono::nanoseconds{info.st_mtim.tv_nsec})};
    // Unlinked as itself (a link is removed, never followed).
    if (now - modified > CleanPlan::maxAge) ::unlinkat(folder, name.c_str(), 0);
  }
}

}  // namespace

// Private, so errors are made through the two factories below, which keep kind and wording
// matched.
CleanPlan::LoadError::LoadError(Kind kind, const std::string& id, const std::string& message)
    : std::runtime_error(message), kind_(kind), id_(id) {}

CleanPlan::LoadError CleanPlan::LoadError::notFound(const std::string& id) {
  return LoadError(Kind::notFound, id,
                   "No plan " + id + " — run a preview first (quillbay-cli clean --recipe … )");
}

CleanPlan::LoadError CleanPlan::LoadError::expired(const std::string& id) {
  return LoadError(Kind::expired, id, "Plan " + id + " is more than a day old — run a new preview");
}

CleanPlan::DecodeError::DecodeError()
    : std::runtime_error("The data couldn’t be read because it isn’t in the correct format.") {}

CleanPlan::CleanPlan(std::string id, Date created, const std::vector<Finding>& findings)
    : id(std::move(id)), created(created) {
  for (const Finding& finding : findings) {
    // Added before the items are looked at, so a recipe whose items are all left out is still
    // named. Two findings of one recipe list it twice.
    recipes.push_back(finding.recipe.id);
    for (const FindingItem& item : finding.items) {
      // Dropped without a word: a caller that wants to tell the user has to ask unstorable()
      // itself.
      if (unstorable(item)) continue;
      Item planned;
      planned.id = item.id;
      planned.recipe = finding.recipe.id;
      planned.label = item.label;
      if (item.url) planned.path = *item.url;
      planned.bytes = item.bytes;
      planned.modified = item.modified;
      items.push_back(std::move(planned));
    }
  }
}

// Tests the texts the plan copies from the item. The recipe id comes from the finding instead, and
// a bad one there is caught by the strict dump in save.
std::optional<std::string> CleanPlan::unstorable(const FindingItem& item) {
  const bool text = platform::isValidUtf8(item.id) && platform::isValidUtf8(item.label) &&
                    (!item.url || platform::isValidUtf8(*item.url));
  if (text) return std::nullopt;
  return "Its name is not valid UTF-8, so a plan can't name it — left out of the plan";
}

std::int64_t CleanPlan::totalBytes() const {
  std::int64_t total = 0;
  for (const Item& item : items) total += item.bytes;
  return total;
}

// Fills the text from its right end, four bits a digit: 0x1a2b gives 'b', '2', 'a', '1' and then
// zeros, so "00001a2b". Leading zeros are kept because prune recognises only names of full length.
std::string CleanPlan::newId() {
  std::random_device device;
  std::uint32_t bits = static_cast<std::uint32_t>(device());
  static const char* digits = "0123456789abcdef";
  std::string id(8, '0');
  for (int i = 7; i >= 0; --i, bits >>= 4) id[static_cast<std::size_t>(i)] = digits[bits & 0xf];
  return id;
}

fs::path CleanPlan::directory() {
  return AppSupport::directory() / "plans";
}

void CleanPlan::save(const std::optional<fs::path>& folder, Date now) const {
  // The id becomes a file name: "../x" or "a/b" must never write outside the folder.
  if (!platform::isPlainFileName(id)) throw std::invalid_argument("Not a usable plan id: " + id);
  fs::path target = folder.value_or(directory());
  fs::create_directories(target);  // throws filesystem_error with the platform's reason
  // Opened before anything is written, so an unusable folder stops the save early. The descriptor
  // stays open to the end, since prune works relative to it.
  const platform::UniqueFd opened = openPlansFolder(target);

  // Uses to_json below. Text that is not UTF-8 enters the tree without complaint and fails only
  // when dumped.
  Json encoded = *this;
  std::string text;
  try {
    // Strict: a name that is not UTF-8 fails the save instead of being stored altered.
    text = json::escapeSlashes(encoded.dump(2, ' ', false, Json::error_handler_t::strict));
  } catch (const Json::type_error&) {
    throw std::runtime_error("The plan holds a name that is not valid UTF-8");
  }
  fs::path file = target / (id + ".json");
  std::string error;
  // Thrown before prune, so a failed write costs no older plan.
  if (!platform::writeFileAtomically(file, text, &error)) throw std::runtime_error(error);
  prune(opened.get(), target, id + ".json", now);
}

CleanPlan CleanPlan::load(const std::string& id, const std::optional<fs::path>& folder, Date now) {
  // Checked before the id becomes part of a path. Save rejects such an id as an invalid argument,
  // while here the user gets the same hint as for a missing plan.
  if (!platform::isPlainFileName(id)) throw LoadError::notFound(id);
  fs::path file = folder.value_or(directory()) / (id + ".json");
  auto bytes = platform::readFile(file, nullptr, platform::kPlanCap);
  if (!bytes) throw LoadError::notFound(id);
  auto parsed = json::parse(*bytes);
  if (!parsed) throw DecodeError();
  CleanPlan plan = parsed->get<CleanPlan>();
  // The age counts from the stored `created`, not the file's modification time that prune uses, so
  // touching the file does not extend the plan. At 86,401 seconds it is expired. An old file that
  // does not decode has already failed with DecodeError.
  if (now - plan.created > maxAge) throw LoadError::expired(id);
  return plan;
}

// The JSON object sorts its keys, so the order of these assignments does not show in the file.
void to_json(Json& out, const CleanPlan::Item& item) {
  out = Json::object();
  out["id"] = item.id;
  out["recipe"] = item.recipe;
  out["label"] = item.label;
  if (item.path) out["path"] = *item.path;
  out["bytes"] = item.bytes;
  // Any fraction of a second is lost in this text, so an item with one does not compare equal to
  // itself after a save and a load.
  if (item.modified) out["modified"] = toIso8601(*item.modified);
}

void to_json(Json& out, const CleanPlan& plan) {
  out = Json::object();
  out["id"] = plan.id;
  out["created"] = toIso8601(plan.created);
  out["recipes"] = plan.recipes;
  // Starts as an array so that a plan without items is written as [], which from_json accepts; a
  // default Json would be null and fail to load.
  Json items = Json::array();
  for (const auto& item : plan.items) items.push_back(item);
  out["items"] = std::move(items);
}

// Fills `item` field by field, so a throw midway leaves it partly changed. Reading through
// get<Item>() avoids that, as the unfinished value is discarded.
void from_json(const Json& in, CleanPlan::Item& item) {
  if (!in.is_object()) throw CleanPlan::DecodeError();
  item.id = text(in, "id");
  item.recipe = text(in, "recipe");
  item.label = text(in, "label");
  item.bytes = int64(member(in, "bytes"));
  // Cleared first, because a reused `item` would otherwise keep its old path when the key is
  // absent.
  item.path.reset();
  if (const Json* path = optionalMember(in, "path")) {
    if (!path->is_string()) throw CleanPlan::DecodeError();
    item.path = path->get<std::string>();
  }
  item.modified.reset();
  if (const Json* modified = optionalMember(in, "modified")) item.modified = date(*modified);
}

void from_json(const Json& in, CleanPlan& plan) {
  if (!in.is_object()) throw CleanPlan::DecodeError();
  plan.id = text(in, "id");
  plan.created = date(member(in, "created"));
  const Json& recipes = member(in, "recipes");
  if (!recipes.is_array()) throw CleanPlan::DecodeError();
  // Emptied because the loop appends: decoding into a plan already in use would otherwise mix both
  // lists.
  plan.recipes.clear();
  for (const Json& recipe : recipes) {
    if (!recipe.is_string()) throw CleanPlan::DecodeError();
    plan.recipes.push_back(recipe.get<std::string>());
  }
  const Json& items = member(in, "items");
  if (!items.is_array()) throw CleanPlan::DecodeError();
  plan.items.clear();
  // One bad item fails the whole plan, so load never returns a shortened list.
  for (const Json& item : items) plan.items.push_back(item.get<CleanPlan::Item>());
}

}  // namespace quillbay

// Takes in the same six fields as the defaulted ==. A field added to Item may be left out here at
// the cost of more collisions, but one that == ignores must not be hashed, or equal items could
// get different hashes.
std::size_t std::hash<quillbay::CleanPlan::Item>::operator()(
    const quillbay::CleanPlan::Item& item) const noexcept {
  std::size_t seed = 0;
  quillbay::platform::hashCombine(seed, std::hash<std::string>{}(item.id));
  quillbay::platform::hashCombine(seed, std::hash<std::string>{}(item.recipe));
  quillbay::platform::hashCombine(seed, std::hash<std::string>{}(item.label));
  quillbay::platform::hashCombine(seed, std::hash<std::optional<std::string>>{}(item.path));
  quillbay::platform::hashCombine(seed, std::hash<std::int64_t>{}(item.bytes));
  // No date hashes like the clock's epoch. That is just a collision, since == still tells the two
  // apart.
  quillbay::platform::hashCombine(
      seed, item.modified
                ? std::hash<quillbay::Date::rep>{}(item.modified->time_since_epoch().count())
                : 0);
  return seed;
}
