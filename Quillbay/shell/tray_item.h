// The tray item: the curled fox in the system tray with the free space as its tool tip
// when the user asked for it, and, on activation, the status panel (qml/tray/
// TrayPanel.qml) in a frameless window beside the item, else in the top-right corner;
// the panel is made for each opening and discarded when it closes.
// The item lives from launch to exit and docks whenever a tray host is there: without one
// nothing shows and nothing fails; window, pill and File › Quit remain. Main thread only.
#pragma once

#include <QObject>
#include <QRect>
#include <memory>
#include <optional>

class QQmlEngine;
class QQuickView;
class QSystemTrayIcon;

namespace quillbay {

class AppModel;

class TrayItem : public QObject {
  Q_OBJECT
 public:
  TrayItem(AppModel& model, QQmlEngine& engine, QObject* parent = nullptr);
  ~TrayItem() override;

  // The process's item once the launch made it, while a tray host shows it; else nullptr.
  static TrayItem* current();

  // Where the tray reports the item, when it does.
  std::optional<QRect> geometry() const;
  // Opens the panel, or closes it when it is open (a click on the item).
  void activate();
  bool panelShown() const;

 private:
  void refreshToolTip();
  void showPanel();
  void discardPanel(QQuickView* view);

  AppModel& model_;
  QQmlEngine& engine_;
  std::unique_ptr<QSystemTrayIcon> icon_;
  std::unique_ptr<QQuickView> panel_;
};

}  // namespace quillbay
