/*
 * Holds the process-wide edition in one atomic value, which is Pro until the setter stores
 * another.
 */
#include "util/edition.h"

#include <atomic>

namespace edition_detail {
std::atomic<Edition> gEdition{Edition::Pro};
}  // namespace edition_detail

Edition CurrentEdition() { return edition_detail::gEdition.load(std::memory_order_relaxed); }

void SetCurrentEdition(Edition edition) {
  edition_detail::gEdition.store(edition, std::memory_order_relaxed);
}
