/*
 * Keeps the font family source in one process-wide slot that starts empty; setting swaps it and
 * listing calls it afresh.
 */
#include "platform/fontfamilies.h"

#include <utility>

namespace platform {
namespace {

FontFamilySource& Source() {
  static FontFamilySource source;
  return source;
}

}  // namespace

FontFamilySource SetFontFamilySource(FontFamilySource source) {
  return std::exchange(Source(), std::move(source));
}

QStringList ScalableFontFamilies() { return Source() ? Source()() : QStringList(); }

}  // namespace platform
