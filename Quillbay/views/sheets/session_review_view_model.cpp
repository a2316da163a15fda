/*
 * Turns the model's session reviews into two lists and a set of header and footer values for QML.
 * reload() and focusOnAppear() fetch reviews_, current() picks the shown one with the help of
 * choice_, and rebuild() fills both lists and emits changed(), on which QML reads the getters
 * again. Choosing and ticking alter only choice_ and then call rebuild(), so they work on the
 * reviews already held. tidy(), quit() and done() alter no member here; they hand the request to
 * the model's objects.
 */
#include "Quillbay/views/sheets/session_review_view_model.h"

#include "Quillbay/base/qt_text.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/model/core_services.h"
#include "Quillbay/base/qt_text.h"
#include "Quillbay/views/ai/ai_rules.h"
#include "Quillbay/views/view_text.h"

namespace quillbay {

namespace {

// The strings are the role names QML reads, so they are a contract with the delegates: the field
// id goes out as sessionId. The table is a function static, built on the first call and shared by
// later instances.
const RecordRoles<SessionCardRow>& cardRoles() {
  static const RecordRoles<SessionCardRow> roles{
      fieldRole("sessionId", &SessionCardRow::id),
      fieldRole("projectName", &SessionCardRow::projectName),
      fieldRole("running", &SessionCardRow::running),
      fieldRole("toolLine", &SessionCardRow::toolLine),
      fieldRole("summary", &SessionCardRow::summary),
      fieldRole("selected", &SessionCardRow::selected),
  };
  return roles;
}

// Here the names part from the fields in two places: id is read as rowId and opacity as
// rowOpacity. Renaming a field is harmless to QML, renaming a string is not.
const RecordRoles<SessionDetailRow>& detailRoles() {
  static const RecordRoles<SessionDetailRow> roles{
      fieldRole("rowId", &SessionDetailRow::id),
      fieldRole("label", &SessionDetailRow::label),
      fieldRole("reason", &SessionDetailRow::reason),
      fieldRole("tickable", &SessionDetailRow::tickable),
      fieldRole("ticked", &SessionDetailRow::ticked),
      fieldRole("markSymbol", &SessionDetailRow::markSymbol),
      fieldRole("chipKind", &SessionDetailRow::chipKind),
      fieldRole("tileSymbol", &SessionDetailRow::tileSymbol),
      fieldRole("rowOpacity", &SessionDetailRow::opacity),
      fieldRole("bytesText", &SessionDetailRow::bytesText),
      fieldRole("bytesPrimary", &SessionDetailRow::bytesPrimary),
      fieldRole("itemWhy", &SessionDetailRow::itemWhy),
      fieldRole("processWhy", &SessionDetailRow::processWhy),
      fieldRole("path", &SessionDetailRow::path),
      fieldRole("quitTitle", &SessionDetailRow::quitTitle),
      fieldRole("quitMessage", &SessionDetailRow::quitMessage),
  };
  return roles;
}

}  // namespace

SessionReviewViewModel::SessionReviewViewModel(AppModel& model, QObject* parent)
    : PageViewModel(parent),
      sessions_(model.sessions()),
      sessionsWork_(model.sessionsWork()),
      sessionsLookup_(model.sessionsLookup()),
      services_(model.modelServices()),
      cardsList_([this]() -> const std::vector<SessionCardRow>& { return cards_; }, cardRoles(),
                 this),
      rowsList_([this]() -> const std::vector<SessionDetailRow>& { return rows_; }, detailRoles(),
                this) {
  // One handler serves all five signals, since a review draws on all of these sources. Passing
  // this as the context ends the connections together with the object.
  auto update = [this] { reload(); };
  connect(&model.scan(), &ScanState::findingsChanged, this, update);
  connect(&model.sessions(), &SessionsState::straysChanged, this, update);
  connect(&model.sessions(), &SessionsState::sessionsChanged, this, update);
  connect(&model.sessions(), &SessionsState::liveProcessesChanged, this, update);
  connect(&model.sessions(), &SessionsState::projectIndexChanged, this, update);
  // The signals only report later changes, so what the model already holds has to be fetched once
  // here.
  reload();
  minutes_.setActive(true, false);
}

Date SessionReviewViewModel::now() const {
  return clockNow(services_.core);
}

// Replacing reviews_ invalidates the pointers that current() and row() gave out before. choice_ is
// left as it is, so the choice and the ticks survive a change in the model, even for ids that are
// no longer among the reviews.
void SessionReviewViewModel::reload() {
  reviews_ = sessionsLookup_.sessionReviews();
  rebuild();
}

// The test asks whether there is an index, not whether it is nonzero, so the first review at index
// 0 counts as found. The pointer leads into reviews_ and must not be kept beyond the next fetch.
const SessionReview* SessionReviewViewModel::current() const {
  auto index = currentReview(reviews_, choice_.chosen);
  return index ? &reviews_[*index] : nullptr;
}

// Searches the shown review only; an id from another session's review gives null, as does having
// no review. toggle(), quit() and whyAttribution() rely on this to ignore stale ids from QML.
const SessionReview::Row* SessionReviewViewModel::row(const QString& rowId) const {
  const auto* review = current();
  if (!review) return nullptr;
  auto id = rowId.toStdString();
  for (const auto& entry : review->rows) {
    if (entry.id == id) return &entry;
  }
  return nullptr;
}

// Both lists are filled before changed() goes out, so a handler that reads them finds them in step
// with the getters. The cards get the id of the review really shown, which need not be the raw
// choice_.chosen. With no review the detail list is emptied rather than left with old rows.
void SessionReviewViewModel::rebuild() {
  const auto* shown = current();
  assignList(cardsList_, cards_,
             sessionCardRows(reviews_, shown ? std::optional(shown->id()) : std::nullopt, now()));
  assignList(rowsList_, rows_,
             shown ? sessionDetailRows(*shown, choice_.ticked) : std::vector<SessionDetailRow>{});
  emit changed();
}

QString SessionReviewViewModel::projectName() const {
  const auto* review = current();
  return review ? qtText(review->session.projectName()) : QString();
}

QString SessionReviewViewModel::chipText() const {
  const auto* review = current();
  return review ? sessionChip(review->session).text : QString();
}

QString SessionReviewViewModel::chipKind() const {
  const auto* review = current();
  return review ? sessionChip(review->session).kind : QString();
}

QString SessionReviewViewModel::timeLine() const {
  const auto* review = current();
  // The qualifier is needed: inside the class the plain name finds this member first and hides the
  // free function. The same holds for the other calls written with quillbay:: below.
  return review ? quillbay::timeLine(review->session, now()) : QString();
}

QString SessionReviewViewModel::inferredNote() const {
  const auto* review = current();
  return review ? quillbay::inferredNote(review->session).value_or(QString()) : QString();
}

double SessionReviewViewModel::total() const {
  const auto* review = current();
  // The byte count becomes a double because QML numbers are doubles; whole numbers stay exact up
  // to 2^53.
  return review ? static_cast<double>(tickedBytes(*review, choice_.ticked)) : 0;
}

QString SessionReviewViewModel::footerCaption() const {
  const auto* review = current();
  return review ? quillbay::footerCaption(*review) : QString();
}

bool SessionReviewViewModel::tidyEnabled() const {
  const auto* review = current();
  return review && quillbay::tidyEnabled(*review, choice_.ticked);
}

QVariant SessionReviewViewModel::chosen() const {
  // A null pointer value reaches QML as null, whereas an empty QVariant would arrive as undefined.
  if (!choice_.chosen) return QVariant::fromValue(nullptr);
  return qtText(*choice_.chosen);
}

// Both null and undefined from QML mean no choice. Unlike select(), this replaces the id alone and
// keeps the ticks.
void SessionReviewViewModel::setChosen(const QVariant& value) {
  std::optional<std::string> id;
  if (value.isValid() && !value.isNull()) id = value.toString().toStdString();
  // An unchanged value ends here without changed(), so a two-way binding cannot go round in
  // circles.
  if (id == choice_.chosen) return;
  choice_.chosen = std::move(id);
  rebuild();
}

QStringList SessionReviewViewModel::ticked() const {
  QStringList list;
  for (const auto& id : choice_.ticked) list << qtText(id);
  return list;
}

void SessionReviewViewModel::setTicked(const QStringList& value) {
  std::set<std::string> ids;
  // The set drops duplicates and order, so the same ids in another order compare equal below and
  // cause no rebuild.
  for (const auto& id : value) ids.insert(id.toStdString());
  if (ids == choice_.ticked) return;
  choice_.ticked = std::move(ids);
  rebuild();
}

void SessionReviewViewModel::focusOnAppear() {
  reviews_ = sessionsLookup_.sessionReviews();
  // Each showing is a new sheet: nothing chosen, nothing ticked.
  auto outcome = quillbay::focusOnAppear(reviews_, sessions_.sessionReviewFocus(), {});
  choice_ = std::move(outcome.choice);
  // Clearing the focus once it is used keeps it from deciding the next showing as well.
  if (outcome.clearFocus) sessions_.setSessionReviewFocus(std::nullopt);
  rebuild();
}

// The free select() supplies a whole new choice, ticks included. An id that is not among the
// reviews changes nothing.
void SessionReviewViewModel::select(const QString& sessionId) {
  auto id = sessionId.toStdString();
  for (const auto& review : reviews_) {
    if (review.id() == id) {
      choice_ = quillbay::select(review);
      rebuild();
      return;
    }
  }
}

void SessionReviewViewModel::toggle(const QString& rowId) {
  const auto* entry = row(rowId);
  if (!entry) return;
  // The ticks are moved out and the result assigned back, which avoids copying the set. entry
  // points into reviews_, so it is not affected by the move.
  choice_.ticked = quillbay::toggle(*entry, std::move(choice_.ticked));
  rebuild();
}

void SessionReviewViewModel::tidy() {
  const auto* review = current();
  // The condition is checked again here because QML can call this whatever state the button is in.
  if (!review || !quillbay::tidyEnabled(*review, choice_.ticked)) return;
  auto ids = tidyIDs(*review, choice_.ticked);
  sessionsWork_.tidySession(std::set<std::string>(ids.begin(), ids.end()));
}

void SessionReviewViewModel::quit(const QString& rowId) {
  const auto* entry = row(rowId);
  // Rows without a process are ignored, so a call for such a row does nothing.
  if (entry && entry->process) sessionsWork_.quit(*entry->process);
}

void SessionReviewViewModel::done() {
  sessions_.setShowSessionReview(false);
}

// Only the first colon splits the key, so row ids may hold colons themselves: "item:a:b" has its
// cut at 4 and looks up the row "a:b". A key without a colon, with another prefix, or naming a row
// that lacks the needed data gives nothing.
std::optional<Attribution> SessionReviewViewModel::whyAttribution(const QString& key) const {
  auto cut = key.indexOf(QLatin1Char(':'));
  if (cut < 0) return std::nullopt;
  const auto* entry = row(key.mid(cut + 1));
  if (!entry) return std::nullopt;
  if (key.startsWith(QStringLiteral("item:")) && entry->item && entry->recipe) {
    return sessionsLookup_.attribution(*entry->item, *entry->recipe);
  }
  if (key.startsWith(QStringLiteral("process:")) && entry->process) {
    return sessionsLookup_.attribution(*entry->process);
  }
  return std::nullopt;
}

}  // namespace quillbay
