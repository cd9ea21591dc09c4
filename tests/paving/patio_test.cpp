// The patio: its file keys and older designs, the top height over the
// ground, the curves and border flags handed to the body builder, its
// property edits, set-up from the add tool and vertical moves.

#include "objects/paving/patio.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/proprecord.h"
#include "geometry/curve.h"
#include "geometry/matrix4.h"
#include "geometry/polyline.h"
#include "objects/paving/patiobody.h"
#include "support/fakeapp.h"
#include "support/savedalone.h"
#include "support/savedlines.h"

namespace {

// Ground that rises one inch for every inch of x.
class SlopedGround : public SurfaceHeightSource {
 public:
  // Installs this object as the program-wide height source for its own lifetime and remembers the
  // one before it. The destructor puts that one back, so instances must be destroyed in the
  // reverse order of their creation, as locals are. Declare it before the patio, because a patio
  // reads the ground while it is being set up.
  SlopedGround() : previous_(GetSurfaceHeightSource()) { SetSurfaceHeightSource(this); }
  ~SlopedGround() override { SetSurfaceHeightSource(previous_); }
  float SurfaceHeight(const Point3& p, int mode) const override {
    // Mode 1 alone sees the slope and every other mode gets flat ground at 0. With base 10, a
    // point at x = 30 stands on ground 40.
    return mode == 1 ? p.x + base : 0.0f;
  }
  float base = 0.0f;

 private:
  const SurfaceHeightSource* previous_;
};

// Lists the corners along x first and then along z, all at y = 0. The reversed order starts at
// (x0, z0 + side), so corner indices name different points in the two directions.
std::vector<Point3> Square(float x0, float z0, float side, bool clockwise) {
  std::vector<Point3> points{Point3(x0, 0, z0), Point3(x0 + side, 0, z0),
                             Point3(x0 + side, 0, z0 + side), Point3(x0, 0, z0 + side)};
  if (clockwise) std::reverse(points.begin(), points.end());
  return points;
}

// InitFromPoints takes the segment kinds as a list parallel to the points, so the count passed
// here must be the number of points.
std::vector<int32_t> Lines(size_t count) { return std::vector<int32_t>(count, kPointLine); }

class PatioTest : public testing::Test {
 protected:
  // Each call uses up a new id, the first being 101, so a patio and the copy loaded from it in the
  // same test are separate objects with separate ids.
  std::unique_ptr<Patio> MakePatio() { return std::make_unique<Patio>(++nextId_, 1); }

  std::unique_ptr<Patio> MakeSquare(float side) {
    auto patio = MakePatio();
    const std::vector<Point3> points = Square(0, 0, side, false);
    patio->InitFromPoints(points, Lines(points.size()), PatioSettings());
    return patio;
  }

  // The lines of a saved patio with the keys named replaced (an empty
  // value drops the line).
  static QStringList Edited(Patio& patio, const QList<std::pair<QString, QString>>& edits) {
    QStringList lines = SavedLines(patio);
    for (const auto& [key, value] : edits) {
      // The expression must cover the whole line, hence the trailing ".*", and it starts at the
      // key, so Height does not hit CopingHeight. The first match is the one edited: a key that
      // occurs several times, such as Material, keeps its later lines.
      const int at = lines.indexOf(QRegularExpression(QStringLiteral("^%1=.*").arg(key)));
      // A key that is not among the saved lines is passed over, and the other edits still apply.
      if (at < 0) continue;
      if (value.isEmpty())
        lines.removeAt(at);
      else
        lines[at] = key + QLatin1Char('=') + value;
    }
    return lines;
  }

  // As a fixture member it is built before the test body runs and outlives the patios held by the
  // body's local variables.
  FakeApp app;
  int nextId_ = 100;
};

TEST_F(PatioTest, SavesItsKeysInOrderWithTheirDefaults) {
  auto patio = MakePatio();
  const QStringList lines = SavedLines(*patio);
  // The lines that come before the patio's own version are cut off here, so the positions checked
  // below count from the patio's part of the file.
  const int start = lines.indexOf(QStringLiteral("Version=301"));
  ASSERT_GE(start, 0);
  const QStringList rest = lines.mid(start);
  EXPECT_EQ(rest.mid(0, 3), (QStringList{"Version=301", "Elevation=0.000000", "Height=2.000000"}));
  // Paving material, then border material, then the border's values.
  const int paving = rest.indexOf(QStringLiteral("Material=data\\region\\paver169.jpg"));
  // Both materials are saved under the same key, so their different default textures are what
  // tells them apart. The chain of comparisons below also proves that each was found, since a
  // missing line would give -1.
  const int border = rest.indexOf(QStringLiteral("Material=data\\region\\paver140.jpg"));
  const int type = rest.indexOf(QStringLiteral("CopingType=1"));
  ASSERT_GE(paving, 0);
  ASSERT_GT(border, paving);
  ASSERT_GT(type, border);
  EXPECT_EQ(rest.mid(type, 4),
            (QStringList{"CopingType=1", "CopingLength=10.000000", "CopingHeight=2.000000",
                         "CopingOverhang=0.000000"}));
  EXPECT_TRUE(rest[type + 4].startsWith(QLatin1String("Xform=")));
}

TEST_F(PatioTest, EditedValuesComeBackThroughTheDesignFile) {
  auto patio = MakeSquare(120);
  // The values differ from the defaults, so a key lost on the way would come back as its default
  // and fail. They are spelled as GetProp returns them, with six decimals for numbers, because the
  // comparison is between texts.
  const std::vector<std::pair<int, QString>> edits{
      {Patio::kPropElevation, "12.000000"},      {Patio::kPropHeight, "4.000000"},
      {Patio::kPropCopingType, "3"},             {Patio::kPropCopingLength, "14.000000"},
      {Patio::kPropCopingHeight, "1.500000"},    {Patio::kPropCopingOverhang, "2.000000"},
      {Patio::kPropPavingMaterial, "data\\region\\brick12.jpg"},
      {Patio::kPropBorderMaterial, "data\\region\\flagstone3.jpg"},
      {Patio::kPropCornerType, "2.000000"}};
  for (const auto& [id, text] : edits) patio->SetProp(id, text);
  auto copy = MakePatio();
  LoadLines(*copy, SavedLines(*patio));
  for (const auto& [id, text] : edits) {
    QString original, loaded;
    patio->GetProp(id, original);
    copy->GetProp(id, loaded);
    // Comparing the two patios is not enough: if SetProp ignored an edit, both would agree on the
    // old value. The second check, against the text that was set, catches that.
    EXPECT_EQ(loaded, original) << "property " << id;
    EXPECT_EQ(loaded, text) << "property " << id;
  }
  EXPECT_EQ(WithoutControlRefs(SavedLines(*copy)), WithoutControlRefs(SavedLines(*patio)));
}

TEST_F(PatioTest, OlderDesignsBorderEveryEdgeWithoutCoping) {
  // Up to version 300 there was no border: every edge is flagged, the kind
  // is None. A version-301 file without a piece length reads 9.
  struct Case {
    const char* version;
    uint32_t copingType;
    float copingLength;
  };
  // Both files hold kind 2, no piece length and no bordered edge. Read as version 300, the kind
  // becomes None, the length stays at the new patio's 10 and every edge gets a border. Read as
  // 301, kind 2 is kept as Bullnose, the length falls to 9 and the edges stay bare.
  for (const Case& c : {Case{"300", Patio::kCopingNone, 10.0f},
                        Case{"301", Patio::kCopingBullnose, 9.0f}}) {
    auto patio = MakeSquare(96);
    patio->SetProp(Patio::kPropCopingType, QStringLiteral("2"));
    // Borders on no edge before saving.
    patio->GetShape()->SetPointParam(Patio::kParamBorder, 0.0f, true);
    // The version is changed in the text of a current save, so the old file still carries the
    // newer border keys. The loader has to go by the version and not by which keys it finds.
    const QStringList lines =
        Edited(*patio, {{QStringLiteral("Version"), QLatin1String(c.version)},
                        {QStringLiteral("CopingLength"), QString()}});
    auto copy = MakePatio();
    LoadLines(*copy, lines);
    SCOPED_TRACE(c.version);
    EXPECT_EQ(copy->GetCopingType(), c.copingType);
    EXPECT_FLOAT_EQ(copy->GetCopingLength(), c.copingLength);
    const bool bordered = QLatin1String(c.version) == QLatin1String("300");
    for (const CurvePoint& p : copy->GetShape()->curves.at(0)->points)
      EXPECT_EQ(p.params[Patio::kParamBorder] > 0.0f, bordered);
  }
}

TEST_F(PatioTest, AKeyMissingOrDamagedInAFileReadsAsBeforeAndTheOthersStay) {
  // A version-301 file without one of the slab's or the border's keys, or
  // with a number in it that is not finite: the slab's values read 0, the
  // border's height 2, its piece length 9, its other values 0. The keys
  // after it are read as written.
  struct Case {
    const char* key;
    int id;
    const char* written;
    const char* missing;
  };
  const Case cases[] = {
      {"Elevation", Patio::kPropElevation, "12.000000", "0.000000"},
      {"Height", Patio::kPropHeight, "4.000000", "0.000000"},
      {"CopingType", Patio::kPropCopingType, "3", "0"},
      {"CopingLength", Patio::kPropCopingLength, "14.000000", "9.000000"},
      {"CopingHeight", Patio::kPropCopingHeight, "1.500000", "2.000000"},
      {"CopingOverhang", Patio::kPropCopingOverhang, "2.500000", "0.000000"},
  };
  // All six values are set to something other than what a missing key gives, so each load can show
  // both the one fallback and the five values that must survive.
  auto patio = MakeSquare(96);
  for (const Case& c : cases) patio->SetProp(c.id, QLatin1String(c.written));
  for (const Case& c : cases) {
    // An integer has no value that is not finite.
    const bool number = c.id != Patio::kPropCopingType;
    for (const QString& value : {QString(), QStringLiteral("inf")}) {
      // An empty value drops the line and "inf" damages it. CopingType takes part in the first
      // round alone, which makes eleven loads in all.
      if (!number && !value.isEmpty()) continue;
      SCOPED_TRACE(std::string(c.key) + "=" + value.toStdString());
      auto copy = MakePatio();
      LoadLines(*copy, Edited(*patio, {{QLatin1String(c.key), value}}));
      for (const Case& other : cases) {
        QString text;
        copy->GetProp(other.id, text);
        // Both loops refer to the same array, so comparing addresses picks out the damaged key.
        // Copying the cases in either loop would break this test.
        EXPECT_EQ(text, QLatin1String(&other == &c ? other.missing : other.written)) << other.key;
      }
    }
  }
}

TEST_F(PatioTest, DesignWithoutVersionTakesTextureSizeAndAngle) {
  auto patio = MakeSquare(96);
  QStringList lines = SavedLines(*patio);
  const int start = lines.indexOf(QStringLiteral("Version=301"));
  // Finds the first Xform line. The assertion that it lies after the version makes sure it belongs
  // to the outline and that the splice below cuts out just the patio's own values.
  const int outline = lines.indexOf(QRegularExpression(QStringLiteral("^Xform=.*")));
  ASSERT_GE(start, 0);
  ASSERT_GT(outline, start);
  // The older design is put together from three parts: the lines before the version, a
  // hand-written set of old keys, and the current outline from Xform to the end. No Version line
  // and no border keys remain between them.
  QStringList old = lines.mid(0, start);
  old << QStringLiteral("Texture=data\\region\\brick7.jpg") << QStringLiteral("Elevation=3.000000")
      << QStringLiteral("Height=5.000000") << QStringLiteral("MatSize=48.000000")
      << QStringLiteral("MatAngle=30.000000");
  old += lines.mid(outline);
  auto copy = MakePatio();
  LoadLines(*copy, old);
  const ObjectMaterial& main = copy->GetPavingMaterial().GetMainMaterial();
  EXPECT_EQ(main.GetTextureName(), QStringLiteral("data\\region\\brick7.jpg"));
  EXPECT_FLOAT_EQ(main.GetSize(), 48.0f);
  EXPECT_FLOAT_EQ(main.GetAngle(), 30.0f);
  EXPECT_FLOAT_EQ(copy->GetElevation(), 3.0f);
  EXPECT_FLOAT_EQ(copy->GetHeight(), 5.0f);
  // The old keys say nothing about a border, so the kind must come out as None and not as the 1 a
  // new patio starts with.
  EXPECT_EQ(copy->GetCopingType(), Patio::kCopingNone);
}

TEST_F(PatioTest, StoredCornerTypesAreNormalised) {
  const std::vector<std::pair<float, float>> cases{{0.0f, 1.0f}, {1.7f, 1.0f}, {2.0f, 2.0f},
                                                   {2.9f, 2.0f}, {5.0f, 3.0f}};
  auto patio = MakeSquare(96);
  Curve& curve = *patio->GetShape()->curves.at(0);
  // The square has four corners and there are five cases, so a fifth point is added as a copy of
  // the last one.
  curve.points.resize(cases.size(), curve.points.back());
  // Written straight into the points so that the odd values reach the file. On loading the
  // fraction is dropped and the result held to 1 through 3: 1.7 gives 1, 2.9 gives 2, 0 is raised
  // to 1 and 5 is lowered to 3.
  for (size_t i = 0; i < cases.size(); ++i) curve.points[i].params[Patio::kParamCorner] = cases[i].first;
  auto copy = MakePatio();
  LoadLines(*copy, SavedLines(*patio));
  const Curve& loaded = *copy->GetShape()->curves.at(0);
  ASSERT_EQ(loaded.points.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_FLOAT_EQ(loaded.points[i].params[Patio::kParamCorner], cases[i].second)
        << "stored " << cases[i].first;
}

TEST_F(PatioTest, TopStandsOnTheLowestGroundUnderTheOutline) {
  SlopedGround ground;
  ground.base = 10.0f;
  auto patio = MakePatio();
  const std::vector<Point3> points = Square(30, 0, 60, false);
  PatioSettings settings;
  settings.height = 4.0f;
  settings.elevation = 6.0f;
  patio->InitFromPoints(points, Lines(points.size()), settings);
  // The lowest corner is at x = 30: ground 40.
  EXPECT_FLOAT_EQ(patio->GetTop(), 40.0f + 4.0f + 6.0f);
  EXPECT_FLOAT_EQ(patio->GetDrapeOffset(), patio->GetTop());
  for (const Point3& p : patio->GetShape()->outline.points) EXPECT_FLOAT_EQ(p.y, patio->GetTop());
  // Ground far below is held to the lowest the terrain can be.
  ground.base = -100000.0f;
  // Moving the ground does not move a finished patio, so it has to be rebuilt first. The lowest
  // corner would now be at -99970, which is held to -3240 before height 4 and elevation 6 are
  // added.
  patio->Rebuild();
  EXPECT_FLOAT_EQ(patio->GetTop(), -3240.0f + 10.0f);
}

// A patio read for an opened design stands on the ground as the open's
// update pass finds it (see kGroundReadCases).
TEST_F(PatioTest, APatioReadForAnOpenStandsOnTheGroundOfTheUpdate) {
  // Lets the reading code create patios from the stream for as long as this object lives.
  ScopedReadTable classes({GetCreatorPatio()});
  LevelGround ground(10.0f);
  PatioSettings settings;
  settings.height = 4.0f;
  settings.elevation = 6.0f;
  auto source = MakePatio();
  const std::vector<Point3> points = Square(30, 0, 60, false);
  source->InitFromPoints(points, Lines(points.size()), settings);
  // Ground 10 plus height 4 plus elevation 6. The later expectations build on this 20, so the test
  // stops here if it is wrong.
  ASSERT_FLOAT_EQ(source->GetTop(), 20.0f);
  DynMemStream memory;
  SaveAlone(source.get(), memory);
  {
    // Only the body waits: what is read after the patio (its stairs) finds
    // the top on the ground as it was read.
    SceneObjectList loaded;
    // The list holds the patio that was read and the pointer just refers into it, so it must not
    // be used after DeleteAll.
    auto* patio = static_cast<Patio*>(ReadAlone(memory, loaded, true));
    ASSERT_NE(patio, nullptr);
    EXPECT_TRUE(patio->BuildLeftToOpen());
    EXPECT_FLOAT_EQ(patio->GetTop(), 20.0f);
    loaded.DeleteAll();
  }
  for (const GroundReadCase& c : kGroundReadCases) {
    SceneObjectList loaded;
    auto* patio = ReadOverMovingGround<Patio>(c, memory, loaded, ground, 10.0f, 30.0f,
                                              [](Patio& edited) { edited.Rebuild(); });
    ASSERT_NE(patio, nullptr) << c.name;
    // The ground goes from 10 to 30 while height and elevation still add 10, so a patio built
    // after the move has its top at 40 and one built before it at 20.
    const float top = c.builtOnTheMovedGround ? 40.0f : 20.0f;
    EXPECT_FLOAT_EQ(patio->GetTop(), top) << c.name;
    for (const Point3& p : patio->GetShape()->outline.points) EXPECT_FLOAT_EQ(p.y, top) << c.name;
    EXPECT_EQ(patio->GetBounds().max.y, top) << c.name;
    loaded.DeleteAll();
  }
}

TEST_F(PatioTest, BuildOrientsHolesAndKeepsTheirBordersOnTheirEdges) {
  // An outer loop facing down and a hole facing up: both are turned, and
  // the border flags stay with the segments they were set on.
  auto patio = MakeSquare(200);
  Shape& shape = *patio->GetShape();
  Curve& outer = *shape.curves[0];
  std::reverse(outer.points.begin(), outer.points.end());
  const std::vector<Point3> inner = Square(50, 50, 40, false);
  const std::vector<int32_t> kinds = Lines(inner.size());
  auto hole = std::make_unique<Curve>();
  hole->SetFromPositions(inner, &kinds, true, kFacingUp);
  // The reference stays good after the move into the shape, because moving the unique_ptr hands
  // over the curve without relocating it. The same holds for the outer curve when the vector
  // grows.
  Curve& drawnHole = *hole;
  shape.curves.push_back(std::move(hole));
  auto positions = [](const Curve& curve) {
    std::vector<Point3> out;
    for (const CurvePoint& p : curve.points) out.push_back(p.position);
    return out;
  };
  // Makes sure both loops really start the wrong way round. Otherwise MakeBuild would have nothing
  // to turn and the checks below would prove little.
  ASSERT_FALSE(IsPolygonFacingUp(positions(outer)));
  ASSERT_TRUE(IsPolygonFacingUp(positions(drawnHole)));
  for (auto& curve : shape.curves)
    for (CurvePoint& p : curve->points) p.params[Patio::kParamBorder] = 0.0f;
  // A flag on a point belongs to the segment from that point to the next. Turning 0, 1, 2, 3 into
  // 3, 2, 1, 0 makes segment 2-3 start at point 3, so its flag must move there. A flag that stayed
  // with point 2 would border segment 2-1 instead.
  outer.points[2].params[Patio::kParamBorder] = 1.0f;
  drawnHole.points[0].params[Patio::kParamBorder] = 1.0f;

  const PatioBuild build = patio->MakeBuild();
  ASSERT_EQ(build.paths.size(), 2u);
  EXPECT_TRUE(IsPolygonFacingUp(build.paths[0]));
  EXPECT_FALSE(IsPolygonFacingUp(build.paths[1]));
  auto bordered = [](const std::vector<Point3>& path, const std::vector<uint8_t>& flags) {
    std::vector<std::pair<Point3, Point3>> out;
    // The last point's segment runs back to the first, hence the remainder. Using at() makes a
    // flag list shorter than its path fail instead of reading past its end.
    for (size_t i = 0; i < path.size(); ++i)
      if (flags.at(i)) out.emplace_back(path[i], path[(i + 1) % path.size()]);
    return out;
  };
  // Accepts the segment in either direction, since the build turns the loops, and compares x and z
  // alone, so a difference in height does not count.
  auto joins = [](const std::pair<Point3, Point3>& s, const Point3& a, const Point3& b) {
    auto near = [](const Point3& p, const Point3& q) {
      return std::fabs(p.x - q.x) < 0.01f && std::fabs(p.z - q.z) < 0.01f;
    };
    return (near(s.first, a) && near(s.second, b)) || (near(s.first, b) && near(s.second, a));
  };
  const auto outerBorder = bordered(build.paths[0], build.borderFlags[0]);
  ASSERT_EQ(outerBorder.size(), 1u);
  EXPECT_TRUE(joins(outerBorder[0], outer.points[2].position, outer.points[3].position));
  const auto holeBorder = bordered(build.paths[1], build.borderFlags[1]);
  ASSERT_EQ(holeBorder.size(), 1u);
  EXPECT_TRUE(joins(holeBorder[0], drawnHole.points[0].position, drawnHole.points[1].position));
}

TEST_F(PatioTest, BorderPieceLengthAndCornerKinds) {
  struct Case {
    uint32_t type;
    float length;
    float built;
    bool seamless;
  };
  // Flat and rough-cut borders pass their piece length on unchanged. A seamless border is built
  // from pieces of 2 whatever length is set, here 14.
  for (const Case& c : {Case{Patio::kCopingFlat, 14, 14, false},
                        Case{Patio::kCopingSeamless, 14, 2, true},
                        Case{Patio::kCopingRoughCut, 6, 6, false}}) {
    auto patio = MakeSquare(96);
    patio->SetCopingType(c.type);
    patio->SetCopingLength(c.length);
    const PatioBuild build = patio->MakeBuild();
    EXPECT_FLOAT_EQ(build.copingLength, c.built) << c.type;
    EXPECT_EQ(build.seamless, c.seamless) << c.type;
  }
  // A stored corner type of 0 is built as a mitre.
  auto patio = MakeSquare(96);
  for (CurvePoint& p : patio->GetShape()->curves[0]->points) p.params[Patio::kParamCorner] = 0.0f;
  // One corner of four is set to 3 and the rest stay 0. Exactly one square corner in the result
  // shows that the 3 reached its own point and that the zeros became mitres.
  patio->GetShape()->curves[0]->points[1].params[Patio::kParamCorner] = 3.0f;
  const PatioBuild build = patio->MakeBuild();
  ASSERT_EQ(build.cornerKinds.size(), 1u);
  int square = 0;
  for (uint8_t kind : build.cornerKinds[0]) {
    EXPECT_TRUE(kind == Patio::kCornerMiter || kind == Patio::kCornerSquareRight);
    if (kind == Patio::kCornerSquareRight) ++square;
  }
  EXPECT_EQ(square, 1);
}

TEST_F(PatioTest, NewPatiosTakeTheAddToolsOptionsAndBorderEveryEdge) {
  PropRecordList& defaults = Patio::ClassPropList();
  // ClassPropList returns a reference to a list shared by all patios, so the edits below would
  // leak into other tests. The copy is put back on the last line, and the checks between are
  // EXPECTs, which do not leave the body early.
  PropRecordList saved = defaults;
  defaults.SetValue(Patio::kPropElevation, QStringLiteral("8"));
  defaults.SetValue(Patio::kPropCopingType, QStringLiteral("4"));
  defaults.SetValue(Patio::kPropCopingOverhang, QStringLiteral("1.5"));
  auto patio = MakePatio();
  const std::vector<Point3> points = Square(0, 0, 96, false);
  patio->InitFromPoints(points, Lines(points.size()), defaults);
  EXPECT_FLOAT_EQ(patio->GetElevation(), 8.0f);
  EXPECT_EQ(patio->GetCopingType(), Patio::kCopingRoughCut);
  EXPECT_FLOAT_EQ(patio->GetCopingOverhang(), 1.5f);
  EXPECT_TRUE(patio->GetShape()->curves[0]->closed);
  for (const CurvePoint& p : patio->GetShape()->curves[0]->points) {
    EXPECT_FLOAT_EQ(p.params[Patio::kParamBorder], 1.0f);
    EXPECT_FLOAT_EQ(p.params[Patio::kParamCorner], 1.0f);
  }
  // An outline taken from another patio keeps its borders and overhang;
  // one from another kind of object gets a border on every edge.
  for (CurvePoint& p : patio->GetShape()->curves[0]->points) p.params[Patio::kParamBorder] = 0.0f;
  for (int classId : {static_cast<int>(kClassPatio), static_cast<int>(kClassCadShape)}) {
    auto other = MakePatio();
    // Differs from the 1.5 in the defaults passed next, so the check shows that InitFromShape
    // leaves the overhang alone for both kinds of source.
    other->SetCopingOverhang(3.0f);
    other->InitFromShape(*patio->GetShape(), classId, &defaults);
    EXPECT_FLOAT_EQ(other->GetCopingOverhang(), 3.0f);
    for (const CurvePoint& p : other->GetShape()->curves[0]->points)
      EXPECT_EQ(p.params[Patio::kParamBorder] > 0.0f, classId != kClassPatio) << classId;
  }
  defaults = saved;
}

TEST_F(PatioTest, VerticalMoveSnapsNearZeroToZero) {
  struct Case {
    float offset;
    bool snap;
    float elevation;
  };
  // Only a magnitude below 6 snaps.
  const Case cases[] = {{5.9f, true, 0.0f}, {6.0f, true, 6.0f}, {-5.9f, true, 0.0f},
                        {5.9f, false, 5.9f}};
  for (const Case& c : cases) {
    auto patio = MakeSquare(96);
    Point3 anchor;
    patio->GetAnchor(anchor);
    const Matrix4 start = patio->GetMatrix();
    // The patio starts at elevation 0, so the offset is also the elevation asked for. With
    // snapping, 5.9 and -5.9 become 0 while exactly 6 is kept.
    patio->Move(start, anchor, Point3(0, c.offset, 0), true, c.snap);
    EXPECT_FLOAT_EQ(patio->GetElevation(), c.elevation) << c.offset;
    // A vertical move is stored in the elevation, and the transform must stay as it was. Changing
    // both would count the move twice.
    EXPECT_EQ(patio->GetMatrix().GetTranslation(), start.GetTranslation());
  }
}

}  // namespace
