// The ledger strip's view model, shared by the overview and the whole-disk page: takes the
// disk group (its ledger and forecast), the strip's width and the pointer's hover, and hands
// QML the header texts, one row per part (title, size, colour, segment width) and the
// bottom line, all from its rules. Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QAbstractListModel>
#include <QPointer>
#include <QString>
#include <optional>

#include "Quillbay/model/disk_state.h"

namespace quillbay {

class LedgerStripViewModel;

// The ledger's parts in order, with each segment's width.
class LedgerPartList : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the ledger strip's parts")

 public:
  // The roles, named as QML's delegates name them (roleNamesOf).
  enum class Role { kind = Qt::UserRole + 1, title, bytesText, detail, color, segmentWidth };
  Q_ENUM(Role)

  explicit LedgerPartList(const LedgerStripViewModel& strip, QObject* parent)
      : QAbstractListModel(parent), strip_(strip) {}
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  friend class LedgerStripViewModel;
  const LedgerStripViewModel& strip_;
  int rowCount_ = 0;
};

class LedgerStripViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT

  // Inputs.
  Q_PROPERTY(quillbay::DiskState* disk READ disk WRITE setDisk NOTIFY diskChanged)
  Q_PROPERTY(double stripWidth READ stripWidth WRITE setStripWidth NOTIFY changed)
  // The hovered part's kind ("" for none) and whether the pointer is over the free segment.
  Q_PROPERTY(QString hoveredKind READ hoveredKind NOTIFY changed)
  Q_PROPERTY(bool hoverFree READ hoverFree WRITE setHoverFree NOTIFY changed)

  // Outputs.
  Q_PROPERTY(bool hasLedger READ hasLedger NOTIFY changed)
  Q_PROPERTY(QString headline READ headline NOTIFY changed)
  Q_PROPERTY(QString purgeableText READ purgeableText NOTIFY changed)  // "" for none
  Q_PROPERTY(QString freeText READ freeText NOTIFY changed)
  Q_PROPERTY(double freeWidth READ freeWidth NOTIFY changed)
  Q_PROPERTY(QString forecastLine READ forecastLine NOTIFY changed)
  Q_PROPERTY(int legendFirstRow READ legendFirstRow NOTIFY changed)
  Q_PROPERTY(quillbay::LedgerPartList* parts READ parts CONSTANT)

 public:
  explicit LedgerStripViewModel(QObject* parent = nullptr);

  LedgerPartList* parts() { return &parts_; }

  DiskState* disk() const { return disk_; }
  void setDisk(DiskState* disk);
  double stripWidth() const { return width_; }
  void setStripWidth(double width);
  QString hoveredKind() const;
  bool hoverFree() const { return hoverFree_; }
  void setHoverFree(bool value);

  // The pointer entered (or left) the segment or legend item of a kind. Leaving clears the
  // hover only while it still names that kind, so moving straight from one part onto the
  // next never clears the new one, whatever order the events come in.
  Q_INVOKABLE void hoverPart(const QString& kind, bool inside);

  bool hasLedger() const;
  QString headline() const;
  QString purgeableText() const;
  QString freeText() const;
  double freeWidth() const;
  QString forecastLine() const;
  int legendFirstRow() const;

  // None while the disk group holds no ledger.
  const DiskLedger* ledger() const;
  double segmentWidth(std::size_t part) const;

 signals:
  void diskChanged();
  void changed();

 private:
  void reload();
  void layOut();

  QPointer<DiskState> disk_;
  double width_ = 0;
  std::optional<DiskLedger::Kind> hovered_;
  bool hoverFree_ = false;
  std::vector<double> widths_;
  double freeWidth_ = 0;
  LedgerPartList parts_{*this, this};
};

}  // namespace quillbay
