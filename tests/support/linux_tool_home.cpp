/*
 * Fills a temporary home by writing one or two small files per tool, then uses the hub and flatpak
 * fixtures for the parts that need links and metadata. Those two write their own contents instead
 * of the payload. The same application id appears under ~/.var/app and in the user installation,
 * and the two must stay equal for that data to count as belonging to an installed application.
 */
#include "tests/support/linux_tool_home.h"

#include "tests/support/file_dates.h"
#include "tests/support/flatpak_fixtures.h"
#include "tests/support/model_fixtures.h"

namespace quillbay::test {

void makeLinuxToolFolders(TempHome& home, const std::string& payload) {
  home.file("~/.cache/go-build/00/a-d", payload);
  home.file("~/.cache/yarn/v6/npm-left-pad/index.js", payload);
  home.file("~/.cache/node-gyp/20.11.0/include/node/node.h", payload);
  home.file("~/.cache/JetBrains/IdeaIC2024.3/caches/content.dat", payload);
  home.file("~/.cache/JetBrains/IdeaIC2024.3/LocalHistory/changes.storageData", payload);
  home.file("~/.cache/ms-playwright/chromium-1148/chrome-linux/chrome", payload);
  // The date is set after the file is written, since writing would reset it to the present.
  setModificationDate(home.file("~/.cache/lima/download/x", payload), daysAgo(10));
  HubFixture hub(home.path("~/.cache/huggingface/hub"));
  hub.repo("models--org--tiny", {{"model.safetensors", 2'000'000, 7, 2'000'000}});
  home.file("~/.cache/pypoetry/virtualenvs/v/bin/python", payload);
  home.file("~/.cache/thumbnails/large/0a1b.png", payload);
  home.file("~/.cache/mozilla/firefox/abc.default/cache2/entries/E1", payload);
  home.file("~/.config/Code/Cache/data_0", payload);
  home.file("~/.config/Code/CachedData/1a2b/chrome/js/x.code", payload);
  home.file("~/.var/app/org.x.App/cache/y/blob", payload);
  // Installed: the data of an application no installation knows is orphaned app data.
  installFlatpak(home.path("~/.local/share/flatpak"), {"org.x.App", "X"});
  setModificationDate(home.file("~/Downloads/old.deb", payload), daysAgo(40));
}

}  // namespace quillbay::test
