// 3-D callouts: the box, leader and caption laid out from the points, the
// placeholder of an unselected callout and the preview of a selected one,
// render sizes and view directions, print batches, picking (the camera
// marker of a selected callout) and the object-id fill, point deletion,
// mirroring and the design-file keys.

#include "objects/plan/cad3dlabel.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <memory>
#include <vector>

#include "core/objectmaterial.h"
#include "core/proprecord.h"
#include "geometry/shape.h"
#include "plan/fakeplanrenderer.h"
#include "plan/plansupport.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"

namespace {

// Records the views asked for and hands out pictures.
class FakeCalloutRenderer : public CalloutRenderer {
 public:
  FakeCalloutRenderer() { previous_ = SetCalloutRenderer(this); }
  ~FakeCalloutRenderer() override { SetCalloutRenderer(previous_); }

  int PrintBaseSize() const override { return printBase; }
  bool IsRenderingHighRes() const override { return highRes; }
  std::shared_ptr<PlanPicture> RenderView(const CalloutView& view) override {
    views.push_back(view);
    if (failRenders) return nullptr;
    const int side = std::max(view.width, view.height);
    return std::make_shared<FakePlanPicture>(side, side, true);
  }
  bool BeginBatch(int count) override {
    batches.push_back(count);
    return batchStarts;
  }
  bool IsCancelled() override { return cancelAfterFirst; }
  bool EndBatch() override { return !cancelAfterFirst; }
  Model* TakeMarker() override { return marker; }
  void ReleaseMarker(Model*) override {}

  int printBase = 512;
  bool highRes = false;
  bool failRenders = false;
  bool batchStarts = true;
  bool cancelAfterFirst = false;
  // Handed to new callouts as their camera marker; only ever passed back
  // to the plan renderer.
  Model* marker = nullptr;
  std::vector<CalloutView> views;
  std::vector<int> batches;

 private:
  CalloutRenderer* previous_ = nullptr;
};

// Also records the texture each fill goes into the id buffer with: without
// one the renderer draws nothing there.
class IdTextureRenderer : public FakePlanRenderer {
 public:
  void DrawFillIds(IdBuffer& buffer, PlanFill& fill, const ObjectMaterial& material,
                   float elevation) override {
    FakePlanRenderer::DrawFillIds(buffer, fill, material, elevation);
    idTextures.push_back(material.GetTextureName());
  }
  std::vector<QString> idTextures;
};

IdBuffer& AnyIdBuffer() { return *reinterpret_cast<IdBuffer*>(&FakeRenderContext()); }

Model* StandInMarker() {
  static char storage[8];
  return reinterpret_cast<Model*>(storage);
}

class Cad3DLabelTest : public testing::Test {
 protected:
  // A callout with the leader from `tip`, the box at `centre` and the
  // camera on the tip: a 100 x 60 rectangle, the caption "AB" 10 high
  // (the base measure: 12 x 10, a space 6 x 10).
  std::unique_ptr<Cad3DLabel> MakeCallout(const Point3& tip, const Point3& centre,
                                          int placement = Cad3DLabel::kAuto,
                                          int shape = Cad3DLabel::kRectangle) {
    PropRecordList defaults;
    for (const PropRecord& record : Cad3DLabel::ClassPropList().Records()) defaults.Add(record);
    defaults.SetValue(Cad3DLabel::kPropShape, QString::number(shape));
    defaults.SetValue(Cad3DLabel::kPropWidth, QStringLiteral("100"));
    defaults.SetValue(Cad3DLabel::kPropHeight, QStringLiteral("60"));
    defaults.SetValue(Cad3DLabel::kPropText, QStringLiteral("AB"));
    defaults.SetValue(Cad3DLabel::kPropTextHeight, QStringLiteral("10"));
    defaults.SetValue(Cad3DLabel::kPropPlacement, QString::number(placement));
    auto callout = std::make_unique<Cad3DLabel>(++nextId_, 1);
    const std::vector<Point3> points = {tip, centre, tip};
    callout->ApplyDefaults(points, std::vector<int32_t>(points.size(), 0), &defaults);
    return callout;
  }

  FakeApp app_;
  IdTextureRenderer renderer_;
  FakeCalloutRenderer callouts_;
  StubObjectScene scene_;
  PlanMainView view_;
  int nextId_ = 0;
};

// The box centred on the second-to-last point, the leader cut at its edge,
// the caption on the side chosen (Auto: above unless the leader comes from
// beyond the box in +z).
TEST_F(Cad3DLabelTest, BoxLeaderAndCaptionFollowThePoints) {
  struct Case {
    Point3 tip;
    int placement;
    int used;
    Point3 leaderEnd;
    Point3 anchor;
    int align;
  };
  const Point3 centre(300, 0, 0);
  const Case cases[] = {
      {{0, 0, 0}, Cad3DLabel::kAuto, Cad3DLabel::kTop, {250, 0, 0}, {294, 0, 41.5f}, 1},
      {{300, 0, 200}, Cad3DLabel::kAuto, Cad3DLabel::kBottom, {300, 0, 30}, {294, 0, -31.5f}, 1},
      {{0, 0, 0}, Cad3DLabel::kLeft, Cad3DLabel::kLeft, {250, 0, 0}, {230.8f, 0, 5}, 2},
      {{0, 0, 0}, Cad3DLabel::kRight, Cad3DLabel::kRight, {250, 0, 0}, {357.2f, 0, 5}, 0},
      {{0, 0, 0}, Cad3DLabel::kBottom, Cad3DLabel::kBottom, {250, 0, 0}, {294, 0, -31.5f}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.placement);
    auto callout = MakeCallout(c.tip, centre, c.placement);
    ExpectNear(callout->GetBoxCentre(), centre);
    EXPECT_NEAR(callout->GetBoxSize().x, 100.0f, 0.01f);
    EXPECT_NEAR(callout->GetBoxSize().y, 60.0f, 0.01f);
    ASSERT_GE(callout->GetDisplayedLeader().size(), 2u);
    ExpectNear(callout->GetDisplayedLeader().front(), c.tip);
    ExpectNear(callout->GetDisplayedLeader().back(), c.leaderEnd);
    EXPECT_EQ(callout->GetUsedPlacement(), c.used);
    ExpectNear(callout->GetCaptionAnchor(), c.anchor);
    EXPECT_EQ(callout->GetCaptionAlignment(), c.align);
    // The eye stands the elevation above the ground at the camera point.
    ExpectNear(callout->GetEye(), Point3(c.tip.x, 72, c.tip.z));
    // The caption is part of the bounds.
    const BoundingBox bounds = callout->GetBounds();
    EXPECT_LE(bounds.min.x, std::min(c.anchor.x, c.tip.x) + 0.01f);
    EXPECT_GE(bounds.max.z, c.anchor.z - 0.01f);
  }
}

TEST_F(Cad3DLabelTest, TheBoxShapeAndAngleShapeTheOutline) {
  auto callout = MakeCallout({0, 0, 0}, {300, 0, 0}, Cad3DLabel::kAuto, Cad3DLabel::kEllipse);
  // An ellipse through the box's side midpoints.
  float maxX = -1e9f, maxZ = -1e9f;
  for (const Point3& p : callout->GetBoxLoop()) {
    maxX = std::max(maxX, p.x);
    maxZ = std::max(maxZ, p.z);
    const float u = (p.x - 300.0f) / 50.0f, v = p.z / 30.0f;
    EXPECT_NEAR(u * u + v * v, 1.0f, 0.05f);
  }
  EXPECT_NEAR(maxX, 350.0f, 0.5f);
  EXPECT_NEAR(maxZ, 30.0f, 0.5f);

  // A quarter turn stands the box on its end about its centre.
  callout->SetProp(Cad3DLabel::kPropShape, QStringLiteral("0"));
  callout->Rotate(callout->GetMatrix(), Point3(300, 0, 0), Point3(), 0.0f, 1.5707964f);
  BoundingBox turned;
  for (const Point3& p : callout->GetBoxLoop()) turned.Extend(p);
  EXPECT_NEAR(turned.max.x - turned.min.x, 60.0f, 0.05f);
  EXPECT_NEAR(turned.max.z - turned.min.z, 100.0f, 0.05f);
  EXPECT_NEAR(callout->GetAngle(), 1.5707964f, 1e-4f);
}

TEST_F(Cad3DLabelTest, UnselectedShowsTheNoteSelectedShowsThePreview) {
  auto callout = MakeCallout({0, 0, 0}, {300, 0, 0});
  renderer_.Clear();
  callout->Draw(&FakeRenderContext());
  EXPECT_FALSE(callout->HasView());
  ASSERT_FALSE(renderer_.fans.empty());
  EXPECT_EQ(renderer_.fans[0].colour, Cad3DLabel::kPlaceholderColour);
  bool noted = false;
  for (const auto& text : renderer_.texts) {
    if (text.text == QStringLiteral("3D View (appears when printed)")) {
      noted = true;
      EXPECT_EQ(text.style, 1);  // italic
      EXPECT_EQ(text.colour, 0xFF787878u);
    }
  }
  EXPECT_TRUE(noted);
  EXPECT_TRUE(renderer_.pictures.empty());
  EXPECT_TRUE(callouts_.views.empty());

  // Selecting renders the preview at preview size on the next update.
  callout->Select(true);
  callout->Update();
  ASSERT_EQ(callouts_.views.size(), 1u);
  EXPECT_FALSE(callouts_.views[0].printQuality);
  EXPECT_EQ(callouts_.views[0].width, 128);
  EXPECT_EQ(callouts_.views[0].height, 76);
  ExpectNear(callouts_.views[0].eye, Point3(0, 72, 0));
  renderer_.Clear();
  callout->Draw(&FakeRenderContext());
  EXPECT_EQ(renderer_.pictures.size(), 1u);
  EXPECT_TRUE(renderer_.fans.empty());

  // Nothing moved: no new render; a refreshing edit renders again.
  callout->Update();
  EXPECT_EQ(callouts_.views.size(), 1u);
  callout->SetProp(Cad3DLabel::kPropElevation, QStringLiteral("60"));
  EXPECT_EQ(callouts_.views.size(), 2u);

  // In the perspective view, or deselected, the rendering goes.
  callout->Select(false);
  callout->Update();
  EXPECT_FALSE(callout->HasView());
}

// The pick runs far from the leader, box and caption, so that only the
// camera marker can be hit.
TEST_F(Cad3DLabelTest, ASelectedCalloutIsPickedOnItsCameraMarker) {
  struct Case {
    const char* name;
    bool selected;
    float markerDistance;
    // A hit recorded before the callout's test: none (0), a farther hit on
    // the callout's leader (1), a nearer hit on another object (2).
    int earlier;
    bool picked;
  };
  const Case cases[] = {
      {"selected, marker hit", true, 40.0f, 0, true},
      {"unselected, marker under the ray", false, 40.0f, 0, false},
      {"selected, marker missed", true, kFarValue, 0, false},
      {"selected, a leader point hit farther away", true, 40.0f, 1, true},
      {"selected, another object nearer", true, 40.0f, 2, false},
  };
  callouts_.marker = StandInMarker();
  auto callout = MakeCallout({0, 0, 0}, {300, 0, 0});
  auto other = MakeCallout({0, 0, 0}, {-300, 0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    callout->Select(c.selected);
    PickContext context;
    context.Init(Point3(5000, 1000, 5000), Point3(5000, -1000, 5000), PickContext::kFiltered,
                 nullptr, nullptr, nullptr, 2);
    if (c.earlier == 1) context.ReportHit(callout.get(), Point3(), Point3(), 60.0f, 0, 0);
    if (c.earlier == 2) context.ReportHit(other.get(), Point3(), Point3(), 30.0f, -1, 0);
    renderer_.modelPickDistance = c.markerDistance;
    callout->HitTest(context);
    if (c.picked) {
      EXPECT_EQ(context.hitObject, callout.get());
      EXPECT_EQ(context.hitSubObject, -1);
      EXPECT_NEAR(context.bestDistance, 40.0f, 1e-4f);
    } else {
      EXPECT_NE(context.hitObject, callout.get());
    }
  }
}

// The box goes into the object-id buffer as its outline (of any shape,
// turned with the box) in a plain white picture, with or without the
// rendered view, at the height asked for.
TEST_F(Cad3DLabelTest, TheBoxFillsTheIdBufferInWhite) {
  for (int shape : {Cad3DLabel::kRectangle, Cad3DLabel::kEllipse}) {
    SCOPED_TRACE(shape);
    auto callout = MakeCallout({0, 0, 0}, {300, 0, 0}, Cad3DLabel::kAuto, shape);
    callout->Rotate(callout->GetMatrix(), Point3(300, 0, 0), Point3(), 0.0f, 0.5f);
    for (bool selected : {false, true}) {
      callout->Select(selected);
      callout->Update();
      ASSERT_EQ(callout->HasView(), selected);
      renderer_.Clear();
      renderer_.idTextures.clear();
      callout->DrawIds(AnyIdBuffer());
      callout->AddFillToBatch(AnyIdBuffer(), 50.0f);
      ASSERT_EQ(renderer_.fillIds.size(), 2u);
      EXPECT_EQ(renderer_.fillIds[0].elevation, kPlanNoElevation);
      EXPECT_EQ(renderer_.fillIds[1].elevation, 50.0f);
      const std::vector<Point3>& loop = renderer_.fillIds[0].fill->Loop();
      ASSERT_EQ(loop.size(), callout->GetBoxLoop().size());
      for (size_t i = 0; i < loop.size(); ++i) ExpectNear(loop[i], callout->GetBoxLoop()[i]);
      for (const QString& texture : renderer_.idTextures) {
        EXPECT_EQ(texture, QStringLiteral("data\\default\\default_white.jpg"));
      }
      EXPECT_TRUE(renderer_.pictureIds.empty());
    }
  }
}

TEST_F(Cad3DLabelTest, ALongNoteShrinksIntoANarrowBox) {
  auto callout = MakeCallout({0, 0, 0}, {300, 0, 0});
  // 30 characters at 0.6 of 24 are 432 wide: they fit a wide box.
  callout->SetProp(Cad3DLabel::kPropWidth, QStringLiteral("1000"));
  EXPECT_NEAR(callout->GetNoteHeight(), 24.0f, 1e-4f);
  callout->SetProp(Cad3DLabel::kPropWidth, QStringLiteral("60"));
  // (60 - 6) x 0.8 x 24 / 432.
  EXPECT_NEAR(callout->GetNoteHeight(), 2.4f, 1e-3f);
}

TEST_F(Cad3DLabelTest, RenderSizesFollowTheBoxAndQuality) {
  struct Case {
    float w, h;
    bool print;
    int base;
    int pw, ph;
  };
  const Case cases[] = {
      {300, 150, false, 512, 128, 64},   {300, 150, true, 512, 256, 128},
      {1200, 600, false, 512, 512, 256}, {150, 300, false, 512, 64, 128},
      {700, 700, true, 1024, 512, 512},  {600, 100, true, 1024, 512, 85},
  };
  for (const Case& c : cases) {
    int width = 0, height = 0;
    Cad3DLabel::PixelSize(c.w, c.h, c.print, c.base, width, height);
    EXPECT_EQ(width, c.pw) << c.w << "x" << c.h;
    EXPECT_EQ(height, c.ph) << c.w << "x" << c.h;
  }
}

TEST_F(Cad3DLabelTest, HeadingAndPitchTurnTheView) {
  struct Case {
    float heading, pitch;
    Point3 direction;
  };
  const Case cases[] = {
      {0, 0, {0, 0, 1}},
      {90, 0, {-1, 0, 0}},
      {180, 0, {0, 0, -1}},
      {0, 89, {0, -0.99985f, 0.01745f}},
      {0, -45, {0, 0.70711f, 0.70711f}},
  };
  for (const Case& c : cases) {
    ExpectNear(Cad3DLabel::ViewDirection(c.heading, c.pitch), c.direction, 1e-3f);
  }
}

TEST_F(Cad3DLabelTest, PrintBatchesRenderEveryCalloutAtPrintQuality) {
  auto first = MakeCallout({0, 0, 0}, {300, 0, 0});
  auto second = MakeCallout({0, 0, 0}, {-300, 0, 0});
  first->SetProp(Cad3DLabel::kPropWidth, QStringLiteral("300"));
  first->SetProp(Cad3DLabel::kPropHeight, QStringLiteral("150"));

  EXPECT_TRUE(Cad3DLabel::RenderViews({}));
  EXPECT_TRUE(callouts_.batches.empty());

  EXPECT_TRUE(Cad3DLabel::RenderViews({first.get(), second.get()}));
  ASSERT_EQ(callouts_.batches, std::vector<int>{2});
  ASSERT_EQ(callouts_.views.size(), 2u);
  EXPECT_TRUE(callouts_.views[0].printQuality);
  EXPECT_EQ(callouts_.views[0].width, 256);
  EXPECT_EQ(callouts_.views[0].height, 128);
  EXPECT_EQ(callouts_.views[0].printStyle, 1);
  EXPECT_TRUE(first->HasView());

  // A cancel stops after the current callout and fails the batch; a batch
  // that cannot start renders nothing.
  callouts_.views.clear();
  callouts_.cancelAfterFirst = true;
  EXPECT_FALSE(Cad3DLabel::RenderViews({first.get(), second.get()}));
  EXPECT_EQ(callouts_.views.size(), 1u);
  callouts_.views.clear();
  callouts_.cancelAfterFirst = false;
  callouts_.batchStarts = false;
  EXPECT_FALSE(Cad3DLabel::RenderViews({first.get()}));
  EXPECT_TRUE(callouts_.views.empty());
}

TEST_F(Cad3DLabelTest, LayoutDuringAPictureRenderWaitsForTheNextUpdate) {
  auto callout = MakeCallout({0, 0, 0}, {300, 0, 0});
  callouts_.highRes = true;
  callout->SetProp(Cad3DLabel::kPropWidth, QStringLiteral("200"));
  EXPECT_TRUE(callout->NeedsLayout());
  EXPECT_NEAR(callout->GetBoxSize().x, 100.0f, 0.01f);
  callouts_.highRes = false;
  callout->Update();
  EXPECT_FALSE(callout->NeedsLayout());
  EXPECT_NEAR(callout->GetBoxSize().x, 200.0f, 0.01f);
}

TEST_F(Cad3DLabelTest, DeletingPointsKeepsTheBoxCentreTheCameraAndThreePoints) {
  auto callout = MakeCallout({0, 0, 0}, {300, 0, 0});
  PropRecordList defaults;
  for (const PropRecord& record : Cad3DLabel::ClassPropList().Records()) defaults.Add(record);
  const std::vector<Point3> points = {{0, 0, 0}, {100, 0, 50}, {300, 0, 0}, {0, 0, 0}};
  callout->ApplyDefaults(points, std::vector<int32_t>(points.size(), 0), &defaults);
  ASSERT_EQ(callout->GetShape()->CountPoints(), 4);
  const int shapeId = callout->GetShape()->shapeId;
  std::vector<int32_t> all;
  for (int i = 3; i >= 0; --i) all.push_back(MakeSubObjectId(shapeId, 0, i));
  callout->DeleteSubObjects(all, nullptr);
  std::vector<Point3> left;
  callout->GetShape()->GetFirstCurvePoints(left);
  ASSERT_EQ(left.size(), 3u);
  ExpectNear(left[1], Point3(300, 0, 0));
  ExpectNear(left[2], Point3(0, 0, 0));
  // Pairs with the camera point are not segments of the callout.
  EXPECT_FALSE(callout->TestSubObjectPair(MakeSubObjectId(shapeId, 0, 1),
                                          MakeSubObjectId(shapeId, 0, 2)));
}

TEST_F(Cad3DLabelTest, AMirrorSwapsLeftAndRightAndTurnsTheHeading) {
  auto callout = MakeCallout({0, 0, 0}, {300, 0, 0}, Cad3DLabel::kLeft);
  callout->SetProp(Cad3DLabel::kPropDirection, QStringLiteral("90"));
  callout->BakeTransform(Matrix4::Scaling(-1.0f, 1.0f, 1.0f));
  EXPECT_EQ(callout->GetPlacement(), Cad3DLabel::kRight);
  EXPECT_NEAR(callout->GetHeading(), 270.0f, 0.01f);
  ExpectNear(callout->GetBoxCentre(), Point3(-300, 0, 0));
}

TEST_F(Cad3DLabelTest, KeysRoundTripAndMissingOnesTakeTheirDefaults) {
  auto callout = MakeCallout({0, 0, 0}, {300, 0, 0}, Cad3DLabel::kRight);
  callout->SetProp(Cad3DLabel::kPropText, QStringLiteral("Two\nlines"));
  callout->SetProp(Cad3DLabel::kPropPitch, QStringLiteral("30"));
  callout->SetProp(Cad3DLabel::kPropPrintStyle, QStringLiteral("6"));
  const QStringList lines = SavedLines(*callout);
  const QStringList keys = KeysOf(lines);
  const QStringList expected = {"ShapeType", "ArrowName",  "ArrowSize", "LineStyle", "Size",
                                "Angle",     "Text",       "Font",      "TextStyle", "TextAlign",
                                "TextHeight", "TextColor", "Elevation", "Heading",   "Pitch",
                                "PrintStyle"};
  int at = keys.indexOf(QStringLiteral("RenderPriority"));
  ASSERT_GE(at, 0);
  for (const QString& key : expected) EXPECT_EQ(keys.value(++at), key);

  Cad3DLabel copy(50, 1);
  LoadLines(copy, lines);
  EXPECT_EQ(SavedLines(copy), lines);
  EXPECT_EQ(copy.GetText(), QStringLiteral("Two\nlines"));
  EXPECT_EQ(copy.GetPlacement(), Cad3DLabel::kRight);
  EXPECT_NEAR(copy.GetPitch(), 30.0f, 1e-4f);
  ExpectNear(copy.GetBoxCentre(), Point3(300, 0, 0));

  // A missing shape loads as a rectangle, a missing size as nothing; a
  // damaged number keeps the layout finite.
  QStringList edited = lines;
  edited.removeIf([](const QString& line) {
    return line.startsWith(QLatin1String("ShapeType=")) || line.startsWith(QLatin1String("Size="));
  });
  for (QString& line : edited) {
    if (line.startsWith(QLatin1String("Elevation="))) line = QStringLiteral("Elevation=nan");
  }
  Cad3DLabel fallback(51, 1);
  LoadLines(fallback, edited);
  EXPECT_EQ(fallback.GetBoxShape(), Cad3DLabel::kRectangle);
  EXPECT_EQ(fallback.GetSize().x, 0.0f);
  EXPECT_TRUE(std::isfinite(fallback.GetEye().y));
}

}  // namespace
