#include "platform/fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

#include "platform/fontfamilies.h"

namespace platform {

QStringList SystemScalableFontFamilies() {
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

void InstallSystemFontFamilies() { SetFontFamilySource(&SystemScalableFontFamilies); }

void InstallFontSubstitutes() {
  // A substitute applies only when the named face is not installed itself.
  static const struct {
    const char* face;
    const char* substitute;
  } kSubstitutes[] = {
      {"Arial", "Liberation Sans"},
      {"MS Shell Dlg", "Liberation Sans"},
      {"MS Shell Dlg 2", "Liberation Sans"},
      {"Microsoft Sans Serif", "Liberation Sans"},
      {"Tahoma", "Liberation Sans"},
      {"Times New Roman", "Liberation Serif"},
      {"Courier New", "Liberation Mono"},
  };
  for (const auto& entry : kSubstitutes)
    QFont::insertSubstitution(QString::fromLatin1(entry.face), QString::fromLatin1(entry.substitute));
}

}  // namespace platform
