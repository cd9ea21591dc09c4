/*
 * Finds the samples shipped with the photo edition and copies them into the user's own sample
 * folder. The path from ShippedSampleFolder is meant for InstallSampleDesigns, which takes an
 * empty one as nothing to install and returns 0.
 */
#include "app/sampledesigns.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "util/appservices.h"
#include "util/edition.h"

QString ShippedSampleFolder(const QString& programFolder) {
  if (CurrentEdition() != Edition::Photo || programFolder.isEmpty()) return {};
  QString folder = programFolder;
  if (!folder.endsWith(u'/')) folder += u'/';
  return folder + QStringLiteral("data/samples/photo/");
}

int InstallSampleDesigns(const QString& shippedFolder, const QString& sampleFolder,
                         const QString& extension) {
  if (shippedFolder.isEmpty() || sampleFolder.isEmpty() || extension.isEmpty()) return 0;
  // The extension brings its own dot: ".abc" gives the pattern "*.abc".
  const QStringList patterns{u'*' + extension};
  const QDir target(sampleFolder);
  if (!target.entryList(patterns, QDir::Files).isEmpty()) return 0;
  const QDir source(shippedFolder);
  const QStringList designs = source.entryList(patterns, QDir::Files, QDir::Name);
  // Tested before the folder is made, so an empty source leaves no empty sample folder behind.
  if (designs.isEmpty() || !QDir().mkpath(sampleFolder)) return 0;
  int copied = 0;
  for (const QString& name : designs) {
    const QString to = target.filePath(name);
    // QFile::copy does not overwrite an existing file.
    if (QFile::copy(source.filePath(name), to)) {
      // The copy is the user's own: writable whatever the shipped file is.
      QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner);
      ++copied;
    } else {
      AppLog("Cannot copy the sample design %s to %s", name.toUtf8().constData(),
             sampleFolder.toUtf8().constData());
    }
  }
  return copied;
}
