#include "Quillbay/views/page_tints.h"

#include "Quillbay/theme/palette.h"

namespace quillbay {

namespace {

QColor rgb(float red, float green, float blue) {
  return QColor::fromRgbF(red, green, blue);
}

}  // namespace

TintPair pageTint(Page page) {
  switch (page) {
    case Page::overview:
      return {Theme::mint(), rgb(0.27f, 0.55f, 0.47f)};
    case Page::cleanup:
      return {Theme::sky(), rgb(0.31f, 0.52f, 0.62f)};
    case Page::ai:
      return {Theme::lavender(), rgb(0.86f, 0.55f, 0.70f)};
    case Page::projects:
      return {Theme::lavender(), rgb(0.50f, 0.40f, 0.72f)};
    case Page::protection:
      return {rgb(0.55f, 0.80f, 0.62f), rgb(0.22f, 0.50f, 0.42f)};
    case Page::space:
    case Page::disk:
      return {rgb(0.62f, 0.72f, 0.91f), rgb(0.36f, 0.46f, 0.73f)};
    case Page::growth:
      return {Theme::amber(), rgb(0.85f, 0.54f, 0.33f)};
    case Page::apps:
      return {Theme::rose(), rgb(0.79f, 0.47f, 0.56f)};
    case Page::history:
      return {rgb(0.72f, 0.71f, 0.67f), rgb(0.45f, 0.44f, 0.41f)};
  }
  return {Theme::mint(), rgb(0.27f, 0.55f, 0.47f)};
}

TintPair sectionTint(SidebarSection section) {
  return pageTint(SectionInfo::pages(section).front());
}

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
