// The pill's view model: the pill rules' texts, sizes and buttons over the model's groups, and the
// expansion and screen measurement its controller hands in. QML binds to it and calls its actions;
// it recomputes on every change of what the pill reads. Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>
#include <vector>

#include "Quillbay/base/record_list.h"
#include "Quillbay/views/minute_refresh.h"
#include "Quillbay/views/page_view_model.h"
#include "Quillbay/views/pill/pill_rules.h"

namespace quillbay {

class PillViewModel : public quillbay::PageViewModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the pill's controller")
  Q_PROPERTY(Face face READ face NOTIFY changed)
  Q_PROPERTY(bool expanded READ expanded NOTIFY expandedChanged)
  Q_PROPERTY(double bandHeight READ bandHeight NOTIFY geometryChanged)
  Q_PROPERTY(double contentWidth READ contentWidth NOTIFY changed)
  Q_PROPERTY(double collapsedWidth READ collapsedWidth NOTIFY changed)
  Q_PROPERTY(double expandedWidth READ expandedWidth NOTIFY geometryChanged)
  Q_PROPERTY(double expandedHeight READ expandedHeight NOTIFY geometryChanged)
  Q_PROPERTY(QString trailingText READ trailingText NOTIFY changed)
  Q_PROPERTY(Tone trailingTone READ trailingTone NOTIFY changed)
  Q_PROPERTY(QString headline READ headline NOTIFY changed)
  Q_PROPERTY(QString headerBytes READ headerBytes NOTIFY changed)
  Q_PROPERTY(QString restingLine READ restingLine NOTIFY changed)
  // The ring's arc (max(p, 0.04)); undefined while working without a fraction (spinner).
  Q_PROPERTY(QVariant ringFraction READ ringFraction NOTIFY changed)
  Q_PROPERTY(double progressValue READ progressValue NOTIFY changed)
  Q_PROPERTY(double progressOpacity READ progressOpacity NOTIFY changed)
  Q_PROPERTY(int recentCount READ recentCount NOTIFY changed)
  // The activity log's lines, newest first (none before the model started).
  Q_PROPERTY(quillbay::RecordListModel* entries READ entries NOTIFY changed)
  // The action row: title, primary, act (PillButton::Action as a number).
  Q_PROPERTY(quillbay::RecordListModel* buttons READ buttons CONSTANT)
  // The spring every opening, closing and change of the pill moves with: a response of
  // 0.32 s, 1.5 s with "--slowmo".
  Q_PROPERTY(double springResponse READ springResponse CONSTANT)

 public:
  // In the order of PillActivity::Kind.
  enum Face { Working, Finished, Alert, Hidden, Resting };
  Q_ENUM(Face)
  enum Tone { ToneWorking, ToneMint, ToneAmber, ToneResting };
  Q_ENUM(Tone)
  enum Action { Tidy, Scan, Open, Dismiss };
  Q_ENUM(Action)

  // `slowmo` for a run launched with "--slowmo".
  explicit PillViewModel(AppModel& model, bool slowmo = false, QObject* parent = nullptr);

  Face face() const { return static_cast<Face>(state_.activity.kind); }
  bool expanded() const { return expanded_; }
  double bandHeight() const { return geometry_.bandHeight; }
  double contentWidth() const;
  double collapsedWidth() const;
  double expandedWidth() const;
  double expandedHeight() const;
  QString trailingText() const;
  Tone trailingTone() const;
  QString headline() const;
  QString headerBytes() const;
  QString restingLine() const;
  QVariant ringFraction() const;
  double progressValue() const;
  double progressOpacity() const;
  int recentCount() const;
  RecordListModel* entries() const;
  RecordListModel* buttons() { return &buttonList_; }
  double springResponse() const;

  // Set by the controller.
  void setGeometry(const PillGeometry& geometry);
  void setExpanded(bool expanded);
  // While the pill is on screen its relative times ("last scan 5 min ago") refresh every
  // minute.
  void setShown(bool shown) { minutes_.setActive(shown); }
  bool shown() const { return minutes_.active(); }

  // A tap on the pill outside its buttons; the controller flips the expansion.
  Q_INVOKABLE void toggleExpanded() { emit toggleRequested(); }
  // A button of the action row by its action.
  Q_INVOKABLE void trigger(int action);
  // An activity line's symbol name and its time of day ("14:05").
  Q_INVOKABLE QString entrySymbol(int kind) const;
  Q_INVOKABLE QString entryTime(const QDateTime& date) const;

 signals:
  void changed();
  void expandedChanged();
  void geometryChanged();
  void toggleRequested();

 private:
  DiskState& disk_;
  ScanState& scan_;
  PillState& pill_;
  CleanReview& review_;
  ScanRun& scanRun_;
  Pill& pillOps_;
  const ModelServices& services_;
  AppModel& app_;

  void refresh();

  PillViewState state_;
  PillGeometry geometry_;
  bool expanded_ = false;
  bool slowmo_ = false;
  std::vector<PillButton> buttons_;
  RecordList<PillButton> buttonList_;
  MinuteRefresh minutes_{[this] { refresh(); }};
};

}  // namespace quillbay
