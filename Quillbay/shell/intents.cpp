#include "Quillbay/shell/intents.h"

#include <QDBusConnection>
#include <QFileInfo>
#include <QVariantMap>
#include <memory>

#include "Quillbay/model/app_model.h"
#include "Quillbay/base/scheduler.h"
#include "Quillbay/views/disk/disk_rules.h"
#include "core/disk/history_store.h"
#include "core/platform/clock.h"
#include "core/platform/paths.h"
#include "core/platform/volume_status.h"

namespace quillbay::Intents {
namespace {

constexpr double kScanLookSeconds = 0.2;

// The home section's page as the Go menu opens it: its last page, else the overview.
void selectHomePage(AppModel& model) {
  model.navigation().setSection(model.navigation().pageToOpen(SidebarSection::home));
}

// Looks at the scan phase every 0.2 s, also after the shortcut was given up on: a loop
// without a pause would hold the main thread.
void reviewWhenLeftoversDone(AppModel& model) {
  if (model.scan().scanPhase().isRunning()) {
    Scheduler::main().after(kScanLookSeconds, [&model] { reviewWhenLeftoversDone(model); });
    return;
  }
  selectHomePage(model);
  model.review().reviewSafeSelection();
}

}  // namespace

std::optional<QString> requested(const QStringList& arguments) {
  const auto at = arguments.indexOf(QStringLiteral("--intent"));
  if (at < 0 || at + 1 >= arguments.size()) return std::nullopt;
  return arguments[at + 1];
}

QString diskStatusDialog() {
  const auto volume = VolumeStatus::read(platform::homeFolder());
  std::optional<SpaceForecast> forecast;
  if (volume) {
    HistoryStore store;
    forecast = diskStatusForecast(store.freeSpaceHistory(), platform::systemClock().now());
  }
  return diskStatusText(volume, forecast).dialog;
}

QDBusMessage diskStatusNotification(const QString& dialog) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("quillbay")}};
  // app name, replaces id, icon, summary, body, actions, hints, timeout (-1: the server's)
  call << QStringLiteral("Quillbay") << 0u << QStringLiteral("quillbay")
       << QStringLiteral("Disk Status") << dialog << QStringList() << hints << -1;
  return call;
}

bool notifyDiskStatus(const QString& dialog, const NotificationSender& send) {
  const QDBusMessage call = diskStatusNotification(dialog);
  if (send) return send(call);
  // Only a session bus that runs: without its address the bus library would start one.
  const bool announced = !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!announced && (runtime.isEmpty() || !QFileInfo::exists(runtime + QStringLiteral("/bus")))) {
    return false;
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  constexpr int kReplyMs = 2000;
  return bus.call(call, QDBus::Block, kReplyMs).type() == QDBusMessage::ReplyMessage;
}

std::optional<QString> handOffMessage(const QStringList& arguments) {
  auto name = requested(arguments);
  if (!name || (*name != QLatin1String(kScan) && *name != QLatin1String(kTidySafeItems))) {
    return std::nullopt;
  }
  return QStringLiteral("intent ") + *name;
}

bool perform(AppModel& model, const QString& name) {
  if (name == QLatin1String(kScan)) {
    model.showMainWindow();
    selectHomePage(model);
    model.scanRun().startScan();
    return true;
  }
  if (name == QLatin1String(kTidySafeItems)) {
    model.showMainWindow();
    if (model.scan().findings().empty()) model.scanRun().scanCleanup();
    reviewWhenLeftoversDone(model);
    return true;
  }
  return false;
}

}  // namespace quillbay::Intents
