/*
 * Joins the app's shared state to the page: model signals lead to rebuild, which recreates the
 * artifact rows and folder rows and then emits changed. Most other properties are computed from
 * the model when read, so that one signal refreshes them as well. User actions go the other way,
 * into the selection, the settings or a scan, and the rows follow when the matching model signal
 * arrives. Of the page's own choices just the sort order is held here, which is why setSort calls
 * rebuild itself.
 */
#include "Quillbay/views/projects/projects_view_model.h"

#include <QFileDialog>

#include "Quillbay/base/qt_text.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/model/core_services.h"
#include "Quillbay/views/view_text.h"
#include "core/platform/paths.h"
#include "core/scan/item_labels.h"

namespace quillbay {

namespace {

// The strings are the role names QML delegates read, so renaming one means changing the QML too.
// The table is a function-local static, built on first use and shared by later pages.
const RecordRoles<ArtifactRowData>& artifactRowRoles() {
  static const RecordRoles<ArtifactRowData> roles{
      fieldRole("path", &ArtifactRowData::path),
      fieldRole("projectName", &ArtifactRowData::projectName),
      fieldRole("kindTitle", &ArtifactRowData::kindTitle),
      fieldRole("symbol", &ArtifactRowData::symbol),
      fieldRole("safe", &ArtifactRowData::safe),
      fieldRole("pathText", &ArtifactRowData::pathText),
      fieldRole("keptText", &ArtifactRowData::keptText),
      fieldRole("sizeText", &ArtifactRowData::sizeText),
      fieldRole("touchText", &ArtifactRowData::touchText),
      fieldRole("touchGreen", &ArtifactRowData::touchGreen),
      fieldRole("checked", &ArtifactRowData::checked),
      fieldRole("checkLabel", &ArtifactRowData::checkLabel),
      fieldRole("rebuild", &ArtifactRowData::rebuild),
      fieldRole("comesBack", &ArtifactRowData::comesBack),
  };
  return roles;
}

// The role is called "shownText" although the field is text; QML sees the role name.
const RecordRoles<RootRow>& rootRowRoles() {
  static const RecordRoles<RootRow> roles{
      fieldRole("path", &RootRow::path),
      fieldRole("shownText", &RootRow::text),
  };
  return roles;
}

// Qt's own dialog: the platform's can hang without a portal under a bare X server. Directory
// mode picks one folder per use.
std::optional<std::vector<std::string>> pickWithDialog() {
  QFileDialog dialog;
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  // exec runs its own event loop and returns when the dialog closes, so other events of the app
  // are still handled while the user chooses.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  std::vector<std::string> chosen;
  for (const auto& file : dialog.selectedFiles()) chosen.push_back(file.toStdString());
  return chosen;
}

// One picker for the whole process, built on first use. addFolder looks it up at each call, so a
// replacement also reaches pages that are already open.
FolderPicker& picker() {
  static FolderPicker current = pickWithDialog;
  return current;
}

}  // namespace

void ProjectsViewModel::setFolderPicker(FolderPicker value) {
  // An empty function brings the dialog back; storing it as it is would make the next addFolder
  // throw std::bad_function_call.
  picker() = value ? std::move(value) : FolderPicker(pickWithDialog);
}

// Holds references into the model, which must therefore outlive the page. The two list adapters
// read artifacts_ and roots_ through lambdas; those vectors are declared before the adapters and
// so are built before them and destroyed after them.
ProjectsViewModel::ProjectsViewModel(AppModel& model, QObject* parent)
    : PageViewModel(parent),
      scan_(model.scan()),
      clean_(model.clean()),
      settings_(model.settings()),
      review_(model.review()),
      scanRun_(model.scanRun()),
      services_(model.modelServices()),
      artifactsList_([this]() -> const std::vector<ArtifactRowData>& { return artifacts_; },
                     artifactRowRoles(), this),
      rootsList_([this]() -> const std::vector<RootRow>& { return roots_; }, rootRowRoles(), this) {
  auto update = [this] { rebuild(); };
  // Passing this as the context ends the connections when the page is destroyed, so no late signal
  // runs the lambda on a dead object.
  connect(&model.scan(), &ScanState::artifactsChanged, this, update);
  connect(&model.scan(), &ScanState::artifactPhaseChanged, this, update);
  connect(&model.clean(), &CleanState::artifactSelectionChanged, this, update);
  connect(&model.clean(), &CleanState::cleanPhaseChanged, this, update);
  connect(&model.settings(), &SettingsState::projectRootsChanged, this, update);
  rebuild();
  minutes_.setActive(true, false);
}

Date ProjectsViewModel::now() const {
  return clockNow(services_.core);
}

// Used for shortening the shown paths. face passes the platform's real home folder instead, so a
// differing display home changes texts but not the privacy wall decision.
std::string ProjectsViewModel::home() const {
  return displayHome().value_or(platform::homeFolder().string());
}

void ProjectsViewModel::rebuild() {
  const auto& artifacts = scan_.artifacts();
  const auto& selection = clean_.artifactSelection();
  // The time and home folder are read once per rebuild, so all rows are judged against the same
  // moment and two equally old projects can't differ in colour.
  Date at = now();
  auto shownHome = home();
  std::vector<ArtifactRowData> rows;
  for (auto index : sortedArtifacts(artifacts, sort_)) {
    const auto& artifact = artifacts[index];
    ArtifactRowData row;
    row.path = qtText(artifact.path);
    row.projectName = qtText(artifact.projectName());
    row.kindTitle = qtText(artifact.kind.title);
    row.symbol = qtText(artifact.kind.symbol);
    row.safe = artifact.kind.safety == Safety::safe;
    row.pathText = qtText(tildePath(artifact.path, shownHome));
    row.keptText = keptArchivesText(artifact.kept.size()).value_or(QString());
    row.sizeText = bytesText(artifact.bytes);
    auto touch = touchLine(artifact.projectTouched, at);
    row.touchText = touch.text;
    row.touchGreen = touch.green;
    row.checked = selection.count(artifact.path) > 0;
    row.checkLabel = artifactCheckLabel(artifact);
    row.rebuild = qtText(artifact.kind.rebuild);
    row.comesBack = comesBackWithText(artifact);
    rows.push_back(std::move(row));
  }
  assignList(artifactsList_, artifacts_, std::move(rows));
  std::vector<RootRow> roots;
  for (const auto& item : rootsMenuItems(settings_.projectRoots(), shownHome)) {
    roots.push_back({qtText(item.path), item.text});
  }
  assignList(rootsList_, roots_, std::move(roots));
  // Emitted after both lists are in place, so a handler that reads the page sees new rows together
  // with new totals.
  emit changed();
}

ProjectsViewModel::Face ProjectsViewModel::face() const {
  return projectsPageState(scan_.artifacts(), scanRunning(),
                           settings_.projectRoots(), platform::homeFolder().string());
}

// Each of the four text getters comes through here and works out the face again. While the list or
// the progress is showing, the result is the "Scan projects" texts.
ProjectsEmptyState ProjectsViewModel::empty() const {
  return projectsEmptyState(face() == Face::PrivacyWall);
}

QString ProjectsViewModel::scanLabel() const {
  return qtText(scan_.artifactPhase().label);
}

bool ProjectsViewModel::scanRunning() const {
  return scan_.artifactPhase().isRunning();
}

QString ProjectsViewModel::subtitle() const {
  return projectsSubtitle(scan_.artifacts());
}

// Takes the label text QML offers from sorts, such as "Least recently touched". Text that matches
// no label, or the order already in use, changes nothing and emits nothing.
void ProjectsViewModel::setSort(const QString& text) {
  for (auto sort : allProjectsSorts()) {
    if (label(sort) == text && sort != sort_) {
      sort_ = sort;
      rebuild();
      return;
    }
  }
}

QStringList ProjectsViewModel::sorts() const {
  QStringList list;
  for (auto sort : allProjectsSorts()) list << label(sort);
  return list;
}

// QML numbers are doubles, which hold whole byte counts exactly up to 2^53, about 9 petabytes.
double ProjectsViewModel::selectedBytes() const {
  return static_cast<double>(review_.selectedArtifactBytes());
}

QString ProjectsViewModel::selectedText() const {
  return selectedFoldersText(clean_.artifactSelection().size());
}

bool ProjectsViewModel::reviewEnabled() const {
  return reviewArtifactsEnabled(clean_.artifactSelection().size(), clean_.cleanPhase().isRunning());
}

void ProjectsViewModel::toggle(const QString& path) {
  auto selection = clean_.artifactSelection();
  auto key = path.toStdString();
  // erase returns how many entries it removed: 1 means the path was ticked and is now cleared, 0
  // means it wasn't and gets added. The work is done on a copy, then handed over as a whole.
  if (!selection.erase(key)) selection.insert(key);
  clean_.setArtifactSelection(std::move(selection));
}

// Reads the clock anew, so a project that turned stale since the last rebuild is included even if
// its row isn't green yet.
void ProjectsViewModel::selectStale() {
  clean_.setArtifactSelection(staleSelection(scan_.artifacts(), now()));
}

void ProjectsViewModel::rescan() {
  scanRun_.scanArtifacts();
}

void ProjectsViewModel::review() {
  // Checked again here because QML can call this whatever the button's state, for instance just
  // after a clean has started.
  if (reviewEnabled()) review_.reviewArtifacts();
}

void ProjectsViewModel::emptyActionTriggered() {
  if (face() == Face::Empty) scanRun_.scanArtifacts();
}

// The list is stored before the scan starts, so that the scan can find the changed folders in the
// settings.
void ProjectsViewModel::apply(const RootsEdit& edit) {
  if (edit.store) settings_.setProjectRoots(edit.roots);
  if (edit.rescan) scanRun_.scanArtifacts();
}

void ProjectsViewModel::removeRoot(const QString& path) {
  // The namespace is spelled out because inside the class removeRoot names this member, which
  // hides the free function.
  apply(quillbay::removeRoot(settings_.projectRoots(), path.toStdString()));
}

void ProjectsViewModel::addFolder() {
  // The first call fetches the current picker and the second runs it. A cancelled choice yields an
  // edit with both flags false, so apply does nothing.
  apply(addRoots(settings_.projectRoots(), picker()()));
}

}  // namespace quillbay
