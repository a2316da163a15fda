// The why button's view model and the popover content it shows. WhyPopoverModel holds what one
// popover draws (the harness fills one directly); WhyButtonModel is the button's state: on a
// press it takes the attribution from its row's source (or, for a row that names a finding
// item, from the model), opens, and asks the model for the processes that hold the path,
// keeping only the answer of the latest opening. Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "Quillbay/views/components/why_rules.h"
#include "Quillbay/views/page_view_model.h"

namespace quillbay {

class WhyPopoverModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString verdict READ verdict NOTIFY changed)
  Q_PROPERTY(QString verdictSymbol READ verdictSymbol NOTIFY changed)
  Q_PROPERTY(QColor verdictColor READ verdictColor NOTIFY changed)
  Q_PROPERTY(bool hasProject READ hasProject NOTIFY changed)
  Q_PROPERTY(QString project READ project NOTIFY changed)
  Q_PROPERTY(QStringList evidence READ evidence NOTIFY changed)
  Q_PROPERTY(bool showsDivider READ showsDivider NOTIFY changed)
  Q_PROPERTY(InUse inUse READ inUse NOTIFY changed)
  Q_PROPERTY(QString inUseText READ inUseText NOTIFY changed)
  Q_PROPERTY(QString inUseSymbol READ inUseSymbol NOTIFY changed)
  Q_PROPERTY(QStringList holderLines READ holderLines NOTIFY changed)

 public:
  // The in-use section: absent without a path, the lookup running, or its answer.
  enum InUse { Absent, Checking, Unused, Held };
  Q_ENUM(InUse)

  using QObject::QObject;

  const WhyPopoverContent& content() const { return content_; }
  void setContent(WhyPopoverContent content);

  QString title() const { return content_.title; }
  QString verdict() const { return content_.verdict; }
  QString verdictSymbol() const { return content_.verdictSymbol; }
  QColor verdictColor() const { return content_.verdictColor; }
  bool hasProject() const { return content_.project.has_value(); }
  QString project() const { return content_.project.value_or(QString()); }
  QStringList evidence() const;
  bool showsDivider() const { return content_.showsDivider; }
  InUse inUse() const;
  QString inUseText() const { return content_.inUseText; }
  QString inUseSymbol() const { return content_.inUseSymbol; }
  QStringList holderLines() const;

 signals:
  void changed();

 private:
  WhyPopoverContent content_;
};

class WhyButtonModel : public quillbay::PageViewModel {
  Q_OBJECT
  QML_ELEMENT
  // The list adapter whose row this is (a WhySource) and the row's key there.
  Q_PROPERTY(QObject* source READ source WRITE setSource NOTIFY sourceChanged)
  Q_PROPERTY(QString key READ key WRITE setKey NOTIFY sourceChanged)
  // Without a source: the finding item named by recipe and item id (the cleanup page's rows).
  Q_PROPERTY(QString recipe READ recipe WRITE setRecipe NOTIFY sourceChanged)
  Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY sourceChanged)
  // The item's path; "" for none (no in-use section, no lookup).
  Q_PROPERTY(QString path READ path WRITE setPath NOTIFY sourceChanged)
  Q_PROPERTY(bool open READ open NOTIFY openChanged)
  Q_PROPERTY(quillbay::WhyPopoverModel* popover READ popover CONSTANT)

 public:
  explicit WhyButtonModel(QObject* parent = nullptr) : WhyButtonModel(AppModel::forQml(), parent) {}
  explicit WhyButtonModel(AppModel& model, QObject* parent = nullptr);

  QObject* source() const { return source_; }
  void setSource(QObject* value);
  QString key() const { return key_; }
  void setKey(const QString& value);
  QString recipe() const { return recipe_; }
  void setRecipe(const QString& value);
  QString itemId() const { return itemId_; }
  void setItemId(const QString& value);
  QString path() const { return path_; }
  void setPath(const QString& value);
  bool open() const { return state_.open; }
  WhyPopoverModel* popover() { return &popover_; }
  const WhyButtonState& state() const { return state_; }

  // The press: computes the attribution, opens and starts the lookup. False (nothing opens)
  // when the row has no attribution to give.
  Q_INVOKABLE bool reveal();
  // The popover was dismissed.
  Q_INVOKABLE void close();

 signals:
  void sourceChanged();
  void openChanged();

 private:
  const SessionsLookup& sessionsLookup_;
  const ModelServices& services_;

  std::optional<Attribution> attribution() const;
  void show();

  QPointer<QObject> source_;
  QString key_;
  QString recipe_;
  QString itemId_;
  QString path_;
  WhyButtonState state_;
  WhyPopoverModel popover_;
};

}  // namespace quillbay
