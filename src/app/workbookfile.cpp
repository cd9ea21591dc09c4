#include "app/workbookfile.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "platform/fileio.h"
#include "util/appservices.h"

namespace workbookfile_detail {

// The workbook, closed (and so written, or freed) exactly once.
class Workbook {
 public:
  explicit Workbook(const QString& path)
      : book_(workbook_new(QFile::encodeName(path).constData())) {}
  ~Workbook() {
    if (book_ != nullptr) workbook_close(book_);
  }
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  lxw_workbook* get() const { return book_; }
  lxw_error Close() {
    lxw_workbook* book = book_;
    book_ = nullptr;
    return workbook_close(book);
  }

 private:
  lxw_workbook* book_;
};

// A file name beside the target that does not exist yet.
QString SiblingTempPath(const QString& path) {
  const QFileInfo info(path);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const QString candidate = info.absoluteDir().filePath(
        QStringLiteral(".%1.%2.tmp").arg(info.fileName()).arg(GetAppServices()->NextRunningNumber()));
    if (!QFileInfo::exists(candidate)) return candidate;
  }
  return QString();
}

// A failed write: the message names the file and the cause found from the
// error the failing step gave and from the place itself.
bool Fail(const QString& path, int errorNumber, QString* error, platform::FileErrorCause* cause) {
  const platform::FileErrorCause why = platform::CauseOfFailedWrite(path, errorNumber);
  if (error != nullptr) *error = platform::FileErrorMessage(why, path);
  if (cause != nullptr) *cause = why;
  return false;
}

}  // namespace workbookfile_detail

bool WriteWorkbookFile(const QString& path, const char* sheetName, const WorkbookFill& fill,
                       QString* error, platform::FileErrorCause* cause) {
  using workbookfile_detail::Fail;
  // A place that cannot take the file is named before anything is made
  // (the super-user could otherwise write into a read-only folder).
  if (platform::CauseOfUnwritablePlace(path) != platform::FileErrorCause::kNone)
    return Fail(path, 0, error, cause);
  const QString temp = workbookfile_detail::SiblingTempPath(path);
  if (temp.isEmpty()) return Fail(path, 0, error, cause);
  {
    errno = 0;
    workbookfile_detail::Workbook book(temp);
    if (book.get() == nullptr) {
      const int failure = errno;
      AppLog("Unable to initialize the spreadsheet library for %s",
             QFile::encodeName(path).constData());
      return Fail(path, failure, error, cause);
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book.get(), sheetName);
    if (sheet == nullptr) {
      AppLog("Error adding the spreadsheet's sheet");
      book.Close();
      QFile::remove(temp);
      return Fail(path, 0, error, cause);
    }
    if (fill) fill(book.get(), sheet);
    errno = 0;
    const lxw_error result = book.Close();
    if (result != LXW_NO_ERROR) {
      // The library's own text ("Zip generic error", ...) says nothing of
      // the cause; the system's error number of the failed step does.
      const int failure = errno;
      AppLog("The spreadsheet library could not write %s: %s (%s)",
             QFile::encodeName(path).constData(), lxw_strerror(result),
             failure != 0 ? std::strerror(failure) : "no system error");
      QFile::remove(temp);
      return Fail(path, failure, error, cause);
    }
  }
  // Over the old file only once the new one is whole.
  if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
    const int failure = errno;
    QFile::remove(temp);
    return Fail(path, failure, error, cause);
  }
  if (cause != nullptr) *cause = platform::FileErrorCause::kNone;
  return true;
}
