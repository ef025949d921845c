// Flushing a directory after a rename into it, shared between the workers of a batch: an
// fsync of a directory makes every rename done into it before the fsync began durable, so
// workers that renamed while another's fsync of the same directory was running wait for
// the next one, and one fsync serves them all.
#pragma once

#include <string>

namespace qaw::tool {

// Returns once a flush of directory that began after the caller's rename has ended: 0, or
// the errno of that flush.
int syncDirectoryAfterRename(const std::string &directory);

}  // namespace qaw::tool
