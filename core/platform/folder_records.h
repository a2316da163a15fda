// Reading an open folder's raw entry records (getdents64) into a reusable buffer, for the
// walks that size or scan many folders and cannot afford a name string per entry.
// Not thread-safe for one buffer; any number of buffers may be filled at once.
#pragma once

#include <cstddef>
#include <vector>

namespace quillbay::platform {

// Reads every record of the open folder `fd` into `records`, growing it as needed (the
// buffer is kept between calls so a walk allocates little). `used` is the number of bytes
// of records read; walk them by each record's d_reclen as `struct dirent64`. True when the
// folder was read to its end; false when a read failed part-way, `used` then covering what
// was read before the failure.
bool readFolderRecords(int fd, std::vector<char>& records, std::size_t& used);

}  // namespace quillbay::platform
