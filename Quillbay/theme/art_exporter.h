// A developer switch, "--render-art <folder>": for one launch the application renders its
// icon at every icon size, a contact sheet of the mascots and its sound effects into the
// folder, then quits. Nothing is shown and no model state is touched; failures are
// skipped without a message. Stateless functions; main thread only.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <filesystem>
#include <functional>
#include <optional>

namespace quillbay {
struct LaunchOptions;
}

namespace quillbay::ArtExporter {

// A drawing painted into a frame.
using Drawing = std::function<void(QPainter&, const QRectF&)>;

// The folder of "--render-art", made absolute against the working folder; nothing
// without one.
std::optional<std::filesystem::path> directory(const LaunchOptions& options);

// Exports into directory() and asks the application to quit (through the event loop, exit
// code 0); with no folder it returns at once and does nothing.
void run(const LaunchOptions& options);

// The export itself, without quitting: pip-sheet.png, icon-16.png … icon-1024.png and the
// sound effects. The folder is created when missing; files of the same names are replaced.
void exportTo(const std::filesystem::path& folder);

// Renders the drawing framed at `size` points, `scale` pixels per point, on a transparent
// background, and writes it as PNG to `file`. Returns false when nothing was written.
bool render(const Drawing& drawing, const std::filesystem::path& file, QSizeF size, double scale);
// The same picture as an image; a null image for an empty size.
QImage renderImage(const Drawing& drawing, QSizeF size, double scale);

// The application icon, size × size pixels, as exported (the fox tile with a margin).
QImage iconImage(int size);
// The application icon at the sizes window managers and panels ask for (16 to 256), the
// windows' icon.
QIcon applicationIcon();

// Encodes the image as PNG and writes it whole and atomically, replacing `file`. False when
// the image is empty or cannot be encoded, or the write failed.
bool writePng(const QImage& image, const std::filesystem::path& file);

// The contact sheet of the mascots: Pip poses, faces and icons, the fox set for comparison
// and the tray icon on dark and light bars, centred in the frame on the theme's ink.
void paintContactSheet(QPainter& painter, const QRectF& frame);

// The icon sizes, in the order they are written.
inline constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256, 512, 1024};

}  // namespace quillbay::ArtExporter
