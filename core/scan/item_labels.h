// The names a person recognises for found paths: the application behind a bundle
// identifier, the kind of a scratch folder, the model behind a model-cache folder, and paths
// shortened to "~". All functions are thread-safe; the display home is behind a lock, and the
// application lookup only reads the disk.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace quillbay {

// Finds the installed application bundle with a bundle identifier: the bundle's path, or
// nothing when no such application is installed.
using AppLocator = std::function<std::optional<std::filesystem::path>(const std::string& bundleID)>;

// The platform's lookup: the first bundle "X.app" directly in "/Applications",
// "/Applications/Utilities" or "~/Applications" (names in sorted order) whose
// "Contents/Info.plist" gives CFBundleIdentifier == bundleID, else the folder of the Flatpak
// application with that id (user installation first). Missing roots, unreadable or
// malformed Info.plist files are passed over; nothing found gives nothing.
std::optional<std::filesystem::path> locateApplication(const std::string& bundleID);

// The bundle identifier that owns a path: the component after the first "Containers"
// component when there is one, else the path's last component ("/" for the root, "" for an
// empty path). Never fails.
std::string owningBundleID(std::string_view path);

// The display name of the installed application with this bundle identifier (its bundle's
// file name without ".app"). Nothing when the identifier has fewer than two non-empty
// dot-separated pieces (the locator is then not asked) or when the locator finds nothing.
std::optional<std::string> appName(const std::string& bundleID, const AppLocator& locate);
// The same with locateApplication.
std::optional<std::string> appName(const std::string& bundleID);

// locateApplication's answers for one scan: the three folders and the Flatpak installations
// are listed and every Info.plist read once, on the first lookup (a scan without dotted names never
// lists them). Thread-safe; later installs are not seen, so make one per scan.
class ApplicationIndex {
 public:
  std::optional<std::filesystem::path> locate(const std::string& bundleID) const;
  // A locator that answers from this index; it shares the index, so it may outlive it.
  static AppLocator locator(std::shared_ptr<const ApplicationIndex> index);

 private:
  mutable std::once_flag built_;
  mutable std::map<std::string, std::filesystem::path> bundles_;  // written once, in built_
};

// The label of a found path: a model-cache or scratch label of its name, the application
// behind a container's Caches folder or a Sparkle folder, else its name or the application
// named by it. Never fails; the name itself is the fallback.
std::string itemLabel(const std::filesystem::path& url, const AppLocator& locate);
// The same with locateApplication.
std::string itemLabel(const std::filesystem::path& url);

// "owner/name · Hugging Face model" (or dataset, space) for a folder named "models--owner--name"
// (or "datasets--", "spaces--"); nothing for any other name.
std::optional<std::string> huggingFaceLabel(std::string_view name);

// The kind of a scratch file or folder by its name prefix, e.g. "Puppeteer profile"; nothing
// when no known prefix begins the name.
std::optional<std::string> scratchLabel(std::string_view name);

// path with the home folder shortened to "~": "~" when path is home, "~/rest" when it lies
// below home; anything else unchanged (so "/home/annabel" stays as is for home "/home/ann").
// Trailing "/" on home is ignored; an empty or root home shortens nothing.
std::string tildePath(std::string_view path, std::string_view home);

// The home folder that display code shortens to "~" instead of the user's own (demo data);
// nothing at start. One value per process.
std::optional<std::string> displayHome();
void setDisplayHome(std::optional<std::string> home);

// tildePath with displayHome() when set, else with the user's home folder.
std::string tildePathForDisplay(std::string_view path);

}  // namespace quillbay
