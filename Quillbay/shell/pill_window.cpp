#include "Quillbay/shell/pill_window.h"

#include <QQuickView>
#include <QRegion>
#include <QSurfaceFormat>
#include <QUrl>

#include "Quillbay/shell/desktop_window.h"
#include "Quillbay/views/pill/pill_view_model.h"

namespace quillbay::PillWindow {

std::unique_ptr<QQuickView> make(QQmlEngine& engine, PillViewModel& viewModel) {
  auto window = std::make_unique<QQuickView>(&engine, nullptr);
  window->setObjectName(QStringLiteral("pill"));
  window->setTitle(QStringLiteral("Quillbay Pill"));
  // A tool window counts as the harness's panel; it floats above the others and is never
  // given the focus, so the frontmost application keeps it.
  window->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
  QSurfaceFormat format = window->format();
  format.setAlphaBufferSize(8);
  window->setFormat(format);
  window->setColor(Qt::transparent);
  window->setResizeMode(QQuickView::SizeRootObjectToView);
  window->setInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue(&viewModel)}});
  window->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Quillbay/qml/pill/PillView.qml")));
  if (window->status() != QQuickView::Ready || !window->rootObject()) return nullptr;
  DesktopWindow::keepOnEveryWorkspace(*window);
  return window;
}

void setMask(QQuickView& window, const QRectF& rect) {
  setShape(window, rect.isEmpty() ? QRegion() : QRegion(rect.toAlignedRect()));
}

void setShape(QQuickView& window, const QRegion& shape) {
  // One pixel is the least a mask can hold; an empty region would mean no mask at all.
  const QRegion area = shape.isEmpty() ? QRegion(0, 0, 1, 1) : shape;
  if (window.mask() != area) window.setMask(area);
}

}  // namespace quillbay::PillWindow
