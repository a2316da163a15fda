/*
 * Renders drawings along one path: a callback paints into a transparent image, which is encoded in
 * memory and then written to disk. The contact sheet is itself such a callback, built from rows of
 * sized cells that are measured before they are placed. When a folder was given, run() finishes
 * the whole export before it queues the quit. Exported icons and the application icon both come
 * from iconImage(), so they look alike.
 */
#include "Quillbay/theme/art_exporter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "Quillbay/base/launch_options.h"
#include "Quillbay/theme/app_icon_art.h"
#include "Quillbay/theme/fox_drawings.h"
#include "Quillbay/theme/palette.h"
#include "Quillbay/theme/pip_drawings.h"
#include "Quillbay/theme/sound_fx.h"
#include "Quillbay/theme/tray_icon_template.h"
#include "core/platform/atomic_file.h"

namespace quillbay::ArtExporter {

namespace {

// One cell of the sheet: its size in points and what it draws.
struct Cell {
  QSizeF size;
  Drawing draw;
};

struct Row {
  double spacing;
  std::vector<Cell> cells;

  // Spacing goes between cells, not after the last: four 180 point cells with 28 between them make
  // 4 × 180 + 3 × 28 = 804 points. The empty check matters because size() - 1 is unsigned and
  // would wrap.
  QSizeF size() const {
    double width = 0, height = 0;
    for (const auto& cell : cells) {
      width += cell.size.width();
      height = std::max(height, cell.size.height());
    }
    if (!cells.empty()) width += spacing * static_cast<double>(cells.size() - 1);
    return {width, height};
  }
};

// The art is captured by value, since the cell is drawn after the argument is gone.
template <typename Art>
Cell square(double side, Art art) {
  return {{side, side}, [art](QPainter& p, const QRectF& frame) { art.paint(p, frame); }};
}

SittingPip sitting(PipArt::Eyes eyes, double tailBend, double headTilt, double breathe,
                   double coneLift, double squash) {
  SittingPip pip;
  pip.eyes = eyes;
  pip.tailBend = tailBend;
  pip.headTilt = headTilt;
  pip.breathe = breathe;
  pip.coneLift = coneLift;
  pip.showsCone = true;
  pip.squash = squash;
  return pip;
}

// The font that was measured is captured for drawing too, so the text matches the cell size
// computed from it.
Cell textCell(const QString& text) {
  const QFont font = QGuiApplication::font();
  const QFontMetricsF metrics(font);
  return {{metrics.horizontalAdvance(text), metrics.height()},
          [text, font](QPainter& p, const QRectF& frame) {
            p.save();
            p.setFont(font);
            p.setPen(Theme::white(0.5));
            p.drawText(frame, Qt::AlignCenter, text);
            p.restore();
          }};
}

std::vector<Row> sheetRows() {
  using PipArt::Eyes;
  const SittingPip first = sitting(Eyes::open, 0, 0, 0, 0, 0);
  CurledPip curled;
  curled.eyes = Eyes::asleep;
  return {
      {28,
       {square(180, first), square(180, sitting(Eyes::happy, 8, -6, 8, 6, 0)),
        square(180, sitting(Eyes::open, -9, 0, 0, 0, -0.6)), square(180, curled)}},
      {28,
       {square(90, PipFace{Eyes::open}), square(90, PipFace{Eyes::happy}),
        square(90, PipFace{Eyes::asleep}), square(32, first), square(18, first),
        square(40, PineconeMark{}), square(128, AppIconArt{false}), square(128, AppIconArt{true})}},
      {28,
       {textCell(QStringLiteral("fox (previous) →")),
        {{150, 120}, [](QPainter& p, const QRectF& frame) { StandingFox{}.paint(p, frame); }},
        square(120, CurledFox{0, 0, true}),
        square(80, FoxFace{false, false})}},
      {20,
       {{{18, 18},
         [](QPainter& p, const QRectF& frame) {
           p.drawImage(frame, tintedTemplate(trayIconTemplate(), Qt::white));
         }},
        {{26, 26},
         [](QPainter& p, const QRectF& frame) {
           p.fillRect(frame, Qt::white);
           // Four points off each side of 26 leave 18, the size of the icon in the dark cell
           // before it.
           p.drawImage(frame.adjusted(4, 4, -4, -4), tintedTemplate(trayIconTemplate(), Qt::black));
         }}}},
  };
}

}  // namespace

std::optional<std::filesystem::path> directory(const LaunchOptions& options) {
  const auto& value = options.renderArt;
  if (!value) return std::nullopt;
  std::error_code error;
  auto absolute = std::filesystem::absolute(*value, error);
  // When the path cannot be made absolute, the folder is used as it was given.
  return error ? std::filesystem::path(*value) : absolute;
}

void run(const LaunchOptions& options) {
  auto folder = directory(options);
  if (!folder) return;
  exportTo(*folder);
  // Queued, so a caller still inside the launch step finishes it first.
  if (auto* app = QCoreApplication::instance()) {
    QTimer::singleShot(0, app, [] { QCoreApplication::exit(0); });
  }
}

void exportTo(const std::filesystem::path& folder) {
  std::error_code ignored;
  // A creation error is not acted on, nor are the results of the image writes below, so one failed
  // picture does not stop the next.
  std::filesystem::create_directories(folder, ignored);
  render(paintContactSheet, folder / "pip-sheet.png", {900, 620}, 2);
  for (int size : kIconSizes) {
    writePng(iconImage(size), folder / ("icon-" + std::to_string(size) + ".png"));
  }
  SoundFX::shared().exportTo(folder);
}

QImage iconImage(int size) {
  // The margin is 9 % on each side: at 1024 pixels it is 92.16, leaving a tile 839.68 wide.
  const double padding = 0.09 * size;
  return renderImage(
      [padding](QPainter& p, const QRectF& frame) {
        AppIconArt{true}.paint(p, frame.adjusted(padding, padding, -padding, -padding));
      },
      QSizeF(size, size), 1);
}

QIcon applicationIcon() {
  QIcon icon;
  // Each size is drawn afresh instead of being scaled from one bitmap. QPixmap needs a running
  // QGuiApplication.
  for (int size : {16, 24, 32, 48, 64, 128, 256})
    icon.addPixmap(QPixmap::fromImage(iconImage(size)));
  return icon;
}

// The drawing works in points while the image is sized in pixels: 18 × 18 at scale 2 gives 36 × 36
// pixels, yet the drawing still receives an 18 × 18 frame. The device pixel ratio is left for the
// caller to set.
QImage renderImage(const Drawing& drawing, QSizeF size, double scale) {
  const QSize pixels = (size * scale).toSize();
  if (pixels.isEmpty()) return {};
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return {};
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.scale(scale, scale);
  drawing(painter, QRectF(QPointF(0, 0), size));
  // Painting ends before the image is handed out, so no active painter still refers to it.
  painter.end();
  return image;
}

bool render(const Drawing& drawing, const std::filesystem::path& file, QSizeF size, double scale) {
  return writePng(renderImage(drawing, size, scale), file);
}

bool writePng(const QImage& image, const std::filesystem::path& file) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  // Encoding comes first, so an image that fails here leaves an existing file untouched.
  if (image.isNull() || !image.save(&buffer, "PNG")) return false;
  return platform::writeFileAtomically(file, std::string_view(png.constData(), png.size()));
}

void paintContactSheet(QPainter& painter, const QRectF& frame) {
  constexpr double kPadding = 30, kRowSpacing = 18;
  painter.fillRect(frame, Theme::ink());
  const auto rows = sheetRows();
  double height = 0;
  for (const auto& row : rows) height += row.size().height();
  // Row heights of 180, 128, 120 and 26 with three gaps of 18 make 508 points. In a frame 620 high
  // the first row then starts at 310 - 568 / 2 + 30 = 56.
  height += kRowSpacing * static_cast<double>(rows.size() - 1);
  // The stack with its padding is centred in the frame; each row is centred in the stack
  // and each cell centred vertically in its row.
  double y = frame.center().y() - (height + 2 * kPadding) / 2 + kPadding;
  for (const auto& row : rows) {
    const QSizeF rowSize = row.size();
    double x = frame.center().x() - rowSize.width() / 2;
    for (const auto& cell : row.cells) {
      // A cell of 18 points in a row 128 high sits (128 - 18) / 2 = 55 points below the row's top.
      const QRectF cellFrame(x, y + (rowSize.height() - cell.size.height()) / 2, cell.size.width(),
                             cell.size.height());
      // Saved around each cell so that a pen, font or transform set by one drawing does not reach
      // the next.
      painter.save();
      cell.draw(painter, cellFrame);
      painter.restore();
      x += cell.size.width() + row.spacing;
    }
    y += rowSize.height() + kRowSpacing;
  }
}

}  // namespace quillbay::ArtExporter
