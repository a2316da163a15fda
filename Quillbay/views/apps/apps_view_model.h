// The apps page brought to QML: the tiles the search text and the "Apple apps" switch leave
// (apps_rules.h), whether only the progress indicator shows, the first reading when the
// page appears with nothing listed, and choosing a tile (which opens the uninstall sheet).
// Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <QVariant>
#include <cstddef>
#include <vector>

#include "Quillbay/base/record_list.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/views/apps/apps_rules.h"
#include "Quillbay/views/minute_refresh.h"
#include "Quillbay/views/page_view_model.h"

namespace quillbay {

// One tile as QML draws it.
struct AppTileRow {
  QString path;  // the application's identity, and its icon's key
  QString name;
  QString size;
  QString lastUsed;  // "" when unknown
  bool stale = false;

  bool operator==(const AppTileRow&) const = default;
};

class AppsViewModel : public quillbay::PageViewModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
  Q_PROPERTY(bool showApple READ showApple WRITE setShowApple NOTIFY showAppleChanged)
  Q_PROPERTY(Face face READ face NOTIFY changed)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  // Said in place of the tiles when the reading found no application; "" otherwise.
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
  // The path of the application whose uninstall sheet is open; null when none.
  Q_PROPERTY(QVariant chosen READ chosen NOTIFY chosenChanged)
  // path, name, size, lastUsed, stale.
  Q_PROPERTY(quillbay::RecordListModel* tiles READ tilesList CONSTANT)

 public:
  // Loading: only the progress indicator, while the first reading runs with nothing listed.
  enum class Face { Loading, Tiles };
  Q_ENUM(Face)

  explicit AppsViewModel(QObject* parent = nullptr) : AppsViewModel(AppModel::forQml(), parent) {}
  explicit AppsViewModel(AppModel& model, QObject* parent = nullptr);

  Face face() const { return showProgress() ? Face::Loading : Face::Tiles; }
  QString query() const { return query_; }
  void setQuery(const QString& query);
  bool showApple() const { return showApple_; }
  void setShowApple(bool value);
  bool showProgress() const;
  QString subtitle() const { return appsSubtitle(anyFlatpak_); }
  QString emptyText() const;
  QVariant chosen() const;
  RecordListModel* tilesList() { return &tilesList_; }
  const std::vector<AppTileRow>& tiles() const { return tiles_; }

  // The page appeared: reads the applications when none are listed.
  Q_INVOKABLE void appeared();
  // Opens the uninstall sheet for the tile at `row`.
  Q_INVOKABLE void choose(int row);

 signals:
  void queryChanged();
  void showAppleChanged();
  void changed();
  void chosenChanged();

 private:
  AppsState& apps_;
  AppsWork& appsWork_;
  const ModelServices& services_;

  void rebuild();

  QString query_;
  bool showApple_ = false;
  bool anyFlatpak_ = false;           // some listed application is a Flatpak one
  std::vector<std::size_t> visible_;  // indices into the model's apps
  std::vector<AppTileRow> tiles_;
  RecordList<AppTileRow> tilesList_;
  // Its relative times follow the clock while the page is shown.
  MinuteRefresh minutes_{[this] { rebuild(); }};
};

}  // namespace quillbay
