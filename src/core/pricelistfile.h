#pragma once
// The materials list on the scene core's streams and files: price lists in
// a design file's stream, price-list files (".lst") and the exported
// estimate, and the library records the list names its items from.
//
// Price-list files are UTF-16 text with a byte-order mark: a title line,
// the price lines and "[End]" (util/materialslist.h). They are outside
// input: they are read whole into memory up to a size limit, lines longer
// than the line limit and lines without a category or default description
// are passed over.
//
// Files are saved through a temporary file that is renamed over the old
// one; a failed save leaves the old file, and the write error that names
// the cause (read-only, bad path, in use) is logged and shown in an error
// box (nothing is shown while the program shuts down).

#include <QString>
#include <cstdint>
#include <vector>

#include "util/materialslist.h"

class DataStream;
class ResourceInfo;

// The largest price-list file read, in bytes.
inline constexpr uint32_t kMaxPriceListFileBytes = 32u << 20;

// The lines of a data stream from its position, as DataStream::ReadLine
// cuts them (line ends LF, CR or CR LF; empty lines passed over), up to
// the limit in characters; the rest of a longer line is passed over.
class DataStreamLineReader : public TextLineReader {
 public:
  explicit DataStreamLineReader(DataStream& stream, int limit = kPriceLineLimit);
  bool ReadLine(QString& line, bool* cut = nullptr) override;

 private:
  bool AtEnd();
  // True when the last unit read is a CR or LF: the piece just read ended
  // its line.
  bool LineEndJustRead();

  DataStream& stream_;
  int limit_;
  std::vector<char16_t> buffer_;
};

// Writes lines with DataStream::WriteLine (text and CR LF); false when the
// stream did not take the whole line.
class DataStreamLineWriter : public TextLineWriter {
 public:
  explicit DataStreamLineWriter(DataStream& stream) : stream_(stream) {}
  bool WriteLine(QStringView text) override;

 private:
  DataStream& stream_;
};

// The price list on an open stream: the design file's block after its
// "[PriceList]" key line.
bool SavePriceList(const MaterialsList& list, DataStream& stream);
bool LoadPriceList(MaterialsList& list, DataStream& stream);

// Writes a price-list file: the title line ("Category", "Default
// Description (do not modify)", "Custom Description (or blank for
// default)", "Unit Price"), then the price lines. On failure the write
// error is shown and the result is false.
bool SavePriceListFile(const MaterialsList& list, const QString& path);

// Reads a price-list file through the file managers (any search location;
// a real absolute path that the managers do not hold, as picked in a file
// dialog, is read from the file system): the title line is dropped, then
// the price lines. False, without a message, when the file cannot be
// opened or is larger than kMaxPriceListFileBytes; the list is then left
// as it was.
bool LoadPriceListFile(MaterialsList& list, const QString& path);

// Computes the totals and writes the estimate (MaterialsList::Export) as a
// UTF-16 file with a byte-order mark. On failure the write error is shown
// and the result is false.
bool ExportMaterialsListFile(MaterialsList& list, const QString& path);

// The materials list's library records from the resource-information table:
// the record of a source is its item in the entry of its folder and file
// kind, with the entry's column titles and every value column (empty values
// included). The option "ML_IncProductInfo" is read as the base class reads
// it. Register an instance with SetMaterialsListHooks.
class ResourceInfoMaterialsHooks : public MaterialsListHooks {
 public:
  explicit ResourceInfoMaterialsHooks(ResourceInfo& info) : info_(info) {}
  bool FindRecord(const QString& source, LibraryRecord& record) override;

 private:
  ResourceInfo& info_;
};
