// Linear dimensions: the measured text in both unit systems and through the
// template, the constraints on the four points while they are edited, the
// tight layouts (text above, arrows turned outside), the text turned to read
// from left to right, the offset along the line, the arrows cutting the
// line, properties, drawing and the design-file keys.

#include "objects/plan/caddim.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>
#include <cmath>
#include <vector>

#include "core/classes.h"
#include "core/filemgr.h"
#include "core/proprecord.h"
#include "core/shapefile.h"
#include "geometry/angles.h"
#include "geometry/shape.h"
#include "objects/plan/arrowshapes.h"
#include "plan/fakeplanrenderer.h"
#include "plan/plansupport.h"
#include "support/viewrenderer.h"

namespace {

// The ends of a dimension line 120 long at z = 30 over a segment on z = 0.
std::vector<Point3> Standard() { return {{0, 0, 0}, {0, 0, 30}, {120, 0, 30}, {120, 0, 0}}; }

// A deferred queue that keeps what was queued.
class QueueRecorder : public ViewRenderer {
 public:
  void QueueDeferred(RenderContext&, float depthKey, Object& object, bool fill,
                     bool outline) override {
    queued.push_back({&object, depthKey, fill, outline});
  }
  struct Entry {
    Object* object;
    float depthKey;
    bool fill;
    bool outline;
  };
  std::vector<Entry> queued;
};

class CadDimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSuperFileMgr(&files_);
    previousArrows_ = SetArrowShapes(&arrows_);
  }
  void TearDown() override {
    SetArrowShapes(previousArrows_);
    SetSuperFileMgr(nullptr);
  }

  CadDim* Make(const std::vector<Point3>& points = Standard(), const QString& text = "<>") {
    auto* dim = scene_.Create<CadDim>(kClassCadDim);
    dim->InitFromPoints(points);
    dim->SetProp(CadDim::kPropText, text);
    return dim;
  }

  // Two arrows in the program's arrow folder: "Closed" (a closed head) and
  // "Open" (two strokes); with "None" they are the indices 0, 1 and 2.
  void WriteArrows() {
    const QString folder = app_.programFolder + QStringLiteral("data/ui/arrow/");
    QDir().mkpath(folder);
    for (const bool closed : {true, false}) {
      Shape shape;
      const std::vector<Point3> head = {{60, 0, 12}, {20, 0, 0}, {60, 0, -12}};
      shape.SetFromPoints(Matrix4(), head, std::vector<int32_t>(head.size(), kPointLine), closed);
      ASSERT_TRUE(SaveShapeToFile(
          shape, folder + (closed ? QStringLiteral("Closed.shp") : QStringLiteral("Open.shp")),
          kClassCadShape, false));
    }
    arrows_.ClearArrows();
    ASSERT_EQ(arrows_.Count(), 3);
  }

  QStringList Saved(CadDim& dim) { return SavedLines(dim); }

  FakeApp app_;
  SuperFileMgr files_;
  ArrowShapes arrows_;
  ArrowShapes* previousArrows_ = nullptr;
  PlanMainView view_;
  PlanScene scene_;
};

}  // namespace

TEST_F(CadDimTest, TextShowsTheLengthInTheUnitsThroughTheTemplate) {
  struct Case {
    const char* text;
    bool metric;
    const char* shown;
  } cases[] = {
      {"<>", false, "10'"},
      {"<>", true, "3.05 m"},
      {"Width <> wide", false, "Width 10' wide"},
      {"<> and <>", true, "3.05 m and 3.05 m"},
      {"No tag here", false, "No tag here"},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    ScopedMetric units(app_, c.metric);
    CadDim* dim = Make(Standard(), QString::fromUtf8(c.text));
    EXPECT_EQ(dim->GetDisplayText(), QString::fromUtf8(c.shown)) << c.text;
    EXPECT_NEAR(dim->GetLength(), 120.0f, 0.001f);
  }
}

TEST_F(CadDimTest, SwitchingUnitsInTheSettingsReformatsWithoutAnEdit) {
  CadDim* dim = Make();
  ASSERT_EQ(dim->GetDisplayText(), QStringLiteral("10'"));
  app_.metric = true;
  scene_.scene->Document().OnSettingsChanged();
  EXPECT_EQ(dim->GetDisplayText(), QStringLiteral("3.05 m"));
  app_.metric = false;
  // Other notifications of the scene leave the text alone.
  app_.metric = true;
  scene_.scene->SetModified();
  EXPECT_EQ(dim->GetDisplayText(), QStringLiteral("3.05 m"));
  app_.metric = false;
}

TEST_F(CadDimTest, SetUpFromPointsKeepsSignedExtensionLengths) {
  // Base points below the line (on the -n side) and above it.
  CadDim* below = Make(Standard());
  EXPECT_NEAR(below->GetLen0(), -30.0f, 0.001f);
  EXPECT_NEAR(below->GetLen1(), -30.0f, 0.001f);
  CadDim* above = Make({{0, 0, 60}, {0, 0, 30}, {120, 0, 30}, {120, 0, 40}});
  EXPECT_NEAR(above->GetLen0(), 30.0f, 0.001f);
  EXPECT_NEAR(above->GetLen1(), 10.0f, 0.001f);
  // The tool's default template, and too few points are refused.
  EXPECT_EQ(below->GetTemplate(), QStringLiteral("<>"));
  auto* none = scene_.Create<CadDim>(kClassCadDim);
  EXPECT_FALSE(none->InitFromPoints({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}));
  EXPECT_TRUE(none->GetPoints().empty());
}

TEST_F(CadDimTest, DraggingALineEndCarriesItsBasePoint) {
  CadDim* dim = Make();
  scene_.scene->Flags().SetSubObjectMode(true);
  Shape& shape = *dim->GetShape();
  // Point 2 moves out to x = 150 and up to z = 50.
  shape.SelectSubObject(MakeSubObjectId(0, 0, 2), true);
  shape.curves[0]->points[2].position = Point3(150, 0, 50);
  dim->Rebuild();
  std::vector<Point3> p = dim->GetPoints();
  ASSERT_EQ(p.size(), 4u);
  EXPECT_NEAR(dim->GetLength(), std::hypot(150.0f, 20.0f), 0.01f);
  // Both base points follow the line with their extension lengths.
  Point3 d = p[2] - p[1];
  d.Normalize();
  const Point3 n(-d.z, 0, d.x);
  ExpectNear(p[3], p[2] + n * -30.0f);
  ExpectNear(p[0], p[1] + n * -30.0f);
  scene_.scene->Flags().SetSubObjectMode(false);
}

TEST_F(CadDimTest, DraggingABasePointOnlyChangesItsExtension) {
  CadDim* dim = Make();
  scene_.scene->Flags().SetSubObjectMode(true);
  Shape& shape = *dim->GetShape();
  shape.SelectSubObject(MakeSubObjectId(0, 0, 0), true);
  // Dragged off to the side and further down: it slides back onto the
  // perpendicular through its line end.
  shape.curves[0]->points[0].position = Point3(25, 0, -50);
  dim->Rebuild();
  std::vector<Point3> p = dim->GetPoints();
  ASSERT_EQ(p.size(), 4u);
  ExpectNear(p[0], Point3(0, 0, -50));
  ExpectNear(p[1], Point3(0, 0, 30));
  ExpectNear(p[2], Point3(120, 0, 30));
  EXPECT_NEAR(dim->GetLen0(), -80.0f, 0.01f);
  EXPECT_NEAR(dim->GetLen1(), -30.0f, 0.01f);
  EXPECT_NEAR(dim->GetLength(), 120.0f, 0.01f);
  scene_.scene->Flags().SetSubObjectMode(false);
}

TEST_F(CadDimTest, OutsidePointEditTheLineIsSquaredWithTheBasePoints) {
  // Line ends off the perpendiculars of the base points are brought square.
  CadDim* dim = Make({{0, 0, 0}, {10, 0, 30}, {130, 0, 30}, {120, 0, 0}});
  std::vector<Point3> p = dim->GetPoints();
  ASSERT_EQ(p.size(), 4u);
  ExpectNear(p[1], Point3(0, 0, 30));
  ExpectNear(p[2], Point3(120, 0, 30));
}

TEST_F(CadDimTest, TightLayoutsMoveTheTextAboveAndTurnTheArrowsOut) {
  // With the base measure "10'" is 3 x 0.6 x 36 = 64.8 wide: the text fits
  // on a 300 line, not on a 100 line; arrows 24 fit on both, not on 40.
  struct Case {
    float length;
    bool tightText;
    bool tightArrows;
  } cases[] = {{300, false, false}, {100, true, false}, {40, true, true}};
  for (const Case& c : cases) {
    CadDim* dim = Make({{0, 0, 0}, {0, 0, 30}, {c.length, 0, 30}, {c.length, 0, 0}});
    dim->SetProp(CadDim::kPropAlign, QStringLiteral("0"));  // Inline
    EXPECT_EQ(dim->HasTightText(), c.tightText) << c.length;
    EXPECT_EQ(dim->HasTightArrows(), c.tightArrows) << c.length;
    const std::vector<Point3>& s = dim->GetSegments();
    // Two extension lines, then the two pieces of the dimension line.
    ASSERT_EQ(s.size(), 8u) << c.length;
    if (c.tightArrows) {
      // Stubs of 1.5 arrow sizes outside the line.
      ExpectNear(s[5], Point3(-36, 0, 30));
      ExpectNear(s[7], Point3(c.length + 36, 0, 30));
    } else if (c.tightText) {
      // Not interrupted: both pieces meet in the middle; the text stands
      // above the line, half an arrow size higher.
      ExpectNear(s[5], Point3(c.length / 2, 0, 30));
      ExpectNear(s[7], Point3(c.length / 2, 0, 30));
      EXPECT_NEAR(dim->GetTextAnchor().z, 30 + 36 + 12, 0.01f);
    } else {
      // An inline text cuts the line: its box is one space (21.6) wider
      // than the text on each side.
      EXPECT_NEAR(s[5].x, 150 - 32.4f - 21.6f, 0.05f);
      EXPECT_NEAR(s[7].x, 150 + 32.4f + 21.6f, 0.05f);
      EXPECT_NEAR(dim->GetTextAnchor().z, 30 + 18, 0.01f);
    }
  }
}

TEST_F(CadDimTest, TextDrawnRightToLeftIsTurnedToReadLeftToRight) {
  CadDim* forward = Make();
  CadDim* backward = Make({{120, 0, 60}, {120, 0, 30}, {0, 0, 30}, {0, 0, 60}});
  EXPECT_NEAR(forward->GetTextAngle(), 0.0f, 0.001f);
  // The line runs towards -x: the angle pi is turned by another half turn.
  EXPECT_NEAR(std::fmod(backward->GetTextAngle(), 2 * kPi), 0.0f, 0.001f);
  // The turned text starts at the same left end; it stands on the n side
  // of its own line (here below it), its anchor the block's far corner.
  EXPECT_NEAR(backward->GetTextAnchor().x, forward->GetTextAnchor().x, 0.05f);
  EXPECT_NEAR(forward->GetTextAnchor().z, 30 + 36 + 12, 0.05f);
  EXPECT_NEAR(backward->GetTextAnchor().z, 30 - 12, 0.05f);
}

TEST_F(CadDimTest, OffsetMovesTheTextWithinTheFreeRoom) {
  struct Case {
    float length;
    float offset;
    float shift;
  } cases[] = {
      // room = 300/2 - (64.8 + 43.2)/2 - 42 = 54.
      {300, 100, 54}, {300, -100, -54}, {300, 50, 27},
      // A text that fills the line does not move.
      {100, 100, 0},
  };
  for (const Case& c : cases) {
    CadDim* dim = Make({{0, 0, 0}, {0, 0, 30}, {c.length, 0, 30}, {c.length, 0, 0}});
    const float centred = dim->GetTextAnchor().x;
    dim->SetProp(CadDim::kPropOffset, QString::number(c.offset));
    EXPECT_NEAR(dim->GetTextAnchor().x - centred, c.shift, 0.05f) << c.length << " " << c.offset;
  }
}

TEST_F(CadDimTest, ClosedArrowsCutTheLineAndAllArrowsLieInTheBounds) {
  WriteArrows();
  CadDim* dim = Make();
  dim->SetProp(CadDim::kPropText, QString());
  // Arrow 1 ("Closed"): each half of the line stops at its arrow's back.
  dim->SetProp(CadDim::kPropArrow, QStringLiteral("1"));
  const std::vector<Point3>& closed = dim->GetSegments();
  ASSERT_EQ(closed.size(), 8u);
  EXPECT_NEAR(closed[4].x, 60.0f, 0.01f);
  EXPECT_NEAR(closed[5].x, 24.0f, 0.05f);
  EXPECT_NEAR(closed[7].x, 96.0f, 0.05f);
  // Arrow 2 ("Open") leaves the line whole.
  dim->SetProp(CadDim::kPropArrow, QStringLiteral("2"));
  const std::vector<Point3>& open = dim->GetSegments();
  ASSERT_EQ(open.size(), 8u);
  EXPECT_NEAR(open[4].x, 0.0f, 0.01f);
  EXPECT_NEAR(open[6].x, 120.0f, 0.01f);
  // The arrows' tips sit on the line's ends, their bodies inside.
  ExpectNear(TransformCoord(Point3(0, 0, 0), dim->GetArrowMatrix(0)), Point3(0, 0, 30));
  ExpectNear(TransformCoord(Point3(1, 0, 0), dim->GetArrowMatrix(0)), Point3(24, 0, 30));
  ExpectNear(TransformCoord(Point3(1, 0, 0), dim->GetArrowMatrix(1)), Point3(96, 0, 30));
  EXPECT_LE(dim->GetBounds().min.z, 30 - 12 * 0.6f);
}

TEST_F(CadDimTest, DrawingIsDeferredAndDrawsPiecesArrowsAndText) {
  WriteArrows();
  FakePlanRenderer renderer;
  QueueRecorder queue;
  CadDim* dim = Make();
  dim->SetProp(CadDim::kPropArrow, QStringLiteral("2"));
  dim->SetProp(CadDim::kPropColour, QString::number(0xFF112233u));
  dim->Draw(&FakeRenderContext());
  ASSERT_EQ(queue.queued.size(), 1u);
  EXPECT_EQ(queue.queued[0].object, dim);
  EXPECT_FLOAT_EQ(queue.queued[0].depthKey, 1.0f);
  EXPECT_TRUE(renderer.polylines.empty());

  dim->DrawOnTerrain(FakeRenderContext(), true);
  // Four line pieces and both open arrows (as polylines).
  EXPECT_EQ(renderer.polylines.size(), 6u);
  ASSERT_EQ(renderer.texts.size(), 1u);
  EXPECT_EQ(renderer.texts[0].text, QStringLiteral("10'"));
  EXPECT_EQ(renderer.texts[0].colour, 0xFF112233u);
  EXPECT_EQ(renderer.texts[0].alignment, 1);

  // Half opacity halves every alpha; a text of 2 pixels is not drawn.
  renderer.Clear();
  renderer.scale = 2.0f / 36.0f;
  dim->DrawDeferred(FakeRenderContext(), 0.5f);
  EXPECT_TRUE(renderer.texts.empty());
  ASSERT_FALSE(renderer.polylines.empty());
  EXPECT_EQ(renderer.polylines[0].style.colour >> 24, 127u);
}

TEST_F(CadDimTest, PropertiesRoundTripAndOnlyGeometryRebuilds) {
  CadDim* dim = Make();
  struct Case {
    int id;
    const char* value;
  } cases[] = {
      {CadDim::kPropArrow, "0"},          {CadDim::kPropArrowSize, "12.000000"},
      {CadDim::kPropText, "L = <>"},       {CadDim::kPropFont, "Arial"},
      {CadDim::kPropAlign, "3"},           {CadDim::kPropOffset, "-40.000000"},
      {CadDim::kPropHeight, "24.000000"},  {CadDim::kPropColour, "4278190335"},
      {CadDim::kPropLineStyle, "3,2.0000,1,4278255360"},
  };
  for (const Case& c : cases) {
    dim->SetProp(c.id, QString::fromUtf8(c.value));
    QString out;
    dim->GetProp(c.id, out);
    EXPECT_EQ(out, QString::fromUtf8(c.value)) << c.id;
  }
  EXPECT_EQ(dim->GetDisplayText(), QStringLiteral("L = 10'"));
  // A typed number that does not parse leaves the value alone.
  dim->SetProp(CadDim::kPropHeight, QStringLiteral("tall"));
  EXPECT_FLOAT_EQ(dim->GetTextHeight(), 24.0f);

  PropRecordList list;
  dim->GetProps(list);
  for (int id = CadDim::kPropTitle; id <= CadDim::kPropColour; ++id) {
    EXPECT_GE(list.Find(id), 0) << id;
  }
  EXPECT_TRUE(list.Get(CadDim::kPropTitle)->value.contains(QStringLiteral("Linear Dimension")));
  const PropRecordList& defaults = CadDim::ClassPropList();
  EXPECT_EQ(defaults.GetString(CadDim::kPropText, QString()), QStringLiteral("<>"));
  EXPECT_EQ(defaults.GetInt(CadDim::kPropAlign, -1), 0);
  EXPECT_EQ(defaults.GetString(CadDim::kPropFont, QString()), QStringLiteral("Arial"));
}

TEST_F(CadDimTest, KeysAreSavedInOrderAndReadBack) {
  WriteArrows();
  CadDim* dim = Make(Standard(), QStringLiteral("Run <>"));
  dim->SetProp(CadDim::kPropArrow, QStringLiteral("1"));
  dim->SetProp(CadDim::kPropAlign, QStringLiteral("2"));
  dim->SetProp(CadDim::kPropOffset, QStringLiteral("25"));
  const QStringList lines = Saved(*dim);
  const QStringList keys = KeysOf(lines);
  const QStringList own = {"ArrowName", "ArrowSize", "LineStyle", "Text",  "Font", "TextAlign",
                           "TextOffset", "TextHeight", "TextColor", "Len0", "Len1", "Xform"};
  int at = keys.indexOf(QStringLiteral("RenderPriority"));
  ASSERT_GE(at, 0);
  for (const QString& key : own) {
    const int next = keys.indexOf(key, at + 1);
    EXPECT_GT(next, at) << key.toStdString();
    at = next;
  }
  EXPECT_TRUE(lines.contains(QStringLiteral("ArrowName=Closed")));

  auto* copy = scene_.Create<CadDim>(kClassCadDim);
  LoadLines(*copy, lines);
  EXPECT_EQ(WithoutControlRefs(Saved(*copy)), WithoutControlRefs(lines));
  EXPECT_EQ(copy->GetArrow(), 1);
  EXPECT_EQ(copy->GetDisplayText(), QStringLiteral("Run 10'"));

  // An arrow that no longer exists loads as "None"; a missing alignment as
  // Inline.
  QStringList damaged = lines;
  damaged.replaceInStrings(QStringLiteral("ArrowName=Closed"), QStringLiteral("ArrowName=Gone"));
  damaged.removeIf([](const QString& line) { return line.startsWith(QStringLiteral("TextAlign=")); });
  auto* other = scene_.Create<CadDim>(kClassCadDim);
  LoadLines(*other, damaged);
  EXPECT_EQ(other->GetArrow(), 0);
  EXPECT_EQ(other->GetAlignment(), CadDim::kInline);
}

TEST_F(CadDimTest, PickedInThePlanByItsLinesOrItsText) {
  CadDim* dim = Make();
  dim->SetProp(CadDim::kPropAlign, QStringLiteral("0"));
  struct Case {
    float x;
    float z;
    int slot;
    bool hit;
  } cases[] = {
      {60, 30, 0, true},     // on the text
      {10, 30, 0, true},     // on the dimension line
      {60, -200, 0, false},  // far away
      {60, 30, 2, false},    // the perspective view picks no annotation
  };
  for (const Case& c : cases) {
    view_.slot = c.slot;
    PickContext context;
    context.Init(Point3(c.x, 1000, c.z), Point3(c.x, -1000, c.z), PickContext::kFiltered, nullptr,
                 nullptr, nullptr, 2);
    dim->HitTest(context);
    EXPECT_EQ(context.hitObject == dim, c.hit) << c.x << " " << c.z << " " << c.slot;
  }
  view_.slot = 0;
  ScreenRect rect;
  EXPECT_TRUE(dim->GetScreenRect(rect, 0));
  view_.slot = 2;
  EXPECT_FALSE(dim->GetScreenRect(rect, 0));
  view_.slot = 0;
}
