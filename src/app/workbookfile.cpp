#include "app/workbookfile.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "app/app.h"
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

bool Fail(QString* error, const QString& text) {
  if (error != nullptr) *error = text;
  return false;
}

}  // namespace workbookfile_detail

bool WriteWorkbookFile(const QString& path, const char* sheetName, const WorkbookFill& fill,
                       QString* error) {
  using workbookfile_detail::Fail;
  if (path.isEmpty()) return Fail(error, QStringLiteral("No file name"));
  const QString temp = workbookfile_detail::SiblingTempPath(path);
  if (temp.isEmpty()) return Fail(error, QStringLiteral("No temporary file beside %1").arg(path));
  {
    workbookfile_detail::Workbook book(temp);
    if (book.get() == nullptr) {
      AppLog("Unable to initialize the spreadsheet library for %s",
             QFile::encodeName(path).constData());
      return Fail(error, QStringLiteral("The workbook could not be made"));
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book.get(), sheetName);
    if (sheet == nullptr) {
      AppLog("Error adding the spreadsheet's sheet");
      book.Close();
      QFile::remove(temp);
      return Fail(error, QStringLiteral("The sheet could not be added"));
    }
    if (fill) fill(book.get(), sheet);
    const lxw_error result = book.Close();
    if (result != LXW_NO_ERROR) {
      QFile::remove(temp);
      return Fail(error, QString::fromUtf8(lxw_strerror(result)));
    }
  }
  // Over the old file only once the new one is whole.
  if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
    QFile::remove(temp);
    return Fail(error, QStringLiteral("The file could not be replaced"));
  }
  return true;
}
