/*
 * Translates pages and sidebar sections to and from text, and groups pages under sections, all
 * from constant tables. Enum values index the name and title tables directly, while a lookup from
 * text finds a position among the names and takes the case at that position, so the tables must
 * follow the enum's declaration order. The grouping is stored from section to pages only; the
 * reverse is a search.
 */
#include "Quillbay/model/page.h"

#include <algorithm>
#include <array>

namespace quillbay {

namespace {

// A new page needs an entry at the same position in the enum, here and in the two tables below. An
// array given fewer entries than its size still compiles: the rest become Page::overview here and
// empty text there.
constexpr std::array<Page, 10> pageCases{
    Page::overview, Page::cleanup, Page::ai,   Page::projects, Page::protection,
    Page::space,    Page::growth,  Page::apps, Page::history,  Page::disk};
constexpr std::array<std::string_view, 10> pageNames{"overview",   "cleanup", "ai",     "projects",
                                                     "protection", "space",   "growth", "apps",
                                                     "history",    "disk"};
constexpr std::array<std::string_view, 10> pageTitles{
    "Overview", "Leftovers & caches", "AI workspace", "Project builds", "Protection",
    "Map",      "What grew",          "Apps",         "What happened",  "Whole disk"};

constexpr std::array<SidebarSection, 4> sectionCases{
    SidebarSection::home, SidebarSection::tidy, SidebarSection::space, SidebarSection::protect};
constexpr std::array<std::string_view, 4> sectionNames{"home", "tidy", "space", "protect"};

// Each page stands in exactly one of these lists. The order inside a list matters too, because its
// first page is the one a section opens on by default.
constexpr std::array<Page, 2> homePages{Page::overview, Page::history};
constexpr std::array<Page, 4> tidyPages{Page::cleanup, Page::ai, Page::projects, Page::apps};
constexpr std::array<Page, 3> spacePages{Page::space, Page::disk, Page::growth};
constexpr std::array<Page, 1> protectPages{Page::protection};

}  // namespace

std::span<const Page> PageInfo::allCases() {
  return pageCases;
}

std::string_view PageInfo::rawValue(Page page) {
  // The index is not checked, so the value must be a declared page. Page::space is 5 and gives
  // "space".
  return pageNames[static_cast<int>(page)];
}

std::optional<Page> PageInfo::fromRawValue(std::string_view text) {
  auto found = std::find(pageNames.begin(), pageNames.end(), text);
  if (found == pageNames.end()) return std::nullopt;
  // The distance from the start of the names is the index of the case: "ai" is found at 2, and
  // pageCases[2] is Page::ai.
  return pageCases[found - pageNames.begin()];
}

std::string_view PageInfo::title(Page page) {
  return pageTitles[static_cast<int>(page)];
}

SidebarSection PageInfo::sidebarSection(Page page) {
  for (auto section : sectionCases) {
    auto pages = SectionInfo::pages(section);
    if (std::find(pages.begin(), pages.end(), page) != pages.end()) return section;
  }
  return SidebarSection::home;
}

std::span<const SidebarSection> SectionInfo::allCases() {
  return sectionCases;
}

std::string_view SectionInfo::rawValue(SidebarSection section) {
  return sectionNames[static_cast<int>(section)];
}

std::optional<SidebarSection> SectionInfo::fromRawValue(std::string_view text) {
  auto found = std::find(sectionNames.begin(), sectionNames.end(), text);
  if (found == sectionNames.end()) return std::nullopt;
  return sectionCases[found - sectionNames.begin()];
}

std::span<const Page> SectionInfo::pages(SidebarSection section) {
  switch (section) {
    case SidebarSection::home:
      return homePages;
    case SidebarSection::tidy:
      return tidyPages;
    case SidebarSection::space:
      return spacePages;
    case SidebarSection::protect:
      return protectPages;
  }
  // All four sections return above. This covers a value outside the enum and still gives callers a
  // non-empty list.
  return homePages;
}

}  // namespace quillbay
