// The sidebar's rules: what its rows and its disk meter show, worked out from the model so
// the QML only draws: the trailing badge of each section row and the meter's numbers and
// colour. Pure functions; main thread (the badges read the model).
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <optional>
#include <string>

#include "Quillbay/model/page.h"
#include "core/platform/volume_status.h"

namespace quillbay {

class AppModel;

// The badge's kinds, declared once: the rules decide them and QML reads them by the rows'
// name (SidebarModel.Spinner).
namespace SidebarBadges {
Q_NAMESPACE

enum class Kind { NoBadge, Spinner, Size, Growth, Count };
Q_ENUM_NS(Kind)

}  // namespace SidebarBadges

struct SidebarBadge {
  using Kind = SidebarBadges::Kind;
  Kind kind = Kind::NoBadge;
  std::string text;  // the formatted size, signed growth or count; empty for none/spinner

  bool operator==(const SidebarBadge&) const = default;
};

// Whether the section's own background work runs (home: never).
bool sectionIsWorking(const AppModel& model, SidebarSection section);
// The row's badge: a spinner while the section works, else the section's figure or none.
SidebarBadge sidebarBadge(const AppModel& model, SidebarSection section);

struct DiskMeterState {
  Q_GADGET
  QML_ANONYMOUS
  Q_PROPERTY(bool visible MEMBER visible)
  Q_PROPERTY(double fraction MEMBER fraction)
  Q_PROPERTY(QString percentText READ percentText)
  Q_PROPERTY(bool caution MEMBER caution)
  Q_PROPERTY(QString freeText READ qtFreeText)

 public:
  bool visible = false;   // false: no reading, the meter takes no space
  double fraction = 0;    // used share of the disk, 0…1
  long long percent = 0;  // fraction × 100 rounded half away from zero
  bool caution = false;   // fraction above 0.9
  std::string freeText;   // ByteFormat of the free bytes

  QString percentText() const { return QString::number(percent) + QLatin1Char('%'); }
  QString qtFreeText() const { return QString::fromStdString(freeText); }

  bool operator==(const DiskMeterState&) const = default;
};

// Nothing when there is no reading.
std::optional<DiskMeterState> diskMeterState(const std::optional<VolumeStatus>& volume);

}  // namespace quillbay
