// The edging: its file keys and older designs (widths per point, the
// centre line), the heights its points keep, the strip's ground and side,
// set-up from the add tool and its property edits.

#include "objects/paving/edging.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/proprecord.h"
#include "geometry/curve.h"
#include "geometry/matrix4.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"

namespace {

// Ground (with what stands on it) that rises one inch for every inch of x.
class SlopedGround : public SurfaceHeightSource {
 public:
  // Swaps itself in as the current height source and keeps the one it replaced. The destructor
  // puts that one back, so nested grounds have to go in the reverse order of their creation.
  SlopedGround() : previous_(GetSurfaceHeightSource()) { SetSurfaceHeightSource(this); }
  ~SlopedGround() override { SetSurfaceHeightSource(previous_); }
  // Mode 2 gives the slope, so a point at x = 96 reads 96. Any other mode reads flat ground at 0,
  // so a caller that asks in the wrong mode shows up as a wrong height.
  float SurfaceHeight(const Point3& p, int mode) const override { return mode == 2 ? p.x : 0.0f; }

 private:
  const SurfaceHeightSource* previous_;
};

// Ids are counted up before use, so the first edging of a test gets 101 and two edgings in one
// test never share an id.
class EdgingTest : public testing::Test {
 protected:
  std::unique_ptr<Edging> MakeEdging() { return std::make_unique<Edging>(++nextId_, 1); }

  // An open straight edging from (0, 0, 0) to (length, 0, 0).
  std::unique_ptr<Edging> MakeStraight(float length) {
    // Width and heights come from the class property list as it stands at the moment of the call.
    // A test that edits that list first gets edgings with its own values.
    auto edging = MakeEdging();
    const std::vector<Point3> points{Point3(0, 0, 0), Point3(length, 0, 0)};
    edging->InitFromPoints(points, {kPointLine, kPointLine}, false, Edging::ClassPropList());
    return edging;
  }

  // Reads the first curve alone; at(0) throws if the shape has no curve, so an edging that was
  // never set up fails loudly here.
  static std::vector<float> Heights(const Edging& edging) {
    std::vector<float> out;
    for (const CurvePoint& p : edging.GetShape()->curves.at(0)->points)
      out.push_back(p.params[Edging::kParamHeight]);
    return out;
  }

  // Replaces the line that is exactly Version=101 and leaves the other lines as saved, so the same
  // keys can be read under another version's rules. A list without that line comes back unchanged.
  static QStringList WithVersion(QStringList lines, const QString& version) {
    const int at = lines.indexOf(QStringLiteral("Version=101"));
    if (at >= 0) lines[at] = QStringLiteral("Version=") + version;
    return lines;
  }

  FakeApp app;
  int nextId_ = 100;
};

TEST_F(EdgingTest, SavesItsKeysInOrderWithTheirDefaults) {
  auto edging = MakeStraight(96);
  const QStringList lines = SavedLines(*edging);
  const int start = lines.indexOf(QStringLiteral("Version=101"));
  ASSERT_GE(start, 0);
  const QStringList rest = lines.mid(start);
  EXPECT_TRUE(rest.contains(QStringLiteral("Material=data\\retwall\\stone486.jpg")));
  // indexOf gives -1 for a missing key, and the next checks index from this position, hence the
  // assertion before them.
  const int width = rest.indexOf(QStringLiteral("Width=4.000000"));
  ASSERT_GT(width, 0);
  EXPECT_EQ(rest[width + 1], QStringLiteral("SwitchSides=0"));
  EXPECT_TRUE(rest[width + 2].startsWith(QLatin1String("Xform=")));
  EXPECT_EQ(Heights(*edging), (std::vector<float>{8.0f, 8.0f}));
}

TEST_F(EdgingTest, EditedValuesComeBackThroughTheDesignFile) {
  auto edging = MakeStraight(96);
  // The texts are in the form GetProp writes, with six decimals for numbers, because the loaded
  // values are compared as strings.
  const std::vector<std::pair<int, QString>> edits{
      {Edging::kPropWidth, "6.000000"},
      {Edging::kPropSwitchSides, "1"},
      {Edging::kPropHeight, "12.000000"},
      {Edging::kPropMaterial, "data\\retwall\\Edging Timber.jpg"}};
  for (const auto& [id, text] : edits) edging->SetProp(id, text);
  auto copy = MakeEdging();
  LoadLines(*copy, SavedLines(*edging));
  for (const auto& [id, text] : edits) {
    QString loaded;
    copy->GetProp(id, loaded);
    EXPECT_EQ(loaded, text) << "property " << id;
  }
  // Comparing the whole saved form also covers the keys that were not edited, and the points.
  EXPECT_EQ(SavedLines(*copy), SavedLines(*edging));
}

TEST_F(EdgingTest, OlderDesignsMoveTheirCentreLineAndTakeTheAverageWidth) {
  // Version 99: parameter 0 held the width and parameter 1 the height of
  // each point, and the path was the strip's centre line.
  struct Case {
    const char* version;
    float width;
    std::vector<float> heights;
    float shift;  // sideways move of the path, in inches
  };
  auto edging = MakeStraight(96);
  Curve& curve = *edging->GetShape()->curves.at(0);
  // The same four numbers are read in two ways. As version 99, parameter 0 gives widths 4 and 6,
  // averaging 5, and parameter 1 gives heights 8 and 10. As version 100 or 101, parameter 0 is the
  // height, so the heights are 4 and 6.
  curve.points[0].params[0] = 4.0f;
  curve.points[0].params[1] = 8.0f;
  curve.points[1].params[0] = 6.0f;
  curve.points[1].params[1] = 10.0f;
  // With the Width key at 5, the same as the average of 4 and 6, one expected width fits the three
  // versions. Half of it, 2.5, is the move from the centre line to the strip's edge.
  edging->SetProp(Edging::kPropWidth, QStringLiteral("5"));
  const QStringList saved = SavedLines(*edging);
  for (const Case& c : {Case{"99", 5.0f, {8.0f, 10.0f}, 2.5f}, Case{"100", 5.0f, {4.0f, 6.0f}, 2.5f},
                        Case{"101", 5.0f, {4.0f, 6.0f}, 0.0f}}) {
    SCOPED_TRACE(c.version);
    auto copy = MakeEdging();
    LoadLines(*copy, WithVersion(saved, QLatin1String(c.version)));
    EXPECT_FLOAT_EQ(copy->GetWidth(), c.width);
    EXPECT_EQ(Heights(*copy), c.heights);
    const Point3 first = copy->GetShape()->curves.at(0)->points[0].position;
    // The size of the move is checked and not its direction. The path runs along x, so a sideways
    // move changes z and leaves x at 0.
    EXPECT_NEAR(std::fabs(first.z), c.shift, 0.001f);
    EXPECT_NEAR(first.x, 0.0f, 0.001f);
  }
}

TEST_F(EdgingTest, DamagedOrMissingWidthReadsAsFourAndAMissingSwitchAsOff) {
  auto edging = MakeStraight(120);
  // Values other than the defaults go into the file, so a key that falls back to its default can
  // be told from one that was read.
  edging->SetProp(Edging::kPropWidth, QStringLiteral("20"));
  edging->SetProp(Edging::kPropSwitchSides, QStringLiteral("1"));
  const QStringList saved = SavedLines(*edging);
  const struct {
    const char* key;
    const char* value;  // null: the key is left out
    int id;
    const char* loaded;
  } cases[] = {
      {"Width", "nan", Edging::kPropWidth, "4.000000"},
      {"Width", "-inf", Edging::kPropWidth, "4.000000"},
      {"Width", nullptr, Edging::kPropWidth, "4.000000"},
      {"SwitchSides", nullptr, Edging::kPropSwitchSides, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + (c.value ? c.value : "(none)"));
    const QString prefix = QString::fromLatin1(c.key) + QLatin1Char('=');
    QStringList lines = saved;
    // A regular expression has to match the whole line here, so a longer key that merely ends in
    // the same word is not picked.
    const qsizetype at = lines.indexOf(QRegularExpression(prefix + QStringLiteral(".*")));
    ASSERT_GE(at, 0);
    if (c.value)
      lines[at] = prefix + QLatin1String(c.value);
    else
      lines.removeAt(at);
    auto copy = MakeStraight(120);
    // The target also starts at 20 and 1. A load that skipped the bad or absent key would leave
    // those values, and the expected 4 and 0 would not appear.
    copy->SetProp(Edging::kPropWidth, QStringLiteral("20"));
    copy->SetProp(Edging::kPropSwitchSides, QStringLiteral("1"));
    LoadLines(*copy, lines);
    QString loaded;
    copy->GetProp(c.id, loaded);
    EXPECT_EQ(loaded, QLatin1String(c.loaded));
  }
}

TEST_F(EdgingTest, StripStandsOnTheLowestGroundAndFollowsItsSide) {
  // Has to be in place before the rebuild, which is when the edging may ask for heights.
  SlopedGround ground;
  auto edging = MakeStraight(96);
  edging->Rebuild();
  EdgingBuild build = edging->MakeBuild();
  ASSERT_GE(build.points.size(), 2u);
  // The top follows the ground plus each point's height; the bottom is the
  // lowest ground under the path.
  EXPECT_FLOAT_EQ(build.points.front().y, 0.0f + 8.0f);
  // The far end lies at x = 96, where the ground is 96 high; with the default height of 8 the top
  // is at 104.
  EXPECT_FLOAT_EQ(build.points.back().y, 96.0f + 8.0f);
  EXPECT_FLOAT_EQ(build.bottom, 0.0f);
  EXPECT_EQ(build.curvePoints.front(), 1);
  EXPECT_FLOAT_EQ(build.width, 4.0f);
  // Switching sides runs the strip the other way along the same path.
  edging->SetProp(Edging::kPropSwitchSides, QStringLiteral("1"));
  // The number 1 moves from the front of curvePoints to the back, so the numbers follow the points
  // of the path and not the order in which the strip runs.
  const EdgingBuild switched = edging->MakeBuild();
  ASSERT_EQ(switched.points.size(), build.points.size());
  EXPECT_FLOAT_EQ(switched.points.front().x, build.points.back().x);
  EXPECT_EQ(switched.curvePoints.back(), 1);
}

TEST_F(EdgingTest, NewEdgingsTakeTheOptionsAndOtherOutlinesGetTheDefaultHeight) {
  PropRecordList& defaults = Edging::ClassPropList();
  // The list is shared by the whole class, so it is copied here and put back below; otherwise
  // later tests would start from 20 and 7.
  const PropRecordList saved = defaults;
  defaults.SetValue(Edging::kPropHeight, QStringLiteral("20"));
  defaults.SetValue(Edging::kPropWidth, QStringLiteral("7"));
  auto edging = MakeStraight(48);
  EXPECT_FLOAT_EQ(edging->GetWidth(), 7.0f);
  EXPECT_EQ(Heights(*edging), (std::vector<float>{20.0f, 20.0f}));
  // The checks above are EXPECTs, which let the test go on after a failure, so the defaults are
  // put back even then.
  defaults = saved;
  // Without options an outline from another kind of object stands 8 high;
  // one from another edging keeps its heights.
  for (int classId : {static_cast<int>(kClassEdging), static_cast<int>(kClassCadShape)}) {
    auto other = MakeEdging();
    // The source stands 20 high. With no options given, the class id alone decides: 20 is kept for
    // an edging and replaced by 8 for a CAD shape.
    other->InitFromShape(*edging->GetShape(), classId, nullptr);
    EXPECT_EQ(Heights(*other), (std::vector<float>(2, classId == kClassEdging ? 20.0f : 8.0f)))
        << classId;
  }
}

TEST_F(EdgingTest, MirroringAnOpenStripSwitchesItsSide) {
  for (bool closed : {false, true}) {
    auto edging = MakeEdging();
    const std::vector<Point3> points{Point3(0, 0, 0), Point3(96, 0, 0), Point3(96, 0, 96)};
    edging->InitFromPoints(points, std::vector<int32_t>(3, kPointLine), closed,
                           Edging::ClassPropList());
    // A negative scale on one axis reverses the turn of the path, so its left becomes its right.
    // The open strip has to flip its switch from the default 0 to stay on the same side of the
    // mirrored path; the closed one keeps it.
    edging->BakeTransform(Matrix4::Scaling(-1.0f, 1.0f, 1.0f));
    EXPECT_EQ(edging->GetSwitchSides(), !closed) << (closed ? "closed" : "open");
  }
}

}  // namespace
