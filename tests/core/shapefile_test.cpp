/*
 * Checks the text form of a shape and the functions that save it to and load it from a file. Some
 * tests stay in memory: a shape is written to a stream and compared line by line, or lines put
 * together by Header and CurveLines are read back into a shape. The others go through real files
 * in the custom data folder of the fake application, using the file manager that the fixture
 * installs for the length of each test. A common thread is that a failed read must leave the
 * caller's shape and class id as they were.
 */
#include "core/shapefile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <clocale>
#include <memory>
#include <vector>

#include "core/datastream.h"
#include "core/filemgr.h"
#include "core/persist.h"
#include "geometry/matrix4.h"
#include "geometry/shape.h"
#include "platform/stringtable.h"
#include "support/fakeapp.h"

namespace {

// Takes the bytes as UTF-16, two per character, with lines ended by CR LF. No byte order mark is
// expected in memory; one would stick to the first line and break the comparisons.
QStringList LinesOf(const DynMemStream& stream) {
  QString text(reinterpret_cast<const QChar*>(stream.Data()),
               static_cast<qsizetype>(stream.Content().size() / 2));
  QStringList lines = text.split(QStringLiteral("\r\n"));
  // Each line ends with a break, so the split leaves an empty piece after the last one: "a", "b"
  // and "" for two lines.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

QStringList ShapeFileLines(const Shape& shape, uint32_t classId, bool selectedOnly) {
  DynMemStream stream;
  PersistStream out(&stream, false, false);
  // EXPECT and not ASSERT, because the ASSERT macros return without a value and so cannot be used
  // in a function that returns one.
  EXPECT_TRUE(shape.WriteShapeFile(out, classId, selectedOnly));
  return LinesOf(stream);
}

// Reads a shape file given as lines.
bool ReadLines(Shape& shape, const QStringList& lines, uint32_t& classId) {
  DynMemStream stream;
  for (const QString& line : lines) stream.WriteLine(line);
  // Writing leaves the position at the end of the stream; without going back to the start, the
  // reader would find nothing.
  stream.Rewind();
  PersistStream in(&stream, true, false);
  return shape.ReadShapeFile(in, classId);
}

void SetLines(Shape& shape, const std::vector<Point3>& points, bool closed,
              const Matrix4& matrix = Matrix4()) {
  shape.SetFromPoints(matrix, points, std::vector<int32_t>(points.size(), kPointLine), closed);
}

// Points 10 apart along x: Row(3) gives x = 0, 10, 20.
std::vector<Point3> Row(int count, float z = 0.0f) {
  std::vector<Point3> points;
  for (int i = 0; i < count; ++i) points.push_back({i * 10.0f, 0, z});
  return points;
}

// The lines of one curve of open Line points at (x, 0, 0) with the ids
// given, as a shape file holds them.
QStringList CurveLines(const std::vector<int>& ids) {
  // NumPoints is the third of these lines and so has index 6 once the four header lines stand
  // before it; tests that patch or check a count rely on that. NumData=0 means that no D lines
  // follow the points.
  QStringList lines = {QStringLiteral("Closed=0"), QStringLiteral("NumData=0"),
                       QStringLiteral("NumPoints=%1").arg(ids.size()),
                       QStringLiteral("NumData2=%1").arg(ids.size())};
  for (size_t i = 0; i < ids.size(); ++i)
    lines << QStringLiteral("P%1=%2.000000,0.000000,0.000000,0,%3").arg(i).arg(i * 10).arg(ids[i]);
  // Both handles lie on the point itself, as for a straight line point, so the second arg call
  // fills both places marked %2.
  for (size_t i = 0; i < ids.size(); ++i)
    lines << QStringLiteral("I%1=0,%2.000000,0.000000,0.000000,%2.000000,0.000000,0.000000")
                 .arg(i)
                 .arg(i * 10);
  return lines;
}

const QString kIdentity = QStringLiteral(
    "Xform=1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,"
    "0.000000,0.000000,1.000000,0.000000,0.000000,0.000000,0.000000,1.000000");

// Four lines in a fixed order: version, class id, matrix, curve count. The tests damage a file by
// replacing an entry by its index, 0 for the version and 2 for the matrix. The count is text so
// that odd values can be passed.
QStringList Header(const QString& numCurves) {
  return {QStringLiteral("ShapeVersion=100"), QStringLiteral("ClassID=17"), kIdentity,
          QStringLiteral("NumCurves=") + numCurves};
}

class ShapeFileTest : public ::testing::Test {
 protected:
  void SetUp() override { SetSuperFileMgr(&files_); }
  // The global manager pointer must not outlive files_, which dies with the fixture.
  void TearDown() override { SetSuperFileMgr(nullptr); }

  QString ShapeFolder() const { return app_.CustomDataFolder() + QStringLiteral("Shape/Custom/"); }

  FakeApp app_;
  SuperFileMgr files_;
};

}  // namespace

TEST_F(ShapeFileTest, KeysAreWrittenInOrderWithCLocaleNumbers) {
  Shape shape(0);
  shape.SetFromPoints(Matrix4::Translation(1.5f, 0, -2), {{0, 0, 0}, {10.25f, 1, 0}},
                      {kPointLine, kPointBezierCorner}, false);
  shape.curves[0]->points[1].params[0] = 0.5f;
  // Moved off the point, so that the I1 line shows two different positions: the point at 10.25 and
  // this handle at 12.5.
  shape.curves[0]->points[1].outHandle = {12.5f, 1, 0};

  // The class id is above 2147483647, so a writer that treated it as signed would print a negative
  // number. The translation (1.5, 0, -2) takes places 13 to 15 of the matrix. Point ids start at
  // 500 in a new shape and end each P line.
  QStringList expected = {
      QStringLiteral("ShapeVersion=100"),
      QStringLiteral("ClassID=4000000000"),
      QStringLiteral("Xform=1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,"
                     "0.000000,0.000000,0.000000,1.000000,0.000000,1.500000,0.000000,-2.000000,"
                     "1.000000"),
      QStringLiteral("NumCurves=1"),
      QStringLiteral("Closed=0"),
      QStringLiteral("NumData=10"),
      QStringLiteral("NumPoints=2"),
      QStringLiteral("NumData2=2"),
      QStringLiteral("P0=0.000000,0.000000,0.000000,0,500")};
  for (int j = 0; j < 10; ++j) expected << QStringLiteral("D0,%1=0.000000").arg(j);
  expected << QStringLiteral("P1=10.250000,1.000000,0.000000,0,501");
  expected << QStringLiteral("D1,0=0.500000");
  for (int j = 1; j < 10; ++j) expected << QStringLiteral("D1,%1=0.000000").arg(j);
  // The first number is the point's kind, 0 for the line point and 3 for the Bezier corner,
  // followed by the two handle positions.
  expected << QStringLiteral("I0=0,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000")
           << QStringLiteral("I1=3,10.250000,1.000000,0.000000,12.500000,1.000000,0.000000");

  EXPECT_EQ(ShapeFileLines(shape, 4000000000u, false), expected);

  // The same text under a decimal-comma locale.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
    EXPECT_EQ(ShapeFileLines(shape, 4000000000u, false), expected);
    std::setlocale(LC_NUMERIC, "C");
  }
}

TEST_F(ShapeFileTest, SelectedOnlyWritesTheSelectedRun) {
  Shape shape(0);
  SetLines(shape, Row(5), false);
  // Points 1 and 2 of five are at x = 10 and 20 with ids 501 and 502. In the file they are
  // numbered from P0 again but keep their ids.
  shape.SelectSubObject(1, true);
  shape.SelectSubObject(2, true);
  const QStringList lines = ShapeFileLines(shape, 3, true);
  // The entries up to index 6 are read directly below, so a short result has to stop the test
  // here.
  ASSERT_GE(lines.size(), 8);
  EXPECT_EQ(lines[3], QStringLiteral("NumCurves=1"));
  EXPECT_EQ(lines[6], QStringLiteral("NumPoints=2"));
  EXPECT_TRUE(lines.contains(QStringLiteral("P0=10.000000,0.000000,0.000000,0,501")));
  EXPECT_TRUE(lines.contains(QStringLiteral("P1=20.000000,0.000000,0.000000,0,502")));
}

TEST_F(ShapeFileTest, RoundTripThroughAFileRenumbersIdsAcrossCurves) {
  Shape shape(0);
  shape.multiCurve = true;
  SetLines(shape, {{0, 0, 0}, {0, 0, 50}, {50, 0, 50}, {50, 0, 0}, {25, 0, -10}}, true,
           Matrix4::Translation(3, 4, 5));
  auto hole = std::make_unique<Curve>();
  hole->SetFromPositions({{10, 0, 10}, {20, 0, 10}, {20, 0, 20}, {15, 0, 25}, {10, 0, 20}}, nullptr,
                         true, kFacingDown);
  shape.curves.push_back(std::move(hole));
  // One parameter away from zero, with a value that six decimals hold exactly, so that the loaded
  // number can be compared for equality.
  shape.curves[0]->points[2].params[7] = 1.25f;
  // Both curves now use ids 1000 to 1004, so the file holds each id twice. Loading has to make
  // them unique.
  for (auto& curve : shape.curves) curve->RenumberFrom(1000);

  const QString path = ShapeFolder() + QStringLiteral("garden.shp");
  ASSERT_TRUE(SaveShapeToFile(shape, path, 77, false));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  ASSERT_GE(bytes.size(), 2);
  // FF FE is the byte order mark of little-endian UTF-16. The file has it, unlike the memory
  // streams above.
  EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0xFF);
  EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0xFE);
  // The temporary file must be gone once the save has succeeded.
  EXPECT_FALSE(QFile::exists(path + QStringLiteral(".tmp")));

  Shape loaded(0);
  loaded.multiCurve = true;
  uint32_t classId = 0;
  ASSERT_TRUE(LoadShapeFromFile(loaded, path, classId));
  EXPECT_EQ(classId, 77u);
  EXPECT_TRUE(loaded.xform.NearlyEquals(shape.xform, 0.00001f));
  ASSERT_EQ(loaded.curves.size(), 2u);
  for (size_t k = 0; k < 2; ++k) {
    const Curve& a = *shape.curves[k];
    const Curve& b = *loaded.curves[k];
    ASSERT_EQ(b.Count(), 5);
    EXPECT_EQ(b.closed, a.closed);
    for (int i = 0; i < 5; ++i) {
      EXPECT_TRUE(b.points[i].position.IsNear(a.points[i].position, 0.00001f));
      EXPECT_EQ(b.points[i].kind, a.points[i].kind);
      EXPECT_EQ(b.points[i].params[7], a.points[i].params[7]);
      // The count runs on across curves: the first gets 1000 to 1004 and the second 1005 to 1009,
      // which leaves 1010 as its next free id.
      EXPECT_EQ(b.points[i].id, 1000 + static_cast<int>(k) * 5 + i);
    }
  }
  EXPECT_EQ(loaded.curves[1]->nextId, 1010);
}

TEST_F(ShapeFileTest, StoredShapesReadTheirCounts) {
  struct Case {
    const char* name;
    QStringList lines;
    std::vector<int> points;  // points per curve read
  };
  QStringList zeroCurves = Header(QStringLiteral("0"));
  zeroCurves << CurveLines({7, 8, 9});
  // A count that the lines do not back up reads the points that are there.
  QStringList shortCurve = Header(QStringLiteral("1"));
  shortCurve << CurveLines({1, 2});
  // Claims two billion points where two lines exist. The reader has to stop at the lines that are
  // there and not trust the number.
  shortCurve[6] = QStringLiteral("NumPoints=2000000000");
  const std::vector<Case> cases = {
      {"NumCurves 0 reads one curve", zeroCurves, {3}},
      {"points missing", shortCurve, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shape shape(0);
    uint32_t classId = 0;
    ASSERT_TRUE(ReadLines(shape, c.lines, classId));
    EXPECT_EQ(classId, 17u);
    ASSERT_EQ(shape.curves.size(), c.points.size());
    for (size_t k = 0; k < c.points.size(); ++k) EXPECT_EQ(shape.curves[k]->Count(), c.points[k]);
    // The stored ids, 7 or 1 for the first point, are not kept; numbering starts at 1000 on each
    // read.
    EXPECT_EQ(shape.curves[0]->points[0].id, 1000);
  }
}

TEST_F(ShapeFileTest, DamagedOrForeignFilesAreRefusedAndChangeNothing) {
  QStringList version99 = Header(QStringLiteral("1"));
  version99[0] = QStringLiteral("ShapeVersion=99");
  version99 << CurveLines({1, 2});
  QStringList noVersion = Header(QStringLiteral("1")).mid(1);
  noVersion << CurveLines({1, 2});
  QStringList tooManyCurves = Header(QStringLiteral("5000"));
  tooManyCurves << CurveLines({1, 2});
  QStringList negativeCurves = Header(QStringLiteral("-3"));
  negativeCurves << CurveLines({1, 2});
  QStringList noPoints = Header(QStringLiteral("2"));
  // Two curves are announced and present, but neither has a point, so nothing is left to make a
  // shape from.
  noPoints << CurveLines({}) << CurveLines({});
  QStringList badMatrix = Header(QStringLiteral("1"));
  badMatrix[2] = QStringLiteral("Xform=nan,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1");
  badMatrix << CurveLines({1, 2});
  QStringList hugeMatrix = Header(QStringLiteral("1"));
  // A valid number as text, but far beyond the largest float of about 3.4e38.
  hugeMatrix[2] = QStringLiteral("Xform=1e300,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1");
  hugeMatrix << CurveLines({1, 2});
  // One point more than the limit for a shape, all with the same stored id.
  std::vector<int> manyIds(kMaxCurvePointsInShape + 1, 5);
  QStringList tooManyPoints = Header(QStringLiteral("1"));
  tooManyPoints << CurveLines(manyIds);

  struct Case {
    const char* name;
    const QStringList* lines;
  };
  const std::vector<Case> cases = {
      {"version 99", &version99},
      {"no version", &noVersion},
      {"5000 curves", &tooManyCurves},
      {"negative count", &negativeCurves},
      {"no points", &noPoints},
      {"matrix not a number", &badMatrix},
      {"matrix out of range", &hugeMatrix},
      {"more points than ids", &tooManyPoints},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shape shape(0);
    // The target starts with an outline, a matrix, a selection and a class id of its own, so that
    // a read that fails halfway would show in one of the checks below.
    SetLines(shape, Row(3), false, Matrix4::Translation(1, 2, 3));
    shape.SelectSubObject(1, true);
    uint32_t classId = 5;
    EXPECT_FALSE(ReadLines(shape, *c.lines, classId));
    EXPECT_EQ(classId, 5u);
    ASSERT_EQ(shape.curves.size(), 1u);
    EXPECT_EQ(shape.curves[0]->Count(), 3);
    // Still 500, the first id of a shape built in memory; 1000 would mean that the read had
    // renumbered the points.
    EXPECT_EQ(shape.curves[0]->points[0].id, 500);
    EXPECT_EQ(shape.xform, Matrix4::Translation(1, 2, 3));
    EXPECT_EQ(shape.selection, std::vector<int32_t>{1});
  }
}

TEST_F(ShapeFileTest, UnreadableFilesAreReportedWithTheReadError) {
  // Supplies the message text that the log check below looks for, with %s standing for the path.
  platform::AddStrings(QStringLiteral("7000\tError reading %s. Invalid format?\n"));
  const QString path = ShapeFolder() + QStringLiteral("broken.shp");
  QDir().mkpath(ShapeFolder());
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The length is given because the text contains zero bytes; without it the write would stop
    // after the first letter. The result is a proper mark and two letters, but no shape keys.
    file.write(
        "\xFF\xFE"
        "S\0h\0",
        6);
  }
  // A damaged file, a file that does not exist and an empty path must all end in the same message;
  // for the empty path, nothing stands between "reading" and the full stop.
  for (const QString& p : {path, ShapeFolder() + QStringLiteral("missing.shp"), QString()}) {
    SCOPED_TRACE(p.toStdString());
    Shape shape(0);
    uint32_t classId = 9;
    // Emptied on each pass, so the message found must come from this load.
    app_.logLines.clear();
    EXPECT_FALSE(LoadShapeFromFile(shape, p, classId));
    EXPECT_EQ(classId, 9u);
    EXPECT_TRUE(shape.curves.empty());
    ASSERT_FALSE(app_.logLines.isEmpty());
    EXPECT_TRUE(app_.logLines.last().contains(QStringLiteral("Error reading ") + p +
                                              QStringLiteral(". Invalid format?")));
  }
}

TEST_F(ShapeFileTest, SavesOutsideTheDataFoldersOrOntoFoldersFail) {
  Shape shape(0);
  SetLines(shape, Row(2), false);
  EXPECT_FALSE(SaveShapeToFile(shape, QString(), 1, false));
  EXPECT_FALSE(SaveShapeToFile(shape, QStringLiteral("/proc/hortane-test/x.shp"), 1, false));
  // A folder takes the name of the target, so the save cannot put its file there. It must then
  // also clear away its temporary file.
  QDir().mkpath(ShapeFolder() + QStringLiteral("taken.shp"));
  EXPECT_FALSE(SaveShapeToFile(shape, ShapeFolder() + QStringLiteral("taken.shp"), 1, false));
  EXPECT_FALSE(QFile::exists(ShapeFolder() + QStringLiteral("taken.shp.tmp")));
  // Stored paths work as well as real ones.
  EXPECT_TRUE(
      SaveShapeToFile(shape, QStringLiteral("Custom Data\\Shape\\Custom\\a.shp"), 1, false));
  // The stored form, with backslashes and a path relative to the data, must lead to the same
  // folder as the full path.
  EXPECT_TRUE(QFile::exists(ShapeFolder() + QStringLiteral("a.shp")));
}
