// What the status pill shows: work in progress, a finished result, an alert, the small
// resting pill, or nothing. A plain value; equal when the case and every payload value of
// that case are equal (a progress of none equals only none, NaN equals nothing).
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>
#include <string>

namespace quillbay {

struct PillActivity {
  Q_GADGET
  QML_ANONYMOUS
  Q_PROPERTY(Kind kind MEMBER kind)
  Q_PROPERTY(QString title READ qtTitle)
  Q_PROPERTY(QString detail READ qtDetail)
  // undefined: no known fraction
  Q_PROPERTY(QVariant progress READ qtProgress)
  Q_PROPERTY(qint64 bytes MEMBER bytes)
  Q_PROPERTY(bool verified MEMBER verified)

 public:
  enum class Kind { working, finished, alert, hidden, resting };
  Q_ENUM(Kind)

  Kind kind = Kind::hidden;
  std::string title;               // working, finished, alert
  std::string detail;              // working, alert
  std::optional<double> progress;  // working
  std::int64_t bytes = 0;          // finished
  bool verified = false;           // finished

  static PillActivity working(std::string title, std::string detail,
                              std::optional<double> progress) {
    return {Kind::working, std::move(title), std::move(detail), progress, 0, false};
  }
  static PillActivity finished(std::string title, std::int64_t bytes, bool verified) {
    return {Kind::finished, std::move(title), {}, std::nullopt, bytes, verified};
  }
  static PillActivity alert(std::string title, std::string detail) {
    return {Kind::alert, std::move(title), std::move(detail), std::nullopt, 0, false};
  }
  static PillActivity hidden() { return {}; }
  static PillActivity resting() { return {Kind::resting, {}, {}, std::nullopt, 0, false}; }

  QString qtTitle() const { return QString::fromStdString(title); }
  QString qtDetail() const { return QString::fromStdString(detail); }
  QVariant qtProgress() const { return progress ? QVariant(*progress) : QVariant(); }

  bool operator==(const PillActivity& other) const {
    if (kind != other.kind) return false;
    switch (kind) {
      case Kind::working:
        return title == other.title && detail == other.detail && progress == other.progress;
      case Kind::finished:
        return title == other.title && bytes == other.bytes && verified == other.verified;
      case Kind::alert:
        return title == other.title && detail == other.detail;
      case Kind::hidden:
      case Kind::resting:
        return true;
    }
    return false;
  }
};

}  // namespace quillbay
