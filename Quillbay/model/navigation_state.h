// The navigation and page state group of the App model: the page the main window shows, the
// page last shown in each sidebar section, the pages' own view state, the welcome and the
// sheet over the window. QML reads it as App.navigation. Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Quillbay/model/page.h"
#include "core/vocabulary/recipe.h"

namespace quillbay {

class NavigationState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("a group of the App model")
  // The shown page by its raw value; an unknown name changes nothing.
  Q_PROPERTY(QString section READ sectionName WRITE setSectionName NOTIFY sectionChanged)
  // "safe", "review" or "" for none.
  Q_PROPERTY(QString cleanupFilter READ cleanupFilterName WRITE setCleanupFilterName NOTIFY
                 cleanupFilterChanged)
  Q_PROPERTY(bool aiByProject READ aiByProject WRITE setAiByProject NOTIFY aiByProjectChanged)
  // "" for none.
  Q_PROPERTY(QString scrollAnchor READ scrollAnchorText WRITE setScrollAnchorText NOTIFY
                 scrollAnchorChanged)
  Q_PROPERTY(QStringList expanded READ expandedList NOTIFY expandedChanged)
  Q_PROPERTY(QStringList spacePath READ spacePathList NOTIFY spacePathChanged)
  Q_PROPERTY(QString spaceTab READ spaceTabText WRITE setSpaceTabText NOTIFY spaceTabChanged)
  Q_PROPERTY(bool showWelcome READ showWelcome WRITE setShowWelcome NOTIFY showWelcomeChanged)
  Q_PROPERTY(Sheet sheet READ sheet NOTIFY sheetChanged)

 public:
  using QObject::QObject;

  // The sheet shown over the main window.
  enum class Sheet { None, Clean, PlanReview, SessionReview, Uninstall };
  Q_ENUM(Sheet)
  // The sheets the groups ask for; more than one at a time when, say, a plan link arrives
  // while the clean sheet is open.
  struct SheetRequests {
    bool clean = false;
    bool planReview = false;
    bool sessionReview = false;
    bool uninstall = false;
  };
  // The one that shows: the session review over the plan review over the clean sheet over
  // the uninstall sheet.
  static Sheet pickSheet(const SheetRequests& requests);

  Page section() const { return section_; }
  // Every whole-value write ends with the section rule: lastPage[section's group] = page,
  // a change in place that always notifies lastPage, also when the page was already shown.
  void setSection(Page page);
  const std::map<SidebarSection, Page>& lastPage() const { return lastPage_; }
  // The page a section opens on: its lastPage entry, else its first page.
  Page pageToOpen(SidebarSection section) const;
  // Opens a section (the sidebar rows and the Go menu): section = pageToOpen(section).
  void openSection(SidebarSection section);

  const std::optional<Safety>& cleanupFilter() const { return cleanupFilter_; }
  void setCleanupFilter(std::optional<Safety> filter);
  bool aiByProject() const { return aiByProject_; }
  void setAiByProject(bool value);
  const std::optional<std::string>& scrollAnchor() const { return scrollAnchor_; }
  void setScrollAnchor(std::optional<std::string> anchor);
  const std::set<std::string>& expanded() const { return expanded_; }
  void setExpanded(std::set<std::string> ids);
  // Changes in place: they always notify.
  void insertExpanded(const std::string& id);
  void removeExpanded(const std::string& id);
  const std::vector<std::string>& spacePath() const { return spacePath_; }
  const std::string& spaceTab() const { return spaceTab_; }
  void setSpaceTab(std::string tab);
  bool showWelcome() const { return showWelcome_; }
  void setShowWelcome(bool value);
  Sheet sheet() const { return sheet_; }
  void setSheetRequests(const SheetRequests& requests);

  QString sectionName() const;
  void setSectionName(const QString& name);
  QString cleanupFilterName() const;
  void setCleanupFilterName(const QString& name);
  QString scrollAnchorText() const;
  void setScrollAnchorText(const QString& text);
  QStringList expandedList() const;
  QStringList spacePathList() const;
  QString spaceTabText() const;
  void setSpaceTabText(const QString& text);

 signals:
  void sectionChanged();
  void lastPageChanged();
  void cleanupFilterChanged();
  void aiByProjectChanged();
  void scrollAnchorChanged();
  void expandedChanged();
  void spacePathChanged();
  void spaceTabChanged();
  void showWelcomeChanged();
  void sheetChanged();

 public:
  // Written by the scan run and the map's navigation.
  void setSpacePath(std::vector<std::string> path);

 private:
  Page section_ = Page::overview;
  std::map<SidebarSection, Page> lastPage_;
  std::optional<Safety> cleanupFilter_;
  bool aiByProject_ = false;
  std::optional<std::string> scrollAnchor_;
  std::set<std::string> expanded_;
  std::vector<std::string> spacePath_;
  std::string spaceTab_ = "Map";
  bool showWelcome_ = false;
  Sheet sheet_ = Sheet::None;
};

}  // namespace quillbay
