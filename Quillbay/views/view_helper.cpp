/*
 * Maps the main window's requests onto files, volumes and the desktop. A page name is parsed into
 * a Page and then looked up as a QML path, while reveal hands its path on and turns a failure
 * message into a signal.
 */
#include "Quillbay/views/view_helper.h"

#include <QCoreApplication>
#include <QPointer>

#include "Quillbay/desktop/reveal.h"
#include "Quillbay/views/page_tints.h"
#include "core/platform/paths.h"
#include "core/platform/volume_label.h"

namespace quillbay {

namespace {

const char* viewFile(Page page) {
  switch (page) {
    case Page::overview:
      return "overview/OverviewView";
    case Page::cleanup:
      return "cleanup/CleanupView";
    case Page::ai:
      return "ai/AIWorkspaceView";
    case Page::projects:
      return "projects/ProjectsView";
    case Page::protection:
      return "protection/ProtectionView";
    case Page::space:
      return "space/SpaceView";
    case Page::growth:
      return "growth/GrowthView";
    case Page::apps:
      return "apps/AppsView";
    case Page::history:
      return "history/HistoryView";
    case Page::disk:
      return "disk/DiskView";
  }
  // A Page without a case ends up here, and pageSource would make ".qml" of it, so a new page
  // needs its case above.
  return "";
}

}  // namespace

QString ViewHelper::pageSource(const QString& pageName) const {
  auto page = PageInfo::fromRawValue(pageName.toStdString());
  return page ? QStringLiteral("%1.qml").arg(QLatin1String(viewFile(*page))) : QString();
}

QString ViewHelper::homeVolumeLabel() const {
  std::error_code error;
  // The error_code overload reports a failure instead of throwing; the unresolved home path then
  // serves in its place.
  auto home = std::filesystem::canonical(platform::homeFolder(), error);
  if (error) home = platform::homeFolder();
  return QString::fromStdString(platform::homeVolumeLabel(home));
}

void ViewHelper::reveal(const QString& path) {
  // If the callback outlives this helper, the QPointer reads null and the message is dropped,
  // where a bare this would dangle.
  revealInFileManager(path, [self = QPointer<ViewHelper>(this)](const QString& message) {
    if (self) emit self->revealFailed(message);
  });
}

}  // namespace quillbay
