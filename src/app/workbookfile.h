#pragma once
// Writing one .xlsx workbook safely: the workbook is made beside the chosen
// file under a temporary name, filled, closed, and renamed over the file
// only once it is whole, so a failed export never leaves a damaged file
// behind (the temporary file goes too).

#include <QString>
#include <functional>

namespace platform {
enum class FileErrorCause;
}

struct lxw_workbook;
struct lxw_worksheet;

// Fills the workbook's one sheet (formats come from the workbook).
using WorkbookFill = std::function<void(lxw_workbook* book, lxw_worksheet* sheet)>;

// Writes a workbook with one sheet (sheetName null: the library's default
// name) at the path. False when nothing was written; `error` (when given)
// then holds the message to show, naming the file and the cause (a full
// disk, a read-only file system, no permission, a missing folder), and
// `cause` (when given) the cause.
bool WriteWorkbookFile(const QString& path, const char* sheetName, const WorkbookFill& fill,
                       QString* error, platform::FileErrorCause* cause = nullptr);
