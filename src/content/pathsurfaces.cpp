// The surfaces of the garden path's texture picker (path/surface): the
// walk pavings, the same pictures as the region folder's paving textures,
// so that a path picked from either folder looks alike.
#include <QFile>
#include <QString>

#include "content/contentgen.h"

QStringList PathSurfaceNames() { return PavingTextureNames(); }

void GeneratePathSurfaces(ContentWriter& out) {
  for (const QString& name : PathSurfaceNames()) {
    const QString source = QStringLiteral("region/%1.jpg").arg(name);
    QFile file(out.PathOf(source));
    if (!file.open(QIODevice::ReadOnly)) {
      out.Fail(source);
      continue;
    }
    out.WriteFile(QStringLiteral("path/surface/%1.jpg").arg(name), file.readAll());
  }
}
