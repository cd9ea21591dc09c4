/*
 * Checks an overlay, a picture laid as a turned rectangle on the ground: its placement, texture
 * mapping, picking, painting, plan drawing, properties and saved keys. Most tests get an overlay
 * from Make, which places it and then sets its size and angle through the same properties the
 * panel uses. The fixture's renderer supplies the picture's size and records plan drawing, its
 * terrain records which cells need repainting, and its object scene says whether the walkthrough
 * is on. Tests change that shared state between steps, so the order of those changes and the calls
 * on the overlay matters. The file tests save an overlay, edit the lines as text and load them
 * into another one.
 */
#include "objects/terrain/overlay.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <memory>
#include <vector>

#include "core/proprecord.h"
#include "core/sceneobjectlist.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "objects/terrain/terrain.h"
#include "plan/fakeplanrenderer.h"
#include "support/savedlines.h"
#include "support/stubobjectscene.h"
#include "terrain/terrainscene.h"

namespace {

constexpr float kLot = 1200.0f;

QString KeyOf(const QString& line) { return line.section(QLatin1Char('='), 0, 0); }

class OverlayTest : public testing::Test {
 protected:
  OverlayTest() : scene(kLot, kLot), terrain(scene.terrain) {
    // A picture twice as wide as it is high.
    renderer.pictureWidth = 200;
    renderer.pictureHeight = 100;
  }

  // An overlay placed as the add tool places it, then given the values.
  Overlay& Make(const Point3& at, float width, float length, float angle, bool aspect = false) {
    // Each overlay is allocated on its own because the scene keeps a plain pointer to it and the
    // caller a reference. Both must stay valid when a later Make grows the vector.
    overlays.push_back(std::make_unique<Overlay>(2, 2));
    Overlay& overlay = *overlays.back();
    scene.objects.push_back(&overlay);
    overlay.InitAt(at, nullptr);
    // This comes before the sizes, since a new overlay scales evenly. Left on, a request for 240
    // by 240 with the 200 x 100 picture would end at 480 by 240, because setting the length also
    // changes the width.
    overlay.SetProp(Overlay::kPropScaleEvenly, aspect ? "1" : "0");
    overlay.SetProp(Overlay::kPropWidth, QString::number(width));
    overlay.SetProp(Overlay::kPropLength, QString::number(length));
    overlay.SetProp(Overlay::kPropAngle, QString::number(angle));
    return overlay;
  }

  // Picks straight down at (x, z) as the perspective view does.
  bool Picked(Overlay& overlay, float x, float z) {
    PickContext context;
    // The ray runs from 1000 above the ground to 1000 below it, so it crosses the overlay's plane
    // at exactly (x, z).
    context.Init(Point3(x, 1000, z), Point3(x, -1000, z), PickContext::kFiltered, nullptr, nullptr,
                 nullptr, 1);
    overlay.HitTest(context);
    return context.hasHit && context.hitObject == &overlay;
  }

  FakePlanRenderer renderer;
  StubObjectScene objectScene;
  TerrainScene scene;
  Terrain& terrain;
  // Declared last, so the overlays are destroyed first, while the terrain, scenes and renderer
  // still exist.
  std::vector<std::unique_ptr<Overlay>> overlays;
};

void ExpectNear(const Point3& actual, const Point3& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 0.01f) << what;
  EXPECT_NEAR(actual.y, expected.y, 0.01f) << what;
  EXPECT_NEAR(actual.z, expected.z, 0.01f) << what;
}

}  // namespace

// ---- Placement.

TEST_F(OverlayTest, TheOutlineIsTheRectangleTurnedAboutItsCentre) {
  // 240 x 240 at (100, 0, 50) with Angle 30: the corners (+-120, +-120)
  // turned by -30 degrees about y (x' = x cos30 - z sin30,
  // z' = x sin30 + z cos30), then moved to the centre.
  Overlay& overlay = Make(Point3(100, 0, 50), 240, 240, 30);
  // The corners run (-x, -z), (-x, +z), (+x, +z), (+x, -z). For the first, x' = -120 * 0.866 + 120
  // * 0.5 = -43.923 and z' = -120 * 0.5 - 120 * 0.866 = -163.923.
  const std::vector<Point3> expected = {
      Point3(100 - 43.923f, 0, 50 - 163.923f), Point3(100 - 163.923f, 0, 50 + 43.923f),
      Point3(100 + 43.923f, 0, 50 + 163.923f), Point3(100 + 163.923f, 0, 50 - 43.923f)};
  const std::vector<Point3>& outline = overlay.GetOutline();
  // At least four, so a point that closes the outline is allowed. The assertion also stops the
  // test before the loop could index past the end.
  ASSERT_GE(outline.size(), 4u);
  for (size_t i = 0; i < 4; ++i) ExpectNear(outline[i], expected[i], "outline corner");
  const BoundingBox bounds = overlay.GetBounds();
  EXPECT_NEAR(bounds.min.x, 100 - 163.923f, 0.01f);
  EXPECT_NEAR(bounds.max.z, 50 + 163.923f, 0.01f);
  Point3 centre;
  overlay.GetCenter(centre);
  ExpectNear(centre, Point3(100, 0, 50), "centre");
  Point3 scale;
  overlay.GetScale(scale);
  ExpectNear(scale, Point3(240, 1, 240), "scale");
  EXPECT_NEAR(overlay.GetAngle(), 30.0f * 0.017453292f, 1e-6f);
}

TEST_F(OverlayTest, TheGroundTextureCoversTheRectangleOnce) {
  // Unmirrored the picture's top (v 0) lies at the rectangle's local +z;
  // mirrored the picture runs the other way.
  struct Case {
    bool mirror;
    Point3 local;
    Point2 uv;
  };
  const Case cases[] = {
      {false, Point3(0, 0, 0), Point2(0.5f, 0.5f)},   {false, Point3(-100, 0, 50), Point2(0, 0)},
      {false, Point3(100, 0, -50), Point2(1, 1)},     {false, Point3(100, 0, 50), Point2(1, 0)},
      {true, Point3(-100, 0, 50), Point2(0, 1)},      {true, Point3(100, 0, -50), Point2(1, 0)},
  };
  for (const Case& c : cases) {
    Overlay& overlay = Make(Point3(300, 0, 400), 200, 100, -45);
    // Scaling by 1 moves nothing, but BakeTransform still turns the mirror flag over, which is how
    // this case gets a mirrored overlay in the same place.
    if (c.mirror) overlay.BakeTransform(Matrix4::Scaling(1, 1, 1));
    ASSERT_EQ(overlay.GetMirror(), c.mirror);
    // The local point is in inches from the centre, so the overlay's matrix turns and moves it but
    // does not apply the size. Unmirrored, u = 0.5 + x / 200 and v = 0.5 - z / 100, so (-100, 50)
    // gives (0, 0). Mirrored, u stays and v runs the other way, giving (0, 1).
    const Point3 world = TransformCoord(c.local, overlay.GetMatrix());
    const Point3 uv = TransformCoord(world, overlay.GetOverlayTextureMatrix());
    EXPECT_NEAR(uv.x, c.uv.x, 1e-4f) << c.mirror << " " << c.local.x << "," << c.local.z;
    EXPECT_NEAR(uv.y, c.uv.y, 1e-4f) << c.mirror << " " << c.local.x << "," << c.local.z;
  }
}

TEST_F(OverlayTest, ScaledEvenlyTheSizeFollowsThePicture) {
  // The picture is 200 x 100.
  Overlay& overlay = Make(Point3(300, 0, 300), 240, 240, 0, true);
  // Width leads here: 200 * 100 / 200 gives a length of 100. Setting the length to 50 then works
  // backwards, 50 * 200 / 100, and gives a width of 100.
  overlay.SetProp(Overlay::kPropWidth, "200");
  EXPECT_FLOAT_EQ(overlay.GetLength(), 100.0f);
  overlay.SetProp(Overlay::kPropLength, "50");
  EXPECT_FLOAT_EQ(overlay.GetWidth(), 100.0f);
  // A new picture keeps the width and brings its own proportions.
  renderer.pictureWidth = 100;
  renderer.pictureHeight = 400;
  // The renderer's picture size has to change before this call, since setting the material is what
  // brings the new proportions in: 100 * 400 / 100 = 400.
  overlay.SetProp(Overlay::kPropMaterial, "data\\overlay\\tall.png");
  EXPECT_FLOAT_EQ(overlay.GetWidth(), 100.0f);
  EXPECT_FLOAT_EQ(overlay.GetLength(), 400.0f);

  // Not scaled evenly, each size is its own.
  overlay.SetProp(Overlay::kPropScaleEvenly, "0");
  overlay.SetProp(Overlay::kPropWidth, "300");
  EXPECT_FLOAT_EQ(overlay.GetLength(), 400.0f);
}

TEST_F(OverlayTest, UndoingScaleEvenlyRestoresBothSizes) {
  Overlay& overlay = Make(Point3(300, 0, 300), 240, 180, 0, false);
  // What the property command keeps of the old value, then the change.
  QString before;
  BlobList saved;
  // The block is needed because the value alone says only that even scaling was off. Turning it on
  // replaces the length of 180 with 240 * 100 / 200 = 120, and the old length could not be worked
  // out from that.
  overlay.GetProp(Overlay::kPropScaleEvenly, before, &saved);
  EXPECT_EQ(before, QStringLiteral("0"));
  overlay.SetProp(Overlay::kPropScaleEvenly, "1");
  EXPECT_FLOAT_EQ(overlay.GetLength(), 120.0f);
  // The undo hands the old value with its block.
  overlay.SetProp(Overlay::kPropScaleEvenly, before, &saved);
  EXPECT_FALSE(overlay.GetScaleEvenly());
  EXPECT_FLOAT_EQ(overlay.GetWidth(), 240.0f);
  EXPECT_FLOAT_EQ(overlay.GetLength(), 180.0f);
}

TEST_F(OverlayTest, TransformsHoldTheSizeAndKeepTheOverlayOnTheGround) {
  struct Case {
    float startWidth;
    float added;
    float width;
  };
  const Case cases[] = {
      {100, -0.95f, 12},     // 5 inches
      {100, 199.0f, 18000},  // 20000 inches
      {100, 0.5f, 150},
      {100, -0.88f, 12},     // exactly 12
  };
  for (const Case& c : cases) {
    Overlay& overlay = Make(Point3(300, 0, 300), c.startWidth, c.startWidth, 0);
    // The last argument is a fraction added to 1, not a size: 100 * (1 - 0.95) is 5, held at 12,
    // and 100 * (1 + 199) is 20000, held at 18000. Both points are the overlay's centre, so only
    // the size is in question.
    overlay.Scale(overlay.GetMatrix(), Point3(300, 0, 300), Point3(300, 0, 300),
                  Point3(c.startWidth, 1, c.startWidth), Point3(c.added, 0, c.added));
    EXPECT_NEAR(overlay.GetWidth(), c.width, 0.01f) << c.added;
    EXPECT_NEAR(overlay.GetLength(), c.width, 0.01f) << c.added;
  }

  Overlay& overlay = Make(Point3(300, 0, 300), 100, 100, 10);
  // The start lies 40 above the ground and the move adds 30 more, yet y must come out as 0. Only x
  // and z follow the move: 300 + 50 and 300 - 20.
  overlay.Move(overlay.GetMatrix(), Point3(300, 40, 300), Point3(50, 30, -20), false, false);
  ExpectNear(overlay.GetPos(), Point3(350, 0, 280), "moved");
  // A quarter turn about (300, 0, 300): the angle goes the other way.
  overlay.Rotate(overlay.GetMatrix(), Point3(300, 0, 300), Point3(350, 0, 280),
                 overlay.GetAngle(), 1.5707964f);
  // The 10 degrees it was made with, less 90.
  EXPECT_NEAR(overlay.GetAngleDegrees(), -80.0f, 1e-3f);
  // The centre's offset from the pivot is (50, 0, -20), and it turns by the positive angle even
  // though the overlay's own angle falls.
  const Point3 expected = TransformCoord(Point3(50, 0, -20), Matrix4::RotationY(1.5707964f));
  ExpectNear(overlay.GetPos(), Point3(300 + expected.x, 0, 300 + expected.z), "turned");
  // Turning past -180 wraps round.
  overlay.Rotate(overlay.GetMatrix(), Point3(300, 0, 300), overlay.GetPos(), overlay.GetAngle(),
                 2.0f);
  // Two radians are 114.59156 degrees, so the angle reaches -194.59 and wraps to about 165.41.
  EXPECT_NEAR(overlay.GetAngleDegrees(), -80.0f - 114.59156f + 360.0f, 1e-3f);
}

TEST_F(OverlayTest, MirroringFlipsThePictureAndTwiceRestoresIt) {
  // Mirrored across z the angle changes sign; across x the picture is the
  // same but half a turn round (a flip along its height at 150 degrees is a
  // flip along its width at -30).
  struct Case {
    const char* what;
    Matrix4 mirror;
    float angle;
    Point3 pos;
  };
  const Case cases[] = {
      {"across z", Matrix4::Scaling(1, 1, -1), -30.0f, Point3(300, 0, -200)},
      {"across x", Matrix4::Scaling(-1, 1, 1), 150.0f, Point3(-300, 0, 200)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Overlay& overlay = Make(Point3(300, 0, 200), 240, 120, 30);
    // The corners and their texture coordinates are taken before the bake, which changes the
    // overlay's place and texture matrix. Below, the old corners are mirrored by hand and must
    // meet the same picture points through the new matrix.
    const std::vector<Point3> corners = overlay.Corners();
    std::vector<Point3> uvs;
    for (const Point3& corner : corners)
      uvs.push_back(TransformCoord(corner, overlay.GetOverlayTextureMatrix()));
    overlay.BakeTransform(c.mirror);
    EXPECT_TRUE(overlay.GetMirror());
    EXPECT_NEAR(overlay.GetAngleDegrees(), c.angle, 1e-3f);
    ExpectNear(overlay.GetPos(), c.pos, "mirrored centre");
    // Every point of the picture lies at the mirror image of where it was.
    for (size_t i = 0; i < corners.size(); ++i) {
      const Point3 moved = TransformCoord(corners[i], c.mirror);
      const Point3 uv = TransformCoord(moved, overlay.GetOverlayTextureMatrix());
      EXPECT_NEAR(uv.x, uvs[i].x, 1e-4f) << i;
      EXPECT_NEAR(uv.y, uvs[i].y, 1e-4f) << i;
    }
    // The same mirror again undoes the first: -30 changes sign back to 30, and 150 becomes 180 -
    // 150 = 30.
    overlay.BakeTransform(c.mirror);
    EXPECT_FALSE(overlay.GetMirror());
    EXPECT_NEAR(overlay.GetAngleDegrees(), 30.0f, 1e-3f);
    ExpectNear(overlay.GetPos(), Point3(300, 0, 200), "back");
  }
}

// ---- Picking, painting and the walkthrough.

TEST_F(OverlayTest, AClearOverlayIsPickedButNotInTheWalkthroughUnlessShown) {
  struct Case {
    float transparency;
    bool walkthrough;
    bool shown;
    bool picked;
    int pass;
  };
  const Case cases[] = {
      {0, false, false, true, Overlay::kGroundPassPaint},
      {100, false, false, true, Overlay::kGroundPassPaint},
      {0, true, false, false, Overlay::kGroundPassSkip},
      {0, true, true, false, Overlay::kGroundPassPaint},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.transparency << " " << c.walkthrough << " " << c.shown);
    Overlay& overlay = Make(Point3(300, 0, 300), 240, 240, 0);
    overlay.SetProp(Overlay::kPropTransparency, QString::number(c.transparency));
    overlay.SetProp(Overlay::kPropShowInLivewalk, c.shown ? "1" : "0");
    // Picking learns of the walkthrough from the scene, while GroundPass is told by its argument,
    // so both are set from the same case. The flag is cleared at the end of the loop so that the
    // next overlay is made outside the walkthrough.
    objectScene.walkthrough = c.walkthrough;
    EXPECT_EQ(Picked(overlay, 320, 310), c.picked);
    ScreenRect rect;
    if (c.walkthrough) EXPECT_FALSE(overlay.GetScreenRect(rect, 0));
    // Showing the overlay in the walkthrough changes this pass from skip to paint but does not
    // make it pickable. Full transparency changes neither: the overlay can still be picked and its
    // pass stays paint, with an opacity of 0.
    EXPECT_EQ(overlay.GroundPass(c.walkthrough), c.pass);
    EXPECT_FLOAT_EQ(overlay.GroundOpacity(), 1.0f - c.transparency / 100.0f);
    objectScene.walkthrough = false;
  }
}

TEST_F(OverlayTest, EditsRepaintTheGroundWhereTheOverlayWasAndIs) {
  Overlay& overlay = Make(Point3(200, 0, 200), 120, 120, 0);
  // Making the overlay may already have marked ground, so the record is emptied first. The old
  // rectangle must then be marked by the move itself.
  terrain.ClearDirtyRegions();
  overlay.Move(overlay.GetMatrix(), Point3(200, 0, 200), Point3(600, 0, 500), false, false);
  const ScreenRect& dirty = terrain.DirtyRegions();
  const float cellX = terrain.CellSizeX();
  const float cellZ = terrain.CellSizeZ();
  // Both the old rectangle (140 .. 260) and the new (740 .. 860) repaint.
  EXPECT_LE(dirty.left * cellX, 140.0f);
  EXPECT_GE(dirty.right * cellX, 860.0f);
  EXPECT_LE(dirty.top * cellZ, 140.0f);
  // Regions are counted in cells, so multiplying by the cell size gives inches, and the bounds may
  // lie outside the rectangles because cells are whole. In z the new rectangle is centred on 200 +
  // 500 = 700 and ends at 760.
  EXPECT_GE(dirty.bottom * cellZ, 760.0f);
  // The overlay never cuts the ground.
  EXPECT_FALSE(overlay.HasHeightMask());
}

TEST_F(OverlayTest, ThePlanViewDrawsThePictureOverTheRectangle) {
  RenderContext* context = &FakeRenderContext();
  Overlay& overlay = Make(Point3(300, 0, 200), 200, 100, 30);
  overlay.SetProp(Overlay::kPropTransparency, "25");
  // The same overlay is drawn twice with only the view kind changed. In the perspective view Draw
  // must add no picture, as the terrain paints it there.
  renderer.viewKind = kObjectViewPerspective;
  overlay.Draw(context);
  EXPECT_TRUE(renderer.pictures.empty());
  renderer.viewKind = kObjectViewPlan;
  overlay.Draw(context);
  ASSERT_EQ(renderer.pictures.size(), 1u);
  const FakePlanRenderer::PictureCall& call = renderer.pictures[0];
  EXPECT_FLOAT_EQ(call.opacity, 0.75f);
  EXPECT_EQ(call.elevation, kPlanNoElevation);
  const std::vector<Point3> corners = overlay.Corners();
  // These pair with the corners in order, starting at (-x, -z). The picture's top, v 0, lies at
  // +z, so the first corner gets v 1.
  const Point2 uvs[4] = {Point2(0, 1), Point2(0, 0), Point2(1, 0), Point2(1, 1)};
  for (int i = 0; i < 4; ++i) {
    ExpectNear(call.quad.position[i], corners[static_cast<size_t>(i)], "quad corner");
    EXPECT_NEAR(call.quad.uv[i].x, uvs[i].x, 1e-4f) << i;
    EXPECT_NEAR(call.quad.uv[i].y, uvs[i].y, 1e-4f) << i;
  }
  EXPECT_EQ(renderer.loadedPictures.back(), QString::fromLatin1(Overlay::kDefaultPicture));
}

TEST_F(OverlayTest, APlanAppearanceOfItsOwnDrawsThePlanPictureAndOutline) {
  Overlay& source = Make(Point3(300, 0, 200), 200, 100, 0);
  source.SetProp(Overlay::kPropTransparency, "10");
  // The design's plan appearance: its own picture, 40% clear, a red line.
  QStringList lines;
  QStringList material;
  bool inMaterial = false;
  // Builds a file with a plan appearance from one without. The lines between Pos and PlanView are
  // the main material; they are copied as they are and also collected. At PlanView the key is
  // turned on and the collected lines are repeated with the plan's picture, followed by the plan's
  // own settings. The Pos test comes after the collecting, so Pos itself is not repeated.
  for (const QString& line : SavedLines(source)) {
    if (KeyOf(line) == QLatin1String("PlanView")) {
      lines << QStringLiteral("PlanView=1");
      for (QString planLine : material) {
        if (KeyOf(planLine) == QLatin1String("Material"))
          planLine = QStringLiteral("Material=data\\overlay\\plan.png");
        lines << planLine;
      }
      lines << QStringLiteral("CustomView=1") << QStringLiteral("PlanTransp=40.000000")
            << QStringLiteral("PlanLineStyle=1,2.000000,0,4294901760");
      inMaterial = false;
      continue;
    }
    if (inMaterial) material << line;
    if (KeyOf(line) == QLatin1String("Pos")) inMaterial = true;
    lines << line;
  }
  Overlay overlay(5, 5);
  LoadLines(overlay, lines);
  ASSERT_TRUE(overlay.GetMaterial().IsCustomView());
  overlay.Draw(&FakeRenderContext());
  ASSERT_EQ(renderer.pictures.size(), 1u);
  // The plan's 40% counts here, not the 10% of the main appearance, which would give 0.9.
  EXPECT_FLOAT_EQ(renderer.pictures[0].opacity, 0.6f);
  EXPECT_EQ(renderer.loadedPictures.back(), QStringLiteral("data\\overlay\\plan.png"));
  ASSERT_EQ(renderer.polylines.size(), 1u);
  EXPECT_TRUE(renderer.polylines[0].closed);
  EXPECT_EQ(renderer.polylines[0].style.colour, 0xFFFF0000u);
  const std::vector<Point3> corners = overlay.Corners();
  ASSERT_EQ(renderer.polylines[0].points.size(), corners.size());
  for (size_t i = 0; i < corners.size(); ++i)
    ExpectNear(renderer.polylines[0].points[i], corners[i], "outline");
}

// ---- Properties.

TEST_F(OverlayTest, ThePanelAndTheDefaultListHoldTheOverlaysRecords) {
  Overlay& overlay = Make(Point3(300, 0, 300), 240, 120, 15);
  PropRecordList list;
  overlay.GetProps(list);
  std::vector<int> ids;
  for (const PropRecord& record : list.Records()) ids.push_back(record.id);
  // The ids are compared as a sequence, so the order of the rows counts too. Record 42 belongs to
  // a placed overlay's panel and is absent from the default list below.
  EXPECT_EQ(ids, (std::vector<int>{35, 3, 4, 36, 11, 37, 38, 39, 40, 41, 42}));
  EXPECT_EQ(list.Get(35)->value, QStringLiteral("Edit Overlay"));
  const PropRecord& picker = *list.Get(4);
  EXPECT_EQ(picker.type, kUITexture);
  EXPECT_EQ(picker.extra, QStringLiteral("data\\overlay\\"));
  EXPECT_EQ(picker.flags, QStringLiteral("Overlays"));
  EXPECT_EQ(picker.context, kClassOverlay);
  EXPECT_EQ(list.Get(42)->type, kUIToggle);
  EXPECT_EQ(list.Get(42)->label, QStringLiteral("%100"));
  EXPECT_FLOAT_EQ(list.GetFloat(37, 0), 240.0f);
  EXPECT_FLOAT_EQ(list.GetFloat(39, 0), 15.0f);

  const PropRecordList& defaults = Overlay::ClassPropList();
  ids.clear();
  for (const PropRecord& record : defaults.Records()) ids.push_back(record.id);
  EXPECT_EQ(ids, (std::vector<int>{35, 3, 4, 36, 11, 37, 38, 39, 40, 41}));
  EXPECT_EQ(defaults.Get(35)->value, QStringLiteral("Add Overlay"));
  EXPECT_EQ(defaults.GetString(4, QString()), QString::fromLatin1(Overlay::kDefaultPicture));
  EXPECT_FLOAT_EQ(defaults.GetFloat(37, 0), 240.0f);
  EXPECT_FLOAT_EQ(defaults.GetFloat(38, 0), 240.0f);
  EXPECT_TRUE(defaults.GetBool(40, false));
  EXPECT_TRUE(defaults.GetBool(41, false));

  // A new overlay from the defaults: 240 wide, the picture's proportions.
  Overlay fresh(9, 9);
  fresh.InitAt(Point3(10, 5, 20), nullptr);
  EXPECT_FLOAT_EQ(fresh.GetWidth(), 240.0f);
  // Even scaling is on by default, so the length is 240 * 100 / 200 and not the 240 in the default
  // list.
  EXPECT_FLOAT_EQ(fresh.GetLength(), 120.0f);
  EXPECT_TRUE(fresh.GetShowInLivewalk());
  ExpectNear(fresh.GetPos(), Point3(10, 0, 20), "placed on the ground");
  // The top byte holds the drawing group; the mask drops the lower 24 bits, which may differ
  // between overlays.
  EXPECT_EQ(fresh.GetRenderPriority() & 0xFF000000u, Region::kRenderPriorityGroup);
}

// ---- Keys.

TEST_F(OverlayTest, SavedKeysComeInOrderAndReadBackTheSame) {
  Overlay& overlay = Make(Point3(310, 0, 220), 300, 150, -20);
  overlay.SetProp(Overlay::kPropTransparency, "40");
  overlay.SetProp(Overlay::kPropShowInLivewalk, "1");
  // Turns the mirror flag on, so that the round trip below has to carry it.
  overlay.BakeTransform(Matrix4());
  const QStringList lines = SavedLines(overlay);
  QStringList keys;
  for (const QString& line : lines) keys << KeyOf(line);
  const QStringList order = {"Version", "Pos", "Material", "RenderPriority", "Width", "Length",
                             "Angle", "Aspect", "Livewalk", "Mirror", "Transp"};
  int last = -1;
  for (const QString& key : order) {
    // Each search starts after the last key found, so other keys may lie between but none of these
    // may come early. A missing key gives -1, and the max below then keeps the old position, so
    // the keys after it are still checked from the right place.
    const int at = keys.indexOf(key, last + 1);
    EXPECT_GT(at, last) << key.toStdString();
    last = std::max(last, at);
  }
  EXPECT_TRUE(lines.contains(QStringLiteral("Version=401")));
  EXPECT_FALSE(keys.contains(QStringLiteral("TopologyHeight")));
  EXPECT_FALSE(keys.contains(QStringLiteral("Persp")));

  Overlay copy(4, 4);
  LoadLines(copy, lines);
  EXPECT_EQ(SavedLines(copy), lines);
  EXPECT_TRUE(copy.GetMirror());
  EXPECT_FLOAT_EQ(copy.GetTransparency(), 40.0f);
  // A current file has no "Persp": it keeps the perspective flag.
  EXPECT_NE(copy.GetAdvFlags() & Overlay::kAdvPerspective, 0u);
}

TEST_F(OverlayTest, OlderFilesReadAsMeant) {
  Overlay& source = Make(Point3(100, 0, 100), 240, 240, 0);
  const QStringList saved = SavedLines(source);
  const int version = saved.indexOf(QStringLiteral("Version=401"));
  ASSERT_GE(version, 0);
  const QStringList base = saved.mid(0, version);
  QStringList rest = saved.mid(version + 1);

  // The angle: radians before 300, the other sense before 400.
  struct AngleCase {
    int version;
    float stored;
    float degrees;
    bool persp;
  };
  // With 250, 0.5 is read as radians, 28.6479 degrees, and its sign is turned over. With 350 it is
  // already in degrees and only the sign changes; with 401 it is taken as it stands. For 1e37,
  // multiplying by 57.3 passes the largest float, about 3.4e38, so the angle must fall back to 0.
  const AngleCase angles[] = {
      {250, 0.5f, -28.6479f, false},
      {350, 0.5f, -0.5f, false},
      {401, 0.5f, 0.5f, true},
      // Radians too large to turn into degrees: the overlay lies unturned.
      {250, 1e37f, 0.0f, false},
  };
  for (const AngleCase& c : angles) {
    QStringList lines = base;
    lines << QStringLiteral("Version=%1").arg(c.version);
    for (const QString& line : rest) {
      if (KeyOf(line) == QLatin1String("Angle")) {
        lines << QStringLiteral("Angle=%1").arg(c.stored);
      } else if (KeyOf(line) == QLatin1String("RenderPriority")) {
        // This number is 0x05000005. Loading must replace the top byte with 3 and keep the lower
        // 5, whichever version the file has.
        lines << QStringLiteral("RenderPriority=83886085");
      } else if (KeyOf(line) == QLatin1String("Livewalk") && c.version <= 400) {
        // Files up to 400 carry this key just before Livewalk, and its 0 clears the perspective
        // flag. The 401 case leaves it out, so there the flag must stay set.
        lines << QStringLiteral("Persp=0") << line;
      } else {
        lines << line;
      }
    }
    Overlay old(6, 6);
    LoadLines(old, lines);
    EXPECT_NEAR(old.GetAngleDegrees(), c.degrees, 1e-3f) << c.version;
    EXPECT_EQ(old.GetRenderPriority(), 0x03000005u) << c.version;
    EXPECT_EQ((old.GetAdvFlags() & Overlay::kAdvPerspective) != 0, c.persp) << c.version;
  }

  // Version 0: one picture for the plan and the 3-D views.
  const QStringList oldest =
      base + QStringList{"Version=0", "Pos=10.000000,0.000000,20.000000",
                         "Texture=data\\overlay\\siteplan.jpg", "RenderPriority=3",
                         "Width=480.000000", "Length=360.000000", "Angle=0.000000", "Aspect=0",
                         "Persp=1", "Livewalk=1"};
  Overlay first(7, 7);
  LoadLines(first, oldest);
  // The oldest form has a single Texture key, and its picture must reach both materials.
  EXPECT_EQ(first.GetMaterial().GetMainMaterial().GetTextureName(),
            QStringLiteral("data\\overlay\\siteplan.jpg"));
  EXPECT_EQ(first.GetMaterial().GetPlanMaterial().GetTextureName(),
            QStringLiteral("data\\overlay\\siteplan.jpg"));
  EXPECT_FLOAT_EQ(first.GetWidth(), 480.0f);
  EXPECT_TRUE(first.GetShowInLivewalk());
  ExpectNear(first.GetPos(), Point3(10, 0, 20), "oldest position");

  // A damaged number keeps the field's value.
  QStringList damaged = saved;
  // Qt's number parsing accepts the text nan without reporting an error, so a test for failed
  // conversion alone would let it through.
  for (QString& line : damaged)
    if (KeyOf(line) == QLatin1String("Width")) line = QStringLiteral("Width=nan");
  Overlay broken(8, 8);
  LoadLines(broken, damaged);
  EXPECT_TRUE(std::isfinite(broken.GetWidth()));

  // A transparency past either end paints no less than nothing and no more
  // than the whole picture.
  for (const auto& [stored, opacity] : {std::pair{150.0f, 0.0f}, std::pair{-50.0f, 1.0f}}) {
    QStringList lines = saved;
    for (QString& line : lines)
      if (KeyOf(line) == QLatin1String("Transp")) line = QStringLiteral("Transp=%1").arg(stored);
    Overlay clear(9, 9);
    LoadLines(clear, lines);
    // Unlimited, 1 - 150 / 100 would be -0.5 and 1 + 50 / 100 would be 1.5; the opacity is held
    // between 0 and 1.
    EXPECT_FLOAT_EQ(clear.GroundOpacity(), opacity) << stored;
  }
}
