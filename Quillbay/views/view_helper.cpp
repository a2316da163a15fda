#include "Quillbay/views/view_helper.h"

#include <QCoreApplication>
#include <QtQml>

#include "Quillbay/views/page_tints.h"
#include "core/platform/paths.h"
#include "core/platform/volume_label.h"

namespace quillbay {

namespace {

QVariantList toList(const TintPair& pair) {
  return {pair[0], pair[1]};
}

}  // namespace

QVariantList ViewHelper::tint(const QString& pageName) const {
  auto page = PageInfo::fromRawValue(pageName.toStdString());
  return page ? toList(pageTint(*page)) : QVariantList{};
}

QVariantList ViewHelper::sectionTint(const QString& sectionName) const {
  auto section = SectionInfo::fromRawValue(sectionName.toStdString());
  return section ? toList(quillbay::sectionTint(*section)) : QVariantList{};
}

QString ViewHelper::sectionSymbol(const QString& sectionName) const {
  auto section = SectionInfo::fromRawValue(sectionName.toStdString());
  return section ? QString::fromUtf8(quillbay::sectionSymbol(*section)) : QString();
}

QString ViewHelper::sectionTitle(const QString& sectionName) const {
  auto section = SectionInfo::fromRawValue(sectionName.toStdString());
  return section ? QString::fromUtf8(quillbay::sectionTitle(*section)) : QString();
}

QString ViewHelper::homeVolumeLabel() const {
  std::error_code error;
  auto home = std::filesystem::canonical(platform::homeFolder(), error);
  if (error) home = platform::homeFolder();
  return QString::fromStdString(platform::homeVolumeLabel(home));
}

void ViewHelper::registerType() {
  qmlRegisterSingletonType<ViewHelper>(
      "Quillbay", 1, 0, "Views",
      [](QQmlEngine*, QJSEngine*) -> QObject* { return new ViewHelper; });
}

}  // namespace quillbay
