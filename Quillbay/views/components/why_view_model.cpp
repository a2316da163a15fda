/*
 * Runs the why button from press to answer and hands the resulting content to the popover model
 * that QML reads. reveal finds the attribution, records it in state_, shows it and then starts the
 * lookup, whose callback shows again once the ticket is accepted. show rebuilds the whole content
 * from state_ and the current path, so both passes share one route.
 */
#include "Quillbay/views/components/why_view_model.h"

#include "Quillbay/model/app_model.h"
#include "Quillbay/model/core_services.h"
#include "Quillbay/views/components/why_rules.h"

namespace quillbay {

void WhyPopoverModel::setContent(WhyPopoverContent content) {
  // One changed signal serves every property, so equal content returns early and spares all the
  // bindings a new read.
  if (content == content_) return;
  content_ = std::move(content);
  emit changed();
}

QStringList WhyPopoverModel::evidence() const {
  QStringList list;
  for (const auto& line : content_.evidence) list << line;
  return list;
}

WhyPopoverModel::InUse WhyPopoverModel::inUse() const {
  switch (content_.inUse) {
    case WhyPopoverContent::InUse::none:
      return Absent;
    case WhyPopoverContent::InUse::checking:
      return Checking;
    case WhyPopoverContent::InUse::unused:
      return Unused;
    case WhyPopoverContent::InUse::held:
      // The held case leaves the switch for the return below it, so the function ends in a return
      // on every path.
      break;
  }
  return Held;
}

QStringList WhyPopoverModel::holderLines() const {
  QStringList list;
  for (const auto& line : content_.holderLines) list << line;
  return list;
}

WhyButtonModel::WhyButtonModel(AppModel& model, QObject* parent)
    : PageViewModel(parent),
      sessionsLookup_(model.sessionsLookup()),
      services_(model.modelServices()) {}

void WhyButtonModel::setSource(QObject* value) {
  // The setters only store inputs and signal a real change. An open popover is not rebuilt by
  // them; the values are read at the next reveal or show.
  if (source_ == value) return;
  source_ = value;
  emit sourceChanged();
}

void WhyButtonModel::setKey(const QString& value) {
  if (key_ == value) return;
  key_ = value;
  emit sourceChanged();
}

void WhyButtonModel::setRecipe(const QString& value) {
  if (recipe_ == value) return;
  recipe_ = value;
  emit sourceChanged();
}

void WhyButtonModel::setItemId(const QString& value) {
  if (itemId_ == value) return;
  itemId_ = value;
  emit sourceChanged();
}

void WhyButtonModel::setPath(const QString& value) {
  if (path_ == value) return;
  path_ = value;
  emit sourceChanged();
}

std::optional<Attribution> WhyButtonModel::attribution() const {
  // A source that is unset, destroyed (QPointer turns null) or not a WhySource falls through to
  // the recipe and item id. A WhySource that answers nothing is final, with no fallback.
  if (auto* source = dynamic_cast<const WhySource*>(source_.data())) {
    return source->whyAttribution(key_);
  }
  return sessionsLookup_.attribution(recipe_.toStdString(), itemId_.toStdString());
}

bool WhyButtonModel::reveal() {
  auto found = attribution();
  // Returning before state_ is touched leaves an earlier popover and its ticket as they were.
  if (!found) return false;
  bool hasPath = !path_.isEmpty();
  auto ticket = state_.reveal(std::move(*found), hasPath);
  // The content is set before openChanged, so whoever reacts to the opening already reads the new
  // attribution. The lookup starts last, when state_ can already accept its ticket.
  show();
  emit openChanged();
  if (ticket) {
    sessionsLookup_.holders(path_.toStdString(), this,
                            [this, ticket = *ticket](std::vector<Holder> answer) {
                              // A refused answer changes nothing, so the content is not rebuilt
                              // for it.
                              if (state_.answer(ticket, std::move(answer))) show();
                            });
  }
  return true;
}

void WhyButtonModel::close() {
  if (!state_.open) return;
  state_.close();
  emit openChanged();
}

void WhyButtonModel::show() {
  // Before the first press there is no attribution to explain, and the dereference below relies on
  // this check.
  if (!state_.shown) return;
  std::optional<std::string> path;
  if (!path_.isEmpty()) path = path_.toStdString();
  popover_.setContent(
      whyPopover(*state_.shown, path, state_.holders, clockNow(services_.core)));
}

}  // namespace quillbay
