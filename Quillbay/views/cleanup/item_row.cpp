#include "Quillbay/views/cleanup/item_row.h"

#include "Quillbay/views/relative_date.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {

ItemRowTexts itemRowTexts(const FindingItem& item, Date now) {
  ItemRowTexts texts;
  texts.label = QString::fromStdString(item.label);
  if (item.detail) texts.detail = QString::fromStdString(*item.detail);
  // Not clamped: an item dated in the future reads as the formatter words it.
  if (item.modified) texts.age = relativeDate(*item.modified, now);
  texts.size = QString::fromStdString(ByteFormat::string(item.bytes));
  texts.canReveal = item.url.has_value();
  return texts;
}

QString revealTitle() {
  // The file manager here is "Files", not Finder.
  return QStringLiteral("Show in Files");
}

}  // namespace quillbay
