// The main window's pages and the four sidebar sections that group them. Plain values:
// raw values are the case names, so they double as the text QML and the harness use.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace quillbay {

enum class Page { overview, cleanup, ai, projects, protection, space, growth, apps, history, disk };
enum class SidebarSection { home, tidy, space, protect };

namespace PageInfo {
// Every page in declaration order.
std::span<const Page> allCases();
std::string_view rawValue(Page page);
// The page whose case name equals `text` exactly ("Overview" is none).
std::optional<Page> fromRawValue(std::string_view text);
// The page's title as the tabs and the sidebar show it.
std::string_view title(Page page);
// The first section, in declaration order, whose pages hold `page`; home when none does.
SidebarSection sidebarSection(Page page);
}  // namespace PageInfo

namespace SectionInfo {
std::span<const SidebarSection> allCases();
std::string_view rawValue(SidebarSection section);
std::optional<SidebarSection> fromRawValue(std::string_view text);
// The section's pages in order; the first is where a section opens that was never shown.
std::span<const Page> pages(SidebarSection section);
}  // namespace SectionInfo

}  // namespace quillbay
