#include "Quillbay/views/view_helper.h"

#include <QCoreApplication>

#include "Quillbay/shell/reveal.h"
#include "Quillbay/views/page_tints.h"
#include "core/platform/paths.h"
#include "core/platform/volume_label.h"

namespace quillbay {

namespace {

const char* viewFile(Page page) {
  switch (page) {
    case Page::overview:
      return "OverviewView";
    case Page::cleanup:
      return "CleanupView";
    case Page::ai:
      return "AIWorkspaceView";
    case Page::projects:
      return "ProjectsView";
    case Page::protection:
      return "ProtectionView";
    case Page::space:
      return "SpaceView";
    case Page::growth:
      return "GrowthView";
    case Page::apps:
      return "AppsView";
    case Page::history:
      return "HistoryView";
    case Page::disk:
      return "DiskView";
  }
  return "";
}

}  // namespace

QString ViewHelper::pageSource(const QString& pageName) const {
  auto page = PageInfo::fromRawValue(pageName.toStdString());
  return page ? QStringLiteral("pages/%1.qml").arg(QLatin1String(viewFile(*page))) : QString();
}

QString ViewHelper::homeVolumeLabel() const {
  std::error_code error;
  auto home = std::filesystem::canonical(platform::homeFolder(), error);
  if (error) home = platform::homeFolder();
  return QString::fromStdString(platform::homeVolumeLabel(home));
}

void ViewHelper::reveal(const QString& path) const { revealInFileManager(path); }

}  // namespace quillbay
