/*
 * Chooses an importer from the source file's suffix and runs it, then turns a missing model into
 * text from the string table, filled in by FormatArgs. A model that arrives goes straight back
 * with the message left empty.
 */
#include "render/modelimport.h"

#include <QFileInfo>
#include <initializer_list>

#include "platform/stringtable.h"
#include "render/import3ds.h"
#include "render/importskp.h"
#include "render/model.h"
#include "util/appservices.h"

namespace {

// The text with each "%s" in turn replaced by the next argument; arguments
// are never scanned for further "%s".
QString FormatArgs(const QString& format, std::initializer_list<QString> arguments) {
  QString out;
  qsizetype from = 0;
  for (const QString& argument : arguments) {
    const qsizetype at = format.indexOf(QLatin1String("%s"), from);
    // Arguments left over once the format has no more "%s" are dropped.
    if (at < 0) break;
    out += format.mid(from, at - from);
    out += argument;
    // Continues behind the placeholder in the format, not in the output. In "%s is not a valid %s
    // file." from goes 0, 2, 20, so a "%s" inside a path stays as it is.
    from = at + 2;
  }
  out += format.mid(from);
  return out;
}

}  // namespace

QString MakeImportDestination() {
  AppServices* services = GetAppServices();
  return services->GetFolderPath(kFolderCustomData) +
         QStringLiteral("temp/temp%1.qvm").arg(services->NextRunningNumber());
}

ModelImportResult ImportModelFile(const QString& sourcePath, const QString& destinationPath,
                                  ImportProgress* progress) {
  ModelImportResult result;
  if (QFileInfo(sourcePath).suffix().compare(QStringLiteral("skp"), Qt::CaseInsensitive) == 0) {
    ImporterSkp importer(progress);
    bool libraryFailed = false;
    result.model = ImportSkpFile(importer, sourcePath, destinationPath, libraryFailed);
    if (result.model) return result;
    // A failed library is reported ahead of a cancellation when both hold.
    if (libraryFailed) {
      result.message = FormatArgs(platform::LoadString(kIdSketchUpUnreadable), {sourcePath});
    } else if (importer.IsCanceled()) {
      result.canceled = true;
      result.message = platform::LoadString(kIdImportCanceled);
    } else {
      result.message = FormatArgs(platform::LoadString(kIdNotValidSketchUpFile), {sourcePath});
    }
    return result;
  }
  // This importer gets no progress object, so canceled stays false on this branch.
  Importer3ds importer;
  result.model = Import3dsFile(importer, sourcePath, destinationPath);
  if (!result.model)
    result.message =
        FormatArgs(platform::LoadString(kIdNotValidFile), {sourcePath, QStringLiteral("3DS")});
  return result;
}
