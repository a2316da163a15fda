/*
 * Converts between libplist's node trees and PlistValue in both directions. Reading goes from
 * readPlist through parsePlist to fromNode, which copies each node into a value and recurses
 * through arrayOf and dictOf; writing goes from writeBinaryPlist through encodeBinaryPlist to
 * toNode, which builds the nodes to serialise. Failure travels upwards as an empty optional or a
 * null node, so one bad member refuses the whole tree instead of leaving a gap in it. No libplist
 * memory outlives a call: the values own copies of everything.
 */
#include "core/platform/plist.h"

#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include "core/platform/atomic_file.h"

namespace quillbay::platform {

namespace {

// Deeper trees than this are refused rather than risking the stack on a hostile file.
constexpr int kMaxDepth = 512;

// plist_free releases a node with all its children, so a Node may own only a root or a child not
// yet attached to a parent.
struct PlistFree {
  void operator()(plist_t node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, PlistFree>;

// libplist hands a date out as whole seconds since 2001 truncated toward zero plus the
// magnitude of the fraction in microseconds, so the fraction's sign follows the seconds.
// (Between -1 and 0 seconds the sign is lost; such a date reads as just after 2001.)
Date dateOf(plist_t node) {
  int32_t sec = 0, usec = 0;
  plist_get_date_val(node, &sec, &usec);
  using namespace std::chrono;
  // For 1.5 seconds before 2001 libplist gives sec -1 and usec 500000; the fraction is negated,
  // making -1.5 and not -0.5.
  auto since2001 = seconds(sec) + microseconds(sec < 0 ? -std::abs(usec) : std::abs(usec));
  return Date{seconds(978307200)} + duration_cast<system_clock::duration>(since2001);
}

// Declared ahead because arrayOf and dictOf call back into it for each child.
std::optional<PlistValue> fromNode(plist_t node, int depth);

// The children stay owned by `node`; only the iterator is freed here, on each way out.
std::optional<PlistValue> arrayOf(plist_t node, int depth) {
  PlistArray items;
  items.reserve(plist_array_get_size(node));
  // An iterator, not plist_array_get_item: that one walks the list from its start on
  // every call, which makes reading a long array quadratic.
  plist_array_iter iter = nullptr;
  plist_array_new_iter(node, &iter);
  if (!iter) return std::nullopt;
  for (;;) {
    plist_t child = nullptr;
    plist_array_next_item(node, iter, &child);
    // A null child marks the end of the list.
    if (!child) break;
    auto item = fromNode(child, depth + 1);
    if (!item) {
      std::free(iter);
      return std::nullopt;
    }
    items.push_back(std::move(*item));
  }
  std::free(iter);
  return PlistValue(std::move(items));
}

// Like arrayOf, but each step also hands out a key allocated for the caller, which has to be freed
// on every turn.
std::optional<PlistValue> dictOf(plist_t node, int depth) {
  PlistDict members;
  plist_dict_iter iter = nullptr;
  plist_dict_new_iter(node, &iter);
  if (!iter) return std::nullopt;
  // Lets a failed member leave the loop by the same exit as the end of the dictionary, so the
  // iterator is freed in one place.
  bool ok = true;
  for (;;) {
    char* key = nullptr;
    plist_t value = nullptr;
    plist_dict_next_item(node, iter, &key, &value);
    if (!value) {
      std::free(key);
      break;
    }
    auto member = key ? fromNode(value, depth + 1) : std::nullopt;
    // If a key occurs twice, the later member replaces the earlier one. The key is copied before
    // it is freed below.
    if (member) members.insert_or_assign(std::string(key), std::move(*member));
    std::free(key);
    if (!member) {
      ok = false;
      break;
    }
  }
  std::free(iter);
  if (!ok) return std::nullopt;
  return PlistValue(std::move(members));
}

// The root has depth 0 and each container adds one, so a node at depth 512 is still read and one
// at 513 fails the whole parse.
std::optional<PlistValue> fromNode(plist_t node, int depth) {
  if (!node || depth > kMaxDepth) return std::nullopt;
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t value = 0;
      plist_get_bool_val(node, &value);
      return PlistValue(value != 0);
    }
    case PLIST_UINT: {
      uint64_t value = 0;
      plist_get_uint_val(node, &value);
      return PlistValue(static_cast<std::int64_t>(value));
    }
    // A UID becomes an ordinary integer, so toNode writes it back as an integer node.
    case PLIST_UID: {
      uint64_t value = 0;
      plist_get_uid_val(node, &value);
      return PlistValue(static_cast<std::int64_t>(value));
    }
    case PLIST_REAL: {
      double value = 0;
      plist_get_real_val(node, &value);
      return PlistValue(value);
    }
    case PLIST_STRING: {
      uint64_t length = 0;
      const char* text = plist_get_string_ptr(node, &length);
      // The length is passed along because the text may hold a NUL, where a plain C string would
      // end.
      return PlistValue(std::string(text ? text : "", text ? length : 0));
    }
    case PLIST_DATE:
      return PlistValue(dateOf(node));
    case PLIST_DATA: {
      uint64_t length = 0;
      const char* bytes = plist_get_data_ptr(node, &length);
      // Without bytes the length must be 0 too, so that the range below is empty.
      if (!bytes) length = 0;
      return PlistValue(PlistData(bytes, bytes + length));
    }
    case PLIST_ARRAY:
      return arrayOf(node, depth);
    case PLIST_DICT:
      return dictOf(node, depth);
    // Any other node type fails the whole parse, since the callers pass the empty result on.
    default:
      return std::nullopt;
  }
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. libplist
// re-encodes binary strings as UTF-16 and garbles (or fails on) anything else.
bool isEncodableText(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    // toNode hands strings over as C strings, so a NUL would silently cut the rest off.
    if (c == 0) return false;
    if (c < 0x80) {
      ++i;
      continue;
    }
    int extra;
    uint32_t cp;
    // Lead bytes 0xc0 and 0xc1 could only start overlong forms of ASCII. Starting at 0xc2 makes
    // the smallest two-byte result 0x80, so the check after the loop needs no case for two bytes.
    if (c >= 0xc2 && c <= 0xdf) {
      extra = 1;
      cp = c & 0x1f;
    } else if (c >= 0xe0 && c <= 0xef) {
      extra = 2;
      cp = c & 0x0f;
    } else if (c >= 0xf0 && c <= 0xf4) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // The remaining size counts the lead byte, so it must exceed `extra`; this keeps s[i + k]
    // below within the text.
    if (s.size() - i <= static_cast<size_t>(extra)) return false;
    for (int k = 1; k <= extra; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xc0) != 0x80) return false;
      // Each continuation byte adds six bits: e2 82 ac goes from 0x2 to 0x82 to 0x20ac.
      cp = (cp << 6) | (cc & 0x3f);
    }
    // The lead byte alone cannot rule these out: e0 80 80 decodes to 0, which is overlong, and ed
    // a0 80 to 0xd800, a surrogate.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10ffff)) ||
        (cp >= 0xd800 && cp <= 0xdfff))
      return false;
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}

// Null means the value cannot be encoded. On an early return the Node of a half-built container
// frees it together with the children already attached.
Node toNode(const PlistValue& value, int depth) {
  if (depth > kMaxDepth) return nullptr;
  const auto& storage = value.storage();
  if (auto* b = std::get_if<bool>(&storage)) return Node(plist_new_bool(*b ? 1 : 0));
  if (auto* i = std::get_if<std::int64_t>(&storage))
    return Node(plist_new_uint(static_cast<uint64_t>(*i)));
  if (auto* r = std::get_if<double>(&storage)) return Node(plist_new_real(*r));
  if (auto* s = std::get_if<std::string>(&storage)) {
    if (!isEncodableText(*s)) return nullptr;
    return Node(plist_new_string(s->c_str()));
  }
  if (auto* d = std::get_if<Date>(&storage)) {
    using namespace std::chrono;
    // Whole seconds rounded down plus a non-negative fraction: what plist_new_date adds up.
    auto micros = floor<microseconds>(*d - Date{seconds(978307200)});
    // Rounding down keeps the fraction non-negative: -1.5 seconds becomes -2 seconds plus 500000
    // microseconds, which dateOf later reads back as -1.5.
    auto secs = floor<seconds>(micros);
    // libplist takes the seconds as 32 bits; a date beyond them is refused because the casts below
    // would change it.
    if (secs.count() < std::numeric_limits<int32_t>::min() ||
        secs.count() > std::numeric_limits<int32_t>::max())
      return nullptr;
    return Node(plist_new_date(static_cast<int32_t>(secs.count()),
                               static_cast<int32_t>((micros - secs).count())));
  }
  if (auto* data = std::get_if<PlistData>(&storage)) {
    return Node(plist_new_data(reinterpret_cast<const char*>(data->data()), data->size()));
  }
  if (auto* items = std::get_if<PlistArray>(&storage)) {
    Node array(plist_new_array());
    for (const auto& item : *items) {
      Node child = toNode(item, depth + 1);
      if (!child) return nullptr;
      // The array takes the child over, so release() gives up ownership; keeping it would free the
      // child twice.
      plist_array_append_item(array.get(), child.release());
    }
    return array;
  }
  // Every other alternative has been handled above, so the storage holds a dictionary here.
  const auto& members = std::get<PlistDict>(storage);
  Node dict(plist_new_dict());
  for (const auto& [key, member] : members) {
    if (!isEncodableText(key)) return nullptr;
    Node child = toNode(member, depth + 1);
    if (!child) return nullptr;
    plist_dict_set_item(dict.get(), key.c_str(), child.release());
  }
  return dict;
}

}  // namespace

std::optional<bool> PlistValue::boolean() const {
  if (auto* v = std::get_if<bool>(&storage_)) return *v;
  return std::nullopt;
}

std::optional<std::int64_t> PlistValue::integer() const {
  if (auto* v = std::get_if<std::int64_t>(&storage_)) return *v;
  return std::nullopt;
}

std::optional<double> PlistValue::real() const {
  if (auto* v = std::get_if<double>(&storage_)) return *v;
  return std::nullopt;
}

std::optional<Date> PlistValue::date() const {
  if (auto* v = std::get_if<Date>(&storage_)) return *v;
  return std::nullopt;
}

// This pointer, like those of the next three accessors, lasts only until the value is assigned to
// or destroyed.
const std::string* PlistValue::string() const {
  return std::get_if<std::string>(&storage_);
}
const PlistData* PlistValue::data() const {
  return std::get_if<PlistData>(&storage_);
}
const PlistArray* PlistValue::array() const {
  return std::get_if<PlistArray>(&storage_);
}
const PlistDict* PlistValue::dict() const {
  return std::get_if<PlistDict>(&storage_);
}

const PlistValue* PlistValue::find(std::string_view key) const {
  const PlistDict* members = dict();
  if (!members) return nullptr;
  // PlistDict compares with std::less<>, so the view is looked up without building a std::string.
  auto it = members->find(key);
  return it == members->end() ? nullptr : &it->second;
}

std::optional<std::string> PlistValue::stringAt(std::string_view key) const {
  const PlistValue* member = find(key);
  if (!member || !member->string()) return std::nullopt;
  return *member->string();
}

std::optional<PlistValue> parsePlist(std::string_view bytes) {
  // plist_from_memory takes a 32-bit length; a larger size would be cut by the cast and only part
  // of the bytes parsed.
  if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  plist_t root = nullptr;
  plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  // The root decides, not the return code: it starts out null and stays so when nothing was
  // parsed.
  if (!root) return std::nullopt;
  // Frees the libplist tree on return, which is possible because fromNode copies all it keeps.
  Node owner(root);
  return fromNode(root, 0);
}

std::optional<PlistValue> readPlist(const std::filesystem::path& path) {
  auto bytes = readFile(path, nullptr, kSmallForeignFileCap);
  if (!bytes) return std::nullopt;
  return parsePlist(*bytes);
}

std::optional<std::string> encodeBinaryPlist(const PlistValue& value) {
  Node root = toNode(value, 0);
  if (!root) return std::nullopt;
  char* out = nullptr;  // plist_to_bin does nothing unless this starts out null
  uint32_t length = 0;
  plist_to_bin(root.get(), &out, &length);
  if (!out) return std::nullopt;
  // Binary output holds NUL bytes, so it is copied by length.
  std::string bytes(out, length);
  plist_to_bin_free(out);
  return bytes;
}

bool writeBinaryPlist(const std::filesystem::path& path, const PlistValue& value,
                      std::string* error) {
  // The encoding is finished in memory before the disk is touched, so a value that cannot be
  // encoded leaves the old file as it was.
  auto bytes = encodeBinaryPlist(value);
  if (!bytes) {
    if (error) *error = "cannot encode a property list for " + path.string();
    return false;
  }
  return writeFileAtomically(path, *bytes, error);
}

}  // namespace quillbay::platform
