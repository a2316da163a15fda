// The apps page's and the uninstall sheet's application icons, as the image provider
// "appicon" ("image://appicon/<percent-encoded bundle path>"): a Flatpak application's icon
// from its exported desktop entry's Icon= (a theme name, through QIcon::fromTheme, or a
// file), else its id in the icon theme, else a generated tile with the name's first letter.
// Main thread (the icon theme is not thread-safe).
#pragma once

#include <QImage>
#include <QQuickImageProvider>
#include <QSize>
#include <QString>
#include <filesystem>

namespace quillbay {

class AppIconProvider final : public QQuickImageProvider {
 public:
  static constexpr const char* kName = "appicon";

  AppIconProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

  QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

  // The application's own icon at `side` pixels, or a null image when it has none.
  static QImage themedIcon(const std::filesystem::path& bundle, int side);
  // The generated tile of an application without an icon: a rounded square coloured by the
  // name, its first letter in the middle.
  static QImage generatedTile(const QString& name, int side);
};

}  // namespace quillbay
