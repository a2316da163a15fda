/*
 * Feeds the ledger strip from a disk's ledger: single values for the texts and one list row per
 * part. A new disk or ledger runs reload, which resets the rows, while a new width only lays the
 * segments out again. The list holds no part data; it reads the ledger through the strip and keeps
 * just a row count. Each path ends in the changed signal, after the new state is in place.
 */
#include "Quillbay/views/components/ledger_strip_model.h"

#include <algorithm>

#include "Quillbay/views/components/ledger_layout.h"
#include "Quillbay/views/view_text.h"

namespace quillbay {

LedgerStripModel::LedgerStripModel(QObject* parent) : QObject(parent) {}

const DiskLedger* LedgerStripModel::ledger() const {
  return disk_ && disk_->ledger() ? &*disk_->ledger() : nullptr;
}

// Falls back to 3, the least width ledgerWidths gives a part, when the ledger has more parts than
// were last laid out.
double LedgerStripModel::segmentWidth(std::size_t part) const {
  return part < widths_.size() ? widths_[part] : 3.0;
}

void LedgerStripModel::layOut() {
  if (!ledger()) {
    widths_.clear();
    // Without a ledger the free segment fills the whole strip; a negative width counts as 0.
    freeWidth_ = std::max(0.0, width_);
    return;
  }
  const LedgerWidths widths = ledgerWidths(*ledger(), width_);
  widths_ = widths.parts;
  freeWidth_ = widths.free;
}

int LedgerPartList::rowCount(const QModelIndex& parent) const {
  // A flat list: a row has no children, so a valid parent gives 0.
  return parent.isValid() ? 0 : rowCount_;
}

QVariant LedgerPartList::data(const QModelIndex& index, int role) const {
  const DiskLedger* ledger = strip_.ledger();
  if (!ledger) return {};
  const auto& parts = ledger->parts;
  // Checked against the parts as well as the announced count, because the ledger is read live and
  // may have shrunk before reload has run.
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount_ ||
      static_cast<std::size_t>(index.row()) >= parts.size()) {
    return {};
  }
  const auto row = static_cast<std::size_t>(index.row());
  const DiskLedger::Part& part = parts[row];
  switch (role) {
    case KindRole:
      return QString::fromUtf8(toString(part.kind));
    case TitleRole:
      return QString::fromStdString(part.title);
    case BytesTextRole:
      return bytesText(part.bytes);
    case DetailRole:
      return QString::fromStdString(part.detail);
    case ColorRole:
      return ledgerColor(part.kind);
    case SegmentWidthRole:
      return strip_.segmentWidth(row);
  }
  return {};
}

QHash<int, QByteArray> LedgerPartList::roleNames() const {
  return {{KindRole, "kind"},     {TitleRole, "title"}, {BytesTextRole, "bytesText"},
          {DetailRole, "detail"}, {ColorRole, "color"}, {SegmentWidthRole, "segmentWidth"}};
}

void LedgerStripModel::setDisk(DiskState* disk) {
  if (disk_ == disk) return;
  if (disk_) disk_->disconnect(this);
  disk_ = disk;
  if (disk_) {
    connect(disk_, &DiskState::ledgerChanged, this, &LedgerStripModel::reload);
    // A forecast alters only the bottom line, so it is passed on without resetting the rows.
    connect(disk_, &DiskState::forecastChanged, this, &LedgerStripModel::changed);
  }
  emit diskChanged();
  reload();
}

void LedgerStripModel::setStripWidth(double width) {
  if (width_ == width) return;
  width_ = width;
  layOut();
  // An empty list has no first or last index to report. Naming the one role spares delegates from
  // rereading texts and colours.
  if (parts_.rowCount_ > 0) {
    emit parts_.dataChanged(parts_.index(0), parts_.index(parts_.rowCount_ - 1),
                            {LedgerPartList::SegmentWidthRole});
  }
  emit changed();
}

void LedgerStripModel::reload() {
  parts_.beginResetModel();
  // Widths and row count are both replaced inside the reset, so views never see new rows with the
  // old count.
  layOut();
  parts_.rowCount_ = ledger() ? static_cast<int>(ledger()->parts.size()) : 0;
  parts_.endResetModel();
  emit changed();
}

QString LedgerStripModel::hoveredKind() const {
  return hovered_ ? QString::fromUtf8(toString(*hovered_)) : QString();
}

void LedgerStripModel::setHoverFree(bool value) {
  if (hoverFree_ == value) return;
  hoverFree_ = value;
  emit changed();
}

void LedgerStripModel::hoverPart(const QString& kind, bool inside) {
  // A string that names no kind is ignored and leaves the hover as it was.
  auto parsed = parseDiskLedgerKind(kind.toStdString());
  if (!parsed) return;
  // If the pointer enters apps before the leave event of home arrives, that late event changes
  // nothing and apps stays hovered.
  auto next = ledgerHover(hovered_, *parsed, inside);
  if (next == hovered_) return;
  hovered_ = next;
  emit changed();
}

bool LedgerStripModel::hasLedger() const {
  return disk_ && disk_->ledger().has_value();
}

QString LedgerStripModel::headline() const {
  return ledger() ? ledgerHeadline(*ledger()) : QString();
}

QString LedgerStripModel::purgeableText() const {
  return ledger() ? ledgerPurgeableText(*ledger()).value_or(QString()) : QString();
}

QString LedgerStripModel::freeText() const {
  return bytesText(ledger() ? ledger()->free : 0);
}

double LedgerStripModel::freeWidth() const {
  return freeWidth_;
}

QString LedgerStripModel::forecastLine() const {
  // A ledger exists only with a disk, so this check also covers the use of disk_ below.
  if (!ledger()) return {};
  // Qualified, because the plain name would find this member function, which takes no arguments.
  return quillbay::forecastLine(*ledger(), disk_->forecast(), hovered_, hoverFree_);
}

int LedgerStripModel::legendFirstRow() const {
  return static_cast<int>(ledgerLegendFirstRow(ledger() ? ledger()->parts.size() : 0));
}

}  // namespace quillbay
