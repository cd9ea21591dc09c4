#include "platform/fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace platform {

QStringList ScalableFontFamilies() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return {};
  // The font database also lists the generic families, which stand for
  // whatever the system's font configuration picks and name no installed font.
  static const QStringList kGeneric = {QStringLiteral("Serif"), QStringLiteral("Sans Serif"),
                                       QStringLiteral("Monospace")};
  QStringList result;
  const QStringList families = QFontDatabase::families();
  for (const QString& family : families) {
    if (kGeneric.contains(family)) continue;
    if (QFontDatabase::isSmoothlyScalable(family)) result.append(family);
  }
  return result;
}

}  // namespace platform
