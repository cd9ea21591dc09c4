/*
 * Asks the Linux kernel to back a large buffer with huge pages, and does nothing on other systems.
 */
#include "piceditor/image/pagehint.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace dantrel {

void AdviseLargePages(void* data, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
  // Two large pages' worth contains at least one whole aligned page, wherever the store begins.
  if (!data || bytes < 2 * kLargePage) return;
  // Begin rounds up and end rounds down, so neighbouring memory is not advised.
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kLargePage - 1) & ~(kLargePage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kLargePage - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace dantrel
