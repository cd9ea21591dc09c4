// Plan shapes: the creators and default lists of the shape and its eight
// kinds, set-up from points and curves, the closed flag with the scene's
// deferred rebuild, drawing and id drawing by transparency and line type,
// picking, the property values (with the undo of "Closed" and of the curve
// type) and records, and the keys in the design file.

#include <gtest/gtest.h>

#include <QStringList>
#include <map>
#include <memory>
#include <vector>

#include "core/objectmaterial.h"
#include "core/proprecord.h"
#include "core/resource.h"
#include "core/sceneobjectlist.h"
#include "geometry/curve.h"
#include "geometry/pickcontext.h"
#include "geometry/shape.h"
#include "objects/plan/cadshape.h"
#include "objects/plan/planrender.h"
#include "plan/fakeplanrenderer.h"
#include "plan/plansupport.h"
#include "platform/stringtable.h"
#include "support/fakeapp.h"
#include "util/units.h"

namespace {

// The texture that the default lists of the fillable kinds name. The tests compare it with the
// material's texture and with the asset name of a shape.
const QString kBrick = QStringLiteral("data\\retwall\\brick5.jpg");

// Carries a name and nothing else: Load does no work, so no image file is needed to run the tests.
class FakeTexture : public Resource {
 public:
  explicit FakeTexture(const QString& name) : Resource(name) {}
  void Load() override {}
  bool Unload() override { return false; }
};

// Every texture name resolves to a texture 48 inches wide.
class FakeMaterialServices : public MaterialServices {
 public:
  // Installs itself and remembers the services that were there; the destructor puts them back.
  // Such objects must therefore end in the reverse order of their creation, as members and locals
  // do.
  FakeMaterialServices() : previous_(SetMaterialServices(this)) {}
  ~FakeMaterialServices() override { SetMaterialServices(previous_); }

  Resource* GetTexture(const QString& name) override {
    // The key is in lower case, so names that differ only in case share one texture, which keeps
    // the spelling of the first request.
    auto& slot = textures_[name.toLower()];
    // Made on the first request and kept in the map. The plain pointer handed out stays valid for
    // as long as these services live.
    if (!slot) slot = std::make_unique<FakeTexture>(name);
    return slot.get();
  }
  Resource* GetMaterialTexture(Resource*, int) override { return nullptr; }
  Resource* GetStockBumpTexture() override { return nullptr; }
  float TextureWorldWidth(Resource*) override { return 48.0f; }
  float TextureWorldHeight(Resource*) override { return 48.0f; }
  bool IsBumpMappingOn() override { return false; }
  bool IsAdvancedLightingOn() override { return false; }
  float SpecularForQuality(int) override { return 0.0f; }
  void BindMaterial(ObjectMaterial&, ShaderState&, const RenderMaterial&) override {}
  void MapMeshPart(ObjectMaterial&, Mesh&, int) override {}
  void MapModel(ObjectMaterial&, Model&, int) override {}

 private:
  std::map<QString, std::unique_ptr<FakeTexture>> textures_;
  MaterialServices* previous_;
};

// Gives DrawIds an argument to pass along. The bytes hold no buffer state; the tests read what the
// fake renderer recorded instead.
IdBuffer& AnyIdBuffer() {
  static char storage[8];
  return *reinterpret_cast<IdBuffer*>(storage);
}

// Sixty inches a side and flat at height 0, which gives the numbers used below: area 3600, closed
// length 240, open length 180. Left open, it lacks the side along x = 0, from the last corner to
// the first.
const std::vector<Point3> kSquare = {Point3(0, 0, 0), Point3(60, 0, 0), Point3(60, 0, 60),
                                     Point3(0, 0, 60)};
// One kind for each corner of kSquare; a change in the number of corners must be made here too.
const std::vector<int32_t> kLineKinds(4, kPointLine);

std::unique_ptr<Curve> MakeCurve(const std::vector<Point3>& positions, bool closed) {
  auto curve = std::make_unique<Curve>();
  for (const Point3& p : positions) {
    // The three positions of the point coincide, so each corner is sharp and the sides are
    // straight.
    CurvePoint point(p, p, p, kPointLine);
    // Ids come from the curve's own counter, so they are unique within the curve and the counter
    // is ready for further points.
    point.id = curve->nextId++;
    curve->points.push_back(point);
  }
  curve->closed = closed;
  return curve;
}

// Keeps the order of the records, so comparing the result checks their order as well as which ones
// are there.
std::vector<int32_t> IdsOf(const PropRecordList& list) {
  std::vector<int32_t> ids;
  for (const PropRecord& record : list.Records()) ids.push_back(record.id);
  return ids;
}

class CadShapeTest : public ::testing::Test {
 protected:
  CadShape* NewShape() { return plan.Create<CadShape>(kClassCadShape); }
  // The square, closed or open, with the defaults of the class given.
  CadShape* Square(bool closed, int classId = kClassCadShape) {
    CadShape* shape = NewShape();
    // The class id selects only the default list. The object itself is a CadShape for every kind.
    shape->InitFromPoints(kSquare, kLineKinds, closed, &CadShape::KindPropList(classId));
    return shape;
  }
  // The square with a second curve inside it.
  CadShape* SquareWithHole() {
    Shape outline;
    outline.multiCurve = true;
    CurveList curves;
    curves.push_back(MakeCurve(kSquare, true));
    // The hole runs from 20 to 40 both ways inside the 60 inch square. The point (30, 30) is
    // therefore in the hole and (10, 10) in the filled ring around it, which the fill tests rely
    // on.
    curves.push_back(MakeCurve({Point3(20, 0, 20), Point3(40, 0, 20), Point3(40, 0, 40),
                                Point3(20, 0, 40)},
                               true));
    outline.SetCurves(curves);
    CadShape* shape = NewShape();
    shape->InitFromShape(outline, kClassCadShape, &CadShape::KindPropList(kClassCadShape));
    return shape;
  }

  // Members are destroyed in reverse order, so the scene goes first, while the app, the material
  // services and the view it works with are still there. Keep plan as the last member.
  FakeApp app;
  FakeMaterialServices services;
  PlanMainView view;
  RebuildCounter rebuilds;
  PlanScene plan;
};

// ---- Classes and default lists.

TEST_F(CadShapeTest, TheShapeCreatorMakesShapesAndTheKindsBareAnnotations) {
  // The creator returns a plain pointer, so the test takes it over here.
  std::unique_ptr<Control> shape(GetCreatorCadShape()->Create(1, 1));
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->GetClassName(), QStringLiteral("CadShape"));
  EXPECT_TRUE(shape->IsKindOf(kClassCadObject));
  EXPECT_FALSE(shape->IsKindOf(kClassCadLine));

  const std::vector<ControlCreator*> creators = CadShapeCreators();
  ASSERT_EQ(creators.size(), 9u);
  for (size_t i = 1; i < creators.size(); ++i) {
    // Relies on two orders that must agree: the class ids from kClassCadLine on are consecutive,
    // and the creators stand in the same order after the shape's. Index 1 is the line itself and
    // index 8 is seven ids further.
    const int classId = kClassCadLine + static_cast<int>(i) - 1;
    SCOPED_TRACE(ClassNameOf(classId).toStdString());
    EXPECT_EQ(creators[i]->GetClassId(), classId);
    std::unique_ptr<Control> made(creators[i]->Create(2, 1));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetClassId(), classId);
    EXPECT_TRUE(made->IsKindOf(classId));
    EXPECT_TRUE(made->IsKindOf(kClassCadObject));
    EXPECT_FALSE(made->IsKindOf(kClassCadShape));
    // It keeps the annotation's keys only.
    EXPECT_EQ(KeysOf(SavedLines(*made)).last(), QStringLiteral("RenderPriority"));
  }

  const std::vector<ControlCreator*> all = PlanObjectCreators();
  ASSERT_GE(all.size(), 10u);
  EXPECT_EQ(all[0]->GetClassId(), kClassCadObject);
  // The base class is in the list of creators but makes no object of its own.
  EXPECT_EQ(all[0]->Create(3, 1), nullptr);
}

TEST_F(CadShapeTest, EachKindHasItsOwnDefaultList) {
  struct Case {
    int classId;
    // The ids in list order. Ids 4 and 11, the texture and the transparency, appear just for the
    // kinds that can be filled; 22 and up appear for the kinds with creation options, and 17 for
    // the plain shape alone.
    std::vector<int32_t> ids;
    const char* title;
    // It is "1" in exactly those rows whose ids include 4 and 11, and "0" for the line, curve and
    // arc.
    const char* styleLabel;
    // What record 13 carries. For a line this is the shape's class name, whereas record 3 carries
    // the line's own.
    const char* shapeGroupExtra;
  };
  const std::vector<Case> cases = {
      {kClassCadShape, {2, 3, 4, 11, 12, 13, 15, 16, 17}, "Add Shape", "1", "CadShape"},
      {kClassCadLine, {2, 3, 12, 13, 15, 16}, "Add Line", "0", "CadShape"},
      {kClassCadCurve, {2, 3, 12, 13, 15, 16}, "Add Curve", "0", "CadCurve"},
      {kClassCadArc, {2, 22, 23, 24, 3, 12, 13, 15, 16}, "Add Arc", "0", "CadArc"},
      {kClassCadPie, {2, 22, 23, 24, 3, 4, 11, 12, 13, 15, 16}, "Add Pie", "1", "CadPie"},
      {kClassCadCircle, {2, 22, 23, 24, 25, 3, 4, 11, 12, 13, 15, 16}, "Add Circle", "1",
       "CadCircle"},
      {kClassCadEllipse, {2, 22, 23, 24, 3, 4, 11, 12, 13, 15, 16}, "Add Ellipse", "1",
       "CadEllipse"},
      {kClassCadRect, {2, 3, 4, 11, 12, 13, 15, 16}, "Add Rectangle", "1", "CadRect"},
      {kClassCadRoundRect, {2, 22, 23, 3, 4, 11, 12, 13, 15, 16}, "Add Rounded Rectangle", "1",
       "CadRoundRect"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ClassNameOf(c.classId).toStdString());
    const PropRecordList& list = CadShape::KindPropList(c.classId);
    EXPECT_EQ(&list, &CadShape::KindPropList(c.classId));  // built once
    EXPECT_EQ(IdsOf(list), c.ids);
    EXPECT_EQ(list.Get(2)->value, QString::fromLatin1(c.title));
    EXPECT_EQ(list.Get(12)->label, QString::fromLatin1(c.styleLabel));
    EXPECT_EQ(list.Get(12)->value, QStringLiteral("1,0.1000,1,4278190080"));
    EXPECT_EQ(list.Get(13)->extra, QString::fromLatin1(c.shapeGroupExtra));
    EXPECT_EQ(list.Get(3)->extra, ClassNameOf(c.classId));
    // Get returns null for an id that is not in the list, so this part runs for the fillable kinds
    // only.
    if (const PropRecord* texture = list.Get(4)) {
      EXPECT_EQ(texture->value, kBrick);
      EXPECT_EQ(texture->context, c.classId);
      EXPECT_EQ(texture->param, 1);
      // The fallback of -1 differs from the expected 0, so a missing record cannot pass for a zero
      // value.
      EXPECT_EQ(list.GetFloat(11, -1.0f), 0.0f);
    }
    if (list.Get(22)) {
      EXPECT_EQ(list.Get(22)->value, QStringLiteral("Creation Options"));
      EXPECT_EQ(list.Get(22)->extra, ClassNameOf(c.classId));
    }
  }
  const PropRecordList& arc = CadShape::KindPropList(kClassCadArc);
  EXPECT_EQ(arc.Get(23)->label, QStringLiteral("Center, start, and end points"));
  // The fallbacks in these checks are the opposite of what is expected, so a missing record fails
  // the check. The first way of creating an arc is the chosen one.
  EXPECT_TRUE(arc.GetBool(23, false));
  EXPECT_FALSE(arc.GetBool(24, true));
  const PropRecordList& circle = CadShape::KindPropList(kClassCadCircle);
  EXPECT_EQ(circle.Get(25)->label, QStringLiteral("3 points"));
  EXPECT_FALSE(circle.GetBool(25, true));
  EXPECT_EQ(CadShape::KindPropList(kClassCadRoundRect).GetFloat(23, 0.0f), 36.0f);
  EXPECT_EQ(CadShape::KindPropList(kClassCadShape).GetInt(17, -1), 1);
}

// ---- Set-up, flag and bounds.

TEST_F(CadShapeTest, SetUpFromPointsTakesTheDefaultsAndGrowsTheBoundsByTheLineWidth) {
  // A copy, because KindPropList hands out one shared list per class, and changing that would
  // alter the defaults for every later test.
  PropRecordList defaults = CadShape::KindPropList(kClassCadRect);
  defaults.SetValue(11, QStringLiteral("25"));
  defaults.SetValue(12, QStringLiteral("3,2.0000,0,4278255360"));
  CadShape* shape = NewShape();
  shape->InitFromPoints(kSquare, kLineKinds, true, &defaults);

  EXPECT_EQ(shape->GetRenderPriority(), 0x14000001u);
  EXPECT_TRUE(shape->IsClosed());
  EXPECT_TRUE(shape->HasFlags(CadShape::kClosedFlag));
  EXPECT_EQ(shape->GetTransparency(), 25.0f);
  EXPECT_EQ(shape->GetLineStyle().type, 3);
  EXPECT_EQ(shape->GetLineStyle().width, 2.0f);
  // The colour is stored as a decimal number with alpha in the top byte: 4278255360 is 0xFF00FF00,
  // opaque green.
  EXPECT_EQ(shape->GetLineStyle().colour, 0xFF00FF00u);
  EXPECT_EQ(shape->Material().GetTextureName(), kBrick);
  EXPECT_NE(shape->Material().GetTexture(), nullptr);
  QString asset;
  shape->GetAssetName(asset);
  EXPECT_EQ(asset, kBrick);

  const BoundingBox bounds = shape->GetBounds();
  // The bounds grow by the full line width on each side, not by half of it: 0 - 2 = -2 and 60 + 2
  // = 62. The height stays flat at 0.
  EXPECT_FLOAT_EQ(bounds.min.x, -2.0f);
  EXPECT_FLOAT_EQ(bounds.min.z, -2.0f);
  EXPECT_FLOAT_EQ(bounds.max.x, 62.0f);
  EXPECT_FLOAT_EQ(bounds.max.z, 62.0f);
  EXPECT_FLOAT_EQ(bounds.min.y, 0.0f);
  EXPECT_FLOAT_EQ(bounds.max.y, 0.0f);
  ASSERT_NE(shape->GetFill(), nullptr);
  EXPECT_TRUE(shape->GetFill()->IsFilled());
}

TEST_F(CadShapeTest, ALineKeepsNoTextureAndItsOpenOutlineHasNoFill) {
  CadShape* line = Square(false, kClassCadLine);
  EXPECT_FALSE(line->IsClosed());
  EXPECT_FALSE(line->HasFlags(CadShape::kClosedFlag));
  // The default list of the line has no texture record, so the material is left without a name.
  EXPECT_TRUE(line->Material().GetTextureName().isEmpty());
  // The fill object exists for an open outline too and just reports that it is not filled.
  EXPECT_FALSE(line->GetFill()->IsFilled());
}

TEST_F(CadShapeTest, SetUpFromACurveUsesTheFinishedCurve) {
  // The curve is open while the set-up below asks for a closed shape: the argument decides, not
  // the flag of the curve passed in.
  const std::unique_ptr<Curve> curve = MakeCurve(kSquare, false);
  CadShape* shape = NewShape();
  shape->InitFromCurve(*curve, true, &CadShape::KindPropList(kClassCadCircle));
  EXPECT_TRUE(shape->IsClosed());
  EXPECT_EQ(shape->GetRenderPriority(), 0x14000001u);
  EXPECT_EQ(shape->Material().GetTextureName(), kBrick);
  // The right side at 60 plus the default line width of 0.1.
  EXPECT_FLOAT_EQ(shape->GetBounds().max.x, 60.1f);
}

TEST_F(CadShapeTest, OpeningAndClosingSetsTheFlagAndAsksOnceForTheDeferredRebuild) {
  // A new object starts with the flag set: its open outline clears it.
  CadShape* shape = Square(false);
  EXPECT_FALSE(shape->HasFlags(CadShape::kClosedFlag));
  // The one request comes from the set-up, where the flag changes from set to cleared.
  EXPECT_EQ(rebuilds.count(), 1);
  // Clears the request left by the set-up, so that the one checked below belongs to the property
  // change.
  plan.scene->ClearRedraw();

  shape->SetProp(CadShape::kPropClosed, QStringLiteral("1"));
  EXPECT_TRUE(shape->HasFlags(CadShape::kClosedFlag));
  EXPECT_EQ(rebuilds.count(), 2);
  EXPECT_TRUE(plan.scene->IsRedrawRequested());

  // Rebuilds without a change of the closed state ask for nothing.
  shape->SetProp(CadShape::kPropClosed, QStringLiteral("1"));
  shape->SetMatrix(Matrix4::Translation(10, 0, 0));
  shape->EndUpdate();
  // The count must stay at 2: a repeated value, a move and the end of an update all rebuild or
  // refresh the outline without changing its closed state.
  EXPECT_EQ(rebuilds.count(), 2);

  shape->SetProp(CadShape::kPropClosed, QStringLiteral("0"));
  EXPECT_FALSE(shape->HasFlags(CadShape::kClosedFlag));
  EXPECT_EQ(rebuilds.count(), 3);
}

TEST_F(CadShapeTest, AMatrixMovesTheOutlineAndItsBounds) {
  CadShape* shape = Square(true);
  shape->SetMatrix(Matrix4::Translation(100, 0, 0));
  // The left side moves from 0 to 100 and the line width of 0.1 is taken off, which gives 99.9.
  EXPECT_FLOAT_EQ(shape->GetBounds().min.x, 99.9f);
  // The translation is in the fourth row of the matrix, so the x offset is read at (3, 0).
  EXPECT_FLOAT_EQ(shape->GetMatrix()(3, 0), 100.0f);
}

// ---- Drawing.

TEST_F(CadShapeTest, DrawingFollowsTransparencyLineTypeAndOpacity) {
  struct Case {
    const char* name;
    bool closed;
    float transparency;
    int lineType;
    float opacity;
    int fills;            // 0 or 1
    float fillOpacity;
    int strokes;          // 0 or 1
    uint32_t strokeAlpha;
  };
  // Transparency acts on the fill alone, while the drawing opacity acts on fill and line. At 50
  // percent and opacity 0.5 the fill gets 0.5 * 0.5 = 0.25, and the line alpha is 255 * 0.5 =
  // 127.5, cut to 127. A fully transparent fill and a line of type 0 are not drawn at all.
  const std::vector<Case> cases = {
      {"closed and opaque", true, 0, 1, 1.0f, 1, 1.0f, 1, 0xFF},
      {"half transparent at half opacity", true, 50, 1, 0.5f, 1, 0.25f, 1, 127},
      {"fully transparent fill", true, 100, 1, 1.0f, 0, 0, 1, 0xFF},
      {"closed without a line", true, 0, 0, 1.0f, 1, 1.0f, 0, 0},
      {"open without a line", false, 0, 0, 1.0f, 0, 0, 0, 0},
      {"open with a line", false, 0, 2, 1.0f, 0, 0, 1, 0xFF},
  };
  FakePlanRenderer renderer;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CadShape* shape = Square(c.closed);
    shape->SetProp(CadShape::kPropTransparency, QString::number(c.transparency));
    shape->SetProp(CadShape::kPropLineStyle,
                   QStringLiteral("%1,0.5,1,4278190335").arg(c.lineType));  // blue
    // One renderer records for all the cases, so the calls of the case before, and those made
    // while setting up, are dropped here.
    renderer.Clear();
    shape->DrawPlan(FakeRenderContext(), 12.0f, c.opacity);
    ASSERT_EQ(static_cast<int>(renderer.fills.size()), c.fills);
    if (c.fills) {
      EXPECT_FLOAT_EQ(renderer.fills[0].opacity, c.fillOpacity);
      EXPECT_EQ(renderer.fills[0].elevation, 12.0f);
      // The renderer gets the shape's own fill object, not a copy of it.
      EXPECT_EQ(renderer.fills[0].fill, shape->GetFill());
    }
    ASSERT_EQ(static_cast<int>(renderer.polylines.size()), c.strokes);
    if (c.strokes) {
      const FakePlanRenderer::PolylineCall& stroke = renderer.polylines[0];
      // Only the alpha byte follows the opacity; the blue below it is unchanged.
      EXPECT_EQ(stroke.style.colour, (c.strokeAlpha << 24) | 0x0000FFu);
      EXPECT_EQ(stroke.style.type, c.lineType);
      EXPECT_EQ(stroke.closed, c.closed);
      // Four points for a closed outline as well: the first point is not repeated at the end, and
      // the closed flag tells the renderer to join them.
      EXPECT_EQ(stroke.points.size(), 4u);
      EXPECT_EQ(stroke.elevation, 12.0f);
    }
  }
}

TEST_F(CadShapeTest, DrawingAtItsOwnHeightAndNothingOutsideTheView) {
  FakePlanRenderer renderer;
  CadShape* shape = Square(true);
  shape->Draw(&FakeRenderContext());
  ASSERT_EQ(renderer.polylines.size(), 1u);
  // Draw hands on the marker for no elevation, whereas DrawPlan takes a given height such as the
  // 12 in the test above. The opacity is then 1.
  EXPECT_EQ(renderer.polylines[0].elevation, kPlanNoElevation);
  ASSERT_EQ(renderer.fills.size(), 1u);
  EXPECT_EQ(renderer.fills[0].opacity, 1.0f);

  // The top-down view shows it too.
  renderer.Clear();
  // The slot of the view and the kind the renderer reports are changed together, so that both
  // describe the top-down view.
  view.slot = 1;
  renderer.viewKind = 1;
  shape->Draw(&FakeRenderContext());
  EXPECT_EQ(renderer.polylines.size(), 1u);

  renderer.Clear();
  // The view kind would still allow drawing, so the empty lists below are due to the visibility
  // answer alone.
  renderer.visible = false;
  shape->Draw(&FakeRenderContext());
  EXPECT_TRUE(renderer.polylines.empty());
  EXPECT_TRUE(renderer.fills.empty());
}

TEST_F(CadShapeTest, AnOutlineWithAHoleStrokesEachCurveApart) {
  FakePlanRenderer renderer;
  CadShape* shape = SquareWithHole();
  ASSERT_EQ(shape->GetShape()->curves.size(), 2u);
  shape->DrawPlan(FakeRenderContext(), kPlanNoElevation, 1.0f);
  // The outline and the hole are separate strokes of four points each, so no line is drawn along
  // the bridge that joins them in the fill.
  ASSERT_EQ(renderer.polylines.size(), 2u);
  EXPECT_TRUE(renderer.polylines[0].closed);
  EXPECT_EQ(renderer.polylines[0].points.size(), 4u);
  EXPECT_EQ(renderer.polylines[1].points.size(), 4u);
  // The fill keeps the bridged loop: the hole is left out.
  EXPECT_FALSE(shape->GetFill()->ContainsPoint(Point3(30, 0, 30)));
  EXPECT_TRUE(shape->GetFill()->ContainsPoint(Point3(10, 0, 10)));
}

TEST_F(CadShapeTest, OnlyAMostlyOpaqueFillGoesIntoTheIdBuffer) {
  struct Case {
    const char* name;
    bool closed;
    float transparency;
    size_t expected;
  };
  // The limit of 30 percent is exclusive: 29.9 still goes into the buffer and 30 does not. An open
  // outline has no fill to put there, however opaque it is.
  const std::vector<Case> cases = {
      {"opaque", true, 0, 1},
      {"just below the limit", true, 29.9f, 1},
      {"at the limit", true, 30, 0},
      {"fully transparent", true, 100, 0},
      {"open", false, 0, 0},
  };
  FakePlanRenderer renderer;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CadShape* shape = Square(c.closed);
    shape->SetProp(CadShape::kPropTransparency, QString::number(c.transparency));
    renderer.Clear();
    shape->DrawIds(AnyIdBuffer());
    ASSERT_EQ(renderer.fillIds.size(), c.expected);
    if (c.expected) {
      // The fill goes in at its own height, marked by the same value that Draw uses.
      EXPECT_EQ(renderer.fillIds[0].elevation, kPlanNoElevation);
    }
  }
}

// ---- Picking and the screen rectangle.

TEST_F(CadShapeTest, PicksTheOutlineAndTheVisibleTexturedFillWhereItIsDrawn) {
  struct Case {
    const char* name;
    bool closed;
    float transparency;
    bool textured;
    int slot;
    int pickKind;     // 2: the select tool's pick in the plan
    float x, z;       // the vertical pick ray
    // A hit on the outline gives 0 and a hit on the fill gives -1; -2 is the table's own mark for
    // a miss.
    int subObject;    // -2: no hit
  };
  // The right side is at x = 60 and one inch is one pixel, so x = 55 is 5 pixels away and still
  // counts as the outline, while x = 51 is 9 away and does not. That last case uses an open
  // square, since a closed one would answer with its fill instead.
  const std::vector<Case> cases = {
      {"on the outline", true, 0, true, 0, 2, 60.0f, 30.0f, 0},
      {"near the outline", true, 0, true, 0, 2, 55.0f, 30.0f, 0},
      {"beyond 8 pixels", false, 0, true, 0, 2, 51.0f, 30.0f, -2},
      {"inside the fill", true, 0, true, 0, 2, 30.0f, 30.0f, -1},
      {"a screen-point pick", true, 0, true, 0, 1, 30.0f, 30.0f, -1},
      {"another kind of pick", true, 0, true, 0, 0, 30.0f, 30.0f, -2},
      {"inside a transparent fill", true, 100, true, 0, 2, 30.0f, 30.0f, -2},
      {"inside an untextured fill", true, 0, false, 0, 2, 30.0f, 30.0f, -2},
      {"inside an open outline", false, 0, true, 0, 2, 30.0f, 30.0f, -2},
      {"an open outline by its line", false, 0, true, 0, 2, 60.0f, 30.0f, 0},
      {"outside", true, 0, true, 0, 2, 120.0f, 30.0f, -2},
      // Plan shapes are drawn (and edited) in the top-down view; the
      // perspective view does not show them.
      {"top-down view, the outline", true, 0, true, 1, 2, 60.0f, 30.0f, 0},
      {"top-down view, the fill", true, 0, true, 1, 2, 30.0f, 30.0f, -1},
      {"perspective view", true, 0, true, 2, 2, 60.0f, 30.0f, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The slot is set before the pick, since the answer depends on the kind of view.
    view.slot = c.slot;
    CadShape* shape = Square(c.closed);
    shape->SetProp(CadShape::kPropTransparency, QString::number(c.transparency));
    // The texture is removed after the set-up, so the outline is still closed and the miss can
    // only be due to the missing texture.
    if (!c.textured) shape->Material().SetTextureByName(QString());
    PickContext context;
    context.Init(Point3(c.x, 1000, c.z), Point3(c.x, -1000, c.z), PickContext::kFiltered,
                 nullptr, nullptr, nullptr, c.pickKind);
    shape->HitTest(context);
    if (c.subObject == -2) {
      EXPECT_FALSE(context.hasHit);
      // After a miss the other hit fields carry no result, so they are not looked at.
      continue;
    }
    ASSERT_TRUE(context.hasHit);
    EXPECT_EQ(context.hitObject, shape);
    EXPECT_EQ(context.hitSubObject, c.subObject);
    // A flat shape is hit from above, so the normal points straight up for the outline and for the
    // fill.
    EXPECT_FLOAT_EQ(context.hitNormal.y, 1.0f);
  }
}

TEST_F(CadShapeTest, TheScreenRectangleExistsInThePlanAndTopDownViews) {
  CadShape* shape = Square(true);
  for (int slot : {0, 1}) {
    SCOPED_TRACE(slot);
    view.slot = slot;
    ScreenRect rect;
    ASSERT_TRUE(shape->GetScreenRect(rect, 0));
    // One pixel per inch (give or take the rounding of the projection).
    EXPECT_NEAR(rect.left, 100, 1);
    EXPECT_NEAR(rect.right, 161, 1);
    EXPECT_NEAR(rect.top, 40, 1);
    EXPECT_NEAR(rect.bottom, 101, 1);
  }
  view.slot = 2;
  ScreenRect rect;
  EXPECT_FALSE(shape->GetScreenRect(rect, 0));
}

// ---- Properties.

TEST_F(CadShapeTest, TheRecordsOfAClosedShape) {
  CadShape* shape = Square(true);
  PropRecordList list;
  shape->GetProps(list);
  // Every id from 2 to 20 is there. The default list of the class has just nine of these; the
  // others describe an existing shape, such as its closed state, area and length.
  EXPECT_EQ(IdsOf(list),
            (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                  20}));
  EXPECT_EQ(list.Get(2)->value, QStringLiteral("Edit Shape"));
  EXPECT_EQ(list.Get(12)->label, QStringLiteral("1"));
  EXPECT_EQ(list.GetInt(14, -1), 1);
  // The fallback of -9 is no point kind, so a missing record would fail here.
  EXPECT_EQ(list.GetInt(17, -9), kPointLine);
  EXPECT_EQ(list.Get(17)->extra, QStringLiteral("1"));
  EXPECT_EQ(list.Get(18)->label, QStringLiteral("0"));
  // 60 * 60 = 3600 for the area and 4 * 60 = 240 for the length, formatted by the same function
  // for comparison.
  EXPECT_EQ(list.Get(19)->value, FormatValue(ValueKind::Area, 3600.0f, 1));
  EXPECT_EQ(list.Get(20)->value, FormatValue(ValueKind::Length, 240.0f, 0));

  // A list that already has its title gets none.
  PropRecordList titled;
  // The title is recognised by its kind, not by its id: 99 is enough to keep record 2 out.
  titled.Add(PropRecord(99, QStringLiteral("Mixed"), kUITitle, QString(), QString()));
  shape->GetProps(titled);
  EXPECT_EQ(titled.Find(2), -1);
}

TEST_F(CadShapeTest, AnOpenOutlineHasNoAreaAndItsOpenLength) {
  CadShape* shape = Square(false);
  PropRecordList list;
  shape->GetProps(list);
  EXPECT_EQ(list.GetInt(14, -1), 0);
  // The area record stays in the list with an empty value, so it can be read without a null check.
  EXPECT_TRUE(list.Get(19)->value.isEmpty());
  // Three sides of 60, without the closing one.
  EXPECT_EQ(list.Get(20)->value, FormatValue(ValueKind::Length, 180.0f, 0));
}

TEST_F(CadShapeTest, TransparencyAndLineStyleValues) {
  CadShape* shape = Square(true);
  shape->SetProp(CadShape::kPropTransparency, QStringLiteral("40"));
  QString text;
  shape->GetProp(CadShape::kPropTransparency, text);
  EXPECT_EQ(text, QStringLiteral("40.000000"));
  shape->SetProp(CadShape::kPropLineStyle, QStringLiteral("0,3,2,4294901760"));
  shape->GetProp(CadShape::kPropLineStyle, text);
  // The width comes back with four decimals and the rest as given. Type 0, which draws no line,
  // still keeps its width and colour.
  EXPECT_EQ(text, QStringLiteral("0,3.0000,2,4294901760"));
  EXPECT_EQ(shape->GetLineStyle().type, 0);
  // A text that is no style changes nothing.
  shape->SetProp(CadShape::kPropLineStyle, QStringLiteral("solid"));
  // The width of 3 is from the style set before, so the unreadable text was dropped as a whole.
  EXPECT_EQ(shape->GetLineStyle().width, 3.0f);
  // The material answers its own ids.
  shape->GetProp(CadShape::kPropMaterial, text);
  EXPECT_EQ(text, kBrick);
}

TEST_F(CadShapeTest, OnlyAWidthChangeOfTheLineStyleRebuilds) {
  CadShape* shape = Square(true);
  // Moved without a rebuild: the outline shows whether one happens.
  shape->GetShape()->xform = Matrix4::Translation(100, 0, 0);
  shape->SetProp(CadShape::kPropLineStyle, QStringLiteral("1,0.1,1,4294901760"));
  EXPECT_EQ(shape->GetLineStyle().colour, 0xFFFF0000u);
  // The width is still 0.1, so only the colour changed: the outline stays at 0 and has not yet
  // taken up the matrix that was written past the object.
  EXPECT_FLOAT_EQ(shape->GetShape()->outline.points[0].x, 0.0f);
  EXPECT_FLOAT_EQ(shape->GetBounds().min.x, -0.1f);

  shape->SetProp(CadShape::kPropLineStyle, QStringLiteral("1,4,1,4294901760"));
  // The new width of 4 causes the rebuild, which now applies the waiting matrix: the corner moves
  // to 100 and the bounds begin at 100 - 4 = 96.
  EXPECT_FLOAT_EQ(shape->GetShape()->outline.points[0].x, 100.0f);
  EXPECT_FLOAT_EQ(shape->GetBounds().min.x, 96.0f);
  shape->SetProp(CadShape::kPropLineStyle, QStringLiteral("1,1,1,4294901760"));
  // A smaller width shrinks the bounds again: 100 - 1 = 99, measured from the outline and not from
  // the earlier bounds.
  EXPECT_FLOAT_EQ(shape->GetBounds().min.x, 99.0f);
}

TEST_F(CadShapeTest, OpeningAShapeOfSeveralCurvesKeepsOneAndUndoBringsAllBack) {
  CadShape* shape = SquareWithHole();
  BlobList before;
  QString value;
  // Asking with a blob list also stores the curves. This has to happen before the change, because
  // the value "1" alone cannot bring back a hole.
  shape->GetProp(CadShape::kPropClosed, value, &before);
  EXPECT_EQ(value, QStringLiteral("1"));
  ASSERT_GT(before.GetSize(0), 0u);

  shape->SetProp(CadShape::kPropClosed, QStringLiteral("0"));
  // An open shape has a single curve, so opening drops the second one.
  EXPECT_EQ(shape->GetShape()->curves.size(), 1u);
  EXPECT_FALSE(shape->IsClosed());
  EXPECT_FALSE(shape->HasFlags(CadShape::kClosedFlag));

  // The same setter takes the value together with the saved block and so restores both curves,
  // their closed state and the flag.
  shape->SetProp(CadShape::kPropClosed, value, &before);
  ASSERT_EQ(shape->GetShape()->curves.size(), 2u);
  EXPECT_TRUE(shape->IsClosed());
  EXPECT_TRUE(shape->GetShape()->curves[1]->closed);
  EXPECT_TRUE(shape->HasFlags(CadShape::kClosedFlag));
  // The middle of the hole is outside the fill again, so the fill was rebuilt from both curves.
  EXPECT_FALSE(shape->GetFill()->ContainsPoint(Point3(30, 0, 30)));

  // One curve: the value alone undoes it.
  CadShape* single = Square(true);
  BlobList none;
  single->GetProp(CadShape::kPropClosed, value, &none);
  // With a single curve no block is written and the list passed in stays empty.
  EXPECT_EQ(none.Count(), 0);
}

TEST_F(CadShapeTest, TheCurveTypeChangesEveryPointAndUndoesFromItsBlob) {
  CadShape* shape = Square(true);
  BlobList before;
  QString value;
  shape->GetProp(CadShape::kPropCurveType, value, &before);
  EXPECT_EQ(value, QStringLiteral("0"));
  // The number of outline points shows whether the curve was worked out anew, since the four
  // points of the shape itself remain.
  const size_t outlineBefore = shape->GetShape()->outline.points.size();

  shape->SetProp(CadShape::kPropCurveType, QStringLiteral("1"));
  EXPECT_EQ(shape->GetShape()->GetCommonPointKind(), kPointSpline);
  // The straight sides need only their corners, while a spline is followed in short steps and so
  // gives more outline points.
  EXPECT_GT(shape->GetShape()->outline.points.size(), outlineBefore);

  // The value sets one kind for all points; the block saved above brings the points back as they
  // were, and the outline returns to its earlier count.
  shape->SetProp(CadShape::kPropCurveType, value, &before);
  EXPECT_EQ(shape->GetShape()->GetCommonPointKind(), kPointLine);
  EXPECT_EQ(shape->GetShape()->outline.points.size(), outlineBefore);
}

// ---- The design file.

TEST_F(CadShapeTest, SavesItsKeysInOrderAndLoadsThemBack) {
  PropRecordList defaults = CadShape::KindPropList(kClassCadShape);
  defaults.SetValue(11, QStringLiteral("35"));
  defaults.SetValue(12, QStringLiteral("4,1.5000,2,4278190335"));
  CadShape* shape = NewShape();
  shape->InitFromPoints(kSquare, kLineKinds, true, &defaults);
  // Moved off the origin, so that the stored matrix matters for the outline and bounds compared
  // after loading.
  shape->SetMatrix(Matrix4::Translation(12, 0, 24));

  const QStringList lines = SavedLines(*shape);
  const QStringList keys = KeysOf(lines);
  const int priority = static_cast<int>(keys.indexOf(QStringLiteral("RenderPriority")));
  ASSERT_GE(priority, 0);
  const QStringList expected = {QStringLiteral("RenderPriority"), QStringLiteral("Version"),
                                QStringLiteral("Material"),       QStringLiteral("MatSize"),
                                QStringLiteral("MatAngle"),       QStringLiteral("MatOffset"),
                                QStringLiteral("Shininess"),      QStringLiteral("EnableBump"),
                                QStringLiteral("Version"),        QStringLiteral("Transparency"),
                                QStringLiteral("LineStyle"),      QStringLiteral("Xform"),
                                QStringLiteral("NumCurves")};
  // Compares one unbroken run of keys. Version occurs twice, before the material keys and again
  // after them, so the position tells the two apart and a search by name would not.
  EXPECT_EQ(keys.mid(priority, expected.size()), expected);
  EXPECT_TRUE(lines.contains(QStringLiteral("Version=100")));
  EXPECT_TRUE(lines.contains(QStringLiteral("LineStyle=4,1.5000,2,4278190335")));

  CadShape* loaded = NewShape();
  LoadLines(*loaded, lines);
  // Saving the loaded shape again must give the same text, which also covers keys that have no
  // check of their own below.
  EXPECT_EQ(SavedLines(*loaded), lines);
  EXPECT_EQ(loaded->GetTransparency(), 35.0f);
  EXPECT_EQ(loaded->GetLineStyle().type, 4);
  EXPECT_EQ(loaded->Material().GetTextureName(), kBrick);
  EXPECT_TRUE(loaded->IsClosed());
  EXPECT_TRUE(loaded->HasFlags(CadShape::kClosedFlag));
  // Exact equality: for these points, writing the values as text and reading them back loses
  // nothing.
  EXPECT_EQ(loaded->GetShape()->outline.points, shape->GetShape()->outline.points);
  EXPECT_FLOAT_EQ(loaded->GetBounds().min.x, shape->GetBounds().min.x);
  EXPECT_EQ(loaded->GetRenderPriority(), shape->GetRenderPriority());
}

TEST_F(CadShapeTest, DamagedValuesLoadAsTheDefaults) {
  CadShape* shape = Square(true);
  QStringList lines = SavedLines(*shape);
  // Only the two values are damaged and their keys stay in place, so the lines after them are
  // still read in order.
  for (QString& line : lines) {
    if (line.startsWith(QStringLiteral("Transparency="))) line = QStringLiteral("Transparency=nan");
    if (line.startsWith(QStringLiteral("LineStyle="))) line = QStringLiteral("LineStyle=thick");
  }
  CadShape* loaded = NewShape();
  LoadLines(*loaded, lines);
  // Neither bad value reaches the shape: the transparency becomes 0 and the style the default of
  // type 1 and width 0.1. The rest of the object loads normally, as the closed outline shows.
  EXPECT_EQ(loaded->GetTransparency(), 0.0f);
  EXPECT_EQ(loaded->GetLineStyle().type, 1);
  EXPECT_FLOAT_EQ(loaded->GetLineStyle().width, 0.1f);
  EXPECT_TRUE(loaded->IsClosed());
}

}  // namespace
