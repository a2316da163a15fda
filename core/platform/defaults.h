// User defaults: one JSON object per domain in the config folder
// ($XDG_CONFIG_HOME, else ~/.config): "Quillbay/defaults.json" for the application's own
// domain, "<domain>/defaults.json" for any other (e.g. "app.glenmoss.mac").
// Thread-safe: every call reads the file afresh; writes are read-modify-write under an
// advisory lock beside the file and replace the file atomically. A domain that is not one
// plain file-name component reads as empty and refuses every write. The own domain's folder
// may be moved for the whole process (keepOwnDomainIn).
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbay::platform {

class DefaultsStore {
 public:
  // The store of a domain; "Quillbay" is the application's own.
  explicit DefaultsStore(std::string domain);
  // The application's own store (domain "Quillbay").
  static DefaultsStore standard();
  // Keeps the application's own domain in `configFolder` ("<configFolder>/Quillbay/
  // defaults.json") in place of the config folder, for every store of the process from now
  // on (a demo run keeps its settings apart so); nothing puts it back in the config folder.
  static void keepOwnDomainIn(std::optional<std::filesystem::path> configFolder);

  const std::string& domain() const { return domain_; }
  // Where the domain's file lives (it may not exist); empty for a refused domain.
  std::filesystem::path file() const;

  // The whole domain as an object, or nothing when the file is missing or does not hold
  // a JSON object.
  std::optional<nlohmann::json> persistentDomain() const;

  // The stored value for a key, or nothing.
  std::optional<nlohmann::json> object(std::string_view key) const;
  // A boolean value: true/false as stored, numbers non-zero as true, anything else false.
  bool boolValue(std::string_view key) const;
  // A list of strings (other elements dropped); empty when absent or not a list.
  std::vector<std::string> stringArray(std::string_view key) const;

  // Sets or removes a key. Returns false when the file could not be written, or exists
  // but cannot be read (it is then left as it is). A file that does not hold a JSON
  // object is moved aside ("corrupt-…") before the write. Removing a key that is not
  // there is not an error.
  bool set(std::string_view key, const nlohmann::json& value);
  bool remove(std::string_view key);

 private:
  std::string domain_;
};

}  // namespace quillbay::platform
