// The three shortcuts as launch switches: "--intent disk-status" answers on standard output
// and, where a notification service runs, as a desktop notification, without a window, a
// model or the single-instance check; "--intent scan" and
// "--intent tidy-safe-items" drive the model as the window's commands do, in the running
// instance (handed over as a message) or in this one after launch. Main thread only.
#pragma once

#include <QDBusMessage>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace quillbay {

class AppModel;

namespace Intents {

inline constexpr char kDiskStatus[] = "disk-status";
inline constexpr char kScan[] = "scan";
inline constexpr char kTidySafeItems[] = "tidy-safe-items";

// The value after the first "--intent" among `arguments`; nothing when absent or last.
std::optional<QString> requested(const QStringList& arguments);

// The disk status dialog: the home volume's reading and the stored free-space timeline of
// the default data folder, one line. Reads the disk; any thread.
QString diskStatusDialog();

// The desktop notification of the disk status: org.freedesktop.Notifications' Notify call
// titled "Disk Status" with `dialog` as its body, the application's icon and desktop entry.
QDBusMessage diskStatusNotification(const QString& dialog);
// Sends `dialog` as that notification through `send` (a blocking call that says whether the
// service took it; by default the session bus, at most 2 s); false without a service.
using NotificationSender = std::function<bool(const QDBusMessage&)>;
bool notifyDiskStatus(const QString& dialog, const NotificationSender& send = {});

// "intent <name>" for a scan or tidy request among `arguments`, else nothing: the message a
// later launch hands to the running instance.
std::optional<QString> handOffMessage(const QStringList& arguments);

// Runs a shortcut on the model: "scan" selects the home section's page and starts the full
// scan (nothing while something runs); "tidy-safe-items" scans the leftovers first when
// there are no findings, looks at that part every 0.2 s until it no longer runs, then
// selects the home page and reviews the safe items. False for an unknown name.
bool perform(AppModel& model, const QString& name);

}  // namespace Intents
}  // namespace quillbay
