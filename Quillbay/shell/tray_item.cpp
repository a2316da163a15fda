#include "Quillbay/shell/tray_item.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QSystemTrayIcon>

#include "Quillbay/model/app_model.h"
#include "Quillbay/shell/desktop_window.h"
#include "Quillbay/theme/art_exporter.h"
#include "Quillbay/theme/fox_drawings.h"
#include "Quillbay/views/tray/tray_rules.h"

namespace quillbay {
namespace {

TrayItem* currentItem = nullptr;

// The curled fox asleep, 18 points at twice the pixels; the application icon when the
// drawing gives nothing.
QIcon trayIcon() {
  const CurledFox fox{0, 0, true};
  QImage image = ArtExporter::renderImage(
      [fox](QPainter& painter, const QRectF& frame) { fox.paint(painter, frame); }, {18, 18}, 2);
  if (image.isNull()) return ArtExporter::applicationIcon();
  image.setDevicePixelRatio(2);
  return QIcon(QPixmap::fromImage(image));
}

}  // namespace

TrayItem::TrayItem(AppModel& model, QQmlEngine& engine, QObject* parent)
    : QObject(parent), model_(model), engine_(engine) {
  // Made even without a tray host: the platform docks it whenever a host appears, at
  // launch or later, and again when the host restarts.
  icon_ = std::make_unique<QSystemTrayIcon>(trayIcon());
  connect(icon_.get(), &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
              activate();
            }
          });
  connect(&model.disk(), &DiskState::volumeChanged, this, [this] { refreshToolTip(); });
  connect(&model.settings(), &SettingsState::trayShowsFreeChanged, this,
          [this] { refreshToolTip(); });
  refreshToolTip();
  icon_->show();
  currentItem = this;
}

TrayItem::~TrayItem() {
  if (currentItem == this) currentItem = nullptr;
}

TrayItem* TrayItem::current() {
  // Without a tray host the item shows nowhere.
  return QSystemTrayIcon::isSystemTrayAvailable() ? currentItem : nullptr;
}

std::optional<QRect> TrayItem::geometry() const {
  if (!icon_) return std::nullopt;
  QRect area = icon_->geometry();
  if (area.isEmpty()) return std::nullopt;
  return area;
}

bool TrayItem::panelShown() const {
  return panel_ && panel_->isVisible();
}

void TrayItem::refreshToolTip() {
  if (!icon_) return;
  QString text = trayFreeText(model_.settings().trayShowsFree(), model_.disk().volume());
  icon_->setToolTip(text.isEmpty() ? QStringLiteral("Quillbay") : text);
}

void TrayItem::activate() {
  if (panelShown()) {
    panel_->hide();
    return;
  }
  showPanel();
}

void TrayItem::discardPanel(QQuickView* view) {
  if (panel_.get() != view) return;
  // Hidden from one of its own signals: it goes once they are through.
  panel_.release()->deleteLater();
}

void TrayItem::showPanel() {
  // Built for each opening, discarded as it closes: it keeps no focus or state between.
  if (!panel_) {
    auto view = std::make_unique<QQuickView>(&engine_, nullptr);
    view->setTitle(QStringLiteral("Quillbay Status"));
    view->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    view->setResizeMode(QQuickView::SizeViewToRootObject);
    view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Quillbay/qml/tray/TrayPanel.qml")));
    if (view->status() != QQuickView::Ready || !view->rootObject()) return;
    DesktopWindow::keepOnEveryWorkspace(*view);
    QQuickView* raw = view.get();
    connect(view->rootObject(), SIGNAL(finished()), raw, SLOT(hide()));
    // A click elsewhere closes the panel, as a menu-bar panel does.
    connect(raw, &QWindow::activeChanged, raw, [raw] {
      if (!raw->isActive()) raw->hide();
    });
    connect(raw, &QWindow::visibleChanged, this, [this, raw](bool visible) {
      if (!visible) discardPanel(raw);
    });
    panel_ = std::move(view);
  }
  const auto item = geometry();
  QScreen* screen = item ? QGuiApplication::screenAt(item->center()) : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QSizeF size(panel_->rootObject()->implicitWidth(), panel_->rootObject()->implicitHeight());
  std::optional<QRectF> itemRect;
  if (item) itemRect = QRectF(*item);
  panel_->setGeometry(
      trayPanelRect(size, itemRect, QRectF(screen->availableGeometry())).toAlignedRect());
  panel_->show();
  panel_->raise();
  panel_->requestActivate();
}

}  // namespace quillbay
