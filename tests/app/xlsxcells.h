/*
 * Reading goes in two steps that share no state: ReadZip turns the archive into a map from entry
 * name to bytes, and ReadSheet takes that map and walks the first sheet's XML once. ReadSheet
 * first has SharedStrings build the string table, since text cells hold only an index into it.
 * Failure is quiet: an unreadable archive gives an empty map, and an absent entry gives an empty
 * table or sheet, so a test sees missing cells rather than an error.
 */
#pragma once
// Reads a written workbook back for the tests: the entries of the .xlsx
// (a zip archive, inflated with zlib) and the cells, merged ranges and
// column widths of its first sheet.

#include <zlib.h>

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <cstdint>
#include <cstring>

namespace xlsx {

// Reads a little-endian number of up to four bytes, starting from its highest byte: 50 4B 01 02
// gives 0x02014b50. The cast to uint8_t keeps bytes from 0x80 up from being sign-extended. The
// caller must keep at + bytes within the data.
inline uint32_t Le(const QByteArray& data, qsizetype at, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) {
    value = (value << 8) | static_cast<uint8_t>(data[at + i]);
  }
  return value;
}

// The archive's entries by name, inflated; empty when it is no zip.
inline QMap<QString, QByteArray> ReadZip(const QString& path) {
  QMap<QString, QByteArray> entries;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return entries;
  const QByteArray data = file.readAll();
  // The end-of-directory record: the last signature PK\5\6.
  const qsizetype end = data.lastIndexOf(QByteArray("PK\x05\x06", 4));
  // The end record has 22 fixed bytes, with the entry count at offset 10 and the start of the
  // central directory at 16.
  if (end < 0 || end + 22 > data.size()) return entries;
  const uint32_t count = Le(data, end + 10, 2);
  qsizetype at = Le(data, end + 16, 4);
  // Each directory header has 46 fixed bytes before its name. The walk ends early at a wrong
  // signature or at the end of the data, and keeps what it has read so far.
  for (uint32_t i = 0; i < count && at + 46 <= data.size(); ++i) {
    if (Le(data, at, 4) != 0x02014b50u) break;
    const uint32_t method = Le(data, at + 10, 2);
    const uint32_t packed = Le(data, at + 20, 4);
    const uint32_t size = Le(data, at + 24, 4);
    const uint32_t nameLength = Le(data, at + 28, 2);
    const uint32_t extraLength = Le(data, at + 30, 2);
    const uint32_t commentLength = Le(data, at + 32, 2);
    const uint32_t local = Le(data, at + 42, 4);
    const QString name = QString::fromUtf8(data.mid(at + 46, nameLength));
    // Moves on to the next header here, so that each continue below still advances.
    at += 46 + nameLength + extraLength + commentLength;

    // The local header repeats the name and extra lengths, and its extra field may differ from the
    // directory's, so its own values are used. With a name of 24 bytes and no extra field the data
    // starts at local + 54.
    const qsizetype start =
        local + 30 + Le(data, local + 26, 2) + Le(data, local + 28, 2);
    const QByteArray stored = data.mid(start, packed);
    if (method == 0) {
      entries.insert(name, stored);
      continue;
    }
    QByteArray out(static_cast<qsizetype>(size), '\0');
    z_stream stream;
    std::memset(&stream, 0, sizeof(stream));
    // Negative window bits select raw deflate, because zip entries carry no zlib header.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) continue;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stored.constData()));
    stream.avail_in = static_cast<uInt>(stored.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    // The buffer has exactly the size the directory gives, so one call must reach the end of the
    // stream. An entry that is cut short or larger than stated is left out.
    if (result == Z_STREAM_END) entries.insert(name, out);
  }
  return entries;
}

// One cell of the sheet.
struct Cell {
  QString text;       // the shared string or the number as written
  bool number = false;
  int style = -1;     // the format index, -1 without one
};

struct Sheet {
  QMap<QString, Cell> cells;  // by reference ("A1")
  QStringList merged;         // "A1:F1"
  QMap<int, double> widths;   // by 1-based column
  QMap<int, double> heights;  // by 1-based row
  bool hasDrawing = false;
};

// An entry's place in the list is the index that cells refer to, so empty items are kept too.
// Formatted text is split over several t elements, which are joined: "Oak" and " tree" become "Oak
// tree".
inline QStringList SharedStrings(const QByteArray& xml) {
  QStringList strings;
  QXmlStreamReader reader(xml);
  QString current;
  bool inItem = false;
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement() && reader.name() == u"si") {
      inItem = true;
      current.clear();
    } else if (reader.isStartElement() && reader.name() == u"t" && inItem) {
      current += reader.readElementText();
    } else if (reader.isEndElement() && reader.name() == u"si") {
      strings.append(current);
      inItem = false;
    }
  }
  return strings;
}

inline Sheet ReadSheet(const QMap<QString, QByteArray>& entries) {
  Sheet sheet;
  const QStringList strings = SharedStrings(entries.value(QStringLiteral("xl/sharedStrings.xml")));
  QXmlStreamReader reader(entries.value(QStringLiteral("xl/worksheets/sheet1.xml")));
  QString ref;
  Cell cell;
  while (!reader.atEnd()) {
    reader.readNext();
    if (!reader.isStartElement()) {
      // Stored at the closing tag, so a cell without a value is listed too, with empty text and
      // its style.
      if (reader.isEndElement() && reader.name() == u"c") sheet.cells.insert(ref, cell);
      continue;
    }
    const QXmlStreamAttributes attributes = reader.attributes();
    if (reader.name() == u"c") {
      ref = attributes.value(QStringLiteral("r")).toString();
      cell = Cell();
      cell.style = attributes.hasAttribute(QStringLiteral("s")) ? attributes.value(QStringLiteral("s")).toInt() : -1;
      // A cell is a number when it has no type attribute, which also holds for an empty cell that
      // has only a style.
      cell.number = !attributes.hasAttribute(QStringLiteral("t"));
      // Marks the text until the v element arrives, whose value is then looked up in the shared
      // strings. With the strings "Name" and "Oak" a value of 1 gives "Oak"; an index outside the
      // table gives empty text.
      if (attributes.value(QStringLiteral("t")) == u"s") cell.text = QStringLiteral("\x01");  // a string index
    } else if (reader.name() == u"v") {
      const QString value = reader.readElementText();
      if (cell.text == QStringLiteral("\x01")) {
        cell.text = strings.value(value.toInt());
      } else {
        cell.text = value;
      }
    } else if (reader.name() == u"mergeCell") {
      sheet.merged.append(attributes.value(QStringLiteral("ref")).toString());
    } else if (reader.name() == u"col") {
      // One col element covers a range of columns: min 2 and max 4 give the same width to columns
      // 2, 3 and 4.
      const int first = attributes.value(QStringLiteral("min")).toInt();
      const int last = attributes.value(QStringLiteral("max")).toInt();
      for (int column = first; column <= last; ++column) {
        sheet.widths.insert(column, attributes.value(QStringLiteral("width")).toDouble());
      }
    } else if (reader.name() == u"row" && attributes.hasAttribute(QStringLiteral("ht"))) {
      sheet.heights.insert(attributes.value(QStringLiteral("r")).toInt(), attributes.value(QStringLiteral("ht")).toDouble());
    } else if (reader.name() == u"drawing") {
      sheet.hasDrawing = true;
    }
  }
  return sheet;
}

}  // namespace xlsx
