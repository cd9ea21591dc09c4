// Leader labels: the leader cut at the text box and at a closed arrow, the
// arrow's direction, the text box and its frame, drawing through the plan
// renderer, mirroring and turning, the properties that rebuild and those
// that do not, the tool's set-up and the design-file keys.

#include "objects/plan/cadlabel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>
#include <cmath>
#include <memory>
#include <vector>

#include "core/filemgr.h"
#include "core/proprecord.h"
#include "core/shapefile.h"
#include "geometry/pickcontext.h"
#include "geometry/shape.h"
#include "objects/plan/arrowshapes.h"
#include "plan/fakeplanrenderer.h"
#include "plan/plansupport.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"

namespace {

// Counts the text measures: every rebuild measures the text.
class CountingRenderer : public FakePlanRenderer {
 public:
  Point2 MeasureText(const QString& text, int font, float height, int style) const override {
    ++measures;
    return PlanRenderer::MeasureText(text, font, height, style);
  }
  mutable int measures = 0;
};

// A vertical pick ray through the plan point.
PickContext PickAt(float x, float z) {
  PickContext context;
  context.Init(Point3(x, 1000.0f, z), Point3(x, -1000.0f, z), PickContext::kFiltered, nullptr,
               nullptr, nullptr, 2);
  return context;
}

class CadLabelTest : public testing::Test {
 protected:
  void SetUp() override {
    SetSuperFileMgr(&files_);
    // Two arrows drawn 40 long with the tip at x = 20: "Closed Filled"
    // (index 1) and "Open" (index 2).
    WriteArrow(QStringLiteral("Closed Filled"), true);
    WriteArrow(QStringLiteral("Open"), false);
    previousArrows_ = SetArrowShapes(&arrows_);
    ASSERT_EQ(arrows_.Count(), 3);
  }
  void TearDown() override {
    SetArrowShapes(previousArrows_);
    SetSuperFileMgr(nullptr);
  }

  void WriteArrow(const QString& name, bool closed) {
    const std::vector<Point3> head = {{20, 0, 0}, {60, 0, 12}, {60, 0, -12}};
    Shape shape;
    shape.SetFromPoints(Matrix4(), head, std::vector<int32_t>(head.size(), kPointLine), closed);
    const QString folder = app_.programFolder + QStringLiteral("data/ui/arrow/");
    QDir().mkpath(folder);
    ASSERT_TRUE(SaveShapeToFile(shape, folder + name + QStringLiteral(".shp"), kClassCadShape,
                                false));
  }

  // A label along the points with the text (10 high: the base measure
  // makes each character 6 wide), arrow "Open", no fill.
  std::unique_ptr<CadLabel> MakeLabel(const std::vector<Point3>& points,
                                      const QString& text = QStringLiteral("AB"),
                                      int outline = 0) {
    auto label = std::make_unique<CadLabel>(++nextId_, 1);
    if (defaults_.IsEmpty()) {
      for (const PropRecord& record : CadLabel::ClassPropList().Records()) defaults_.Add(record);
    }
    SetValue(CadLabel::kPropText, text);
    SetValue(CadLabel::kPropHeight, QStringLiteral("10"));
    SetValue(CadLabel::kPropArrow, QStringLiteral("2"));
    SetValue(CadLabel::kPropOutline, QString::number(outline));
    label->ApplyDefaults(points, std::vector<int32_t>(points.size(), 0), &defaults_);
    return label;
  }

  void SetValue(int id, const QString& value) {
    if (defaults_.IsEmpty()) {
      for (const PropRecord& record : CadLabel::ClassPropList().Records()) defaults_.Add(record);
    }
    ASSERT_GE(defaults_.Find(id), 0) << id;
    defaults_.SetValue(id, value);
  }

  FakeApp app_;
  SuperFileMgr files_;
  ArrowShapes arrows_;
  ArrowShapes* previousArrows_ = nullptr;
  CountingRenderer renderer_;
  StubObjectScene scene_;
  PlanMainView view_;
  PropRecordList defaults_;
  int nextId_ = 0;
};

// "AB" at height 10 measures 12 x 10; a space is 6 wide, so the box is
// padded by 9 each way to 21 x 19, centred on the last point.
TEST_F(CadLabelTest, TheLeaderStopsAtTheTextBoxCentredOnTheLastPoint) {
  auto label = MakeLabel({{0, 0, 0}, {200, 0, 0}});
  EXPECT_NEAR(label->GetBoxSize().x, 21.0f, 0.01f);
  EXPECT_NEAR(label->GetBoxSize().y, 19.0f, 0.01f);
  // The top-left corner of the 12 x 10 block centred on (200, 0).
  ExpectNear(label->GetTextAnchor(), Point3(194, 0, 5));
  const std::vector<Point3>& leader = label->GetDisplayedLeader();
  ASSERT_EQ(leader.size(), 2u);
  ExpectNear(leader.front(), Point3(0, 0, 0));
  ExpectNear(leader.back(), Point3(189.5f, 0, 0));
  // The frame is part of the bounds.
  EXPECT_NEAR(label->GetBounds().max.x, 210.5f, 0.01f);
  EXPECT_NEAR(label->GetBounds().max.z, 9.5f, 0.01f);
}

TEST_F(CadLabelTest, AnEmptyTextLeavesOnlyTheUncutLeaderAndArrow) {
  auto label = MakeLabel({{0, 0, 0}, {200, 0, 0}}, QString(), 1);
  EXPECT_TRUE(label->GetFrameLoop().empty());
  ASSERT_EQ(label->GetDisplayedLeader().size(), 2u);
  ExpectNear(label->GetDisplayedLeader().back(), Point3(200, 0, 0));

  label->Draw(&FakeRenderContext());
  EXPECT_TRUE(renderer_.texts.empty());
  EXPECT_TRUE(renderer_.fans.empty());
  // The leader, then the open arrow's outline.
  ASSERT_EQ(renderer_.polylines.size(), 2u);
  EXPECT_FALSE(renderer_.polylines[0].closed);
}

TEST_F(CadLabelTest, OutlineNoneWithAnOpaqueFillIsFilledButNotOutlined) {
  auto label = MakeLabel({{0, 0, 0}, {200, 0, 0}});
  label->SetProp(CadLabel::kPropFillTransparency, QStringLiteral("0"));
  label->SetProp(CadLabel::kPropFillColour, QString::number(0xFF336699u));
  label->Draw(&FakeRenderContext());
  ASSERT_EQ(renderer_.fans.size(), 1u);
  EXPECT_EQ(renderer_.fans[0].colour, 0xFF336699u);
  // Leader and arrow only: no closed outline.
  for (const auto& call : renderer_.polylines) EXPECT_FALSE(call.closed);
  ASSERT_EQ(renderer_.texts.size(), 1u);
  EXPECT_EQ(renderer_.texts[0].text, QStringLiteral("AB"));

  // With a frame it is outlined as a solid line of the style's width.
  renderer_.polylines.clear();
  label->SetProp(CadLabel::kPropOutline, QStringLiteral("1"));
  label->Draw(&FakeRenderContext());
  int closed = 0;
  for (const auto& call : renderer_.polylines) closed += call.closed ? 1 : 0;
  EXPECT_EQ(closed, 1);
}

TEST_F(CadLabelTest, FramesOfEachOutlineKindHoldTheBoxAndStopTheLeader) {
  struct Case {
    int outline;
    float reach;  // the frame's half width along the leader
  };
  // Rectangle and rounded rectangle end at the box's side (10.5 from the
  // centre); the circle passes through the box's corners.
  const Case cases[] = {{0, 10.5f}, {1, 10.5f}, {2, 10.5f},
                        {3, std::sqrt(10.5f * 10.5f + 9.5f * 9.5f)}};
  for (const Case& c : cases) {
    auto label = MakeLabel({{0, 0, 0}, {200, 0, 0}}, QStringLiteral("AB"), c.outline);
    ASSERT_GE(label->GetFrameLoop().size(), 4u) << c.outline;
    EXPECT_NEAR(label->GetDisplayedLeader().back().x, 200.0f - c.reach, 0.3f) << c.outline;
    for (const Point3& point : label->GetFrameLoop()) {
      EXPECT_LE(std::fabs(point.x - 200.0f), c.reach + 0.01f) << c.outline;
    }
  }
}

TEST_F(CadLabelTest, TheArrowPointsBackAlongTheLeader) {
  struct Case {
    std::vector<Point3> points;
    Point3 along;  // where arrow-space (1, 0, 0) lands, the arrow size being 24
  };
  const Case cases[] = {
      // Straight east and north.
      {{{0, 0, 0}, {200, 0, 0}}, {24, 0, 0}},
      {{{0, 0, 0}, {0, 0, 200}}, {0, 0, 24}},
      // The first point beyond 0.75 x 24 = 18 gives the direction.
      {{{0, 0, 0}, {30, 0, 0}, {30, 0, 200}}, {24, 0, 0}},
      // A leader shorter than that turns towards its last point.
      {{{0, 0, 0}, {10, 0, 0}, {10, 0, 5}}, {24 * 0.894427f, 0, 24 * 0.447214f}},
  };
  for (const Case& c : cases) {
    auto label = MakeLabel(c.points, QString());
    ExpectNear(TransformCoord(Point3(0, 0, 0), label->GetArrowMatrix()), Point3(0, 0, 0));
    ExpectNear(TransformCoord(Point3(1, 0, 0), label->GetArrowMatrix()), c.along);
  }
}

TEST_F(CadLabelTest, AClosedArrowCutsTheLeaderAtItsBack) {
  auto label = MakeLabel({{0, 0, 0}, {200, 0, 0}});
  label->SetProp(CadLabel::kPropArrow, QStringLiteral("1"));
  const std::vector<Point3>& leader = label->GetDisplayedLeader();
  ASSERT_EQ(leader.size(), 2u);
  // The arrow's back lies one arrow size (24) from the tip.
  const float low = std::min(leader.front().x, leader.back().x);
  const float high = std::max(leader.front().x, leader.back().x);
  EXPECT_NEAR(low, 24.0f, 0.01f);
  EXPECT_NEAR(high, 189.5f, 0.01f);
}

TEST_F(CadLabelTest, MirroringSwapsLeftAndRightAlignment) {
  const Matrix4 mirror = Matrix4::Scaling(-1.0f, 1.0f, 1.0f);
  struct Case {
    int align;
    const Matrix4* matrix;
    int expected;
  };
  const Matrix4 move = Matrix4::Translation(50.0f, 0.0f, 0.0f);
  const Case cases[] = {{0, &mirror, 2}, {2, &mirror, 0}, {1, &mirror, 1}, {0, &move, 0}};
  for (const Case& c : cases) {
    auto label = MakeLabel({{0, 0, 0}, {200, 0, 0}});
    label->SetProp(CadLabel::kPropAlign, QString::number(c.align));
    label->BakeTransform(*c.matrix);
    EXPECT_EQ(label->GetAlignment(), c.expected) << c.align;
  }
  auto label = MakeLabel({{0, 0, 0}, {200, 0, 0}});
  label->BakeTransform(mirror);
  ExpectNear(label->GetDisplayedLeader().front(), Point3(0, 0, 0));
  EXPECT_NEAR(label->GetBounds().min.x, -210.5f, 0.01f);
}

TEST_F(CadLabelTest, TurningTheLabelTurnsItsTextTheOtherWay) {
  auto label = MakeLabel({{0, 0, 0}, {200, 0, 0}});
  const float quarter = 1.5707964f;
  label->Rotate(label->GetMatrix(), Point3(0, 0, 0), Point3(0, 0, 0), label->GetAngle(), quarter);
  EXPECT_NEAR(label->GetTextAngle(), 270.0f, 0.01f);
  // The points turned by the quarter turn (RotationY: +x towards -z).
  ExpectNear(TransformCoord(Point3(200, 0, 0), label->GetMatrix()), Point3(0, 0, -200));
  label->Draw(&FakeRenderContext());
  ASSERT_EQ(renderer_.texts.size(), 1u);
  EXPECT_NEAR(renderer_.texts[0].angle, -270.0f * 0.017453292f, 0.001f);
}

TEST_F(CadLabelTest, OnlyDrawingValuesChangeWithoutARebuild) {
  auto label = MakeLabel({{0, 0, 0}, {200, 0, 0}});
  struct Case {
    int id;
    const char* value;
    bool rebuilds;
  };
  const Case cases[] = {
      {CadLabel::kPropTextColour, "4278190335", false},
      {CadLabel::kPropFillColour, "4278255360", false},
      {CadLabel::kPropFillTransparency, "20", false},
      {CadLabel::kPropText, "New", true},
      {CadLabel::kPropHeight, "12", true},
      {CadLabel::kPropOutline, "3", true},
      {CadLabel::kPropArrowSize, "30", true},
  };
  for (const Case& c : cases) {
    renderer_.measures = 0;
    label->SetProp(c.id, QLatin1String(c.value));
    EXPECT_EQ(renderer_.measures > 0, c.rebuilds) << c.id;
    QString back;
    label->GetProp(c.id, back);
    EXPECT_NEAR(back.toDouble(), QString::fromLatin1(c.value).toDouble(), 0.001) << c.id;
  }
  EXPECT_EQ(label->GetText(), QStringLiteral("New"));
}

TEST_F(CadLabelTest, TheToolsDefaultsBecomeTheLabelsValues) {
  SetValue(CadLabel::kPropFillColour, QString::number(0xFF00FF00u));
  SetValue(CadLabel::kPropFillTransparency, QStringLiteral("25"));
  SetValue(CadLabel::kPropTextColour, QString::number(0xFF0000FFu));
  SetValue(CadLabel::kPropAngle, QStringLiteral("45"));
  SetValue(CadLabel::kPropStyle, QStringLiteral("2"));
  SetValue(CadLabel::kPropAlign, QStringLiteral("1"));
  SetValue(CadLabel::kPropLineStyle, QStringLiteral("3,2.0000,1,4278190335"));
  auto label = MakeLabel({{0, 0, 0}, {200, 0, 0}});
  EXPECT_EQ(label->GetFillColour(), 0xFF00FF00u);
  EXPECT_EQ(label->GetFillTransparency(), 25.0f);
  EXPECT_EQ(label->GetTextColour(), 0xFF0000FFu);
  EXPECT_EQ(label->GetTextAngle(), 45.0f);
  EXPECT_EQ(label->GetTextStyle(), 2);
  EXPECT_EQ(label->GetAlignment(), 1);
  EXPECT_EQ(label->GetLineStyle().type, 3);
  EXPECT_EQ(label->GetLineStyle().width, 2.0f);
  EXPECT_EQ(label->GetRenderPriority(), CadObject::kDefaultRenderPriority);

  // A new label before any set-up shows the class defaults.
  CadLabel fresh(99, 1);
  EXPECT_EQ(fresh.GetText(), QStringLiteral("TEXT"));
  EXPECT_EQ(fresh.GetArrow(), 1);
  EXPECT_EQ(fresh.GetArrowSize(), 24.0f);
  EXPECT_EQ(fresh.GetTextHeight(), 36.0f);
  EXPECT_EQ(fresh.GetFillTransparency(), 100.0f);
  EXPECT_EQ(fresh.GetBoxSize().x, 1.0f);
}

TEST_F(CadLabelTest, TheToolsArrowListFollowsTheArrowsReadLater) {
  // The class lists are built at start-up, before the program reads its
  // arrows.
  SetArrowShapes(nullptr);
  EXPECT_EQ(CadLabel::ClassPropList().Get(CadLabel::kPropArrow)->label,
            QStringLiteral("Arrow style,None"));
  SetArrowShapes(&arrows_);
  const QString label = CadLabel::ClassPropList().Get(CadLabel::kPropArrow)->label;
  EXPECT_TRUE(label.startsWith(QStringLiteral("Arrow style,"))) << label.toStdString();
  EXPECT_TRUE(label.contains(QStringLiteral("Closed Filled"))) << label.toStdString();
  EXPECT_TRUE(label.contains(QStringLiteral("Open"))) << label.toStdString();
  // The chosen arrow stays.
  EXPECT_EQ(CadLabel::ClassPropList().GetInt(CadLabel::kPropArrow, -1), 1);
}

TEST_F(CadLabelTest, PicksTheLeaderAndTheBoxInThePlanOnly) {
  auto label = MakeLabel({{0, 0, 0}, {200, 0, 0}});
  struct Case {
    float x, z;
    int slot;
    bool hit;
  };
  const Case cases[] = {
      {100, 0, 0, true},    // on the leader
      {205, 5, 0, true},    // inside the box
      {100, 60, 0, false},  // beside it
      {100, 0, 2, false},   // the perspective view shows no annotation
  };
  for (const Case& c : cases) {
    view_.slot = c.slot;
    PickContext pick = PickAt(c.x, c.z);
    label->HitTest(pick);
    EXPECT_EQ(pick.hasHit, c.hit) << c.x << "," << c.z;
  }
}

TEST_F(CadLabelTest, KeysRoundTripAndUnknownNamesFallBack) {
  auto label = MakeLabel({{0, 0, 0}, {120, 0, 40}, {200, 0, 0}}, QStringLiteral("Two\nlines"), 2);
  label->SetProp(CadLabel::kPropFillTransparency, QStringLiteral("10"));
  const QStringList lines = SavedLines(*label);
  const QStringList keys = KeysOf(lines);
  const QStringList expected = {"ArrowName", "ArrowSize",  "LineStyle",   "Text",
                                "Font",      "TextStyle",  "TextAlign",   "TextHeight",
                                "TextColor", "TextAngle",  "TextOutline", "FillColor",
                                "FillTransp"};
  int at = keys.indexOf(QStringLiteral("RenderPriority"));
  ASSERT_GE(at, 0);
  for (const QString& key : expected) EXPECT_EQ(keys.value(++at), key);
  EXPECT_TRUE(lines.contains(QStringLiteral("ArrowName=Open")));

  CadLabel copy(50, 1);
  LoadLines(copy, lines);
  EXPECT_EQ(SavedLines(copy), lines);
  EXPECT_EQ(copy.GetText(), QStringLiteral("Two\nlines"));
  EXPECT_EQ(copy.GetOutline(), 2);
  EXPECT_EQ(copy.GetArrow(), 2);
  ExpectNear(copy.GetDisplayedLeader().front(), Point3(0, 0, 0));

  // An arrow that is not installed loads as "None", a missing font as Arial;
  // a missing fill keeps the label unfilled.
  QStringList edited = lines;
  for (QString& line : edited) {
    if (line.startsWith(QLatin1String("ArrowName="))) line = QStringLiteral("ArrowName=Gone");
    if (line.startsWith(QLatin1String("Font="))) line = QStringLiteral("Font=No Such Font");
  }
  edited.removeIf([](const QString& line) { return line.startsWith(QLatin1String("FillTransp=")); });
  CadLabel fallback(51, 1);
  LoadLines(fallback, edited);
  EXPECT_EQ(fallback.GetArrow(), 0);
  EXPECT_TRUE(SavedLines(fallback).contains(QStringLiteral("Font=Arial")));
  EXPECT_EQ(fallback.GetFillTransparency(), 100.0f);
}

}  // namespace
