#pragma once
// Custom data of archived designs.
//
// An archive of a design carries copies of the user's own files (imported
// pictures and textures, custom models with their preview pictures and
// resource-information files) so that it opens on another computer. The
// copies travel as a data pack (core/datapack.h) appended to the design's
// text, starting at the offset of its "CustomDataOffset" line:
//   1. the line "CustomDataPath=Custom Data\scene\custom<number>.dat" in
//      the design's text form;
//   2. directly after it a data pack running to the end of the file; its
//      offsets count from the pack's first byte.
// Opening such a design extracts the pack into that scene custom-data file,
// which the file managers mount as soon as the design names a path under
// it. Scene custom-data files that have not been renewed for ten days are
// deleted.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/datastream.h"

class PersistStream;

// One file collected for the pack.
struct CustomDataEntry {
  QString storedName;
  int32_t offset = 0;  // in the temporary file
  int32_t size = 0;
  int32_t textMode = kTextBinary;
  bool scrambled = false;
};

// Writes the model of a file, as the application holds it, in the
// program's model format. The application registers it (it owns the model
// cache); without one, a model file travels as its bytes.
using CustomDataModelWriter = std::function<bool(const QString& sourcePath, DataStream& out)>;
CustomDataModelWriter SetCustomDataModelWriter(CustomDataModelWriter writer);

// Collects the files of one archive save in a temporary file and writes the
// custom-data block. A local object of the design writer.
class CustomDataWriter {
 public:
  CustomDataWriter();
  ~CustomDataWriter();
  CustomDataWriter(const CustomDataWriter&) = delete;
  CustomDataWriter& operator=(const CustomDataWriter&) = delete;

  // Writes the block at the position of the key=value stream's data stream:
  // the files of its embedded-file map, models first. True also when there
  // is nothing to write (then nothing is written). A user file that cannot
  // be copied is left out; a model that cannot be written, a temporary file
  // that cannot be opened or a short write give false.
  bool Write(PersistStream& persist);

  // Append one file's data to the temporary file and record its entry.
  bool AddModel(const QString& sourcePath, const QString& storedName, PersistStream& persist);
  bool AddFile(const QString& sourcePath, const QString& storedName);
  // Writes the "CustomDataPath" line, the pack's table and the collected
  // data.
  bool WriteIndex(PersistStream& persist);

  const std::vector<std::unique_ptr<CustomDataEntry>>& Entries() const { return entries_; }

  // Why the last write gave false, as the end of a sentence for the user
  // (the temporary file that could not be written and the system's reason,
  // the model that could not be written, the size); empty when it did not.
  const QString& ErrorText() const { return errorText_; }

 private:
  // False (with a log line) when the name cannot be stored in a pack.
  static bool StorableName(const QString& storedName);
  // Keeps the reason (the first one) and gives false.
  bool Fail(const QString& reason);
  // False, with the reason, when a write to the temporary file failed.
  bool TempFileOk();

  QString errorText_;
  QString tempPath_;
  FileStream temp_;
  std::vector<std::unique_ptr<CustomDataEntry>> entries_;
};

// Extracts the custom-data block that starts at the offset of an opened
// design into its scene custom-data file. False when the block has no
// "CustomDataPath" line, names any other file than a scene custom-data
// file, or the file can neither be written nor read.
bool LoadCustomData(PersistStream& persist, uint32_t offset);

// Deletes the scene custom-data files ("Custom Data\scene\*.dat") last
// modified more than ten days ago.
void PurgeOldCustomData();

// Whether a stored path has the form of a scene custom-data file:
// "Custom Data\scene\custom", digits and ".dat" (any case, either
// separator).
bool IsSceneCustomDataFileName(const QString& path);
