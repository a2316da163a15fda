/*
 * Stores the duplicate search's state, emitting a signal when observed::assign returns true.
 * Replacing the groups leaves the ticks alone, so whoever sets a new list must also clear or prune
 * the selection.
 */
#include "Quillbay/model/duplicates_state.h"

#include "Quillbay/base/observed.h"

namespace quillbay {

void DuplicatesState::setDupPhase(Phase value) {
  if (observed::assign(dupPhase_, std::move(value))) emit dupPhaseChanged();
}

void DuplicatesState::setDuplicates(std::vector<DuplicateGroup> value) {
  if (observed::assign(duplicates_, std::move(value))) emit duplicatesChanged();
}

void DuplicatesState::setDupSelection(std::set<std::string> value) {
  if (observed::assign(dupSelection_, std::move(value))) emit dupSelectionChanged();
}

void DuplicatesState::setRestorable(std::vector<TrashLog::Record> value) {
  if (observed::assign(restorable_, std::move(value))) emit restorableChanged();
}

}  // namespace quillbay
