#pragma once
// Importing a model file chosen by the user: the importer is picked by the
// file's extension (".skp": the SketchUp importer, anything else: the 3DS
// importer) and a failure is turned into the message the user is shown,
// naming the file.

#include <QString>
#include <memory>

class ImportProgress;
class Model;

struct ModelImportResult {
  std::unique_ptr<Model> model;  // null when the import failed or was cancelled
  QString message;               // what to tell the user; empty on success
  bool canceled = false;         // the message is then information, not an error
};

// Ids of the messages.
inline constexpr int kIdNotValidFile = 6188;         // "%s is not a valid %s file."
inline constexpr int kIdNotValidSketchUpFile = 7179;
inline constexpr int kIdImportCanceled = 8450;       // "Import canceled"
inline constexpr int kIdSketchUpUnreadable = 9985;   // no reader on this system

// A new destination for an import: "temp<n>.qvm" in the temp folder of the
// custom-data folder, numbered by the application's running number. The
// importers copy or write texture maps beside it, named after it.
QString MakeImportDestination();

// Imports the file (progress may be null). The model is the caller's.
ModelImportResult ImportModelFile(const QString& sourcePath, const QString& destinationPath,
                                  ImportProgress* progress = nullptr);
