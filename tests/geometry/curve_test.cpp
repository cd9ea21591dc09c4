/*
 * Exercises curves made of points with in- and out-handles: their point kinds, handle lengths,
 * flattening into samples, id bookkeeping, splitting, offsetting, bridging and persistence. Small
 * helpers build a curve from positions, a test then edits or flattens it, and the result is
 * compared with numbers worked out by hand. Persistence runs through an in-memory key=value text
 * whose reader moves strictly forward, so keys have to be read in the order they were written. Two
 * settings live outside the curves, the surface height source and the edition; tests that need
 * them install them for a scope before calling the curve.
 */
#include "geometry/curve.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "geometry/angles.h"
#include "geometry/keyvalue.h"
#include "geometry/matrix4.h"
#include "geometry/polyline.h"
#include "platform/cformat.h"
#include "support/scopededition.h"

namespace {

using Points = std::vector<Point3>;

// Compares axis by axis, so the tolerance bounds the error in x, y and z separately, not the
// distance. EXPECT rather than ASSERT lets one failure report all three axes.
void ExpectNear(const Point3& got, const Point3& want, float tolerance = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

// An in-memory key=value text: writers append "key=value" lines, readers
// look at the next line only and stay there when its key differs.
class MemoryKeyValues : public KeyValueWriter, public KeyValueReader {
 public:
  // Shared by both directions: writers append here and readers walk the same list, so a test can
  // save and then load through one object.
  QStringList lines;
  // Index of the next unread line. Writing leaves it alone, so after a save the first read still
  // starts at the first line.
  int position = 0;

  // The other writers end up here. A nonzero tag goes in front of the key as "#5#Key=...", and
  // since Next compares the whole text before the equals sign, such a line does not match a read
  // of plain "Key".
  void WriteRaw(QAnyStringView key, QStringView value, uint32_t tag = 0) override {
    QString line = tag ? platform::CFormat("#%u#", tag) : QString();
    lines << line + key.toString() + QLatin1Char('=') + value.toString();
  }
  // A record is one line, so the text is cut at the first carriage return or line feed: "ab\r\ncd"
  // is stored as "ab". Without the cut the stored entry would contain a line break.
  void WriteString(QAnyStringView key, QStringView value, uint32_t tag = 0) override {
    qsizetype cut = value.size();
    for (QChar stop : {QChar(u'\r'), QChar(u'\n')}) {
      const qsizetype at = value.indexOf(stop);
      // Taking the minimum makes the earlier of the two stop characters win, whatever order they
      // are tried in.
      if (at >= 0) cut = std::min(cut, at);
    }
    WriteRaw(key, value.left(cut), tag);
  }
  // Six decimals, so 1.5 becomes "1.500000". The expected texts in the save test depend on this
  // format, and digits beyond the sixth decimal are lost on a round trip.
  void WriteFloat(QAnyStringView key, float value, uint32_t tag = 0) override {
    WriteRaw(key, platform::CFormat("%.6f", value), tag);
  }
  void WriteInt(QAnyStringView key, int32_t value, uint32_t tag = 0) override {
    WriteRaw(key, platform::CFormat("%d", value), tag);
  }
  void WriteUInt(QAnyStringView key, uint32_t value, uint32_t tag = 0) override {
    WriteRaw(key, platform::CFormat("%u", value), tag);
  }
  // Only the low byte is written: 1 gives "1", -1 gives "255" and 256 gives "0".
  void WriteBool(QAnyStringView key, int value, uint32_t tag = 0) override {
    WriteRaw(key, platform::CFormat("%d", value & 0xff), tag);
  }
  void WriteMatrix(QAnyStringView key, const Matrix4& value, uint32_t tag = 0) override {
    QStringList parts;
    for (float f : value.m) parts << platform::CFormat("%.6f", f);
    WriteRaw(key, parts.join(QLatin1Char(',')), tag);
  }

  // The pattern shared by the readers: on a match the value is taken and the line consumed;
  // otherwise the default is stored, false is returned and the position stays, so the caller may
  // try another key on the same line.
  bool ReadString(QAnyStringView key, QString& value, const QString& def, uint32_t = 0) override {
    const QString* v = Next(key);
    value = v ? *v : def;
    return v != nullptr;
  }
  bool ReadFloat(QAnyStringView key, float& value, float def, uint32_t = 0) override {
    const QString* v = Next(key);
    value = v ? static_cast<float>(platform::ParseCDouble(*v)) : def;
    return v != nullptr;
  }
  bool ReadInt(QAnyStringView key, int32_t& value, int32_t def, uint32_t = 0) override {
    const QString* v = Next(key);
    value = v ? static_cast<int32_t>(platform::ParseCInteger(*v)) : def;
    return v != nullptr;
  }
  bool ReadUInt(QAnyStringView key, uint32_t& value, uint32_t def, uint32_t = 0) override {
    const QString* v = Next(key);
    value = v ? static_cast<uint32_t>(platform::ParseCInteger(*v)) : def;
    return v != nullptr;
  }
  // Strictly positive numbers count as true, so "255" reads as true while "0" and "-1" read as
  // false.
  bool ReadBool(QAnyStringView key, bool& value, bool def, uint32_t = 0) override {
    const QString* v = Next(key);
    value = v ? platform::ParseCInteger(*v) > 0 : def;
    return v != nullptr;
  }
  bool ReadMatrix(QAnyStringView key, Matrix4& value, const Matrix4& def, uint32_t = 0) override {
    const QString* v = Next(key);
    // The default is copied first so that a list with fewer than 16 numbers overwrites only its
    // leading entries and leaves the others at their default values. Numbers after the sixteenth
    // are ignored.
    value = def;
    if (!v) return false;
    const QStringList parts = v->split(QLatin1Char(','));
    for (int k = 0; k < 16 && k < parts.size(); ++k)
      value.m[k] = static_cast<float>(platform::ParseCDouble(parts[k]));
    return true;
  }
  // Searches forward from the current line, that line included, and stops on the match without
  // consuming it, so the following read still finds it. When the key is absent the position ends
  // past the last line and later reads yield defaults.
  bool SkipToKey(QAnyStringView key) override {
    const QString prefix = key.toString() + QLatin1Char('=');
    for (; position < lines.size(); ++position)
      if (lines[position].startsWith(prefix, Qt::CaseInsensitive)) return true;
    return false;
  }

 private:
  // Returns the next line's value if its key matches, ignoring case, or null without moving. The
  // pointer refers to value_, which the next successful call overwrites, so readers must convert
  // or copy it at once.
  const QString* Next(QAnyStringView key) {
    if (position >= lines.size()) return nullptr;
    const QString& line = lines[position];
    // The split is at the first equals sign, so a value may itself contain one. A line without any
    // never matches, and as it is not consumed it blocks later reads until SkipToKey passes it.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0 ||
        QAnyStringView::compare(QStringView(line).left(eq), key, Qt::CaseInsensitive) != 0)
      return nullptr;
    // Kept in a member because the caller gets a pointer to it, which must outlive this call.
    value_ = line.mid(eq + 1);
    ++position;
    return &value_;
  }
  QString value_;
};

// Both handles start on the position; tests that need a bent segment move them afterwards.
CurvePoint MakePoint(const Point3& p, int32_t kind, int32_t id = 0) {
  CurvePoint c(p, p, p, kind);
  c.id = id;
  return c;
}

// A curve of points of one kind with ids from 1000.
Curve MakeCurve(const Points& positions, int32_t kind, bool closed) {
  Curve c;
  // SetFromPositions takes one kind per position, so the list is filled to the same length.
  std::vector<int32_t> kinds(positions.size(), kind);
  // This call also assigns the ids and computes the handles, which the handle tests rely on: they
  // inspect the result without calling UpdateHandles. kFacingLeave keeps the points in the given
  // order.
  c.SetFromPositions(positions, &kinds, closed, kFacingLeave);
  return c;
}

// The corners of an axis-aligned square in the ground plane, counter-
// clockwise seen from above (x right, z up the page).
Points Square(float size) { return {{0, 0, 0}, {size, 0, 0}, {size, 0, size}, {0, 0, size}}; }

// A level surface that answers with the same height everywhere and logs the mode of each query, so
// tests can check both the result and whether the surface was asked at all.
class FakeSurface : public SurfaceHeightSource {
 public:
  float height = 0.0f;
  // Mutable because SurfaceHeight is const and still has to record its calls.
  mutable std::vector<int> modes;
  float SurfaceHeight(const Point3&, int mode) const override {
    modes.push_back(mode);
    return height;
  }
};

// Installs a height source for one scope. It must be declared after the surface it points to:
// locals are destroyed in reverse order, so the source is then unset before the surface goes away.
// On exit the source becomes null, not whatever was set earlier, so guards do not nest.
class SurfaceGuard {
 public:
  explicit SurfaceGuard(const SurfaceHeightSource* s) { SetSurfaceHeightSource(s); }
  ~SurfaceGuard() { SetSurfaceHeightSource(nullptr); }
};

// ---- Points.

TEST(CurvePointTest, DefaultsAndConstruction) {
  CurvePoint d;
  EXPECT_EQ(d.kind, kPointSpline);
  EXPECT_EQ(d.id, 0);
  EXPECT_EQ(d.position, Point3());
  for (float v : d.params) EXPECT_EQ(v, 0.0f);
  CurvePoint b({1, 2, 3}, {0, 2, 3}, {2, 2, 3}, kPointBezier);
  EXPECT_EQ(b.id, 0);
  EXPECT_EQ(b.kind, kPointBezier);
  EXPECT_EQ(b.inHandle, Point3(0, 2, 3));
}

// Kind alone decides for Line, Spline and Bezier: the line is a corner even with exactly opposite
// handles, and a bent Bezier is not. A Bezier Corner depends on its handles, and the half-degree
// and two-degree cases enclose the angle at which it starts to count.
TEST(CurvePointTest, IsCornerByKindAndHandles) {
  // An in-handle at (-cos a, 0, sin a) deviates by the angle a from the exact opposite of the
  // out-handle (1, 0, 0), so these two angles set the deviation directly.
  const float half = 0.5f * kPi / 180.0f;
  const float two = 2.0f * kPi / 180.0f;
  struct Case {
    const char* name;
    int32_t kind;
    Point3 in;
    Point3 out;
    bool corner;
  };
  const std::vector<Case> cases = {
      {"line", kPointLine, {-1, 0, 0}, {1, 0, 0}, true},
      {"spline", kPointSpline, {0, 0, 1}, {1, 0, 0}, false},
      {"bezier bent", kPointBezier, {0, 0, 1}, {1, 0, 0}, false},
      {"corner opposite", kPointBezierCorner, {-3, 0, 0}, {1, 0, 0}, false},
      {"corner half a degree off",
       kPointBezierCorner,
       {-std::cos(half), 0, std::sin(half)},
       {1, 0, 0},
       false},
      {"corner two degrees off",
       kPointBezierCorner,
       {-std::cos(two), 0, std::sin(two)},
       {1, 0, 0},
       true},
      {"corner right angle", kPointBezierCorner, {0, 0, 1}, {1, 0, 0}, true},
      {"corner handles on point", kPointBezierCorner, {0, 0, 0}, {0, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CurvePoint p({0, 0, 0}, c.in, c.out, c.kind);
    EXPECT_EQ(p.IsCorner(), c.corner);
  }
}

// Checks the kind derived from the handles. Opposite handles turn a corner into a Bezier if their
// lengths differ by 0.05, but not by 0.2. Handles on the point make either Bezier kind a Line, yet
// handles that merely coincide away from it do not. Spline and Line stay as they are, even a
// Spline with collapsed handles.
TEST(CurvePointTest, ClassifyKind) {
  struct Case {
    const char* name;
    int32_t kind;
    Point3 in;
    Point3 out;
    int32_t wantKind;
    Point3 wantIn;
  };
  const std::vector<Case> cases = {
      {"corner in line, equal lengths",
       kPointBezierCorner,
       {-2, 0, 0},
       {2, 0, 0},
       kPointBezier,
       {-2, 0, 0}},
      {"corner in line, lengths differ by 0.05",
       kPointBezierCorner,
       {-2.05f, 0, 0},
       {2, 0, 0},
       kPointBezier,
       {-2.05f, 0, 0}},
      {"corner in line, lengths differ by 0.2",
       kPointBezierCorner,
       {-2.2f, 0, 0},
       {2, 0, 0},
       kPointBezierCorner,
       {-2.2f, 0, 0}},
      {"corner bent", kPointBezierCorner, {-2, 0, 1}, {2, 0, 0}, kPointBezierCorner, {-2, 0, 1}},
      {"bezier collapsed on point",
       kPointBezier,
       {0.005f, 0, 0},
       {0.005f, 0, 0},
       kPointLine,
       {0.005f, 0, 0}},
      {"corner collapsed on point",
       kPointBezierCorner,
       {0, 0, 0},
       {0, 0, 0},
       kPointLine,
       {0, 0, 0}},
      {"handles together away from point",
       kPointBezierCorner,
       {1, 0, 0},
       {1, 0, 0},
       kPointBezierCorner,
       {1, 0, 0}},
      {"bezier bent stays", kPointBezier, {-2, 0, 1}, {2, 0, 0}, kPointBezier, {-2, 0, 1}},
      {"spline untouched", kPointSpline, {0, 0, 0}, {0, 0, 0}, kPointSpline, {0, 0, 0}},
      {"line untouched", kPointLine, {-1, 0, 0}, {1, 0, 0}, kPointLine, {-1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CurvePoint p({0, 0, 0}, c.in, c.out, c.kind);
    p.ClassifyKind();
    EXPECT_EQ(p.kind, c.wantKind);
    // Reclassifying must not move the handle: the 2.05 long one stays 2.05 long instead of being
    // evened out with its partner.
    ExpectNear(p.inHandle, c.wantIn, 1e-6f);
  }
}

// The first tolerance applies to position and handles, the second to the parameters, while id and
// kind have to be equal whatever the tolerances.
TEST(CurvePointTest, IsNearComparesEverything) {
  CurvePoint a({1, 2, 3}, {0, 2, 3}, {2, 2, 3}, kPointBezier);
  a.id = 7;
  a.params[4] = 1.0f;
  CurvePoint b = a;
  // With x off by 0.005 and one parameter by 0.05, the first check passes, the second fails on
  // 0.005 against 0.001, and the third fails on 0.05 against 0.01.
  b.position.x += 0.005f;
  b.params[4] += 0.05f;
  EXPECT_TRUE(a.IsNear(b, 0.01f, 0.1f));
  EXPECT_FALSE(a.IsNear(b, 0.001f, 0.1f));
  EXPECT_FALSE(a.IsNear(b, 0.01f, 0.01f));
  CurvePoint c = a;
  c.id = 8;
  // Tolerances of 1 are far wider than any difference here, so only the id can make this fail; the
  // kind check below works the same way.
  EXPECT_FALSE(a.IsNear(c, 1, 1));
  c = a;
  c.kind = kPointBezierCorner;
  EXPECT_FALSE(a.IsNear(c, 1, 1));
  c = a;
  c.outHandle.z += 0.5f;
  EXPECT_FALSE(a.IsNear(c, 0.1f, 1));
}

// ---- Handles.

TEST(CurveTest, UpdateHandlesFromKinds) {
  // Open: spline ends get their handles on the point; a spline between two
  // collinear segments of length 10 gets handles 0.2 x 10 x 2 = 4 away.
  Curve open = MakeCurve({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}, kPointSpline, false);
  ExpectNear(open.points[0].inHandle, {0, 0, 0});
  ExpectNear(open.points[0].outHandle, {0, 0, 0});
  ExpectNear(open.points[1].inHandle, {6, 0, 0});
  ExpectNear(open.points[1].outHandle, {14, 0, 0});
  ExpectNear(open.points[2].outHandle, {20, 0, 0});

  // Closed square: neighbours wrap; the unit directions (1,0,0) and (0,0,1)
  // add to (1,0,1) and L = 0.2 x 10 = 2.
  Curve square = MakeCurve(Square(10), kPointSpline, true);
  // The point is (10, 0, 0), and 2 x (1, 0, 1) is subtracted for the in-handle and added for the
  // out-handle.
  ExpectNear(square.points[1].inHandle, {8, 0, -2});
  ExpectNear(square.points[1].outHandle, {12, 0, 2});
  // Point 0 is entered from (0, 0, 10), direction (0, 0, -1), and left along (1, 0, 0). The sum
  // (1, 0, -1) times 2 is (2, 0, -2), and subtracting it gives the in-handle.
  ExpectNear(square.points[0].inHandle, {-2, 0, 2});

  // Shorter neighbour decides the length.
  Curve uneven = MakeCurve({{0, 0, 0}, {10, 0, 0}, {15, 0, 0}}, kPointSpline, false);
  // The neighbours are 10 and 5 away, so L = 0.2 x 5 = 1; the two unit directions add to (2, 0,
  // 0), which puts the handle 2 beyond x = 10.
  ExpectNear(uneven.points[1].outHandle, {12, 0, 0});

  // Line points get handles on the point; Bezier kinds stay as they are.
  Curve mixed;
  mixed.points = {CurvePoint({0, 0, 0}, {-5, 0, 0}, {5, 0, 0}, kPointLine),
                  CurvePoint({10, 0, 0}, {7, 0, 1}, {12, 0, 3}, kPointBezierCorner)};
  // Needed here because the points were assigned directly, bypassing SetFromPositions.
  mixed.UpdateHandles();
  ExpectNear(mixed.points[0].inHandle, {0, 0, 0});
  ExpectNear(mixed.points[0].outHandle, {0, 0, 0});
  ExpectNear(mixed.points[1].inHandle, {7, 0, 1});
  ExpectNear(mixed.points[1].outHandle, {12, 0, 3});

  // Coincident neighbours give no direction: the handles stay on the point.
  Curve same = MakeCurve({{1, 0, 1}, {1, 0, 1}, {1, 0, 1}}, kPointSpline, true);
  for (const CurvePoint& p : same.points) ExpectNear(p.outHandle, {1, 0, 1});
}

// ---- Flattening.

TEST(CurveFlattenTest, SampleCounts) {
  struct Case {
    const char* name;
    Curve curve;
    int steps;
    size_t want;
  };
  // Zero steps means adaptive sampling. With n steps a segment contributes n samples: three open
  // points give 10 + 10 = 20, a closed square 4 x 4 = 16. One step on an open line still gives 2,
  // since both ends must appear. A straight adaptive segment needs only its ends, and a curve
  // without a segment gives nothing.
  const std::vector<Case> cases = {
      {"open single point", MakeCurve({{0, 0, 0}}, kPointLine, false), 0, 0},
      {"empty", Curve(), 0, 0},
      {"open line, adaptive", MakeCurve({{0, 0, 0}, {100, 0, 0}}, kPointLine, false), 0, 2},
      {"open line, 10 steps", MakeCurve({{0, 0, 0}, {100, 0, 0}}, kPointLine, false), 10, 10},
      {"open line, 1 step", MakeCurve({{0, 0, 0}, {100, 0, 0}}, kPointLine, false), 1, 2},
      {"open three points, 10 steps",
       MakeCurve({{0, 0, 0}, {100, 0, 0}, {100, 0, 100}}, kPointLine, false), 10, 20},
      {"closed square, adaptive", MakeCurve(Square(100), kPointLine, true), 0, 4},
      {"closed square, 4 steps", MakeCurve(Square(100), kPointLine, true), 4, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Points out;
    std::vector<CurveSampleInfo> infos;
    // After the sample list come the longest segment, the surface mode, the step count, and then
    // optionally a thinning tolerance and a minimum height.
    c.curve.Flatten(out, false, &infos, kFarValue, 0, c.steps);
    EXPECT_EQ(out.size(), c.want);
    // The records run parallel to the points: infos[k] describes out[k].
    EXPECT_EQ(infos.size(), out.size());
  }
}

TEST(CurveFlattenTest, AdaptiveCountFollowsControlPolygon) {
  // One Bezier segment whose control polygon has the given length. With a
  // tolerance of 0 only near-duplicates could go, so the output holds every
  // sample.
  struct Case {
    float polygon;  // control polygon length
    float maxSegment;
    size_t want;
  };
  // At 0.1 samples per unit, rounded to nearest and held within 12 to 80: 30 gives 3, raised to
  // 12; 154 gives 15.4, so 15; 156 gives 15.6, so 16; 5000 gives 500, lowered to 80. The second
  // row with length 150 shows that a maxSegment of 1000 leads to 80 samples instead of 15.
  const std::vector<Case> cases = {
      {30, kFarValue, 12},  {150, kFarValue, 15},  {154, kFarValue, 15},
      {156, kFarValue, 16}, {5000, kFarValue, 80}, {150, 1000, 80},
      {1e11f, kFarValue, 80},  // a damaged file's huge handles: capped, no overflow
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.polygon);
    // Start, out-handle, in-handle and end on a U of three equal sides.
    const float b = c.polygon / 3.0f;
    const float a = b;
    Curve curve;
    curve.points = {CurvePoint({0, 0, 0}, {0, 0, 0}, {0, 0, a}, kPointBezierCorner),
                    CurvePoint({b, 0, 0}, {b, 0, a}, {b, 0, 0}, kPointBezierCorner)};
    Points out;
    curve.Flatten(out, false, nullptr, c.maxSegment, 0, 0, 0.0f);
    EXPECT_EQ(out.size(), c.want);
  }
}

TEST(CurveFlattenTest, PhotoEditionSamplesFiveTimesAsDensely) {
  // The photo edition draws over a photograph seen close up: 0.5 samples
  // per unit of control polygon instead of 0.1, within the same 12..80.
  struct Case {
    Edition edition;
    float polygon;
    size_t want;
  };
  // At 0.5 per unit, 100 gives 50, 24 lands exactly on the lower bound of 12, and 159 gives 79.5,
  // which rounds to 80. The Pro row with 795 reaches the same 79.5 at 0.1 per unit.
  const Case cases[] = {
      {Edition::Pro, 100, 12},   {Edition::Photo, 100, 50}, {Edition::Photo, 3, 12},
      {Edition::Photo, 24, 12},  {Edition::Photo, 30, 15},  {Edition::Photo, 159, 80},
      {Edition::Photo, 200, 80}, {Edition::Pro, 795, 80},   {Edition::Pro, 200, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "photo " << (c.edition == Edition::Photo) << " polygon "
                                      << c.polygon);
    // Has to exist before Flatten runs, because the sampling rate depends on the edition in force.
    ScopedEdition edition(c.edition);
    // The same U shape as in the previous test: three equal sides that add up to the wanted
    // polygon length.
    const float b = c.polygon / 3.0f;
    Curve curve;
    curve.points = {CurvePoint({0, 0, 0}, {0, 0, 0}, {0, 0, b}, kPointBezierCorner),
                    CurvePoint({b, 0, 0}, {b, 0, b}, {b, 0, 0}, kPointBezierCorner)};
    Points out;
    curve.Flatten(out, false, nullptr, kFarValue, 0, 0, 0.0f);
    EXPECT_EQ(out.size(), c.want);
  }
}

TEST(CurveFlattenTest, OutputEndsAndSampleRecords) {
  Curve open;
  open.points = {CurvePoint({0, 0, 0}, {0, 0, 0}, {10, 0, 30}, kPointBezierCorner),
                 CurvePoint({50, 0, 0}, {40, 0, 30}, {60, 0, -30}, kPointBezier),
                 CurvePoint({100, 0, 0}, {100, 0, 0}, {100, 0, 0}, kPointLine)};
  open.points[0].id = 1000;
  open.points[1].id = 1001;
  open.points[2].id = 1002;
  Points out;
  std::vector<CurveSampleInfo> infos;
  // With true as the second argument a sample's tag is the id of the point its segment starts at;
  // with false it is the segment's index.
  open.Flatten(out, true, &infos, kFarValue, 0, 8);
  // 8 + 1 samples less the shared end for the first segment, 8 for the
  // last segment of an open curve.
  ASSERT_EQ(out.size(), 16u);
  EXPECT_EQ(out.front(), Point3(0, 0, 0));
  EXPECT_EQ(out.back(), Point3(100, 0, 0));  // exactly
  EXPECT_EQ(infos[0].tag, 1000);
  EXPECT_EQ(infos[0].t, 0.0f);
  EXPECT_EQ(infos[0].kind, kPointBezierCorner);  // a real corner
  // The first segment is divided into 8 steps, so its second sample is at 1/8.
  EXPECT_FLOAT_EQ(infos[1].t, 0.125f);
  // The shared point belongs to the segment it starts: sample 8 is t = 0 of the second segment,
  // not t = 1 of the first.
  EXPECT_EQ(infos[8].tag, 1001);
  EXPECT_EQ(infos[8].t, 0.0f);
  EXPECT_EQ(infos[8].kind, kPointBezier);
  EXPECT_EQ(infos.back().t, 1.0f);
  // The final sample keeps the tag of its segment's start, 1001; the end point's own id 1002 does
  // not appear.
  EXPECT_EQ(infos.back().tag, 1001);

  // Segment-index tags, and a Bezier Corner with opposite handles reports
  // kind 2.
  open.points[0].outHandle = {10, 0, 0};
  open.points[0].inHandle = {-10, 0, 0};
  infos.clear();
  open.Flatten(out, false, &infos, kFarValue, 0, 8);
  EXPECT_EQ(infos[0].tag, 0);
  EXPECT_EQ(infos[0].kind, kPointBezier);
  EXPECT_EQ(infos[8].tag, 1);

  // Samples lie on the Bezier: the midpoint of the second segment.
  const Point3 p0(50, 0, 0), h0(60, 0, -30), h1(100, 0, 0), p1(100, 0, 0);
  // The cubic Bezier weights at t = 0.5 are 1/8, 3/8, 3/8 and 1/8.
  const Point3 mid = p0 * 0.125f + h0 * 0.375f + h1 * 0.375f + p1 * 0.125f;
  // Nine steps are chosen so that a sample falls exactly on the middle. The last segment of an
  // open curve spreads its 9 samples over both ends, at t = k/8, so k = 4 is t = 0.5. The first
  // segment contributes 9 samples before it, hence index 9 + 4.
  open.Flatten(out, false, nullptr, kFarValue, 0, 9);
  ExpectNear(out[9 + 4], mid);
}

TEST(CurveFlattenTest, ClosedCurveDoesNotRepeatItsFirstPoint) {
  Curve square = MakeCurve(Square(100), kPointSpline, true);
  Points out;
  std::vector<CurveSampleInfo> infos;
  square.Flatten(out, false, &infos);
  ASSERT_GT(out.size(), 8u);
  EXPECT_EQ(out.front(), Point3(0, 0, 0));
  // The squared limit of 0.01 means the last sample is more than 0.1 away from the first.
  EXPECT_GT(out.back().DistanceSquared(out.front()), 0.01f);
  // The closing segment, index 3, is sampled too, but stops short of t = 1, because that sample
  // would repeat the first point.
  EXPECT_EQ(infos.back().tag, 3);
  EXPECT_LT(infos.back().t, 1.0f);
  // Every segment starts with a sample at t = 0.
  int starts = 0;
  // Comparing with exactly 0 works because a segment's first sample is recorded with t = 0, not
  // with a computed fraction.
  for (const CurveSampleInfo& s : infos) starts += s.t == 0.0f ? 1 : 0;
  EXPECT_EQ(starts, 4);
}

TEST(CurveFlattenTest, BridgeSegmentsGetTwoSamples) {
  Curve c;
  // The id -1 marks the segment that starts at this point as a bridge.
  c.points = {MakePoint({0, 0, 0}, kPointBezierCorner, 1000),
              MakePoint({100, 0, 0}, kPointBezierCorner, -1),
              MakePoint({100, 0, 100}, kPointBezierCorner, 1002)};
  c.points[1].outHandle = {100, 0, 30};
  c.points[2].inHandle = {100, 0, 70};
  c.closed = true;
  Points out;
  std::vector<CurveSampleInfo> infos;
  // The tolerance of 0 rules out thinning as the reason for the low count; an ordinary curved
  // segment of this length would get at least 12 samples.
  c.Flatten(out, true, &infos, kFarValue, 0, 0, 0.0f);
  int bridge = 0;
  for (const CurveSampleInfo& s : infos) bridge += s.tag == -1 ? 1 : 0;
  EXPECT_EQ(bridge, 1);  // its two samples, the end dropped as the next start
}

TEST(CurveFlattenTest, HeightsFromSurfaceAndMinimum) {
  Curve line = MakeCurve({{0, 5, 0}, {100, 5, 0}}, kPointLine, false);
  Points out;
  // The curve lies at y 5 and the minimum height is 8, so the samples are lifted to 8.
  line.Flatten(out, false, nullptr, kFarValue, 0, 3, kFarValue, 8.0f);
  for (const Point3& p : out) EXPECT_FLOAT_EQ(p.y, 8.0f);

  FakeSurface surface;
  surface.height = 20.0f;
  SurfaceGuard guard(&surface);
  // Mode 2 makes Flatten ask the surface and add its height to the curve's own: 20 + 5 = 25.
  line.Flatten(out, false, nullptr, kFarValue, 2, 3);
  // The same vector was filled by the call before, so a size of 3 also shows that Flatten replaces
  // its content rather than appending.
  ASSERT_EQ(out.size(), 3u);
  for (const Point3& p : out) EXPECT_FLOAT_EQ(p.y, 25.0f);
  for (int mode : surface.modes) EXPECT_EQ(mode, 2);
  surface.modes.clear();
  line.Flatten(out, false, nullptr, kFarValue, 0, 3);
  // Mode 0 must not query the surface at all, even though one is installed.
  EXPECT_TRUE(surface.modes.empty());
}

TEST(CurveFlattenTest, MarkCornerSamples) {
  const std::vector<CurveSampleInfo> infos = {
      {0, 0.0f, kPointLine},   {0, 0.5f, kPointLine},         {1, 0.0f, kPointSpline},
      {2, 0.0f, kPointBezier}, {3, 0.0f, kPointBezierCorner}, {3, 0.2f, kPointBezierCorner}};
  // Starts with the wrong size and wrong values to show that the old content is replaced.
  std::vector<uint8_t> marks = {9, 9};
  MarkCornerSamples(infos, marks);
  // A sample is marked when it starts a segment, t = 0, and its kind is Line or Bezier Corner. The
  // sample at 0.5 on a Line and the one at 0.2 on a Bezier Corner are therefore 0, as are the
  // Spline and Bezier starts.
  EXPECT_EQ(marks, (std::vector<uint8_t>{1, 0, 0, 0, 1, 0}));
}

// ---- Ids, copies and simple edits.

TEST(CurveTest, IdsAndCopies) {
  Curve c;
  EXPECT_EQ(c.nextId, 1000);
  EXPECT_FALSE(c.closed);
  EXPECT_EQ(c.GetMaxPointId(), 1000);

  // Without a list of kinds the points become Splines; ids count up from 1000 and nextId ends one
  // past the last.
  c.SetFromPositions(Square(10), nullptr, false, kFacingLeave);
  EXPECT_EQ(c.points[0].id, 1000);
  EXPECT_EQ(c.points[3].id, 1003);
  EXPECT_EQ(c.nextId, 1004);
  EXPECT_EQ(c.points[2].kind, kPointSpline);

  c.RenumberFrom(500);
  EXPECT_EQ(c.points[3].id, 503);
  EXPECT_EQ(c.nextId, 504);
  // 1000 is the lower limit of the result, here as for the empty curve above: the ids 500 to 503
  // do not bring it down.
  EXPECT_EQ(c.GetMaxPointId(), 1000);

  std::vector<CurvePoint> records = {MakePoint({0, 0, 0}, kPointLine, 1200),
                                     MakePoint({1, 0, 0}, kPointLine, 40)};
  c.SetFromRecords(records.data(), 2, false, kFacingLeave);
  // One past the largest id present, not past the last record, whose id is 40.
  EXPECT_EQ(c.nextId, 1201);
  c.SetFromRecords(nullptr, 0, true, kFacingUp);
  // No records empty the curve, and the lower limit of 1000 for the largest id makes the next one
  // 1001, unlike the 1000 of a new curve.
  EXPECT_EQ(c.nextId, 1001);
  EXPECT_TRUE(c.points.empty());

  Curve source = MakeCurve(Square(10), kPointLine, false);
  source.points[2].id = 1500;
  // Deliberately out of step with the ids, to tell the two copy routines apart: CopyFrom derives
  // nextId again from the largest id, 1500 + 1, while CopyCurves below carries the 5 over.
  source.nextId = 5;
  Curve copy;
  copy.CopyFrom(source, true, kFacingLeave);
  EXPECT_TRUE(copy.closed);
  EXPECT_EQ(copy.nextId, 1501);
  EXPECT_EQ(copy.points.size(), 4u);
  // Copying a curve onto itself must not clear the points before they are read.
  copy.CopyFrom(copy, false, kFacingLeave);
  EXPECT_EQ(copy.points.size(), 4u);

  CurveList list;
  list.push_back(std::make_unique<Curve>(source));
  list.push_back(std::make_unique<Curve>(copy));
  CurveList target;
  const Matrix4 shift = Matrix4::Translation(0, 7, 0);
  // CopyCurves appends. This call takes one curve and moves it by the matrix; the next takes the
  // whole list unmoved, so the target holds 1 + 2 curves.
  CopyCurves(target, list, 1, &shift);
  CopyCurves(target, list);
  ASSERT_EQ(target.size(), 3u);
  EXPECT_EQ(target[0]->points[1].position, Point3(10, 7, 0));
  EXPECT_EQ(target[0]->nextId, 5);
  EXPECT_EQ(target[1]->points[1].position, Point3(10, 0, 0));
  EXPECT_FALSE(target[2]->closed);
  EXPECT_EQ(target[2]->nextId, 1501);
  target[1]->points.clear();
  EXPECT_EQ(list[0]->points.size(), 4u);  // deep copies
}

// A file can hold any id, the largest int32 too: the next id must not run
// past it, and new points must still get ids no other point has.
TEST(CurveTest, LargestPossibleIdLeavesRoomForNewPoints) {
  constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();
  struct Case {
    const char* name;
    std::vector<int32_t> ids;
  };
  const Case cases[] = {
      {"largest id alone", {1000, kLargest, 1001}},
      {"one below the largest", {kLargest - 1, 1000, 1001}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::vector<CurvePoint> records;
    for (size_t k = 0; k < test.ids.size(); ++k)
      records.push_back(MakePoint({10.0f * k, 5.0f * (k % 2), 0}, kPointLine, test.ids[k]));
    Curve c;
    c.SetFromRecords(records.data(), static_cast<int>(records.size()), true, kFacingLeave);
    // Opening with the closing segment kept adds a point, and splitting adds
    // two more: each takes a fresh id.
    c.SetClosed(false, true);
    ASSERT_TRUE(c.SplitSegment(0, 0.5f, 0, false, nullptr, nullptr));
    ASSERT_TRUE(c.SplitSegment(0, 0.5f, 0, false, nullptr, nullptr));
    // The original points, plus one from opening the curve and two from the splits.
    ASSERT_EQ(c.points.size(), test.ids.size() + 3);
    std::vector<int32_t> ids;
    for (const CurvePoint& p : c.points) ids.push_back(p.id);
    // Sorting puts equal ids next to each other, which adjacent_find needs, and the largest at the
    // back for the check after it.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "ids repeat";
    // Strictly greater, since an equal value would be handed out a second time to the next new
    // point.
    EXPECT_GT(c.nextId, ids.back());
  }
}

TEST(CurveTest, BoundsTransformAndEdits) {
  Curve c;
  // An empty curve leaves the box inverted, with its minimum at kFarValue, so callers have to
  // allow for that before using its extent.
  EXPECT_EQ(c.GetBounds().min.x, kFarValue);
  // The handles at x -50 and y 90 lie far outside on purpose: the bounds follow the positions
  // alone, while Transform below moves the handles as well.
  c.points = {CurvePoint({0, 1, 0}, {-50, 0, 0}, {50, 0, 0}, kPointBezierCorner),
              CurvePoint({10, 2, 5}, {10, 90, 5}, {10, 2, 5}, kPointBezierCorner)};
  const BoundingBox box = c.GetBounds();
  EXPECT_EQ(box.min, Point3(0, 1, 0));
  EXPECT_EQ(box.max, Point3(10, 2, 5));

  c.Transform(Matrix4::Translation(1, 2, 3));
  EXPECT_EQ(c.points[0].position, Point3(1, 3, 3));
  EXPECT_EQ(c.points[0].inHandle, Point3(-49, 2, 3));
  EXPECT_EQ(c.points[1].inHandle, Point3(11, 92, 8));

  // Returns the index of the new point, 2 after the existing two.
  EXPECT_EQ(c.AppendPoint(MakePoint({5, 5, 5}, kPointLine)), 2);
  c.ErasePoint(0);
  c.ErasePoint(7);  // no such point
  EXPECT_EQ(c.points.size(), 2u);
  EXPECT_EQ(c.points[1].position, Point3(5, 5, 5));

  Curve s = MakeCurve(Square(10), kPointSpline, false);
  s.points[1].kind = kPointLine;
  // A stray handle on a Line point has no effect while the kind is Line. MakeBezierCorners has to
  // put it on the point first, or the straight segment would bend once the kind changes.
  s.points[1].inHandle = {3, 3, 3};
  s.MakeBezierCorners();
  for (const CurvePoint& p : s.points) EXPECT_EQ(p.kind, kPointBezierCorner);
  EXPECT_EQ(s.points[1].inHandle, s.points[1].position);
}

TEST(CurveTest, ReverseKeepsSegmentData) {
  Curve c = MakeCurve({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}, kPointBezierCorner, false);
  c.points[0].outHandle = {3, 0, 0};
  c.points[1].inHandle = {7, 0, 0};
  // Gives each point its own value, 100, 101 or 102, to trace where the data goes.
  for (int i = 0; i < 3; ++i) c.points[static_cast<size_t>(i)].params[0] = 100.0f + i;
  Curve plain = c;
  // Here the points simply swap order and keep their own ids. The former first point becomes the
  // last, and its out-handle at 3 becomes its in-handle.
  plain.ReverseAndSwapHandles();
  EXPECT_EQ(plain.points[0].id, 1002);
  EXPECT_EQ(plain.points[2].inHandle, Point3(3, 0, 0));

  Curve keep = c;
  // Id and parameters describe the segment that starts at a point, so reversing shifts them by
  // one: the new first segment takes 1001 and 101, the next 1000 and 100. The new last point
  // starts no segment and gets the leftover 1002 and 102.
  keep.Reverse(true);
  // Points now run 20, 10, 0; the segment 20-10 was segment 10-20 (id 1001).
  EXPECT_EQ(keep.points[0].position, Point3(20, 0, 0));
  EXPECT_EQ(keep.points[0].id, 1001);
  EXPECT_EQ(keep.points[1].id, 1000);
  EXPECT_EQ(keep.points[2].id, 1002);
  EXPECT_EQ(keep.points[0].params[0], 101.0f);
  EXPECT_EQ(keep.points[1].params[0], 100.0f);
  EXPECT_EQ(keep.points[2].params[0], 102.0f);
  // The middle point's old in-handle at 7 is now on its outgoing side.
  EXPECT_EQ(keep.points[1].outHandle, Point3(7, 0, 0));

  Curve noData = c;
  // With false the ids still move with the segments, but the parameters stay with their points:
  // the first is now the old last point and keeps 102.
  noData.Reverse(false);
  EXPECT_EQ(noData.points[0].id, 1001);
  EXPECT_EQ(noData.points[0].params[0], 102.0f);

  Curve one = MakeCurve({{1, 0, 0}}, kPointLine, false);
  one.Reverse(true);
  EXPECT_EQ(one.points[0].id, 1000);
}

TEST(CurveTest, SetClosedAddsAndDropsTheClosingPoint) {
  Curve c = MakeCurve(Square(10), kPointLine, true);
  // The second argument asks to keep the closing segment. An open curve has none, so a copy of the
  // first point is added at the end with a fresh id.
  c.SetClosed(false, true);
  ASSERT_EQ(c.points.size(), 5u);
  EXPECT_FALSE(c.closed);
  EXPECT_EQ(c.points[4].position, c.points[0].position);
  EXPECT_EQ(c.points[4].id, 1004);
  EXPECT_EQ(c.nextId, 1005);
  // The reverse step: the last point lies on the first and would make a segment of zero length, so
  // it is dropped.
  c.SetClosed(true, false);
  EXPECT_EQ(c.points.size(), 4u);
  EXPECT_TRUE(c.closed);

  // Opening without keeping the segment, or with the last point already on
  // the first, adds nothing.
  Curve d = MakeCurve(Square(10), kPointLine, true);
  d.SetClosed(false, false);
  EXPECT_EQ(d.points.size(), 4u);
  // A gap of 0.000001 already counts as lying on the first point.
  Curve e = MakeCurve({{0, 0, 0}, {10, 0, 0}, {0, 0, 0.000001f}}, kPointLine, true);
  e.SetClosed(false, true);
  EXPECT_EQ(e.points.size(), 3u);

  Curve one = MakeCurve({{0, 0, 0}}, kPointLine, false);
  // The only point is first and last at once and must not be removed as its own duplicate.
  one.SetClosed(true, false);
  EXPECT_TRUE(one.closed);
  EXPECT_EQ(one.points.size(), 1u);
}

TEST(CurveTest, SetOrientationFacesTheWantedWay) {
  for (int want : {kFacingUp, kFacingDown}) {
    // Trying both directions for both targets covers the case that needs reversing and the one
    // that must be left alone.
    for (bool reversed : {false, true}) {
      SCOPED_TRACE(std::to_string(want) + (reversed ? " reversed" : ""));
      Points square = Square(10);
      if (reversed) std::reverse(square.begin(), square.end());
      Curve c = MakeCurve(square, kPointLine, true);
      c.SetOrientation(want);
      Points out;
      c.Flatten(out, false, nullptr);
      EXPECT_EQ(IsPolygonFacingUp(out), want == kFacingUp);
    }
  }
  Points square = Square(10);
  Curve open = MakeCurve(square, kPointLine, false);
  Curve before = open;
  open.SetOrientation(kFacingDown);
  open.SetOrientation(kFacingUp);
  // A reversal would exchange points 1 and 2, so this position shows that an open curve keeps its
  // order.
  EXPECT_EQ(open.points[1].position, before.points[1].position);
}

TEST(CurveTest, RemoveNearDuplicates) {
  struct Case {
    const char* name;
    Points positions;
    bool closed;
    std::vector<int32_t> removed;
    size_t left;
  };
  // A removed entry is the index at the moment of removal. In the run of three the second pair has
  // moved up to the front by then, so 0 is reported twice. The closed case compares the last point
  // with the first and reports the last; the open one never makes that comparison.
  const std::vector<Case> cases = {
      {"none", {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}, false, {}, 3},
      {"middle pair", {{0, 0, 0}, {10, 0, 0}, {10.05f, 0, 0}, {20, 0, 0}}, false, {1}, 3},
      {"run of three", {{0, 0, 0}, {0.01f, 0, 0}, {0.02f, 0, 0}, {20, 0, 0}}, false, {0, 0}, 2},
      {"open ends stay apart", {{0, 0, 0}, {10, 0, 0}, {0.01f, 0, 0}}, false, {}, 3},
      {"closed last on first", {{0, 0, 0}, {10, 0, 0}, {0.01f, 0, 0}}, true, {2}, 2},
      {"closed all together", {{0, 0, 0}, {0, 0, 0}}, true, {0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Curve curve = MakeCurve(c.positions, kPointSpline, c.closed);
    // Taken before the removal, because the point that remains in front has to inherit this handle
    // from the one removed.
    const Point3 firstIn = curve.points[0].inHandle;
    std::vector<int32_t> removed;
    curve.RemoveNearDuplicates(0.1f, &removed);
    EXPECT_EQ(removed, c.removed);
    EXPECT_EQ(curve.points.size(), c.left);
    // Applies when the removal happened at the front: the merged point becomes a Bezier Corner, so
    // that the in-handle of one and the out-handle of the other can both survive.
    if (!c.removed.empty() && c.removed[0] == 0) {
      EXPECT_EQ(curve.points[0].kind, kPointBezierCorner);
      EXPECT_EQ(curve.points[0].inHandle, firstIn);
    }
  }
  Curve noList = MakeCurve({{0, 0, 0}, {0, 0, 0}, {5, 0, 0}}, kPointLine, false);
  noList.RemoveNearDuplicates(0.1f);
  EXPECT_EQ(noList.points.size(), 2u);
}

// ---- Splitting.

Point3 BezierAt(const Point3& a, const Point3& b, const Point3& c, const Point3& d, float t) {
  // Evaluates the cubic Bernstein form with ends a and d and handles b and c. It is computed here
  // apart from the curve class so that the split can be checked against an independent result.
  const float s = 1 - t;
  return a * (s * s * s) + b * (3 * s * s * t) + c * (3 * s * t * t) + d * (t * t * t);
}

TEST(CurveSplitTest, SplitKeepsTheShape) {
  Curve c;
  c.points = {CurvePoint({0, 0, 0}, {0, 0, 0}, {20, 0, 40}, kPointBezier),
              CurvePoint({100, 0, 0}, {80, 0, 40}, {100, 0, 0}, kPointBezier)};
  // Assigning the points directly does not set nextId, and the split takes the new point's id from
  // it.
  c.nextId = 1002;
  const Curve original = c;
  ASSERT_TRUE(c.SplitSegment(0, 0.3f));
  ASSERT_EQ(c.points.size(), 3u);
  const CurvePoint& mid = c.points[1];
  const Point3 p0(0, 0, 0), h0(20, 0, 40), h1(80, 0, 40), p1(100, 0, 0);
  ExpectNear(mid.position, BezierAt(p0, h0, h1, p1, 0.3f));
  EXPECT_EQ(mid.id, 1002);
  EXPECT_EQ(c.nextId, 1003);
  EXPECT_EQ(mid.kind, kPointBezierCorner);
  EXPECT_EQ(c.points[0].kind, kPointBezierCorner);  // Bezier becomes Bezier Corner
  // The halves trace the original: the first half at u = 0.5 is the
  // original at t = 0.15, the second half at u = 0.5 the original at 0.65.
  ExpectNear(
      BezierAt(c.points[0].position, c.points[0].outHandle, mid.inHandle, mid.position, 0.5f),
      BezierAt(p0, h0, h1, p1, 0.15f), 1e-3f);
  // Half way through the second part is 0.3 + 0.7 x 0.5 = 0.65 on the original; for the first part
  // it is 0.3 x 0.5 = 0.15.
  ExpectNear(
      BezierAt(mid.position, mid.outHandle, c.points[2].inHandle, c.points[2].position, 0.5f),
      BezierAt(p0, h0, h1, p1, 0.65f), 1e-3f);
  // Splitting shortens the end point's in-handle, but its out-handle belongs to the next segment
  // and must stay.
  EXPECT_EQ(c.points[2].outHandle, original.points[1].outHandle);
}

TEST(CurveSplitTest, SegmentsThatDoNotExist) {
  Curve open = MakeCurve({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}, kPointLine, false);
  // Three open points have segments 0 and 1 only; a rejected split returns false and leaves the
  // points alone.
  EXPECT_FALSE(open.SplitSegment(2, 0.5f));
  EXPECT_FALSE(open.SplitSegment(-1, 0.5f));
  EXPECT_EQ(open.points.size(), 3u);
  Curve one = MakeCurve({{0, 0, 0}}, kPointLine, true);
  EXPECT_FALSE(one.SplitSegment(0, 0.5f));

  // The closing segment of a closed curve exists; its new point is
  // appended.
  Curve closed = MakeCurve(Square(10), kPointLine, true);
  // Segment 3 runs from (0, 0, 10) back to (0, 0, 0). Its new point goes after the last one, as
  // inserting it in front would change which point comes first.
  ASSERT_TRUE(closed.SplitSegment(3, 0.5f));
  ASSERT_EQ(closed.points.size(), 5u);
  ExpectNear(closed.points[4].position, {0, 0, 5});
  EXPECT_EQ(closed.points[4].kind, kPointLine);  // both ends Line
  EXPECT_EQ(closed.points[4].id, 1004);
}

TEST(CurveSplitTest, ParameterModesAndHeights) {
  Curve c = MakeCurve({{0, 0, 0}, {10, 0, 0}}, kPointSpline, false);
  CurvePoint& a = c.points[0];
  CurvePoint& b = c.points[1];
  const float aValues[kCurvePointParams] = {1, 10, 350, 5, 7, 0, 0, 0, 0, 0};
  const float bValues[kCurvePointParams] = {3, 20, 10, 6, 9, 0, 0, 0, 0, 0};
  std::copy(aValues, aValues + kCurvePointParams, a.params);
  std::copy(bValues, bValues + kCurvePointParams, b.params);
  // Mode 0 copies the start value, 1 interpolates linearly, 2 interpolates as an angle, 3 gives
  // zero, and the unknown 4 falls back to copying.
  const int32_t modes[kCurvePointParams] = {0, 1, 2, 3, 4, 0, 0, 0, 0, 0};
  Curve copy = c;
  // The -1 says that no parameter holds a height, so only the modes decide.
  ASSERT_TRUE(copy.SplitSegment(0, 0.25f, -1, false, nullptr, modes));
  const CurvePoint& mid = copy.points[1];
  EXPECT_EQ(mid.kind, kPointSpline);      // both ends Spline
  EXPECT_FLOAT_EQ(mid.params[0], 1.0f);   // copied
  EXPECT_FLOAT_EQ(mid.params[1], 12.5f);  // linear
  // 350 to 10 degrees the short way: a quarter of 20 degrees past 350.
  EXPECT_NEAR(std::fmod(mid.params[2] + 360.0f, 360.0f), 355.0f, 1e-3f);
  EXPECT_FLOAT_EQ(mid.params[3], 0.0f);  // zero
  EXPECT_FLOAT_EQ(mid.params[4], 7.0f);  // unknown mode copies
  Curve allCopy = c;
  ASSERT_TRUE(allCopy.SplitSegment(0, 0.25f));
  // Without modes the start value 10 is copied, not the 12.5 of the linear case.
  EXPECT_FLOAT_EQ(allCopy.points[1].params[1], 10.0f);

  // Heights: a sloping segment from y 4 to y 8 whose start has height
  // parameter 3 (base 1). Through a matrix raising everything by 10 the
  // new point keeps its height over the same base.
  Curve h;
  h.points = {CurvePoint({0, 4, 0}, {0, 4, 0}, {2, 5, 0}, kPointBezierCorner),
              CurvePoint({10, 8, 0}, {8, 6, 0}, {10, 8, 0}, kPointBezierCorner)};
  // The height index is 2. The two parameters after it, 3 and 4, hold the heights of the in- and
  // out-handle relative to the point.
  h.points[0].params[2] = 3.0f;
  const Matrix4 raise = Matrix4::Translation(0, 10, 0);
  Curve up = h;
  ASSERT_TRUE(up.SplitSegment(0, 0.5f, 2, false, &raise));
  const CurvePoint& m = up.points[1];
  const float midY = BezierAt({0, 4, 0}, {2, 5, 0}, {8, 6, 0}, {10, 8, 0}, 0.5f).y;
  // midY is 0.5 + 1.875 + 2.25 + 1 = 5.625, so over the base at 1 the height is 4.625. The matrix
  // raises point and base alike and cancels out.
  EXPECT_NEAR(m.params[2], midY - 1.0f, 1e-4f);
  EXPECT_NEAR(m.params[3], m.inHandle.y - m.position.y, 1e-4f);
  EXPECT_NEAR(m.params[4], m.outHandle.y - m.position.y, 1e-4f);
  // The split also shortens the neighbours' handles, so their stored heights have to follow: the
  // first out-handle ends at y 4.5, height 0.5, and the last in-handle at y 7, height -1.
  EXPECT_NEAR(up.points[0].params[4], up.points[0].outHandle.y - 4.0f, 1e-4f);
  EXPECT_NEAR(up.points[2].params[3], up.points[2].inHandle.y - 8.0f, 1e-4f);
  Curve down = h;
  ASSERT_TRUE(down.SplitSegment(0, 0.5f, 2, true, &raise));
  // Inverted, the height is measured downwards from a base at 7, which gives 7 - 5.625 = 1.375.
  EXPECT_NEAR(down.points[1].params[2], 7.0f - midY, 1e-4f);  // base 4 + 3
}

TEST(CurveSplitTest, SplitAtLength) {
  Curve line = MakeCurve({{0, 0, 0}, {100, 0, 0}, {100, 0, 100}}, kPointLine, false);
  // The returned curve is the part before the cut and the original keeps the part after it. Both
  // hold the cut point under the same id.
  std::unique_ptr<Curve> front = line.SplitAtLength(30.0f);
  ASSERT_TRUE(front);
  ASSERT_EQ(front->points.size(), 2u);
  ExpectNear(front->points[1].position, {30, 0, 0}, 1e-3f);
  EXPECT_FALSE(front->closed);
  EXPECT_EQ(front->nextId, front->points[1].id + 1);
  ASSERT_EQ(line.points.size(), 3u);
  ExpectNear(line.points[0].position, {30, 0, 0}, 1e-3f);
  EXPECT_EQ(line.points[0].id, front->points[1].id);

  // A cut in the second segment.
  Curve bent = MakeCurve({{0, 0, 0}, {100, 0, 0}, {100, 0, 100}}, kPointLine, false);
  // The first segment uses up 100, leaving 50 to go along the second.
  front = bent.SplitAtLength(150.0f);
  ASSERT_EQ(front->points.size(), 3u);
  ExpectNear(front->points[2].position, {100, 0, 50}, 1e-3f);
  EXPECT_EQ(bent.points.size(), 2u);

  // A closed square is opened first: the cut lies on the way round.
  Curve square = MakeCurve(Square(100), kPointLine, true);
  // Three sides take 300, and the remaining 50 lead down the closing side from (0, 0, 100) to (0,
  // 0, 50). That side survives opening as a segment of its own.
  front = square.SplitAtLength(350.0f);
  EXPECT_FALSE(square.closed);
  ASSERT_EQ(front->points.size(), 5u);
  ExpectNear(front->points[4].position, {0, 0, 50}, 1e-3f);
  ASSERT_EQ(square.points.size(), 2u);
  ExpectNear(square.points[1].position, {0, 0, 0});
  // The end added by opening carries the id of the first point it repeats, not a fresh one.
  EXPECT_EQ(square.points[1].id, 1000);

  // Beyond the end: the whole curve comes back and nothing stays.
  Curve shortLine = MakeCurve({{0, 0, 0}, {10, 0, 0}}, kPointLine, false);
  // The result is never null in these cases, not even for the empty curve below; a cut past the
  // end just moves the points over.
  front = shortLine.SplitAtLength(50.0f);
  EXPECT_EQ(front->points.size(), 2u);
  EXPECT_TRUE(shortLine.points.empty());
  Curve empty;
  front = empty.SplitAtLength(1.0f);
  EXPECT_TRUE(front->points.empty());
}

// ---- Heights, shifting, offsetting.

TEST(CurveHeightTest, SetHeights) {
  struct Case {
    const char* name;
    int32_t kind;
    int heightIndex;
    bool invert;
    float wantY;
    float wantInY;
    float wantOutY;
  };
  // The point's height parameter is 4, its handle heights 1 and -2; the
  // offset is 10; the point starts at y 3 with handles at y 5.
  const std::vector<Case> cases = {
      {"no index", kPointBezier, -1, false, 10, 10, 10},
      {"bezier", kPointBezier, 0, false, 14, 15, 12},
      {"bezier inverted", kPointBezierCorner, 0, true, 6, 7, 4},
      {"spline moves handles along", kPointSpline, 0, false, 14, 16, 16},
      {"line", kPointLine, 0, false, 14, 14, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Curve curve;
    curve.points = {CurvePoint({1, 3, 2}, {0, 5, 2}, {2, 5, 2}, c.kind)};
    curve.points[0].params[0] = 4.0f;
    curve.points[0].params[1] = 1.0f;
    curve.points[0].params[2] = -2.0f;
    curve.SetHeights(Matrix4(), 0, 10.0f, c.heightIndex, c.invert, kFarValue);
    const CurvePoint& p = curve.points[0];
    EXPECT_FLOAT_EQ(p.position.y, c.wantY);
    EXPECT_FLOAT_EQ(p.inHandle.y, c.wantInY);
    EXPECT_FLOAT_EQ(p.outHandle.y, c.wantOutY);
    EXPECT_EQ(p.position.x, 1.0f);
    EXPECT_EQ(p.inHandle.x, 0.0f);
  }

  // Through a frame: heights are world heights; x and z stay as they were
  // even under a rotation.
  Matrix4 frame = Matrix4::RotationY(0.7f);
  frame.AddTranslationXYZ(5, 20, -3);
  Curve c = MakeCurve({{1.25f, 0, 2.5f}}, kPointLine, false);
  c.SetHeights(frame, 0, 30.0f, -1, false, kFarValue);
  // The frame lifts by 20, so a world height of 30 is a local 10.
  EXPECT_NEAR(c.points[0].position.y, 10.0f, 1e-4f);
  // Exact equality is intended: x and z must be left untouched, as a trip through the rotation and
  // back could round them.
  EXPECT_EQ(c.points[0].position.x, 1.25f);
  EXPECT_EQ(c.points[0].position.z, 2.5f);

  // From the surface: offset added, raised to the minimum, capped at 1800.
  FakeSurface surface;
  SurfaceGuard guard(&surface);
  struct SurfaceCase {
    float ground;
    float minHeight;
    float want;
  };
  // 50 + 2 gives 52. The sum -4998 comes out as -3240 when minHeight is kFarValue and as -10 when
  // it is -10. The sum 1902 is cut to 1800.
  for (const SurfaceCase& s : std::vector<SurfaceCase>{{50, kFarValue, 52},
                                                       {-5000, kFarValue, -3240},
                                                       {-5000, -10, -10},
                                                       {1900, kFarValue, 1800}}) {
    SCOPED_TRACE(s.ground);
    surface.height = s.ground;
    Curve g = MakeCurve({{0, 0, 0}}, kPointLine, false);
    g.SetHeights(Matrix4(), 3, 2.0f, -1, false, s.minHeight);
    EXPECT_FLOAT_EQ(g.points[0].position.y, s.want);
  }
  EXPECT_EQ(surface.modes.front(), 3);
}

TEST(CurveShapeTest, ShiftAlongNormalsMovesSidesApart) {
  for (float distance : {2.0f, -2.0f}) {
    SCOPED_TRACE(distance);
    Curve square = MakeCurve(Square(10), kPointLine, true);
    square.ShiftAlongNormals(distance);
    const BoundingBox box = square.GetBounds();
    const float side = box.max.x - box.min.x;
    // Opposite sides move by 2 each, so the width becomes 14 or 6. The absolute value leaves open
    // which sign points outward.
    EXPECT_NEAR(std::fabs(side - 10.0f), 4.0f, 1e-3f);
    EXPECT_NEAR(box.max.z - box.min.z, side, 1e-3f);
    for (const CurvePoint& p : square.points) EXPECT_EQ(p.outHandle, p.position);
  }
  // Handles of Bezier points scale with their segments.
  Curve bez = MakeCurve(Square(10), kPointBezierCorner, true);
  // The handle covers a fifth of a side of length 10, and shifting by 5 makes that side 20 long in
  // one direction and 0 in the other.
  bez.points[0].outHandle = {2, 0, 0};
  Curve grown = bez;
  grown.ShiftAlongNormals(5.0f);
  Curve shrunk = bez;
  shrunk.ShiftAlongNormals(-5.0f);
  const float a = grown.points[0].outHandle.Distance(grown.points[0].position);
  const float b = shrunk.points[0].outHandle.Distance(shrunk.points[0].position);
  EXPECT_NEAR(a + b, 4.0f, 1e-3f);  // 2 x 20/10 and 2 x 0/10, either way round
  EXPECT_NEAR(std::max(a, b), 4.0f, 1e-3f);
}

TEST(CurveShapeTest, OffsetSquare) {
  for (float distance : {10.0f, -10.0f}) {
    SCOPED_TRACE(distance);
    Curve square = MakeCurve(Square(100), kPointLine, true);
    // Fixes the direction first, so that the check at the end shows whether the offset turned the
    // square over.
    square.SetOrientation(kFacingUp);
    square.Offset(distance);
    ASSERT_EQ(square.points.size(), 4u);
    const BoundingBox box = square.GetBounds();
    const float side = box.max.x - box.min.x;
    // Both sides move by 10, giving 120 outward or 80 inward; the loop accepts either for either
    // sign.
    EXPECT_TRUE(std::fabs(side - 120.0f) < 0.01f || std::fabs(side - 80.0f) < 0.01f) << side;
    for (const CurvePoint& p : square.points) {
      EXPECT_EQ(p.kind, kPointLine);
      // The offset corners reuse the ids of the original points instead of drawing new ones.
      EXPECT_GE(p.id, 1000);
      EXPECT_LE(p.id, 1003);
    }
    Points out;
    square.Flatten(out, false, nullptr);
    EXPECT_TRUE(IsPolygonFacingUp(out));
  }
  // The two signs go to opposite sides.
  Curve a = MakeCurve(Square(100), kPointLine, true);
  Curve b = a;
  a.Offset(10.0f);
  b.Offset(-10.0f);
  const float sa = a.GetBounds().max.x - a.GetBounds().min.x;
  const float sb = b.GetBounds().max.x - b.GetBounds().min.x;
  // One result is 120 wide and the other 80, so the sum is 200 and the difference 40. Two offsets
  // to the same side would fail both checks.
  EXPECT_NEAR(sa + sb, 200.0f, 0.02f);
  EXPECT_NEAR(std::fabs(sa - sb), 40.0f, 0.02f);
}

TEST(CurveShapeTest, OffsetOfSmoothCurveStaysSmooth) {
  // A circle-like spline: its offset has spline points at about the
  // radius plus the distance.
  Points ring;
  // Eight points, 45 degrees apart, on a circle of radius 50.
  for (int k = 0; k < 8; ++k) {
    const float a = kTwoPi * static_cast<float>(k) / 8.0f;
    ring.push_back({50.0f * std::cos(a), 0.0f, 50.0f * std::sin(a)});
  }
  Curve c = MakeCurve(ring, kPointSpline, true);
  Curve out = c;
  out.Offset(5.0f);
  // A lower bound only, since the offset may use more points than the original.
  ASSERT_GE(out.points.size(), 8u);
  float lo = 1e9f, hi = 0.0f;
  for (const CurvePoint& p : out.points) {
    EXPECT_EQ(p.kind, kPointSpline);
    const float r = std::sqrt(p.position.x * p.position.x + p.position.z * p.position.z);
    lo = std::min(lo, r);
    hi = std::max(hi, r);
  }
  // All radii must lie within 2 of 55, or all within 2 of 45; a mixture would mean that the offset
  // crossed from one side to the other.
  EXPECT_TRUE((lo > 53.0f && hi < 57.0f) || (lo > 43.0f && hi < 47.0f)) << lo << " " << hi;
}

// ---- Bridging.

TEST(CurveBridgeTest, HoleJoinedByTwoBridgeSegments) {
  Curve outer = MakeCurve(Square(100), kPointLine, true);
  // Runs the opposite way round from Square, as a hole in an outline does.
  Points hole = {{40, 0, 40}, {40, 0, 60}, {60, 0, 60}, {60, 0, 40}};
  Curve inner = MakeCurve(hole, kPointLine, true);
  // Ids from 2000 keep the hole's points distinguishable from the square's 1000 to 1003 after the
  // two are joined.
  inner.RenumberFrom(2000);
  CurveList list;
  list.push_back(std::make_unique<Curve>(outer));
  list.push_back(std::make_unique<Curve>(inner));
  BridgeCurves(list);
  ASSERT_EQ(list.size(), 1u);
  const Curve& joined = *list[0];
  // Four points from each curve, plus one more for each end of the bridge, which is walked there
  // and back.
  ASSERT_EQ(joined.points.size(), 10u);
  EXPECT_EQ(joined.points[0].id, -1);
  EXPECT_EQ(joined.points[0].kind, kPointBezierCorner);
  // point i, point j, three more hole points, j again (-1), i again.
  EXPECT_GE(joined.points[1].id, 2000);
  EXPECT_EQ(joined.points[5].id, -1);
  EXPECT_EQ(joined.points[5].position, joined.points[1].position);
  EXPECT_EQ(joined.points[6].position, joined.points[0].position);
  // The square's corner gets its own id at the second visit, because its original segment
  // continues from there. At the first visit the bridge starts, hence the -1 on point 0.
  EXPECT_GE(joined.points[6].id, 1000);
  EXPECT_LT(joined.points[6].id, 1004);
  EXPECT_EQ(joined.points[6].kind, kPointBezierCorner);
  EXPECT_EQ(joined.points[1].kind, kPointBezierCorner);
  // The bridge runs from a corner of the square to the nearest hole corner
  // (distance 40 sqrt 2), its handles a quarter of the way along it.
  const Point3 d = joined.points[1].position - joined.points[0].position;
  EXPECT_NEAR(d.Length(), 40.0f * std::sqrt(2.0f), 1e-3f);
  // Handles a quarter in from either end lie on the straight line between the points, so the
  // bridge stays straight although its ends are Bezier Corners.
  ExpectNear(joined.points[0].outHandle, joined.points[0].position + d * 0.25f);
  ExpectNear(joined.points[1].inHandle, joined.points[1].position - d * 0.25f);
  // On the way back the segment runs from the hole to the square, so the signs of d are reversed.
  ExpectNear(joined.points[5].outHandle, joined.points[5].position - d * 0.25f);
  ExpectNear(joined.points[6].inHandle, joined.points[6].position + d * 0.25f);
  // Every original point appears once besides the doubled pair.
  Points out;
  std::vector<CurveSampleInfo> infos;
  joined.Flatten(out, true, &infos);
  int bridge = 0;
  for (const CurveSampleInfo& s : infos) bridge += s.tag == -1 ? 1 : 0;
  // Each bridge segment has two samples, and the second is dropped as the start of the next
  // segment, leaving one apiece.
  EXPECT_EQ(bridge, 2);
}

TEST(CurveBridgeTest, BridgeAvoidsCrossingTheOutline) {
  // Two arms joined at the bottom. The hole lies in the right arm, right
  // next to the wall between the arms: its nearest outer point, (40, 150)
  // on the left arm, can only be reached through that wall.
  Points outerPoints = {{0, 0, 0},   {100, 0, 0}, {100, 0, 300}, {60, 0, 300},
                        {60, 0, 30}, {40, 0, 30}, {40, 0, 150},  {0, 0, 150}};
  Points holePoints = {{62, 0, 145}, {62, 0, 155}, {70, 0, 155}, {70, 0, 145}};
  Curve outer = MakeCurve(outerPoints, kPointLine, true);
  Curve hole = MakeCurve(holePoints, kPointLine, true);
  // BridgeTo works on these flattened outlines as well as the points, so they have to be made
  // before the curve is changed.
  Points outerOutline, holeOutline;
  outer.Flatten(outerOutline, false, nullptr);
  hole.Flatten(holeOutline, false, nullptr);
  outer.BridgeTo(outerOutline, hole, holeOutline);
  // Eight outer points, four of the hole, and the two bridge ends a second time.
  ASSERT_EQ(outer.points.size(), 14u);
  const Point3 a = outer.points[0].position;
  const Point3 b = outer.points[1].position;
  Point3 hit;
  float hitDistance = 0;
  Point3 dir = b - a;
  const float len = dir.Normalize();
  // Both bridge ends lie on an outline, where touching could count as crossing. The tested stretch
  // is therefore shortened at each end by a tenth of its length, at most 1 unit.
  const float pull = std::min(0.1f * len, 1.0f);
  // A negative result means that no crossing was found.
  EXPECT_LT(
      NearestPolylineCrossing(a + dir * pull, b - dir * pull, outerOutline, hit, hitDistance, true),
      0);
  EXPECT_GE(a.x, 60.0f);  // a point of the right arm
}

// ---- Persistence.

TEST(CurvePersistTest, SaveWritesTheKeysInOrder) {
  Curve c;
  c.points = {CurvePoint({1.5f, -2, 0.25f}, {1, -2, 0}, {2, -2, 0.5f}, kPointBezier),
              CurvePoint({10, 0, 0}, {10, 0, 0}, {10, 0, 0}, kPointLine)};
  c.points[0].id = 1000;
  c.points[0].params[0] = 0.5f;
  c.points[0].params[9] = -3.0f;
  c.points[1].id = 1007;
  c.closed = true;
  MemoryKeyValues kv;
  c.Save(kv);
  QStringList want = {"Closed=1", "NumData=10", "NumPoints=2", "NumData2=2",
                      "P0=1.500000,-2.000000,0.250000,0,1000"};
  for (int j = 0; j < 10; ++j)
    want << QStringLiteral("D0,%1=%2")
                .arg(j)
                .arg(j == 0   ? "0.500000"
                     : j == 9 ? "-3.000000"
                              : "0.000000");
  want << "P1=10.000000,0.000000,0.000000,0,1007";
  for (int j = 0; j < 10; ++j) want << QStringLiteral("D1,%1=0.000000").arg(j);
  want << "I0=2,1.000000,-2.000000,0.000000,2.000000,-2.000000,0.500000"
       << "I1=0,10.000000,0.000000,0.000000,10.000000,0.000000,0.000000";
  // Comparing the whole list checks the order and also that nothing extra is written.
  EXPECT_EQ(kv.lines, want);

  Curve empty;
  MemoryKeyValues e;
  empty.Save(e);
  EXPECT_EQ(e.lines, (QStringList{"Closed=0", "NumData=10", "NumPoints=0", "NumData2=0"}));
}

TEST(CurvePersistTest, RoundTrip) {
  Curve c = MakeCurve(Square(12.345678f), kPointSpline, true);
  c.points[2].kind = kPointBezierCorner;
  c.points[2].outHandle = {99, 1, -7};
  c.points[1].id = 4321;
  for (int j = 0; j < kCurvePointParams; ++j) c.points[3].params[j] = 0.25f * j;
  MemoryKeyValues kv;
  c.Save(kv);
  // A marker behind the curve's lines: it can be read only if Load consumed exactly its own lines,
  // because a reader never skips a line whose key differs.
  kv.WriteInt(u"After", 5);
  Curve back;
  back.Load(kv);
  ASSERT_EQ(back.points.size(), 4u);
  EXPECT_TRUE(back.closed);
  // IsNear also demands equal ids and kinds. The position tolerance leaves room for the six
  // decimals in the text.
  for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(back.points[i].IsNear(c.points[i], 1e-5f, 1e-6f));
  EXPECT_EQ(back.nextId, 4322);
  int32_t after = 0;
  EXPECT_TRUE(kv.ReadInt(u"After", after, 0));
  EXPECT_EQ(after, 5);
}

TEST(CurvePersistTest, LoadsOlderAndDamagedFiles) {
  struct Case {
    const char* name;
    QStringList lines;
    size_t points;
    bool closed;
    std::vector<int32_t> kinds;
    std::vector<int32_t> ids;
  };
  const std::vector<Case> cases = {
      {"no I keys: fourth value decides Line or Spline; DataInfo consumed",
       {"Closed=1", "NumData=2", "NumPoints=3", "NumData2=0", "P0=0,0,0,1,5", "D0,0=1", "D0,1=2",
        "P1=10,0,0,0.9,6", "D1,0=3", "D1,1=4", "P2=10,0,10,0.5,7", "D2,0=5", "D2,1=6",
        "DataInfo0=Height", "DataInfo1=Lock", "After=1"},
       3,
       true,
       {kPointLine, kPointLine, kPointSpline},
       {5, 6, 7}},
      {"NumData 12: ten values kept, the rest consumed",
       {"Closed=0",         "NumData=12",       "NumPoints=2",     "NumData2=2", "P0=0,0,0,0,1000",
        "D0,0=1",           "D0,1=1",           "D0,2=1",          "D0,3=1",     "D0,4=1",
        "D0,5=1",           "D0,6=1",           "D0,7=1",          "D0,8=1",     "D0,9=1",
        "D0,10=1",          "D0,11=1",          "P1=5,0,0,0,1001", "D1,0=2",     "D1,1=2",
        "D1,2=2",           "D1,3=2",           "D1,4=2",          "D1,5=2",     "D1,6=2",
        "D1,7=2",           "D1,8=2",           "D1,9=2",          "D1,10=2",    "D1,11=2",
        "I0=3,0,0,0,1,0,0", "I1=2,4,0,0,6,0,0", "After=1"},
       2,
       false,
       {kPointBezierCorner, kPointBezier},
       {1000, 1001}},
      {"NumData2 beyond NumPoints: extra entries ignored",
       {"Closed=0", "NumData=0", "NumPoints=1", "NumData2=3", "P0=0,0,0,0,1000", "I0=3,0,0,0,1,0,0",
        "I1=2,0,0,0,0,0,0", "I2=2,0,0,0,0,0,0", "After=1"},
       1,
       false,
       {kPointBezierCorner},
       {1000}},
      {"huge counts with few lines",
       {"Closed=0", "NumData=2000000000", "NumPoints=2000000000", "NumData2=2000000000",
        "P0=1,2,3,0,1000", "I0=1,0,0,0,0,0,0", "After=1"},
       1,
       false,
       {kPointSpline},
       {1000}},
      {"negative counts",
       {"Closed=0", "NumData=-4", "NumPoints=-1", "NumData2=-1", "After=1"},
       0,
       false,
       {},
       {}},
      {"unknown kind, garbage numbers",
       {"Closed=0", "NumData=0", "NumPoints=1", "NumData2=1", "P0=abc,nan,inf,0,x",
        "I0=77,1e40,0,0,0,0,0", "After=1"},
       1,
       false,
       {kPointBezierCorner},
       {0}},
      {"missing Closed and counts read as defaults",
       {"NumPoints=1", "P0=0,0,0,0,0", "After=1"},
       1,
       false,
       {kPointSpline},
       {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryKeyValues kv;
    kv.lines = c.lines;
    Curve curve;
    // Leftover points that Load has to discard; otherwise the counts below would be wrong.
    curve.points.resize(9);
    curve.Load(kv);
    ASSERT_EQ(curve.points.size(), c.points);
    EXPECT_EQ(curve.closed, c.closed);
    for (size_t i = 0; i < c.points; ++i) {
      EXPECT_EQ(curve.points[i].kind, c.kinds[i]);
      EXPECT_EQ(curve.points[i].id, c.ids[i]);
      for (float v : {curve.points[i].position.x, curve.points[i].position.y,
                      curve.points[i].position.z, curve.points[i].inHandle.x})
        EXPECT_TRUE(std::isfinite(v));
    }
    int32_t after = 0;
    EXPECT_TRUE(kv.ReadInt(u"After", after, 0));
  }
}

TEST(CurvePersistTest, LoadedValues) {
  MemoryKeyValues kv;
  kv.lines = {"Closed=0", "NumData=12", "NumPoints=2", "NumData2=2", "P0=1.5,2,-3,0,1004"};
  // Parameter j gets j + 0.5, so params[9] must be 9.5. The two values after it have no place in
  // the point but still have to be read past.
  for (int j = 0; j < 12; ++j) kv.lines << QStringLiteral("D0,%1=%2").arg(j).arg(j + 0.5);
  // No D lines follow for this point, so its parameters read as 0.
  kv.lines << "P1=0,0,0,0,3";
  kv.lines << "I0=2,1,2,3,4,5,6";
  // I1 missing: the default record makes point 1 a Line with handles at 0.
  Curve c;
  c.Load(kv);
  ASSERT_EQ(c.points.size(), 2u);
  EXPECT_EQ(c.points[0].position, Point3(1.5f, 2, -3));
  EXPECT_EQ(c.points[0].inHandle, Point3(1, 2, 3));
  EXPECT_EQ(c.points[0].outHandle, Point3(4, 5, 6));
  EXPECT_EQ(c.points[0].params[9], 9.5f);
  EXPECT_EQ(c.points[1].kind, kPointLine);
  EXPECT_EQ(c.points[1].params[0], 0.0f);
  // One past the larger id, 1004; the later point with id 3 does not lower it.
  EXPECT_EQ(c.nextId, 1005);
}

}  // namespace
