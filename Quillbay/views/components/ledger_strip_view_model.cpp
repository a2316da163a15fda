/*
 * Connects a disk's ledger and forecast to QML, with the shared rules doing the calculations.
 * Ledger changes pass through reload, which rebuilds widths and rows together; width and hover
 * changes are stored, and a repeated value is dropped without a signal. The texts are computed on
 * each read, whereas the segment widths are cached by layOut and must be refreshed whenever the
 * ledger or the strip width changes.
 */
#include "Quillbay/views/components/ledger_strip_view_model.h"

#include <algorithm>

#include "Quillbay/base/record_list.h"
#include "Quillbay/views/components/ledger_strip_rules.h"
#include "Quillbay/views/view_text.h"

namespace quillbay {

// The part list is both a member and a QObject child of this object. As a member it is destroyed
// first and leaves the child list, so the base class does not delete it again.
LedgerStripViewModel::LedgerStripViewModel(QObject* parent) : QObject(parent) {}

const DiskLedger* LedgerStripViewModel::ledger() const {
  // The pointer leads into the disk's own ledger, so fetch it again for each use instead of
  // storing it.
  return disk_ && disk_->ledger() ? &*disk_->ledger() : nullptr;
}

double LedgerStripViewModel::segmentWidth(std::size_t part) const {
  return part < widths_.size() ? widths_[part] : 3.0;
}

void LedgerStripViewModel::layOut() {
  if (!ledger()) {
    widths_.clear();
    freeWidth_ = std::max(0.0, width_);
    return;
  }
  const LedgerWidths widths = ledgerWidths(*ledger(), width_);
  widths_ = widths.parts;
  freeWidth_ = widths.free;
}

int LedgerPartList::rowCount(const QModelIndex& parent) const {
  // Returns the count announced by the last reset, not the live number of parts, since a view must
  // not see rows change without a signal.
  return parent.isValid() ? 0 : rowCount_;
}

QVariant LedgerPartList::data(const QModelIndex& index, int role) const {
  const DiskLedger* ledger = strip_.ledger();
  if (!ledger) return {};
  const auto& parts = ledger->parts;
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount_ ||
      static_cast<std::size_t>(index.row()) >= parts.size()) {
    return {};
  }
  const auto row = static_cast<std::size_t>(index.row());
  const DiskLedger::Part& part = parts[row];
  // Views may also ask for Qt's built-in roles; those match no case here and get an empty value.
  switch (static_cast<Role>(role)) {
    case Role::kind:
      return QString::fromUtf8(toString(part.kind));
    case Role::title:
      return QString::fromStdString(part.title);
    case Role::bytesText:
      return bytesText(part.bytes);
    case Role::detail:
      return QString::fromStdString(part.detail);
    case Role::color:
      return ledgerColor(part.kind);
    case Role::segmentWidth:
      return strip_.segmentWidth(row);
  }
  return {};
}

QHash<int, QByteArray> LedgerPartList::roleNames() const {
  // The names come from the Role enum, so renaming an enumerator also means changing the delegates
  // that use it.
  return roleNamesOf<Role>();
}

void LedgerStripViewModel::setDisk(DiskState* disk) {
  if (disk_ == disk) return;
  // Drops the old disk's connections, so its later signals cannot reset rows that now show another
  // disk.
  if (disk_) disk_->disconnect(this);
  disk_ = disk;
  if (disk_) {
    connect(disk_, &DiskState::ledgerChanged, this, &LedgerStripViewModel::reload);
    connect(disk_, &DiskState::forecastChanged, this, &LedgerStripViewModel::changed);
  }
  emit diskChanged();
  // Runs after disk_ is replaced, because reload reads the ledger through it.
  reload();
}

void LedgerStripViewModel::setStripWidth(double width) {
  if (width_ == width) return;
  width_ = width;
  // Must come before the signals, whose receivers read the new widths at once.
  layOut();
  if (parts_.rowCount_ > 0) {
    // The cast is needed because dataChanged takes roles as int and a scoped enum does not convert
    // by itself.
    emit parts_.dataChanged(parts_.index(0), parts_.index(parts_.rowCount_ - 1),
                            {static_cast<int>(LedgerPartList::Role::segmentWidth)});
  }
  emit changed();
}

void LedgerStripViewModel::reload() {
  parts_.beginResetModel();
  layOut();
  parts_.rowCount_ = ledger() ? static_cast<int>(ledger()->parts.size()) : 0;
  parts_.endResetModel();
  emit changed();
}

QString LedgerStripViewModel::hoveredKind() const {
  return hovered_ ? QString::fromUtf8(toString(*hovered_)) : QString();
}

void LedgerStripViewModel::setHoverFree(bool value) {
  if (hoverFree_ == value) return;
  hoverFree_ = value;
  emit changed();
}

void LedgerStripViewModel::hoverPart(const QString& kind, bool inside) {
  auto parsed = parseDiskLedgerKind(kind.toStdString());
  if (!parsed) return;
  auto next = ledgerHover(hovered_, *parsed, inside);
  // Leaving a part that is no longer hovered, or entering the same one again, ends here without a
  // signal.
  if (next == hovered_) return;
  hovered_ = next;
  emit changed();
}

bool LedgerStripViewModel::hasLedger() const {
  return disk_ && disk_->ledger().has_value();
}

QString LedgerStripViewModel::headline() const {
  return ledger() ? ledgerHeadline(*ledger()) : QString();
}

QString LedgerStripViewModel::purgeableText() const {
  // QML gets an empty string both without a ledger and when the amount is too small to mention.
  return ledger() ? ledgerPurgeableText(*ledger()).value_or(QString()) : QString();
}

QString LedgerStripViewModel::freeText() const {
  return bytesText(ledger() ? ledger()->free : 0);
}

double LedgerStripViewModel::freeWidth() const {
  return freeWidth_;
}

QString LedgerStripViewModel::forecastLine() const {
  // Past this point disk_ is known to be set, as ledger() returns nothing without it.
  if (!ledger()) return {};
  return quillbay::forecastLine(*ledger(), disk_->forecast(), hovered_, hoverFree_);
}

int LedgerStripViewModel::legendFirstRow() const {
  return static_cast<int>(ledgerLegendFirstRow(ledger() ? ledger()->parts.size() : 0));
}

}  // namespace quillbay
