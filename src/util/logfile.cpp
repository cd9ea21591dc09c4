#include "util/logfile.h"

#include <QDir>
#include <QFileInfo>
#include <QTime>

#include "util/appservices.h"
#include "util/edition.h"

namespace {

constexpr int kLineBuffer = 4096;  // characters of one line, stamp and line end included

void WriteUtf16(std::FILE* f, const char16_t* units, size_t count) {
  // Little-endian on every machine we build for; written byte by byte to
  // stay so elsewhere.
  char bytes[2 * 512];
  while (count > 0) {
    size_t n = std::min<size_t>(count, 512);
    for (size_t i = 0; i < n; ++i) {
      bytes[2 * i] = static_cast<char>(units[i] & 0xFF);
      bytes[2 * i + 1] = static_cast<char>(units[i] >> 8);
    }
    std::fwrite(bytes, 1, 2 * n, f);
    units += n;
    count -= n;
  }
}

}  // namespace

LogFile& LogFile::Instance() {
  static LogFile log;
  return log;
}

LogFile::~LogFile() { Close(); }

QString LogFile::Path() {
  QString folder = GetAppServices()->GetFolderPath(kFolderCustomData);
  if (folder.isEmpty()) return {};
  // The photo edition keeps a log of its own beside the full edition's.
  return folder + (IsPhotoEdition() ? QStringLiteral("temp/log_photo.txt")
                                    : QStringLiteral("temp/log.txt"));
}

void LogFile::Open(bool append) {
  Close();
  QString path = Path();
  if (path.isEmpty()) return;
  QDir().mkpath(QFileInfo(path).path());
  bool writeMark = !append || !QFileInfo::exists(path);
  file_ = std::fopen(QFile::encodeName(path).constData(), append ? "ab" : "wb");
  if (file_ && writeMark) {
    const char16_t mark = 0xFEFF;
    WriteUtf16(file_, &mark, 1);
  }
}

void LogFile::WriteLine(const QString& text) {
  QTime now = QTime::currentTime();
  QString line = QString::asprintf("%02d:%02d:%02d ", now.hour(), now.minute(), now.second());
  // The whole line, stamp and line end included, fits the line buffer.
  line += QStringView(text).left(kLineBuffer - 1 - line.size() - 2);
  line += QLatin1String("\r\n");
  if (!file_) return;
  WriteUtf16(file_, reinterpret_cast<const char16_t*>(line.utf16()), static_cast<size_t>(line.size()));
  AppServices* app = GetAppServices();
  if (!app->IsWalkthroughRunning() || app->IsShuttingDown()) std::fflush(file_);
}

void LogFile::Close() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
}
