/*
 * Reads a hand-off from the command line at start and reports the document's path back through a
 * result file at the close. FromProcessArguments drops the program's name, Parse feeds each
 * argument to ParseParam, whose position field remembers the next slot, and Settle tidies the
 * values at the end. HandOffDocumentPath relies on the separator Settle puts on the target folder.
 * ResultFileFolders supplies the list against which WriteResultFile has IsAcceptableResultFile
 * check the path before it opens anything.
 */
#include "piceditor/app/startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "piceditor/app/app.h"
#include "piceditor/app/strings.h"
#include "piceditor/image/picturefile.h"
#include "piceditor/image/streams.h"
#include "platform/stringtable.h"
#include "util/paths.h"

namespace dantrel {

namespace {

constexpr int kStartupFirstSlot = 5;  // the result file's slot in the hand-off list

void StartupLog(const QString& line) {
  if (App* app = App::Instance()) app->Log("%s", line.toUtf8().constData());
}

// The design programs' temporary names: "temp" + running number + "_" + a
// time stamp + the extension.
bool StartupIsCallerTempName(const QString& name, const QString& extension) {
  static const QRegularExpression kPattern(QStringLiteral("^temp[0-9]+_[0-9]+(\\.[a-z]+)$"),
                                           QRegularExpression::CaseInsensitiveOption);
  // The group keeps the extension with its dot: "temp12_3456.tga" captures ".tga", which is then
  // compared with the wanted one in any case.
  const QRegularExpressionMatch match = kPattern.match(name);
  return match.hasMatch() && match.captured(1).compare(extension, Qt::CaseInsensitive) == 0;
}

QString StartupCanonicalFolder(const QString& folder) {
  if (folder.isEmpty()) return {};
  const QFileInfo info(folder);
  // The canonical path resolves links and "..", so two spellings of one folder compare equal. A
  // missing folder, or a path that is no folder, gives an empty string.
  return info.isDir() ? info.canonicalFilePath() : QString();
}

// The bytes of a result file: byte-order mark, then the text, UTF-16 LE.
QByteArray StartupResultBytes(const QString& text) {
  QByteArray bytes;
  bytes.reserve(2 + text.size() * 2);
  bytes.append(char(0xFF)).append(char(0xFE));
  for (const QChar c : text) {
    // Low byte first: U+0041 becomes 41 00. Each QChar is one UTF-16 unit, so a character outside
    // the basic plane takes two rounds and four bytes.
    bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
  }
  return bytes;
}

}  // namespace

// ---- The command line --------------------------------------------------------------------

bool CmdLine::IsSwitch(const QString& argument) {
  if (argument.isEmpty()) return false;
  if (argument[0] == u'-') return true;
  // A leading '/' mostly starts an absolute path here: only "/exec" that
  // names nothing on disk is taken as the switch.
  if (argument[0] != u'/') return false;
  return QStringView(argument).mid(1).compare(QLatin1String("exec"), Qt::CaseInsensitive) == 0 &&
         !QFileInfo::exists(argument);
}

void CmdLine::ParseParam(const QString& param, bool isSwitch) {
  if (isSwitch) {
    // Other switches leave position alone, so one that stands inside the list uses up no slot.
    if (param.compare(QLatin1String("exec"), Qt::CaseInsensitive) == 0)
      position = kStartupFirstSlot;
    return;
  }
  // Each slot takes one argument as it is and moves on. After "-exec", the arguments temp1_2.tmp,
  // Name, /out, /out/a.tga and /tmp/temp1_3.tga fill slots 5 to 9, and position is 0 again.
  switch (position) {
    case 5:
      resultFile = param;
      position = 6;
      break;
    case 6:
      callerName = param;
      position = 7;
      break;
    case 7:
      targetFolder = param;
      position = 8;
      break;
    case 8:
      targetPath = param;
      position = 9;
      break;
    case 9:
      openPath = param;
      position = 0;
      break;
    default:
      // Outside the list an argument that names no picture file is dropped without a message.
      if (IsPictureFile(param)) {
        openPath = param;
        targetPath = param;
      }
      break;
  }
}

void CmdLine::Parse(const QStringList& arguments) {
  for (const QString& argument : arguments) {
    const bool isSwitch = IsSwitch(argument);
    ParseParam(isSwitch ? argument.mid(1) : argument, isSwitch);
  }
  Settle();
}

void CmdLine::Settle() {
  // One of the pair without the other is no usable hand-off. With the name cleared,
  // WriteResultFile finds nothing due.
  if (resultFile.isEmpty() || callerName.isEmpty()) {
    resultFile.clear();
    callerName.clear();
  }
  // Without its separator the folder would run into the file names put
  // after it, also when it is given without the rest of the list.
  AppendBackslash(targetFolder);
}

CmdLine CmdLine::FromProcessArguments(const QStringList& arguments) {
  CmdLine line;
  line.Parse(arguments.mid(1));
  return line;
}

// ---- Paths settled at start -------------------------------------------------------------

QString HandOffDocumentPath(const QString& targetFolder, const QString& targetPath) {
  const QString name = GetFileName(targetPath);
  // The folder keeps its final separator, as targetFolder does after Settle, so the two texts can
  // be compared directly: "/out/a.tga" leaves "/out/". A bare file name leaves nothing and is put
  // into the target folder.
  const QString folder = targetPath.left(targetPath.size() - name.size());
  if (!folder.isEmpty() && (folder.compare(targetFolder, Qt::CaseInsensitive) == 0 ||
                            IsFolderInside(targetFolder, folder)))
    return targetPath;
  return targetFolder + name;
}

QString SettleStartFolder() {
  SetStartFolder(QDir::currentPath());
  return StartFolder();
}

// ---- The result file --------------------------------------------------------------------

QStringList ResultFileFolders(const QString& openPath) {
  QStringList folders{QDir::tempPath()};
  if (!openPath.isEmpty()) {
    const QFileInfo copy(MakeAbsolutePath(openPath));
    // All three tests must hold before the picture's folder is allowed, so a picture with an
    // ordinary name, or a link to one, adds no folder.
    if (copy.isFile() && !copy.isSymLink() &&
        StartupIsCallerTempName(copy.fileName(), QStringLiteral(".tga")))
      folders.append(copy.absolutePath());
  }
  return folders;
}

bool IsAcceptableResultFile(const QString& path, const QStringList& folders) {
  const QFileInfo info(MakeAbsolutePath(path));
  const auto refuse = [&path](const char* why) {
    StartupLog(QStringLiteral("Result file %1 refused: %2").arg(path, QLatin1String(why)));
    return false;
  };
  if (path.isEmpty()) return refuse("no name");
  if (!StartupIsCallerTempName(info.fileName(), QStringLiteral(".tmp")))
    return refuse("not a temporary file name");
  // Links are tested before existence because exists() follows them and would report a link to
  // nothing as absent. A plain name that does not exist yet passes, since the write creates it.
  if (info.isSymLink()) return refuse("a link");
  if (info.exists() && !info.isFile()) return refuse("not a plain file");
  const QString folder = StartupCanonicalFolder(info.absolutePath());
  if (folder.isEmpty()) return refuse("no such folder");
  for (const QString& allowed : folders) {
    // The folder is known to be non-empty here, so an allowed folder that no longer exists, which
    // gives an empty string, cannot match.
    if (folder == StartupCanonicalFolder(allowed)) return true;
  }
  return refuse("outside the temporary folder");
}

bool WriteResultFile(const QString& resultFile, const QString& documentPath, bool modified,
                     const QStringList& folders) {
  // Nothing due counts as success, so the caller sees false just for a refusal or a failed write.
  if (resultFile.isEmpty() || modified) return true;
  if (documentPath.compare(platform::LoadString(strings::kUntitled), Qt::CaseInsensitive) == 0)
    return true;
  if (!IsAcceptableResultFile(resultFile, folders)) return false;
  const QFileInfo info(MakeAbsolutePath(resultFile));
  // The folder part is resolved first because O_NOFOLLOW guards just the last part of a path.
  const QString path = StartupCanonicalFolder(info.absolutePath()) + u'/' + info.fileName();
  // No link is followed and nothing but a plain file is written, even when
  // one appeared since the check above.
  const int fd = ::open(QFile::encodeName(path).constData(),
                        O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    StartupLog(QStringLiteral("Error writing result file %1: %2")
                   .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    return false;
  }
  struct stat status {};
  // The old content is cut off here and not by an open flag, so the file is known to be a plain
  // one before anything in it changes.
  bool ok = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && ::ftruncate(fd, 0) == 0;
  const QByteArray bytes = StartupResultBytes(documentPath);
  qsizetype done = 0;
  // One write may take fewer bytes than asked, so the loop goes on from where it stopped. An
  // interrupted call is repeated; a result of 0 counts as a failure, or the loop might never end.
  while (ok && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += n;
  }
  // A close can still report an error from an earlier write, so its result counts too.
  if (::close(fd) != 0) ok = false;
  if (!ok) StartupLog(QStringLiteral("Error writing result file %1").arg(path));
  return ok;
}

}  // namespace dantrel
