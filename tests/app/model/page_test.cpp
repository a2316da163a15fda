/*
 * Checks the fixed tables behind pages and sidebar sections: names to values and back, the section
 * and title of each page, and the order of pages within a section. Lookups match the exact
 * spelling and give nullopt for anything else.
 */
#include "Quillbay/model/page.h"

#include <gtest/gtest.h>

namespace quillbay {
namespace {

TEST(Page, RawValuesMatchCaseNamesExactly) {
  EXPECT_EQ(PageInfo::fromRawValue("overview"), Page::overview);
  EXPECT_EQ(PageInfo::fromRawValue("Overview"), std::nullopt);
  EXPECT_EQ(PageInfo::fromRawValue(""), std::nullopt);
  // The round trip fails if two pages share a raw name or if a page is missing from the lookup.
  for (auto page : PageInfo::allCases()) {
    EXPECT_EQ(PageInfo::fromRawValue(PageInfo::rawValue(page)), page);
  }
  EXPECT_EQ(SectionInfo::fromRawValue("protect"), SidebarSection::protect);
  EXPECT_EQ(SectionInfo::fromRawValue("guard"), std::nullopt);
}

TEST(Page, EachPageBelongsToItsSection) {
  struct Case {
    Page page;
    SidebarSection section;
    std::string_view title;
  } cases[] = {
      {Page::overview, SidebarSection::home, "Overview"},
      {Page::cleanup, SidebarSection::tidy, "Leftovers & caches"},
      {Page::ai, SidebarSection::tidy, "AI workspace"},
      {Page::projects, SidebarSection::tidy, "Project builds"},
      {Page::protection, SidebarSection::protect, "Protection"},
      {Page::space, SidebarSection::space, "Map"},
      {Page::growth, SidebarSection::space, "What grew"},
      {Page::apps, SidebarSection::tidy, "Apps"},
      {Page::history, SidebarSection::home, "What happened"},
      {Page::disk, SidebarSection::space, "Whole disk"},
  };
  // A page added to allCases() without a row here stops the test before the loop.
  ASSERT_EQ(std::size(cases), PageInfo::allCases().size());
  for (const auto& c : cases) {
    EXPECT_EQ(PageInfo::sidebarSection(c.page), c.section) << PageInfo::rawValue(c.page);
    EXPECT_EQ(PageInfo::title(c.page), c.title);
  }
  // Order matters here: the first page is the one a section opens on before it has been visited.
  EXPECT_EQ(SectionInfo::pages(SidebarSection::space).front(), Page::space);
  EXPECT_EQ(SectionInfo::pages(SidebarSection::space)[1], Page::disk);
}

}  // namespace
}  // namespace quillbay
