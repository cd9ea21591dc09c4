/*
 * Saves one outline to a text file and loads it back, reporting failure by a false result. Saving
 * writes a temporary file and renames it only after its size has been checked; loading goes
 * through the file managers with a size cap and logs the same message for every kind of failure.
 */
#include "core/shapefile.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <memory>

#include "core/datastream.h"
#include "core/filemgr.h"
#include "core/persist.h"
#include "geometry/shape.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/appservices.h"
#include "util/paths.h"

bool SaveShapeToFile(const Shape& shape, const QString& path, uint32_t classId, bool selectedOnly) {
  if (path.isEmpty()) return false;
  CreateFolderPath(path);
  const QString target = NormalizeDataPath(path);
  // A path ending in a slash names a folder, so there is no file to write.
  if (target.isEmpty() || target.endsWith(u'/')) return false;
  const QString temporary = target + QStringLiteral(".tmp");

  FileStream file;
  if (!file.Open(temporary, kOpenWrite, kTextUtf16)) return false;
  {
    PersistStream out(&file, false, false);
    shape.WriteShapeFile(out, classId, selectedOnly);
  }
  // The position must be read while the file is open; it is compared below with the size on disk
  // after closing.
  const qint64 written = file.Tell();
  file.Close();
  // A short file (a full disk) is a failed save.
  if (QFileInfo(temporary).size() != written || written <= 0) {
    QFile::remove(temporary);
    return false;
  }
  if (std::rename(QFile::encodeName(temporary).constData(),
                  QFile::encodeName(target).constData()) != 0) {
    QFile::remove(temporary);
    return false;
  }
  return true;
}

bool LoadShapeFromFile(Shape& shape, const QString& path, uint32_t& classId) {
  SuperFileMgr* files = GetSuperFileMgr();
  std::unique_ptr<MemStream> stream;
  if (files && !path.isEmpty()) stream = files->Open(path, kTextUtf16, kShapeFileByteLimit);
  // Stays false without file managers, for an empty path, a failed open, or a stream of exactly
  // 67108864 bytes, the limit itself.
  bool read = false;
  // A file that fills the limit may have been cut short: refused.
  if (stream && stream->GetSize() < kShapeFileByteLimit) {
    PersistStream in(stream.get(), true, false);
    read = shape.ReadShapeFile(in, classId);
  }
  if (stream) stream->Close();
  if (!read) AppLog("%s", ShapeFileReadErrorMessage(path).toUtf8().constData());
  return read;
}

QString ShapeFileReadErrorMessage(const QString& path) {
  return platform::FormatWithArg(platform::LoadString(kShapeFileReadErrorId), path);
}
