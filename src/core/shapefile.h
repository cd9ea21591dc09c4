#pragma once
// Shape files (".shp"): the outline of one object kept on its own, to be
// applied later to other objects of the same type or to draw a new object.
//
// A shape file is UTF-16 key=value text with a byte-order mark, in this
// order: "ShapeVersion" (100), "ClassID" (the class id of the object the
// shape was taken from, "%u"), then the shape's own keys ("Xform",
// "NumCurves" and the curves), all of them or only the selected runs of
// points.
//
// Shape files are outside input: a file of another version, a damaged
// file (counts beyond what sub-object ids can name, no points at all,
// numbers that are not finite) or one larger than kShapeFileByteLimit is
// refused, the shape keeping what it held.

#include <QString>
#include <cstdint>

class Shape;

// The largest shape file read (a shape of tens of thousands of points is a
// few megabytes).
inline constexpr uint32_t kShapeFileByteLimit = 64u << 20;
// "Error reading %s. Invalid format?"
inline constexpr int kShapeFileReadErrorId = 7000;

// Creates the missing folders of the path and writes the shape file
// through a temporary file beside it, renamed over the old file. False when
// the path lies outside the data folders or the file cannot be written
// completely; the old file is then left as it was.
bool SaveShapeToFile(const Shape& shape, const QString& path, uint32_t classId, bool selectedOnly);

// Reads a shape file through the file managers into the shape, with the
// stored class id. False (with the read error logged) when the file cannot
// be opened or is not a readable shape file.
bool LoadShapeFromFile(Shape& shape, const QString& path, uint32_t& classId);

// The message for a shape file that cannot be read, naming the path.
QString ShapeFileReadErrorMessage(const QString& path);
