// What a duplicate search finds: every copy of one content (DuplicateGroup) and each copy
// (DuplicateFile). Plain values; thread-safe to read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/dates.h"

namespace quillbay {

// One copy of a duplicated file.
struct DuplicateFile {
  std::string path;           // absolute, as the walk produced it: the root, then the path below it
  Date modified{};            // content modification time, whole seconds
  bool sharesBlocks = false;  // may share its data blocks with another file (a clone)
  // What the copy occupies on disk (st_blocks × 512) when known; a sparse copy gives back
  // only this, however long it is.
  std::optional<std::int64_t> allocated{};
  // Names the copy's data had when the walk saw it (st_nlink). The walk lists one name per
  // file, so any other name lies outside the copies and keeps the data on disk.
  std::uint64_t hardLinks = 1;

  bool operator==(const DuplicateFile&) const = default;

  // Whether removing this copy gives its blocks back: not a clone, no other name.
  bool freesSpace() const { return !sharesBlocks && hardLinks <= 1; }
};

// All copies of one content.
struct DuplicateGroup {
  std::string id;         // SHA-256 of the whole content, 64 lowercase hexadecimal digits
  std::int64_t size = 0;  // the length in bytes of every copy (holes included)
  std::vector<DuplicateFile> files;  // two or more, oldest first; ties keep the search's order

  bool operator==(const DuplicateGroup&) const = default;

  // The bytes freed by removing every copy but one. A clone, or a copy with another hard
  // link, frees nothing, and when every copy frees space one copy has to stay: three plain
  // copies of 10 MB give 20 MB, three copies of which one is a clone give 20 MB too, all
  // clones give 0. A copy frees its length, or what
  // it occupies on disk where that is less (a sparse file); the copy that stays is counted as
  // the one occupying the most, so no space is promised that won't come back.
  std::int64_t reclaimable() const;
  // True when at least one copy may share its blocks.
  bool hasClones() const;
  // The last path component of the first (oldest) copy; "" for a group without files.
  std::string displayName() const;
};

}  // namespace quillbay
