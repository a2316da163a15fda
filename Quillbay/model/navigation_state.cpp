/*
 * Keeps the navigation values and tells QML when they change. Typed setters store through
 * observed::assign and emit their signal only when it reports a change, while the text setters QML
 * calls parse their input and pass through the typed ones, so both routes notify alike. Edits in
 * place, of the expanded ids and of the last page per section, emit unconditionally. Opening a
 * section reads the last-page map that setSection fills.
 */
#include "Quillbay/model/navigation_state.h"

#include "Quillbay/base/observed.h"
#include "Quillbay/base/qt_text.h"

namespace quillbay {

void NavigationState::setSection(Page page) {
  // The map line below reads section_, so the new page has to be stored first. Setting Page::disk
  // files it under SidebarSection::space, and a later openSection for that section returns to disk
  // instead of its first page.
  if (observed::assign(section_, page)) emit sectionChanged();
  lastPage_[PageInfo::sidebarSection(section_)] = section_;
  emit lastPageChanged();
}

Page NavigationState::pageToOpen(SidebarSection section) const {
  auto found = lastPage_.find(section);
  if (found != lastPage_.end()) return found->second;
  // A section without an entry falls back to its first page, for example Page::cleanup for tidy.
  // front() needs a non-empty list, so SectionInfo::pages must never return an empty one.
  return SectionInfo::pages(section).front();
}

void NavigationState::openSection(SidebarSection section) {
  setSection(pageToOpen(section));
}

NavigationState::Sheet NavigationState::pickSheet(const SheetRequests& requests) {
  // The order of these tests is the priority. With clean and planReview both set the result is
  // PlanReview; when the next call has only clean set, the clean sheet shows again.
  if (requests.sessionReview) return Sheet::SessionReview;
  if (requests.planReview) return Sheet::PlanReview;
  if (requests.clean) return Sheet::Clean;
  if (requests.uninstall) return Sheet::Uninstall;
  return Sheet::None;
}

void NavigationState::setSheetRequests(const SheetRequests& requests) {
  if (observed::assign(sheet_, pickSheet(requests))) emit sheetChanged();
}

void NavigationState::setCleanupFilter(std::optional<Safety> filter) {
  if (observed::assign(cleanupFilter_, filter)) emit cleanupFilterChanged();
}

void NavigationState::setAiByProject(bool value) {
  if (observed::assign(aiByProject_, value)) emit aiByProjectChanged();
}

void NavigationState::setScrollAnchor(std::optional<std::string> anchor) {
  if (observed::assign(scrollAnchor_, std::move(anchor))) emit scrollAnchorChanged();
}

void NavigationState::setExpanded(std::set<std::string> ids) {
  if (observed::assign(expanded_, std::move(ids))) emit expandedChanged();
}

void NavigationState::insertExpanded(const std::string& id) {
  expanded_.insert(id);
  emit expandedChanged();
}

void NavigationState::removeExpanded(const std::string& id) {
  expanded_.erase(id);
  emit expandedChanged();
}

void NavigationState::setSpacePath(std::vector<std::string> path) {
  if (observed::assign(spacePath_, std::move(path))) emit spacePathChanged();
}

void NavigationState::setSpaceTab(std::string tab) {
  if (observed::assign(spaceTab_, std::move(tab))) emit spaceTabChanged();
}

void NavigationState::setShowWelcome(bool value) {
  if (observed::assign(showWelcome_, value)) emit showWelcomeChanged();
}

// --- QML face -------------------------------------------------------------------------

QString NavigationState::sectionName() const {
  return qtText(PageInfo::rawValue(section_));
}

void NavigationState::setSectionName(const QString& name) {
  if (auto page = PageInfo::fromRawValue(name.toStdString())) setSection(*page);
}

QString NavigationState::cleanupFilterName() const {
  if (!cleanupFilter_) return {};
  return *cleanupFilter_ == Safety::safe ? QStringLiteral("safe") : QStringLiteral("review");
}

void NavigationState::setCleanupFilterName(const QString& name) {
  if (name == QLatin1String("safe")) {
    setCleanupFilter(Safety::safe);
  } else if (name == QLatin1String("review")) {
    setCleanupFilter(Safety::review);
  } else if (name.isEmpty()) {
    // Empty text clears the filter. Other unknown text matches no branch and leaves the current
    // filter in place.
    setCleanupFilter(std::nullopt);
  }
}

QString NavigationState::scrollAnchorText() const {
  return scrollAnchor_ ? QString::fromStdString(*scrollAnchor_) : QString();
}

void NavigationState::setScrollAnchorText(const QString& text) {
  // QML has no absent value here, so empty text stands for no anchor. Storing an empty string
  // instead would make scrollAnchor() report an anchor that scrollAnchorText() shows as none.
  setScrollAnchor(text.isEmpty() ? std::nullopt : std::optional(text.toStdString()));
}

QStringList NavigationState::expandedList() const {
  // The ids live in a std::set, so duplicates collapse and the order in which rows were expanded
  // is not kept.
  return qtTextList(expanded_);
}

QStringList NavigationState::spacePathList() const {
  return qtTextList(spacePath_);
}

QString NavigationState::spaceTabText() const {
  return QString::fromStdString(spaceTab_);
}

void NavigationState::setSpaceTabText(const QString& text) {
  setSpaceTab(text.toStdString());
}

}  // namespace quillbay
