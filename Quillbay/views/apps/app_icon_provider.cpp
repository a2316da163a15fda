/*
 * Supplies the icon of an app, given its path in percent-encoded form. requestImage() first asks
 * themedIcon(), which finds icons for Flatpak apps alone, and draws a tile with the app's initial
 * when that gives a null image. A null image is the sign for "not found" throughout, and each step
 * falls through to the next on it.
 */
#include "Quillbay/views/apps/app_icon_provider.h"

#include <QFont>
#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <optional>
#include <string>

#include "core/platform/flatpak.h"
#include "core/platform/key_file.h"
#include "core/platform/paths.h"

namespace quillbay {
namespace {

constexpr int kDefaultSide = 128;
constexpr std::size_t kDesktopEntryCap = 256 * 1024;

// Icon= of the [Desktop Entry] group (the first one not empty), or nothing.
std::optional<QString> desktopEntryIcon(const std::filesystem::path& file) {
  const auto entries = platform::readKeyFile(file, kDesktopEntryCap);
  if (!entries) return std::nullopt;
  for (const platform::KeyFileEntry& entry : *entries) {
    if (entry.group != "Desktop Entry" || entry.key != "Icon") continue;
    QString value = QString::fromStdString(entry.value);
    if (!value.isEmpty()) return value;
  }
  return std::nullopt;
}

QImage fromIcon(const QIcon& icon, int side) {
  if (icon.isNull()) return {};
  return icon.pixmap(side, side).toImage();
}

// The ending goes first, so its dot is not counted: "Notes.app" gives "Notes", and "a.b.app" gives
// "a.b", which has one dot and stays whole.
QString displayName(const std::filesystem::path& bundle) {
  QString name = QString::fromStdString(bundle.filename().string());
  if (name.endsWith(QStringLiteral(".app"))) name.chop(4);
  // "org.example.Editor" shows as "Editor".
  if (name.count(QLatin1Char('.')) >= 2) name = name.section(QLatin1Char('.'), -1);
  return name;
}

}  // namespace

// Tries the icon named in the desktop entry, then the exported icon files named after the app id,
// then the theme under that id. The id is the bundle's folder name.
QImage AppIconProvider::themedIcon(const std::filesystem::path& bundle, int side) {
  if (!platform::flatpakInstallationOf(bundle, platform::homeFolder())) return {};
  const std::string id = bundle.filename().string();
  const std::filesystem::path exported = bundle / "current/active/export/share";
  if (auto icon = desktopEntryIcon(exported / "applications" / (id + ".desktop"))) {
    // An absolute path is loaded as a file, other values are looked up in the theme. If either
    // fails, the search goes on below.
    if (icon->startsWith(QLatin1Char('/'))) {
      QImage image(*icon);
      if (!image.isNull())
        return image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } else if (QImage image = fromIcon(QIcon::fromTheme(*icon), side); !image.isNull()) {
      return image;
    }
  }
  // The scalable folder comes first, then the fixed sizes from large to small. QIcon loads a file
  // on demand, so a missing one is noticed by its null image.
  for (const char* folder : {"scalable/apps", "512x512/apps", "256x256/apps", "128x128/apps"}) {
    for (const char* extension : {".svg", ".png"}) {
      auto file = exported / "icons/hicolor" / folder / (id + extension);
      QIcon icon(QString::fromStdString(file.string()));
      if (QImage image = fromIcon(icon, side); !image.isNull()) return image;
    }
  }
  return fromIcon(QIcon::fromTheme(QString::fromStdString(id)), side);
}

QImage AppIconProvider::generatedTile(const QString& name, int side) {
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // The hue lies in 0 to 359 and depends on the name alone, so an app keeps its colour during a
  // run.
  const int hue = static_cast<int>(qHash(name) % 360);
  QLinearGradient fill(0, 0, 0, side);
  fill.setColorAt(0, QColor::fromHsl(hue, 140, 120));
  // Wraps round to stay in range: hue 350 gives 14.
  fill.setColorAt(1, QColor::fromHsl((hue + 24) % 360, 150, 70));
  QPainterPath shape;
  // At side 128 the margin is about 5 pixels and the outline 2 pixels wide, so the stroke is not
  // clipped at the image edge.
  shape.addRoundedRect(QRectF(side * 0.04, side * 0.04, side * 0.92, side * 0.92), side * 0.22,
                       side * 0.22);
  painter.fillPath(shape, fill);
  painter.setPen(QPen(QColor(255, 255, 255, 60), side / 64.0));
  painter.drawPath(shape);
  QFont font;
  font.setPixelSize(side / 2);
  font.setWeight(QFont::DemiBold);
  painter.setFont(font);
  painter.setPen(QColor(255, 255, 255, 235));
  const QString letter = name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
  painter.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, letter);
  return image;
}

QImage AppIconProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
  // A request for 64 by 32 gives side 64; a width of zero or an invalid size gives the default.
  const int side = requestedSize.isValid() && requestedSize.width() > 0
                       ? std::max(requestedSize.width(), requestedSize.height())
                       : kDefaultSide;
  const std::filesystem::path bundle = QUrl::fromPercentEncoding(id.toUtf8()).toStdString();
  QImage image = themedIcon(bundle, side);
  if (image.isNull()) image = generatedTile(displayName(bundle), side);
  // Reports the real size, since a scaled file keeps its proportions and may be narrower or lower
  // than the side.
  if (size) *size = image.size();
  return image;
}

}  // namespace quillbay
