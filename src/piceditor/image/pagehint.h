#pragma once
// A hint for large pixel stores that are about to be written for the first
// time: back them with large pages where the system offers them, so that
// writing tens of megabytes takes a few page faults instead of thousands.

#include <cstddef>

namespace dantrel {

// Advises the whole large pages inside [data, data + bytes); nothing for
// small stores or where the system has no such advice. The memory must not
// have been written yet for the hint to take effect.
void AdviseLargePages(void* data, size_t bytes);

}  // namespace dantrel
