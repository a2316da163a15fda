/*
 * Maps pages and sections to fixed looks through switches, with no state. Section colours go
 * through pageTint, so changing a page's pair also recolours the section that lists it first. The
 * switches have no default case, which lets a compiler warn about an enumerator left out; the
 * return after each one covers values outside the enum.
 */
#include "Quillbay/views/page_tints.h"

#include "Quillbay/theme/palette.h"

namespace quillbay {

TintPair pageTint(Page page) {
  switch (page) {
    case Page::overview:
      return {Theme::mint(), rgbColor(0.27f, 0.55f, 0.47f)};
    case Page::cleanup:
      return {Theme::sky(), rgbColor(0.31f, 0.52f, 0.62f)};
    case Page::ai:
      return {Theme::lavender(), rgbColor(0.86f, 0.55f, 0.70f)};
    case Page::projects:
      return {Theme::lavender(), rgbColor(0.50f, 0.40f, 0.72f)};
    case Page::protection:
      return {rgbColor(0.55f, 0.80f, 0.62f), rgbColor(0.22f, 0.50f, 0.42f)};
    // Space and disk share one pair, so an edit here changes both pages.
    case Page::space:
    case Page::disk:
      return {rgbColor(0.62f, 0.72f, 0.91f), rgbColor(0.36f, 0.46f, 0.73f)};
    case Page::growth:
      return {Theme::amber(), rgbColor(0.85f, 0.54f, 0.33f)};
    case Page::apps:
      return {Theme::rose(), rgbColor(0.79f, 0.47f, 0.56f)};
    case Page::history:
      return {rgbColor(0.72f, 0.71f, 0.67f), rgbColor(0.45f, 0.44f, 0.41f)};
  }
  // Same pair as the overview page; keep the two in step.
  return {Theme::mint(), rgbColor(0.27f, 0.55f, 0.47f)};
}

TintPair sectionTint(SidebarSection section) {
  // front() requires each section to list at least one page.
  return pageTint(SectionInfo::pages(section).front());
}

// The views point at string literals, so they stay valid for the whole run.
std::string_view sectionSymbol(SidebarSection section) {
  switch (section) {
    case SidebarSection::home:
      return "house";
    case SidebarSection::tidy:
      return "sparkles";
    case SidebarSection::space:
      return "chart.pie";
    case SidebarSection::protect:
      return "checkmark.shield";
  }
  return "house";
}

// The protect section is "Guard" on screen; its raw name stays "protect".
std::string_view sectionTitle(SidebarSection section) {
  switch (section) {
    case SidebarSection::home:
      return "Home";
    case SidebarSection::tidy:
      return "Tidy";
    case SidebarSection::space:
      return "Space";
    case SidebarSection::protect:
      return "Guard";
  }
  return "Home";
}

}  // namespace quillbay
