// The QML singleton "Views": small pure lookups the main window's QML draws with, so that
// colour tables live in C++ and stay testable. Stateless; main thread.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>

namespace quillbay {

class ViewHelper : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // The page's two tint stops as a list of two colours; an unknown page gives an empty list.
  Q_INVOKABLE QVariantList tint(const QString& pageName) const;
  // The tint of the section's first page; an unknown section gives an empty list.
  Q_INVOKABLE QVariantList sectionTint(const QString& sectionName) const;

  // The sidebar row's symbol name and title; "" for an unknown section.
  Q_INVOKABLE QString sectionSymbol(const QString& sectionName) const;
  Q_INVOKABLE QString sectionTitle(const QString& sectionName) const;

  // The name of the home folder's volume, which the disk meter shows (volume_label.h).
  Q_INVOKABLE QString homeVolumeLabel() const;

  // Registers the singleton as "Views" in the Quillbay 1.0 module.
  static void registerType();
};

}  // namespace quillbay
