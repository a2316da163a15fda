// The model's types as QML names them. The model floor is a library of its own, outside the
// QML module, so the module registers the model's QML-facing types here: the groups of
// "App", its activity log and record lists (uncreatable: QML reads them as App's
// properties), the pill's activity (a value without a name) and the "Sound" singleton.
#pragma once

#include <QtQml/qqml.h>

#include "Quillbay/base/record_list.h"
#include "Quillbay/model/activity_log.h"
#include "Quillbay/model/apps_state.h"
#include "Quillbay/model/clean_state.h"
#include "Quillbay/model/disk_state.h"
#include "Quillbay/model/duplicates_state.h"
#include "Quillbay/model/navigation_state.h"
#include "Quillbay/model/pill_activity.h"
#include "Quillbay/model/pill_state.h"
#include "Quillbay/model/plans_state.h"
#include "Quillbay/model/protection_state.h"
#include "Quillbay/model/scan_state.h"
#include "Quillbay/model/sessions_state.h"
#include "Quillbay/model/settings_state.h"
#include "Quillbay/theme/sound_fx.h"

namespace quillbay {

struct AppsStateQml {
  Q_GADGET
  QML_FOREIGN(quillbay::AppsState)
  QML_NAMED_ELEMENT(AppsState)
  QML_UNCREATABLE("a group of the App model")
};

struct CleanStateQml {
  Q_GADGET
  QML_FOREIGN(quillbay::CleanState)
  QML_NAMED_ELEMENT(CleanState)
  QML_UNCREATABLE("a group of the App model")
};

struct DiskStateQml {
  Q_GADGET
  QML_FOREIGN(quillbay::DiskState)
  QML_NAMED_ELEMENT(DiskState)
  QML_UNCREATABLE("a group of the App model")
};

struct DuplicatesStateQml {
  Q_GADGET
  QML_FOREIGN(quillbay::DuplicatesState)
  QML_NAMED_ELEMENT(DuplicatesState)
  QML_UNCREATABLE("a group of the App model")
};

struct NavigationStateQml {
  Q_GADGET
  QML_FOREIGN(quillbay::NavigationState)
  QML_NAMED_ELEMENT(NavigationState)
  QML_UNCREATABLE("a group of the App model")
};

struct PillStateQml {
  Q_GADGET
  QML_FOREIGN(quillbay::PillState)
  QML_NAMED_ELEMENT(PillState)
  QML_UNCREATABLE("a group of the App model")
};

struct PlansStateQml {
  Q_GADGET
  QML_FOREIGN(quillbay::PlansState)
  QML_NAMED_ELEMENT(PlansState)
  QML_UNCREATABLE("a group of the App model")
};

struct ProtectionStateQml {
  Q_GADGET
  QML_FOREIGN(quillbay::ProtectionState)
  QML_NAMED_ELEMENT(ProtectionState)
  QML_UNCREATABLE("a group of the App model")
};

struct ScanStateQml {
  Q_GADGET
  QML_FOREIGN(quillbay::ScanState)
  QML_NAMED_ELEMENT(ScanState)
  QML_UNCREATABLE("a group of the App model")
};

struct SessionsStateQml {
  Q_GADGET
  QML_FOREIGN(quillbay::SessionsState)
  QML_NAMED_ELEMENT(SessionsState)
  QML_UNCREATABLE("a group of the App model")
};

struct SettingsStateQml {
  Q_GADGET
  QML_FOREIGN(quillbay::SettingsState)
  QML_NAMED_ELEMENT(SettingsState)
  QML_UNCREATABLE("a group of the App model")
};

struct ActivityLogQml {
  Q_GADGET
  QML_FOREIGN(quillbay::ActivityLog)
  QML_NAMED_ELEMENT(ActivityLog)
  QML_UNCREATABLE("the App model's activity log")
};

struct RecordListModelQml {
  Q_GADGET
  QML_FOREIGN(quillbay::RecordListModel)
  QML_NAMED_ELEMENT(RecordListModel)
  QML_UNCREATABLE("a list of the App model")
};

struct PillActivityQml {
  Q_GADGET
  QML_FOREIGN(quillbay::PillActivity)
  QML_ANONYMOUS
};

struct SoundQmlSingleton {
  Q_GADGET
  QML_FOREIGN(quillbay::SoundQml)
  QML_NAMED_ELEMENT(Sound)
  QML_SINGLETON
};

}  // namespace quillbay
