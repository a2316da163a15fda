/*
 * Gathers readable text from the live item tree by property name, so it needs no knowledge of the
 * item types. walk() goes depth first and hands each candidate to addText(), which normalises it
 * and drops repeats. The list keeps the order and the set tells what was already seen, so both are
 * filled together.
 */
#include "Quillbay/harness/shot_texts.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QVariant>
#include <QWindow>
#include <string>

#include "core/platform/atomic_file.h"

namespace quillbay::ShotTexts {

namespace {

// Attached objects (ToolTip, Accessible) are plain QObject children of their item.
constexpr const char* kToolTipClass = "QQuickToolTipAttached";
constexpr const char* kAccessibleClass = "QQuickAccessibleAttached";

void addText(QStringList& texts, QSet<QString>& seen, const QVariant& value) {
  // An item without the property gives an invalid value, which ends here as well.
  if (value.typeId() != QMetaType::QString) return;
  QString text = value.toString();
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  text.replace(QChar::LineSeparator, QLatin1Char(' '));
  text.replace(QChar::ParagraphSeparator, QLatin1Char(' '));
  // Icon glyphs are private-use characters of the symbol font: no words to read.
  text.removeIf([](QChar c) { return c.category() == QChar::Other_PrivateUse; });
  // Trimmed once the glyphs are gone: an icon followed by " Clean" gives "Clean", and an icon
  // alone gives nothing.
  text = text.trimmed();
  if (text.isEmpty() || seen.contains(text)) return;
  seen.insert(text);
  texts.append(text);
}

void walk(QQuickItem* item, QStringList& texts, QSet<QString>& seen) {
  // Ends the whole branch, so the children of a fully transparent item are left out even if their
  // own opacity is 1.
  if (!item || !item->isVisible() || item->opacity() <= 0.0) return;
  addText(texts, seen, item->property("text"));
  for (QObject* child : item->children()) {
    // Items are left to childItems() below, which follows the visual tree; visiting them here too
    // would walk many twice.
    if (qobject_cast<QQuickItem*>(child)) continue;
    const char* name = child->metaObject()->className();
    if (qstrcmp(name, kToolTipClass) == 0) {
      addText(texts, seen, child->property("text"));
    } else if (qstrcmp(name, kAccessibleClass) == 0) {
      addText(texts, seen, child->property("name"));
      addText(texts, seen, child->property("description"));
    }
  }
  for (QQuickItem* child : item->childItems()) walk(child, texts, seen);
}

}  // namespace

QStringList collect(QQuickItem* root) {
  QStringList texts;
  QSet<QString> seen;
  walk(root, texts, seen);
  return texts;
}

void write(const std::filesystem::path& folder, std::string_view shot) {
  QStringList texts;
  // Shared by all windows: a text shown in two of them is written once, at its first place.
  QSet<QString> seen;
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    auto* quick = qobject_cast<QQuickWindow*>(window);
    if (!quick || !quick->isVisible() || !quick->contentItem()) continue;
    addText(texts, seen, QVariant(quick->title()));
    walk(quick->contentItem(), texts, seen);
  }
  std::string content = texts.join(QLatin1Char('\n')).toStdString();
  if (!content.empty()) content += '\n';
  platform::writeFileAtomically(folder / (std::string(shot) + ".txt"), content);
}

}  // namespace quillbay::ShotTexts
