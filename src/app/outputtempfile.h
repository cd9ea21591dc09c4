#pragma once
// The temporary file that an output (a printed PDF, a movie) is written to
// beside its final name, and renamed over it once complete. It is created
// with the permissions the output ends with: those of the file it replaces,
// or, for a new file, the usual ones the user's creation mask leaves (0666
// less the mask), as other programs' files get. A temporary file of the
// usual kind would be readable by its owner only, and so would the output.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QString>
#include <cerrno>

namespace outputtempfile {

// Creates "." + the target's name + "." + six random characters + suffix in
// the target's folder. Returns its name, or an empty string with *error set
// to the system's error number.
inline QString CreateBeside(const QString& target, const QString& suffix, int* error) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  const QFileInfo info(target);
  struct stat old {};
  const QByteArray targetName = QFile::encodeName(info.absoluteFilePath());
  const bool replacing = ::stat(targetName.constData(), &old) == 0 && S_ISREG(old.st_mode);
  const mode_t mode = replacing ? (old.st_mode & 0777) : 0666;
  int lastError = EEXIST;
  for (int attempt = 0; attempt < 64 && lastError == EEXIST; ++attempt) {
    QString random;
    for (int i = 0; i < 6; ++i)
      random += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(62)]);
    const QString name = info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                         QLatin1Char('.') + random + suffix;
    const QByteArray encoded = QFile::encodeName(name);
    const int fd =
        ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0) {
      // The creation mask may have narrowed the replaced file's permissions.
      if (replacing) (void)::fchmod(fd, mode);
      ::close(fd);
      return name;
    }
    lastError = errno;
  }
  if (error) *error = lastError;
  return QString();
}

}  // namespace outputtempfile
