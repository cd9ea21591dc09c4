// Plan symbols: pictures and symbol files, placement, mirroring, opacity,
// sizes and their undo, snapping, picking, persistence, and the symbol
// files that must not be trusted (classes that are no symbol parts, files
// that hold themselves, counts beyond the records, missing files).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "core/classes.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/datastream.h"
#include "core/filemgr.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "geometry/clipflags.h"
#include "geometry/pickcontext.h"
#include "geometry/shapedraw.h"
#include "objects/plan/cadshape.h"
#include "objects/plan/cadsymbol.h"
#include "objects/plan/cadtext.h"
#include "support/fakeapp.h"
#include "plan/fakeplanrenderer.h"
#include "plan/plansupport.h"
#include "support/savedlines.h"

namespace {

// A plan part of known extent standing in for a plan shape in the symbol
// files: a box from Min to Max under its matrix. It records the opacity it
// is drawn at and the snap queries it is asked.
class TestShape : public CadObject {
 public:
  // Shares the id of the real plan shape, so a creator registered for this class answers a
  // "[Class]=CadShape" record with a TestShape. That is why the tests may cast such a part to
  // TestShape.
  static constexpr int kClassId = kClassCadShape;
  TestShape(int id, uint32_t serial) : CadObject(id, serial) {}
  int GetClassId() const override { return kClassId; }
  // Reads the box after the base class has read its own lines. A missing corner becomes the
  // origin, and the closing Rebuild makes the bounds fit the new corners.
  void Load(PersistStream& stream) override {
    CadObject::Load(stream);
    stream.ReadPoint3("Min", low, Point3());
    stream.ReadPoint3("Max", high, Point3());
    Rebuild();
  }
  void Save(PersistStream& stream) override {
    CadObject::Save(stream);
    stream.WritePoint3("Min", low);
    stream.WritePoint3("Max", high);
  }
  Matrix4 GetMatrix() const override { return matrix; }
  // A symbol places its parts through this call. The bounds are worked out again at once, because
  // the symbol's own bounds and natural size are checked against the extents of its parts.
  void SetMatrix(const Matrix4& m) override {
    matrix = m;
    Rebuild();
  }
  void Rebuild() override {
    BoundingBox box;
    // Takes four corners and not just Min and Max, since a turn can bring those two into line. A
    // 10 by 10 box turned by 45 degrees has both on one axis, so the two alone would give a box
    // without width.
    for (const Point3& p : {low, Point3(low.x, 0, high.z), high, Point3(high.x, 0, low.z)}) {
      box.Extend(TransformCoord(p, matrix));
    }
    SetBounds(box);
  }
  // Keeps one entry per call, so a test can check both how often the part was drawn and the
  // opacity that reached it through the symbols around it.
  void DrawPlan(RenderContext&, float, float opacity) override { drawn.push_back(opacity); }
  void CollectSnapPoints(SnapQuery&) override { ++snapQueries; }

  Point3 low;
  Point3 high;
  Matrix4 matrix;
  std::vector<float> drawn;
  int snapQueries = 0;
};

using CreatorTestShape = ClassCreator<TestShape>;

// A tool that the registry can make, so that refusing one from a symbol
// file is the symbol's own doing.
class TestTool : public Control {
 public:
  static constexpr int kClassId = kClassAddCadSymbolTool;
  // Counts instances at construction, so even a tool that is made and dropped again leaves a
  // trace.
  TestTool(int id, uint32_t serial) : Control(id, serial) { ++made; }
  int GetClassId() const override { return kClassId; }
  // The count is static and outlives a single test, so a test compares it with the value it read
  // at its start and not with zero.
  static inline int made = 0;
};
using CreatorTestTool = ClassCreator<TestTool>;

// The main view: its camera slot and an orthographic look at the plan.
class FakeMainView : public MainViewSource {
 public:
  FakeMainView() {
    // A viewport of 1000 by 1000 pixels over 4000 by 4000 plan units makes one pixel four units
    // wide. A 64 wide symbol thus covers about 16 pixels.
    projection_.viewport = ScreenRect(0, 0, 1000, 1000);
    OrthoMatrixLH(projection_.projection, 4000.0f, 4000.0f, -1000.0f, 1000.0f);
    // The product has to follow OrthoMatrixLH, which fills in the projection; taken earlier it
    // would hold the projection from before that call.
    projection_.viewProjection = projection_.view * projection_.projection;
    previous_ = SetMainView(this);
  }
  // Puts back the view that was current at construction, so nested or later tests do not keep a
  // pointer to this one.
  ~FakeMainView() override { SetMainView(previous_); }
  int ActiveCameraSlot() const override { return slot; }
  const ProjectionContext& Projection() const override { return projection_; }
  // Which camera is active; tests change it between checks. Slots 0 and 1 behave as plan cameras,
  // slot 2 as the perspective one.
  int slot = 0;

 private:
  ProjectionContext projection_;
  MainViewSource* previous_ = nullptr;
};


// Takes the place of the current outline snapper for as long as it lives and keeps a copy of each
// outline offered to it. Nothing is snapped; tests read the list and clear it themselves between
// cases.
class RecordingSnapper : public OutlineSnapper {
 public:
  RecordingSnapper() { previous_ = SetOutlineSnapper(this); }
  ~RecordingSnapper() override { SetOutlineSnapper(previous_); }
  void OfferPolyline(SnapQuery&, const Polyline& polyline) override { offered.push_back(polyline); }
  std::vector<Polyline> offered;

 private:
  OutlineSnapper* previous_ = nullptr;
};

SnapQuery& AnyQuery() {
  static char storage[8];
  return *reinterpret_cast<SnapQuery*>(storage);
}

// One "[Class]=CadShape" record of a box from (x0, 0, z0) to (x1, 0, z1).
QStringList ShapeRecord(float x0, float z0, float x1, float z1) {
  // The height is fixed at 0, so ShapeRecord(0, 0, 100, 50) gives "Min=0,0,0" and "Max=100,0,50".
  // The "[Class]" line has to come first, as it starts the record and names the class to make.
  return {QStringLiteral("[Class]=CadShape"), QStringLiteral("Min=%1,0,%2").arg(x0).arg(z0),
          QStringLiteral("Max=%1,0,%2").arg(x1).arg(z1)};
}

// The record of a symbol nested in a symbol file. Its size is left at zero, so the nested symbol
// takes its size from its own drawing. The transparency is in percent: 50 is written as
// "Transp=50".
QStringList SymbolRecord(const QString& path, float transparency = 0.0f) {
  return {QStringLiteral("[Class]=CadSymbol"),
          QStringLiteral("Path=") + path,
          QStringLiteral("Pos=0.000000,0.000000,0.000000"),
          QStringLiteral("Size=0.000000,0.000000"),
          QStringLiteral("Angle=0.000000"),
          QStringLiteral("Aspect=1"),
          QStringLiteral("Transp=%1").arg(transparency),
          QStringLiteral("Mirror=0")};
}

// Gives each test a registry, a control table and a file manager of its own and makes the table
// and the file manager current. Symbols are made by the table, load pictures through the fake
// renderer and read symbol files from the fake program folder. What was current before is put back
// at the end.
class CadSymbolTest : public testing::Test {
 protected:
  CadSymbolTest() : table_(registry_) {
    // No more than these three classes can be made here. A record of another class has no creator
    // in this registry, which the test of refused classes relies on.
    ControlCreator* creators[] = {GetCreatorCadSymbol(), &shapeCreator_, &toolCreator_};
    RegisterAllCreators(registry_, creators);
    previousTable_ = ControlTable::SetCurrent(&table_);
    previousFiles_ = SetSuperFileMgr(&files_);
    // A square picture by default: a symbol that is given no size comes in 120 by 120. Tests that
    // need other proportions set these before they call SetSymbol.
    renderer.pictureWidth = 64;
    renderer.pictureHeight = 64;
  }
  ~CadSymbolTest() override {
    // The controls go first, while this table and this file manager are still the current ones;
    // after that the earlier ones come back in reverse order.
    table_.DestroyAll();
    SetSuperFileMgr(previousFiles_);
    ControlTable::SetCurrent(previousTable_);
  }

  // Writes a symbol file (UTF-16 with its byte-order mark, CR LF) under
  // the program folder; the stored path is "data\..." with backslashes.
  void WriteSymbolFile(const QString& storedPath, const QStringList& lines) {
    QString real = app.programFolder + storedPath;
    // The stored path uses backslashes, the disk path needs forward slashes. The program folder is
    // joined without a separator, so it has to end in one.
    real.replace(u'\\', u'/');
    QDir().mkpath(QFileInfo(real).absolutePath());
    QFile file(real);
    // A failed ASSERT leaves this helper and not the test that called it, so the test would go on
    // without the file.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    QByteArray bytes("\xFF\xFE", 2);
    // The text is UTF-16 and so takes two bytes per unit, hence size times two. utf16() gives the
    // units in the machine's own byte order, which fits the FF FE mark on a little-endian machine.
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    file.write(bytes);
  }

  // Joins the records under a "Count=" line. A negative count writes the true number of records;
  // another value is written as it is, so two records with count 5 give "Count=5" followed by just
  // two records.
  void WriteShapesFile(const QString& storedPath, const std::vector<QStringList>& records,
                       int count = -1) {
    QStringList lines{QStringLiteral("Count=%1").arg(count < 0 ? records.size() : count)};
    for (const QStringList& record : records) lines += record;
    WriteSymbolFile(storedPath, lines);
  }

  // The table owns the symbol and destroys it in the fixture's destructor, so tests do not delete
  // it. The cast holds because the class id asks for a CadSymbol.
  CadSymbol* NewSymbol() { return static_cast<CadSymbol*>(table_.CreateControl(kClassCadSymbol)); }

  // A list of the parts as they stand at this moment. The pointers belong to the symbol, so fetch
  // a new list after its drawing has been replaced.
  static std::vector<Object*> ContentsOf(const CadSymbol& symbol) {
    std::vector<Object*> list;
    symbol.GetContents(list);
    return list;
  }

  // Finds part anywhere in a log line, among the lines gathered since the log was last cleared. A
  // test that expects a message to be absent, or to come from one case of several, has to clear
  // the log first.
  bool Logged(const QString& part) const {
    for (const QString& line : app.logLines) {
      if (line.contains(part)) return true;
    }
    return false;
  }

  FakeApp app;
  FakePlanRenderer renderer;

 private:
  // The creators are declared ahead of the registry and the registry ahead of the table. Members
  // are destroyed in reverse order, so each outlives what was built on it.
  CreatorTestShape shapeCreator_;
  CreatorTestTool toolCreator_;
  CreatorRegistry registry_;
  ControlTable table_;
  SuperFileMgr files_;
  ControlTable* previousTable_ = nullptr;
  SuperFileMgr* previousFiles_ = nullptr;

 protected:
  ControlTable& table() { return table_; }
};

constexpr float kTolerance = 0.001f;

// ---- Pictures and placement.

TEST_F(CadSymbolTest, PictureSymbolPlacesItsRectangle) {
  renderer.pictureWidth = 64;
  renderer.pictureHeight = 32;
  CadSymbol* symbol = NewSymbol();
  // After the path come the position, the size, the angle, the transparency, whether proportions
  // are kept and whether to reload by force. The result says whether a drawing was loaded. A size
  // of (0, 0) asks for the default size.
  EXPECT_TRUE(symbol->SetSymbol(QStringLiteral("data\\symbol\\test\\pic.tga"), Point3(100, 0, 50),
                                Point2(0, 0), 0.0f, 0.0f, true, false));
  ASSERT_TRUE(symbol->HasPicture());
  EXPECT_EQ(renderer.loadedPictures.back(), QStringLiteral("data\\symbol\\test\\pic.tga"));
  EXPECT_EQ(symbol->GetNaturalSize(), Point2(64, 32));
  // A new picture comes in 120 wide, its length by its proportions.
  EXPECT_NEAR(symbol->GetSize().x, 120.0f, kTolerance);
  EXPECT_NEAR(symbol->GetSize().y, 60.0f, kTolerance);
  const BoundingBox bounds = symbol->GetBounds();
  // The rectangle is centred on its position: 120 wide about x 100 gives 40 to 160, and 60 long
  // about z 50 gives 20 to 80.
  EXPECT_NEAR(bounds.min.x, 40.0f, kTolerance);
  EXPECT_NEAR(bounds.max.x, 160.0f, kTolerance);
  EXPECT_NEAR(bounds.min.z, 20.0f, kTolerance);
  EXPECT_NEAR(bounds.max.z, 80.0f, kTolerance);
  EXPECT_EQ(symbol->GetFootprint().Count(), 4);
  EXPECT_TRUE(symbol->GetFootprint().closed);

  // The same path again does not reload; a forced reload does.
  const size_t loads = renderer.loadedPictures.size();
  // The path differs from the loaded one in letter case alone, and this counts as the same path:
  // the call returns false and the renderer is not asked for a picture.
  EXPECT_FALSE(symbol->SetSymbol(QStringLiteral("DATA\\Symbol\\test\\PIC.tga"), Point3(), Point2(),
                                 0, 0, true, false));
  EXPECT_EQ(renderer.loadedPictures.size(), loads);
  EXPECT_TRUE(symbol->SetSymbol(QStringLiteral("data\\symbol\\test\\pic.tga"), Point3(), Point2(),
                                0, 0, true, true));
  EXPECT_EQ(renderer.loadedPictures.size(), loads + 1);
}

// The angle handed to SetPlacement is stored with its sign turned: 90 becomes -90 degrees, or
// about -1.5708 radians. The size goes into the x and z scale, while the vertical scale stays 1.
TEST_F(CadSymbolTest, PlacementTurnsTheSymbolByMinusTheAngle) {
  CadSymbol* symbol = NewSymbol();
  symbol->SetSymbol(QStringLiteral("data\\p.tga"), Point3(), Point2(64, 64), 0, 0, false, false);
  symbol->SetPlacement(Point3(10, 0, 20), Point2(200, 100), 90.0f);
  EXPECT_NEAR(symbol->GetAngleDegrees(), -90.0f, kTolerance);
  EXPECT_NEAR(symbol->GetAngle(), -90.0f * 0.017453292f, 1e-5f);
  Point3 centre;
  symbol->GetCenter(centre);
  EXPECT_EQ(centre, Point3(10, 0, 20));
  Point3 scale;
  symbol->GetScale(scale);
  EXPECT_EQ(scale, Point3(200, 1, 100));
  // Turned a quarter: the 200 wide picture lies along z.
  const Point3 size = symbol->GetBounds().Size();
  EXPECT_NEAR(size.x, 100.0f, kTolerance);
  EXPECT_NEAR(size.z, 200.0f, kTolerance);
  EXPECT_EQ(symbol->GetMatrix().GetTranslation(), Point3(10, 0, 20));
}

TEST_F(CadSymbolTest, PaddedPictureUsesItsOwnPartOfTheTexture) {
  class PaddedPicture : public PlanPicture {
   public:
    int TextureWidth() const override { return 128; }
    int TextureHeight() const override { return 64; }
    int PictureWidth() const override { return 96; }
    int PictureHeight() const override { return 48; }
    bool IsPadded() const override { return true; }
    bool HasAlpha() const override { return true; }
  };
  class PaddingRenderer : public FakePlanRenderer {
   public:
    // This renderer is made after the fixture's own and takes over from it, which lastOptions
    // shows: the symbol's load arrives here.
    std::shared_ptr<PlanPicture> LoadPicture(const QString&, int options) override {
      lastOptions = options;
      return std::make_shared<PaddedPicture>();
    }
    int lastOptions = 0;
  } padding;
  CadSymbol* symbol = NewSymbol();
  symbol->SetSymbol(QStringLiteral("data\\p.tga"), Point3(), Point2(), 0, 0, true, false);
  EXPECT_EQ(padding.lastOptions, 9);
  EXPECT_EQ(symbol->GetNaturalSize(), Point2(96, 48));
  const PlanQuad& quad = symbol->GetQuad();
  // Corner 0 has the smallest u and the largest v, corner 1 the smallest v and corner 2 the
  // largest u, so three corners are enough to check all four edges.
  EXPECT_NEAR(quad.uv[0].x, 0.125f, 1e-6f);
  EXPECT_NEAR(quad.uv[2].x, 0.875f, 1e-6f);
  EXPECT_NEAR(quad.uv[1].y, 0.125f, 1e-6f);
  EXPECT_NEAR(quad.uv[0].y, 0.875f, 1e-6f);
}

// The turn of the quad's first triangle about the vertical axis.
float Facing(const PlanQuad& quad) {
  const Point3 a = quad.position[1] - quad.position[0];
  const Point3 b = quad.position[2] - quad.position[0];
  // The vertical part of the cross product of two edges. Just its sign matters: corners (-1, -1),
  // (-1, 1), (1, 1) in x and z give 2 * 2 - 0 * 2 = 4, and with the last two swapped 2 * 0 - 2 * 2
  // = -4.
  return a.z * b.x - a.x * b.z;
}

// Flipping the corners in z alone would reverse the winding and turn the picture face down. The
// test compares a mirrored symbol with a plain one to see that the winding holds while the image
// is reversed.
TEST_F(CadSymbolTest, MirroredPictureKeepsFacingUpAndShowsInMirrorImage) {
  CadSymbol* plain = NewSymbol();
  plain->SetSymbol(QStringLiteral("data\\p.tga"), Point3(), Point2(64, 64), 0, 0, true, false);
  CadSymbol* mirrored = NewSymbol();
  mirrored->SetSymbol(QStringLiteral("data\\p.tga"), Point3(), Point2(64, 64), 0, 0, true, false);
  // The flip ends up in the mirror flag and not in a negative size: the size is still 64 by 64 at
  // the end of the test.
  mirrored->BakeTransform(Matrix4::Scaling(1, 1, -1));
  EXPECT_TRUE(mirrored->IsMirrored());
  EXPECT_TRUE(mirrored->GetMatrix().IsMirrored());

  // The corners trade places, so the triangles keep their facing.
  EXPECT_GT(Facing(plain->GetQuad()) * Facing(mirrored->GetQuad()), 0.0f);
  // The picture's top row (v at its smallest) lies at +z unmirrored and at
  // -z mirrored.
  for (int i = 0; i < 4; ++i) {
    const PlanQuad& a = plain->GetQuad();
    const PlanQuad& b = mirrored->GetQuad();
    // Both symbols stand at the origin, so the sign of z tells on which side a corner lies. The
    // picture is not padded, so its top row has v at exactly 0 and the comparison needs no
    // tolerance.
    EXPECT_EQ(a.uv[i].y == 0.0f, a.position[i].z > 0.0f) << i;
    EXPECT_EQ(b.uv[i].y == 0.0f, b.position[i].z < 0.0f) << i;
  }
  // Its matrix splits back into the same mirrored symbol.
  mirrored->SetMatrix(mirrored->GetMatrix());
  EXPECT_TRUE(mirrored->IsMirrored());
  EXPECT_NEAR(mirrored->GetSize().x, 64.0f, kTolerance);
  EXPECT_NEAR(mirrored->GetSize().y, 64.0f, kTolerance);
}

// Move, Rotate and Scale work from the start values they are handed, not from where the last call
// left the symbol. The expected values below therefore follow from the arguments of each call.
TEST_F(CadSymbolTest, MoveRotateAndScale) {
  CadSymbol* symbol = NewSymbol();
  symbol->SetSymbol(QStringLiteral("data\\p.tga"), Point3(100, 0, 0), Point2(64, 64), 0, 0, false,
                    false);
  // The last point is the way to go: (100, 0, 0) plus (10, 7, 20) gives (110, 0, 20). The heights
  // 5 and 7 are dropped, so the symbol stays on the plan at y 0.
  symbol->Move(symbol->GetMatrix(), Point3(100, 5, 0), Point3(10, 7, 20), false, false);
  EXPECT_EQ(symbol->GetPosition(), Point3(110, 0, 20));

  // A quarter turn about the origin: the angle is the start angle less the
  // turn, wrapped.
  symbol->Rotate(symbol->GetMatrix(), Point3(), Point3(100, 0, 0), 0.0f, 1.5707964f);
  // A start angle of 0 less a quarter turn is -90, which is wrapped to 270.
  EXPECT_NEAR(symbol->GetAngleDegrees(), 270.0f, 0.01f);
  EXPECT_NEAR(symbol->GetPosition().x, 0.0f, 0.01f);
  // The start position (100, 0, 0) is turned about the origin, so the symbol ends 100 away along
  // z. Taking the absolute value leaves open to which side.
  EXPECT_NEAR(std::fabs(symbol->GetPosition().z), 100.0f, 0.01f);

  // The last point holds the growth, added to 1 to give the factor: 1 in x doubles and 0.5 in z
  // makes one and a half. The position goes from (10, 10) to (20, 15) in x and z, and the size
  // from 64 by 64 to 128 by 96.
  symbol->Scale(symbol->GetMatrix(), Point3(), Point3(10, 0, 10), Point3(64, 1, 64),
                Point3(1, 0, 0.5f));
  EXPECT_EQ(symbol->GetPosition(), Point3(20, 0, 15));
  EXPECT_NEAR(symbol->GetSize().x, 128.0f, kTolerance);
  EXPECT_NEAR(symbol->GetSize().y, 96.0f, kTolerance);

  // The matrix splits back into the same placement.
  const Matrix4 before = symbol->GetMatrix();
  symbol->SetMatrix(before);
  EXPECT_TRUE(symbol->GetMatrix().NearlyEquals(before, 0.001f));
  // Proportions were turned off in SetSymbol, which is what lets the square picture become 128 by
  // 96. Splitting the matrix must not turn them on again.
  EXPECT_FALSE(symbol->KeepsProportions());
}

// ---- Drawing.

TEST_F(CadSymbolTest, TransparencyMultipliesDownIntoNestedSymbols) {
  WriteShapesFile(QStringLiteral("data\\symbol\\test\\outer.sym"),
                  {ShapeRecord(0, 0, 100, 50),
                   SymbolRecord(QStringLiteral("data\\symbol\\test\\pic.tga"), 50.0f)});
  CadSymbol* symbol = NewSymbol();
  symbol->SetSymbol(QStringLiteral("data\\symbol\\test\\outer.sym"), Point3(), Point2(), 0, 50.0f,
                    true, false);
  const std::vector<Object*> contents = ContentsOf(*symbol);
  // The contents come in the order of the records, so the shape is first and the nested symbol
  // second. The casts below depend on this and on the class checks that follow.
  ASSERT_EQ(contents.size(), 2u);
  ASSERT_TRUE(contents[0]->IsKindOf(kClassCadShape));
  ASSERT_TRUE(contents[1]->IsKindOf(kClassCadSymbol));

  symbol->DrawModel(FakeRenderContext());
  auto* shape = static_cast<TestShape*>(contents[0]);
  ASSERT_EQ(shape->drawn.size(), 1u);
  // A transparency of 50 percent leaves an opacity of 0.5 for the outer symbol's own shape. The
  // nested symbol has 50 percent too, so its picture is drawn at 0.5 * 0.5 = 0.25.
  EXPECT_NEAR(shape->drawn[0], 0.5f, 1e-6f);
  ASSERT_EQ(renderer.pictures.size(), 1u);
  EXPECT_NEAR(renderer.pictures[0].opacity, 0.25f, 1e-6f);
  EXPECT_EQ(renderer.pictures[0].elevation, kPlanNoElevation);

  // At a given elevation the picture is lifted from its own height.
  renderer.Clear();
  symbol->DrawPlan(FakeRenderContext(), 30.0f, 1.0f);
  ASSERT_EQ(renderer.pictures.size(), 1u);
  EXPECT_NEAR(renderer.pictures[0].lift, 30.0f, kTolerance);

  // Outside the view nothing is drawn.
  renderer.Clear();
  renderer.visible = false;
  symbol->DrawModel(FakeRenderContext());
  EXPECT_TRUE(renderer.pictures.empty());
}

// The limit is at 30 percent: a symbol at 29 is still drawn for picking, and one at exactly 30 is
// left out, so clicks reach what lies under it.
TEST_F(CadSymbolTest, MostlyTransparentSymbolStaysOutOfTheIdBuffer) {
  IdBuffer& ids = *reinterpret_cast<IdBuffer*>(&FakeRenderContext());
  for (float transparency : {0.0f, 29.0f, 30.0f, 80.0f}) {
    renderer.Clear();
    CadSymbol* symbol = NewSymbol();
    symbol->SetSymbol(QStringLiteral("data\\p.tga"), Point3(), Point2(), 0, transparency, true,
                      false);
    symbol->DrawIds(ids);
    EXPECT_EQ(renderer.pictureIds.size(), transparency < 30.0f ? 1u : 0u) << transparency;
  }
}

// ---- Part placements set from outside.

TEST_F(CadSymbolTest, PartPlacementsApplyAtTheNextRebuild) {
  // Two parts from x 0 to 100; the contents are centred on the symbol's
  // origin (moved by -50 in x).
  WriteShapesFile(QStringLiteral("data\\symbol\\test\\two.sym"),
                  {ShapeRecord(0, 0, 20, 10), ShapeRecord(80, 0, 100, 10)});
  CadSymbol* symbol = NewSymbol();
  // The contents are exactly as large as their natural size, 100 by 10, so the symbol's matrix
  // does not scale and the numbers below are plain shifts.
  ASSERT_TRUE(symbol->SetSymbol(QStringLiteral("data\\symbol\\test\\two.sym"),
                                Point3(500, 0, 0), Point2(), 0, 0, true, false));
  ASSERT_EQ(symbol->GetPartCount(), 2);
  auto* first = static_cast<TestShape*>(symbol->GetPart(0));
  auto* second = static_cast<TestShape*>(symbol->GetPart(1));
  const Matrix4 secondBefore = second->matrix;
  // The placement the symbol worked out at loading, relative to the symbol. It brings the middle
  // of the contents to the origin.
  const Matrix4 loaded = symbol->GetPartMatrices()[0];

  // Set without a rebuild: the parts stay where they are, and the bounds
  // are worked out again from them.
  symbol->SetPartMatrix(0, Matrix4());
  EXPECT_EQ(symbol->GetPartMatrices()[0], Matrix4());
  // The part's placement is applied first and the symbol's matrix after it; the other order would
  // scale and turn about the wrong point. The old placement still counts here, so part 0 starts at
  // 0 - 50 + 500 = 450.
  EXPECT_EQ(first->matrix, loaded * symbol->GetMatrix());
  EXPECT_NEAR(symbol->GetBounds().min.x, 450.0f, kTolerance);

  // The rebuild puts part 0 at the symbol's own matrix; part 1 stays.
  symbol->Rebuild();
  EXPECT_EQ(first->matrix, symbol->GetMatrix());
  EXPECT_EQ(second->matrix, secondBefore);
  // Without its shift of -50, part 0 now covers x from 500 to 520. Part 1 still has its own and
  // covers 80 - 50 + 500 = 530 to 550, so the smallest x is 500.
  EXPECT_NEAR(symbol->GetBounds().min.x, 500.0f, kTolerance);

  // An index outside the parts changes nothing.
  const std::vector<Matrix4> placements = symbol->GetPartMatrices();
  // Just below, just above and far beyond the valid range of 0 to 1.
  for (int index : {-1, 2, 1000}) symbol->SetPartMatrix(index, Matrix4::Translation(1, 2, 3));
  EXPECT_EQ(symbol->GetPartMatrices(), placements);
  EXPECT_EQ(symbol->GetPart(2), nullptr);
  EXPECT_EQ(symbol->GetPart(-1), nullptr);
}

// ---- Sizes and properties.

TEST_F(CadSymbolTest, ChangingTheBaseNameResetsTheSize) {
  // The extent of this one shape, 100 by 50, is what the second case expects as the new size.
  WriteShapesFile(QStringLiteral("data\\symbol\\test\\plan.sym"), {ShapeRecord(0, 0, 100, 50)});
  struct Case {
    const char16_t* from;
    const char16_t* to;
    Point2 expected;
  };
  const Case cases[] = {
      // Another picture: 120 x 120 (square picture).
      {u"data\\symbol\\a\\one.tga", u"data\\symbol\\a\\two.tga", Point2(120, 120)},
      // A symbol file: the extent of its contents.
      {u"data\\symbol\\a\\one.tga", u"data\\symbol\\test\\plan.sym", Point2(100, 50)},
      // Only the folder changes: the size stays.
      {u"data\\symbol\\a\\one.tga", u"data\\symbol\\b\\ONE.tga", Point2(300, 300)},
  };
  for (const Case& c : cases) {
    CadSymbol* symbol = NewSymbol();
    // An explicit size of 300 by 300, unlike either default, so that a reset can be told from a
    // size that was kept.
    symbol->SetSymbol(QString::fromUtf16(c.from), Point3(), Point2(300, 300), 0, 0, true, false);
    ASSERT_NEAR(symbol->GetSize().x, 300.0f, kTolerance);
    // The new name is compared with the old one without its folder and without regard to case:
    // "two.tga" differs from "one.tga" and resets the size, while "ONE.tga" in another folder
    // keeps 300 by 300.
    symbol->SetProp(CadSymbol::kPropSymbol, QString::fromUtf16(c.to));
    const std::string to = QString::fromUtf16(c.to).toStdString();
    EXPECT_NEAR(symbol->GetSize().x, c.expected.x, kTolerance) << to;
    EXPECT_NEAR(symbol->GetSize().y, c.expected.y, kTolerance) << to;
  }
}

// Both sides are held between 1 and 6000. Values outside are brought to the nearer limit and not
// refused: 0.2 and -5 become 1, 10000 and 6001 become 6000.
TEST_F(CadSymbolTest, WidthAndLengthStayWithinTheirLimits) {
  struct Case {
    int id;
    const char* text;
    float width;
    float length;
  };
  const Case cases[] = {
      {CadSymbol::kPropWidth, "0.2", 1.0f, 64.0f},
      {CadSymbol::kPropWidth, "10000", 6000.0f, 64.0f},
      {CadSymbol::kPropLength, "-5", 64.0f, 1.0f},
      {CadSymbol::kPropLength, "6001", 64.0f, 6000.0f},
  };
  for (const Case& c : cases) {
    CadSymbol* symbol = NewSymbol();
    // Proportions are off, so the side that is not being set has to stay at 64. With them on, each
    // change would move the other side as well.
    symbol->SetSymbol(QStringLiteral("data\\p.tga"), Point3(), Point2(64, 64), 0, 0, false, false);
    symbol->SetProp(c.id, QString::fromLatin1(c.text));
    EXPECT_NEAR(symbol->GetSize().x, c.width, kTolerance) << c.text;
    EXPECT_NEAR(symbol->GetSize().y, c.length, kTolerance) << c.text;
  }
}

// The picture is twice as wide as long. While proportions are kept, setting either side works out
// the other: width 200 gives length 100, and length 50 gives width 100.
TEST_F(CadSymbolTest, ScaleEvenlyFollowsTheDrawingsProportions) {
  renderer.pictureWidth = 64;
  renderer.pictureHeight = 32;
  CadSymbol* symbol = NewSymbol();
  symbol->SetSymbol(QStringLiteral("data\\p.tga"), Point3(), Point2(), 0, 0, true, false);
  symbol->SetProp(CadSymbol::kPropWidth, QStringLiteral("200"));
  EXPECT_NEAR(symbol->GetSize().y, 100.0f, kTolerance);
  symbol->SetProp(CadSymbol::kPropLength, QStringLiteral("50"));
  EXPECT_NEAR(symbol->GetSize().x, 100.0f, kTolerance);

  // Without it the two are free.
  symbol->SetProp(CadSymbol::kPropAspect, QStringLiteral("0"));
  symbol->SetProp(CadSymbol::kPropWidth, QStringLiteral("300"));
  EXPECT_NEAR(symbol->GetSize().x, 300.0f, kTolerance);
  EXPECT_NEAR(symbol->GetSize().y, 50.0f, kTolerance);
  // Turning it on again brings the length back to the proportions.
  symbol->SetProp(CadSymbol::kPropAspect, QStringLiteral("1"));
  // The width leads when proportions come back on: 300 * 32 / 64 = 150. The length of 50 that was
  // set before is given up.
  EXPECT_NEAR(symbol->GetSize().y, 150.0f, kTolerance);
}

// Turning proportions on rewrites the length, so the old flag alone cannot undo it: turning them
// off leaves the size as it is. GetProp therefore saves the size in a blob along with the text.
TEST_F(CadSymbolTest, UndoingASizeChangeRestoresBothValues) {
  CadSymbol* symbol = NewSymbol();
  symbol->SetSymbol(QStringLiteral("data\\p.tga"), Point3(), Point2(200, 80), 0, 0, false, false);
  QString old;
  BlobList blobs;
  symbol->GetProp(CadSymbol::kPropAspect, old, &blobs);
  EXPECT_EQ(old, QStringLiteral("0"));
  // Without the saved size the last two checks would have nothing to restore, so the test stops
  // here if it is missing.
  ASSERT_EQ(blobs.GetSize(0), 8u);

  // Turning proportions on changes the length too.
  symbol->SetProp(CadSymbol::kPropAspect, QStringLiteral("1"));
  // The picture is square, so keeping its proportions at width 200 makes the length 200 in place
  // of 80.
  EXPECT_NEAR(symbol->GetSize().y, 200.0f, kTolerance);
  // The undo hands the saved size back with the old value.
  symbol->SetProp(CadSymbol::kPropAspect, old, &blobs);
  EXPECT_FALSE(symbol->KeepsProportions());
  EXPECT_NEAR(symbol->GetSize().x, 200.0f, kTolerance);
  EXPECT_NEAR(symbol->GetSize().y, 80.0f, kTolerance);

  // Values without size say nothing of it.
  BlobList none;
  QString text;
  symbol->GetProp(CadSymbol::kPropTransparency, text, &none);
  EXPECT_EQ(none.Count(), 0);
}

// Checks the list that a symbol gives of its properties and the defaults of the class. The order
// of the ids is part of the check, so adding or moving a property means changing the list here.
TEST_F(CadSymbolTest, PropertyRecords) {
  CadSymbol* symbol = NewSymbol();
  symbol->SetSymbol(QStringLiteral("data\\p.tga"), Point3(), Point2(64, 64), 45, 20, true, false);
  PropRecordList list;
  symbol->GetProps(list);
  std::vector<int> ids;
  for (const PropRecord& record : list.Records()) ids.push_back(record.id);
  EXPECT_EQ(ids, (std::vector<int>{2, 3, 4, 7, 8, 5, 9, 6, 10}));
  EXPECT_EQ(list.Get(4)->value, QStringLiteral("data\\p.tga"));
  EXPECT_EQ(list.Get(4)->type, kUISymbol);
  // The angle reads 45 here, with the sign it had when it was handed to SetSymbol.
  EXPECT_EQ(list.GetFloat(5, 0), 45.0f);
  EXPECT_EQ(list.GetFloat(9, 0), 20.0f);
  EXPECT_TRUE(list.GetBool(6, false));

  const PropRecordList& defaults = CadSymbol::ClassPropList();
  EXPECT_EQ(defaults.GetString(4, QString()),
            QStringLiteral("data\\symbol\\other\\North Indicator2.sym"));
  EXPECT_TRUE(defaults.GetBool(6, false));
  // The limit of 80 belongs to the property's options. Loading does not apply it: a stored
  // transparency of 95 comes back as 95, as a later test checks.
  EXPECT_EQ(defaults.Get(9)->ParseFloatOptions().maximum, 80.0f);
}

// ---- Snapping and picking.

TEST_F(CadSymbolTest, OnlyAnOpaquePictureOffersItsRectangle) {
  StubObjectScene scene;
  RecordingSnapper snapper;
  struct Case {
    bool alpha;
    Point3 cursor;
    size_t offered;
  };
  const Case cases[] = {
      {false, Point3(0, 0, 0), 1},     // on the symbol
      {false, Point3(40, 0, 0), 1},    // within a quarter of its size
      {false, Point3(60, 0, 0), 0},    // beyond it
      {true, Point3(0, 0, 0), 0},      // a picture with alpha
  };
  for (const Case& c : cases) {
    // Set ahead of SetSymbol, which is what loads the picture.
    renderer.pictureAlpha = c.alpha;
    snapper.offered.clear();
    scene.cursor = c.cursor;
    CadSymbol* symbol = NewSymbol();
    symbol->SetSymbol(QStringLiteral("data\\p.tga"), Point3(), Point2(64, 64), 0, 0, true, false);
    symbol->CollectSnapPoints(AnyQuery());
    // Stops before offered[0] is read from an empty list when a count is wrong.
    ASSERT_EQ(snapper.offered.size(), c.offered) << c.cursor.x;
    if (c.offered) {
      const Polyline& rectangle = snapper.offered[0];
      EXPECT_TRUE(rectangle.closed);
      ASSERT_EQ(rectangle.Count(), 4);
      // An outline carries one attribute per point, so the two lists have to be of equal length.
      // The points follow the order of the quad's corners.
      ASSERT_EQ(rectangle.attributes.size(), 4u);
      for (int i = 0; i < 4; ++i) EXPECT_EQ(rectangle.points[i], symbol->GetQuad().position[i]);
    }
  }
}

// A symbol made of parts passes the query on to them and offers no rectangle of its own. The part
// must be asked once, since a second pass would offer its points twice.
TEST_F(CadSymbolTest, ContentsOfferTheirOwnSnapPoints) {
  StubObjectScene scene;
  RecordingSnapper snapper;
  WriteShapesFile(QStringLiteral("data\\symbol\\test\\plan.sym"), {ShapeRecord(0, 0, 100, 50)});
  CadSymbol* symbol = NewSymbol();
  symbol->SetSymbol(QStringLiteral("data\\symbol\\test\\plan.sym"), Point3(), Point2(), 0, 0, true,
                    false);
  symbol->CollectSnapPoints(AnyQuery());
  ASSERT_EQ(symbol->GetContentCount(), 1);
  EXPECT_EQ(static_cast<TestShape*>(ContentsOf(*symbol)[0])->snapQueries, 1);
  EXPECT_TRUE(snapper.offered.empty());
}

// Flat symbols can be hit in slots 0 and 1 but not in slot 2, and the screen rectangle follows the
// same rule. Each check uses a new PickContext, as a hit left from an earlier one would hide a
// miss.
TEST_F(CadSymbolTest, PickedAndFramedInThePlanCamerasNotInPerspective) {
  FakeMainView view;
  CadSymbol* symbol = NewSymbol();
  symbol->SetSymbol(QStringLiteral("data\\p.tga"), Point3(), Point2(64, 64), 0, 0, true, false);
  struct Case {
    int slot;
    bool picked;
    bool screenRect;
  };
  const Case cases[] = {{0, true, true}, {1, true, true}, {2, false, false}};
  for (const Case& c : cases) {
    view.slot = c.slot;
    // A plan kind, and the select tool's object pick.
    for (const int kind : {2, 1}) {
      PickContext pick;
      // The ray goes straight down from y 100 to y -100 at x 10 and z 5, inside the footprint of
      // -32 to 32. It meets the plan at y 0, so the hit is 100 from its start.
      pick.Init(Point3(10, 100, 5), Point3(10, -100, 5), PickContext::kFiltered, nullptr, nullptr,
                nullptr, kind);
      symbol->HitTest(pick);
      EXPECT_EQ(pick.hasHit, c.picked) << "slot " << c.slot << " kind " << kind;
      if (c.picked) {
        EXPECT_EQ(pick.hitObject, symbol);
        EXPECT_NEAR(pick.hitPoint.x, 10.0f, kTolerance);
        EXPECT_NEAR(pick.bestDistance, 100.0f, kTolerance);
      }
    }
    ScreenRect rect;
    EXPECT_EQ(symbol->GetScreenRect(rect, 0), c.screenRect) << c.slot;
  }
  // Outside the footprint nothing is hit.
  view.slot = 0;
  PickContext miss;
  // The same ray at x 50, which is past the edge at 32.
  miss.Init(Point3(50, 100, 5), Point3(50, -100, 5), PickContext::kFiltered, nullptr, nullptr,
            nullptr, 2);
  symbol->HitTest(miss);
  EXPECT_FALSE(miss.hasHit);
}

// ---- Persistence.

TEST_F(CadSymbolTest, PictureSymbolRoundTrip) {
  CadSymbol* symbol = NewSymbol();
  // The values differ from those of a new symbol, and the flip below sets the mirror flag, so a
  // line lost in saving or loading shows up in the comparison.
  symbol->SetSymbol(QStringLiteral("data\\symbol\\test\\pic.tga"), Point3(10, 0, -20),
                    Point2(150, 90), 30, 40, false, false);
  symbol->BakeTransform(Matrix4::Scaling(1, 1, -1));
  DynMemStream memory;
  {
    // The first flag tells the stream whether it reads: false here for writing, true for the
    // reader below. The writer's scope ends before the memory is rewound.
    PersistStream writer(&memory, false, false);
    symbol->Save(writer);
  }
  memory.Rewind();
  CadSymbol* copy = NewSymbol();
  {
    PersistStream reader(&memory, true, false);
    copy->Load(reader);
  }
  EXPECT_EQ(copy->GetPath(), symbol->GetPath());
  EXPECT_TRUE(copy->HasPicture());
  EXPECT_EQ(copy->IsMirrored(), symbol->IsMirrored());
  EXPECT_EQ(copy->KeepsProportions(), symbol->KeepsProportions());
  EXPECT_NEAR(copy->GetTransparency(), 40.0f, kTolerance);
  EXPECT_NEAR(copy->GetAngleDegrees(), symbol->GetAngleDegrees(), 0.01f);
  EXPECT_NEAR(copy->GetSize().x, symbol->GetSize().x, 0.01f);
  EXPECT_NEAR(copy->GetSize().y, symbol->GetSize().y, 0.01f);
  // The matrix brings position, size, angle and mirroring together, so it also covers the
  // position, which has no check of its own.
  EXPECT_TRUE(copy->GetMatrix().NearlyEquals(symbol->GetMatrix(), 0.01f));
  EXPECT_EQ(copy->GetRenderPriority(), symbol->GetRenderPriority());
}

// A line that is missing or holds no finite number loads as 0 or off, not as the class default:
// without its "Aspect" line a symbol loads with proportions off, though the class has them on.
// Finite values are taken as they are, so an angle of 400 is not wrapped.
TEST_F(CadSymbolTest, StoredValuesThatAreMissingOrNoNumbersLoadAsZeroOrOff) {
  CadSymbol* symbol = NewSymbol();
  symbol->SetSymbol(QStringLiteral("data\\symbol\\test\\pic.tga"), Point3(10, 0, -20),
                    Point2(150, 90), 30, 40, true, false);
  symbol->BakeTransform(Matrix4::Scaling(1, 1, -1));
  // The cases start from the lines of a real saved symbol with transparency, proportions and
  // mirroring set. Changing one line at a time leaves the rest of the record valid.
  const QStringList lines = SavedLines(*symbol);
  ASSERT_TRUE(lines.contains(QStringLiteral("Mirror=1")));
  // A stored line replaced (or left out, without a value), and the line
  // the object loaded from it saves.
  const struct {
    const char* key;
    const char* stored;
    const char* saved;
  } cases[] = {
      {"Angle", "nan", "Angle=0.000000"},    {"Angle", "inf", "Angle=0.000000"},
      {"Angle", nullptr, "Angle=0.000000"},  {"Angle", "400", "Angle=400.000000"},
      {"Transp", "-inf", "Transp=0.000000"}, {"Transp", nullptr, "Transp=0.000000"},
      {"Transp", "95", "Transp=95.000000"},  {"Aspect", nullptr, "Aspect=0"},
      {"Mirror", nullptr, "Mirror=0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + (c.stored ? c.stored : "(none)"));
    // With the equals sign included, the key matches its own line and not a longer name that
    // starts with the same letters.
    const QString key = QString::fromUtf8(c.key) + u'=';
    QStringList stored = lines;
    if (c.stored) {
      for (QString& line : stored) {
        if (line.startsWith(key)) line = key + QString::fromUtf8(c.stored);
      }
    } else {
      // No stored value means the line is taken out altogether, which is different from a line
      // with an empty value.
      stored.removeIf([&key](const QString& line) { return line.startsWith(key); });
    }
    CadSymbol* loaded = NewSymbol();
    LoadLines(*loaded, stored);
    EXPECT_TRUE(SavedLines(*loaded).contains(QString::fromUtf8(c.saved)));
  }
}

TEST_F(CadSymbolTest, SymbolFileRoundTripAndNaturalSizeForWidthZero) {
  // The two shapes side by side reach from x 0 to 140 and z 0 to 50, which is the natural size of
  // 140 by 50 expected below.
  WriteShapesFile(QStringLiteral("data\\symbol\\test\\plan.sym"),
                  {ShapeRecord(0, 0, 100, 50), ShapeRecord(100, 0, 140, 50)});
  // A design's symbol stored with width 0 comes in at its natural size.
  DynMemStream stored;
  {
    PersistStream writer(&stored, false, false);
    // Three lines are all the stream holds. The parts come from the file that "Path" names, and
    // the zero width makes the symbol take the extent of those parts.
    writer.WriteRaw("Path", u"data\\symbol\\test\\plan.sym");
    writer.WriteRaw("Pos", u"5.0,0.0,5.0");
    writer.WriteRaw("Size", u"0.0,0.0");
  }
  stored.Rewind();
  CadSymbol* symbol = NewSymbol();
  {
    PersistStream reader(&stored, true, false);
    symbol->Load(reader);
  }
  ASSERT_EQ(symbol->GetContentCount(), 2);
  EXPECT_EQ(symbol->GetNaturalSize(), Point2(140, 50));
  EXPECT_EQ(symbol->GetSize(), Point2(140, 50));
  // The contents are centred on the symbol and lie on its layer, unowned.
  const BoundingBox bounds = symbol->GetBounds();
  EXPECT_NEAR(bounds.Center().x, 5.0f, kTolerance);
  EXPECT_NEAR(bounds.Center().z, 5.0f, kTolerance);
  for (Object* part : ContentsOf(*symbol)) {
    // The parts have no link, so they do not count as members of something else. Their layer has
    // to match the symbol's.
    EXPECT_TRUE(part->GetLink().IsNone());
    EXPECT_EQ(part->GetLayer(), symbol->GetLayer());
  }

  DynMemStream memory;
  {
    PersistStream writer(&memory, false, false);
    symbol->Save(writer);
  }
  memory.Rewind();
  CadSymbol* copy = NewSymbol();
  {
    PersistStream reader(&memory, true, false);
    copy->Load(reader);
  }
  EXPECT_EQ(copy->GetContentCount(), 2);
  EXPECT_EQ(copy->GetSize(), symbol->GetSize());
  EXPECT_TRUE(copy->GetMatrix().NearlyEquals(symbol->GetMatrix(), 0.001f));
}

// ---- Symbol files that must not be trusted.

TEST_F(CadSymbolTest, CountBeyondTheRecordsLoadsTheRecordsPresent) {
  // The number of parts must follow the records that are there: "Count=5" over two records gives
  // 2. The second file claims the largest 32-bit signed number over one record; anything sized by
  // that count in advance would ask for billions of entries.
  WriteShapesFile(QStringLiteral("data\\symbol\\test\\short.sym"),
                  {ShapeRecord(0, 0, 10, 10), ShapeRecord(20, 0, 30, 10)}, 5);
  WriteShapesFile(QStringLiteral("data\\symbol\\test\\huge.sym"), {ShapeRecord(0, 0, 10, 10)},
                  2147483647);
  struct Case {
    const char16_t* path;
    int contents;
  };
  for (const Case& c : {Case{u"data\\symbol\\test\\short.sym", 2},
                        Case{u"data\\symbol\\test\\huge.sym", 1}}) {
    CadSymbol* symbol = NewSymbol();
    symbol->SetSymbol(QString::fromUtf16(c.path), Point3(), Point2(), 0, 0, true, false);
    EXPECT_EQ(symbol->GetContentCount(), c.contents) << QString::fromUtf16(c.path).toStdString();
  }
}

// The records to be refused stand between two valid shapes. Getting both shapes proves that each
// refused record is passed over as a whole and that reading goes on behind it.
TEST_F(CadSymbolTest, OnlySymbolPartClassesAreMadeFromAFile) {
  const int toolsBefore = TestTool::made;
  // The tool has a creator in this registry, so just the check of its class can keep it out.
  // CadDim is the reverse: its class is allowed in symbol files, but no creator for it is
  // registered here, and its record is skipped as well.
  const char* refused[] = {"AddCadSymbolTool", "Scene", "Control", "NoSuchClass", "CadDim",
                           "BoxObj"};
  std::vector<QStringList> records{ShapeRecord(0, 0, 10, 10)};
  for (const char* name : refused) {
    records.push_back({QStringLiteral("[Class]=") + QString::fromLatin1(name),
                       QStringLiteral("Index=-1"), QStringLiteral("Magic=0")});
  }
  records.push_back(ShapeRecord(20, 0, 30, 10));
  WriteShapesFile(QStringLiteral("data\\symbol\\test\\mixed.sym"), records);

  CadSymbol* symbol = NewSymbol();
  symbol->SetSymbol(QStringLiteral("data\\symbol\\test\\mixed.sym"), Point3(), Point2(), 0, 0,
                    true, false);
  EXPECT_EQ(symbol->GetContentCount(), 2);
  for (Object* part : ContentsOf(*symbol)) EXPECT_TRUE(IsSymbolPartClass(*part));
  // No tool was made even for a moment, since its constructor counts. The next two checks show
  // that no scene came into being and that a refused record is logged and not treated as a fatal
  // error.
  EXPECT_EQ(TestTool::made, toolsBefore);
  EXPECT_EQ(GetScene(), nullptr);
  EXPECT_TRUE(app.fatalErrors.isEmpty()) << app.fatalErrors.join(u'\n').toStdString();
  for (const char* name : refused) {
    EXPECT_TRUE(Logged(QStringLiteral("Skipping the symbol record of class ") +
                       QString::fromLatin1(name)))
        << name;
  }
}

TEST_F(CadSymbolTest, SymbolFileThatHoldsItselfIsNotReadAgain) {
  // Three files: self.sym names itself, while a.sym and b.sym name each other. The last one writes
  // the path of a.sym in other letter case, so the loop is found just when paths are compared
  // without regard to case.
  WriteShapesFile(QStringLiteral("data\\symbol\\test\\self.sym"),
                  {ShapeRecord(0, 0, 10, 10),
                   SymbolRecord(QStringLiteral("data\\symbol\\test\\self.sym"))});
  WriteShapesFile(QStringLiteral("data\\symbol\\test\\a.sym"),
                  {ShapeRecord(0, 0, 10, 10),
                   SymbolRecord(QStringLiteral("data\\symbol\\test\\b.sym"))});
  WriteShapesFile(QStringLiteral("data\\symbol\\test\\b.sym"),
                  {ShapeRecord(0, 0, 20, 20),
                   SymbolRecord(QStringLiteral("DATA\\symbol\\test\\A.sym"))});

  CadSymbol* self = NewSymbol();
  self->SetSymbol(QStringLiteral("data\\symbol\\test\\self.sym"), Point3(), Point2(), 0, 0, true,
                  false);
  std::vector<Object*> contents = ContentsOf(*self);
  ASSERT_EQ(contents.size(), 2u);
  ASSERT_TRUE(contents[1]->IsKindOf(kClassCadSymbol));
  // The inner symbol is still made as an object, but its file is not opened a second time, so it
  // stays without contents.
  EXPECT_EQ(static_cast<CadSymbol*>(contents[1])->GetContentCount(), 0);
  EXPECT_TRUE(Logged(QStringLiteral("contains itself")));

  CadSymbol* a = NewSymbol();
  a->SetSymbol(QStringLiteral("data\\symbol\\test\\a.sym"), Point3(), Point2(), 0, 0, true, false);
  contents = ContentsOf(*a);
  ASSERT_EQ(contents.size(), 2u);
  // The chain is a, b, then a again. The first two are read and have two parts each; the third is
  // where reading stops.
  auto* b = static_cast<CadSymbol*>(contents[1]);
  const std::vector<Object*> inner = ContentsOf(*b);
  ASSERT_EQ(inner.size(), 2u);
  ASSERT_TRUE(inner[1]->IsKindOf(kClassCadSymbol));
  EXPECT_EQ(static_cast<CadSymbol*>(inner[1])->GetContentCount(), 0);
  // The nested symbols' drawing stays finite: the empty one adds nothing.
  const Point3 size = a->GetBounds().Size();
  EXPECT_LT(size.x, 1000.0f);
}

// Nested symbols read their file once per record that names them: a few
// small files naming each other many times over must not make objects or
// read bytes without end. A later read starts afresh.
TEST_F(CadSymbolTest, NestedSymbolFilesMakeAndReadOnlySoMuch) {
  // The shapes of all nested symbols of a symbol.
  const auto nestedShapes = [](const CadSymbol& symbol, int* fullNested) {
    int shapes = 0;
    *fullNested = 0;
    // Looks one level down: it adds up the parts of the symbols that lie directly in this one.
    // That is enough for the two files below, which hold nothing but nested symbols of plain
    // shapes.
    for (Object* part : ContentsOf(symbol)) {
      if (!part->IsKindOf(kClassCadSymbol)) continue;
      const int count = static_cast<CadSymbol*>(part)->GetContentCount();
      shapes += count;
      // A nested symbol without parts is one whose file was no longer read, so this counts the
      // files that were read.
      if (count > 0) ++*fullNested;
    }
    return shapes;
  };

  // 200 shapes named 200 times: 40,000 shapes.
  std::vector<QStringList> shapes;
  for (int i = 0; i < 200; ++i) shapes.push_back(ShapeRecord(i, 0, i + 1, 1));
  WriteShapesFile(QStringLiteral("data\\symbol\\test\\many.sym"), shapes);
  WriteShapesFile(QStringLiteral("data\\symbol\\test\\fan.sym"),
                  std::vector<QStringList>(
                      200, SymbolRecord(QStringLiteral("data\\symbol\\test\\many.sym"))));
  // One shape padded to 1 MB, named 100 times: 100 MB to read.
  QStringList padded{QStringLiteral("Count=1")};
  padded += ShapeRecord(0, 0, 10, 10);
  const QString filler = QStringLiteral("Pad=") + QString(1000, u'x');
  // A line has 1004 characters and a line end of two, or 2012 bytes in UTF-16. Written 520 times,
  // this makes 1,046,240 bytes, a little over 1 MB, for a single shape.
  for (int i = 0; i < 520; ++i) padded += filler;
  WriteSymbolFile(QStringLiteral("data\\symbol\\test\\big.sym"), padded);
  WriteShapesFile(QStringLiteral("data\\symbol\\test\\wide.sym"),
                  std::vector<QStringList>(
                      100, SymbolRecord(QStringLiteral("data\\symbol\\test\\big.sym"))));

  struct Case {
    const char16_t* path;
    int maxShapes;
    int maxFullNested;
  };
  // The bounds are upper limits. In the first file the number of objects stops the reading: 100
  // nested symbols of 200 shapes are 20,000. In the second it is the bytes: 65 files of about 1 MB
  // each.
  for (const Case& c : {Case{u"data\\symbol\\test\\fan.sym", 20000, 100},
                        Case{u"data\\symbol\\test\\wide.sym", 65, 65}}) {
    const QString path = QString::fromUtf16(c.path);
    SCOPED_TRACE(path.toStdString());
    app.logLines.clear();
    CadSymbol* symbol = NewSymbol();
    symbol->SetSymbol(path, Point3(), Point2(), 0, 0, true, false);
    int fullNested = 0;
    const int made = nestedShapes(*symbol, &fullNested);
    // Reaching the limit must not throw away what was made before it, so some parts have to be
    // there.
    EXPECT_GT(made, 0);
    EXPECT_LE(made, c.maxShapes);
    EXPECT_GT(fullNested, 0);
    EXPECT_LE(fullNested, c.maxFullNested);
    EXPECT_TRUE(Logged(QStringLiteral("makes or reads too much")));
    table().DestroyControl(symbol);
    table().ProcessControlDeletions();
  }

  // The next read has the whole allowance again.
  app.logLines.clear();
  CadSymbol* fresh = NewSymbol();
  fresh->SetSymbol(QStringLiteral("data\\symbol\\test\\many.sym"), Point3(), Point2(), 0, 0,
                   true, false);
  // This is the same file that was cut short above when it was named 200 times. Read by itself it
  // gives all of its 200 shapes, so what the earlier symbols used up no longer counts.
  EXPECT_EQ(fresh->GetContentCount(), 200);
  EXPECT_FALSE(Logged(QStringLiteral("too much")));
}

// The parts and the natural size of 30 by 30 come from the default file, but the symbol keeps the
// path it was given, so saving it would still name the drawing that was asked for.
TEST_F(CadSymbolTest, MissingFileFallsBackToTheDefaultSymbol) {
  WriteShapesFile(QStringLiteral("data\\default\\default_symbol.sym"), {ShapeRecord(0, 0, 30, 30)});
  CadSymbol* symbol = NewSymbol();
  symbol->SetSymbol(QStringLiteral("data\\symbol\\test\\gone.sym"), Point3(), Point2(), 0, 0, true,
                    false);
  EXPECT_EQ(symbol->GetContentCount(), 1);
  EXPECT_EQ(symbol->GetPath(), QStringLiteral("data\\symbol\\test\\gone.sym"));
  EXPECT_EQ(symbol->GetNaturalSize(), Point2(30, 30));
}

// No default symbol is written in this test, so the missing file has nothing to fall back on. A
// file that says it has no records and one without a count line fail in the same way, and the
// picture from before stays.
TEST_F(CadSymbolTest, UnreadableFileIsReportedAndTheSymbolKeepsWhatItHad) {
  WriteSymbolFile(QStringLiteral("data\\symbol\\test\\empty.sym"), {QStringLiteral("Count=0")});
  WriteSymbolFile(QStringLiteral("data\\symbol\\test\\nocount.sym"), ShapeRecord(0, 0, 1, 1));
  for (const char16_t* path : {u"data\\symbol\\test\\gone.sym", u"data\\symbol\\test\\empty.sym",
                               u"data\\symbol\\test\\nocount.sym"}) {
    app.logLines.clear();
    CadSymbol* symbol = NewSymbol();
    // Begins with a picture that loads, so there is something to keep when the change to the
    // symbol file fails.
    symbol->SetSymbol(QStringLiteral("data\\p.tga"), Point3(), Point2(), 0, 0, true, false);
    ASSERT_TRUE(symbol->HasPicture());
    symbol->SetProp(CadSymbol::kPropSymbol, QString::fromUtf16(path));
    EXPECT_TRUE(symbol->HasPicture()) << QString::fromUtf16(path).toStdString();
    const QString message =
        QStringLiteral("Error reading %1. Invalid format?").arg(QString::fromUtf16(path));
    EXPECT_TRUE(Logged(message))
        << app.logLines.join(u'\n').toStdString();
  }
}

// Uses a registry and a table of its own, because the fixture's registry cannot make a Scene. The
// fixture's table is made current again at the end, before the fixture itself is torn down.
TEST_F(CadSymbolTest, EmptySymbolDeletesItselfFromTheScene) {
  CreatorRegistry registry;
  registry.Register(GetCreatorScene());
  registry.Register(GetCreatorCadSymbol());
  ControlTable table(registry);
  ControlTable* previous = ControlTable::SetCurrent(&table);
  {
    auto* scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    ASSERT_NE(scene, nullptr);
    auto* symbol = static_cast<CadSymbol*>(table.CreateControl(kClassCadSymbol));
    scene->AddObject(*symbol, true);
    // A reference gives null once its control is gone, while the plain pointer must not be used
    // after the deletion.
    const ControlRef ref = symbol->GetRef();
    symbol->Update();  // neither picture nor contents
    EXPECT_TRUE(Logged(QStringLiteral("Deleting empty symbol")));
    // Update does not destroy the symbol while it is running. Removing it takes two steps: the
    // scene works off its pending objects, and then the table deletes the control.
    scene->FlushPendingObjects();
    table.ProcessControlDeletions();
    EXPECT_EQ(ref.Get(), nullptr);

    auto* kept = static_cast<CadSymbol*>(table.CreateControl(kClassCadSymbol));
    // The counter case: a symbol with a picture goes through the same Update and must not be taken
    // for empty.
    kept->SetSymbol(QStringLiteral("data\\p.tga"), Point3(), Point2(), 0, 0, true, false);
    scene->AddObject(*kept, true);
    app.logLines.clear();
    kept->Update();
    EXPECT_FALSE(Logged(QStringLiteral("Deleting empty symbol")));
  }
  table.DestroyAll();
  ControlTable::SetCurrent(previous);
}

// When the drawing is replaced, the old parts go to the table's deletion queue.
TEST_F(CadSymbolTest, ClearingQueuesTheContentsForDeletion) {
  WriteShapesFile(QStringLiteral("data\\symbol\\test\\plan.sym"), {ShapeRecord(0, 0, 100, 50)});
  CadSymbol* symbol = NewSymbol();
  symbol->SetSymbol(QStringLiteral("data\\symbol\\test\\plan.sym"), Point3(), Point2(), 0, 0, true,
                    false);
  const ControlRef part = ContentsOf(*symbol)[0]->GetRef();
  ASSERT_NE(part.Get(), nullptr);
  // Another drawing replaces the contents.
  symbol->SetProp(CadSymbol::kPropSymbol, QStringLiteral("data\\p.tga"));
  // The reference is already null before the queue is worked off at the end of the test, so a
  // queued part can no longer be reached through it.
  EXPECT_EQ(part.Get(), nullptr);
  EXPECT_EQ(symbol->GetContentCount(), 0);
  EXPECT_TRUE(symbol->HasPicture());
  table().ProcessControlDeletions();
}

// A symbol file written from live plan shapes and texts, as the symbol
// wizard writes it, brings them back through the registry by class name.
TEST(CadSymbolPartsTest, ShapesAndTextsComeBackFromASymbolFile) {
  // Does without the fixture, whose registry answers CadShape with a TestShape. Real shapes and
  // texts are needed here, so the registry, table and file manager are set up by hand and put back
  // at the end.
  FakeApp app;
  FakePlanRenderer renderer;
  CreatorRegistry registry;
  std::vector<ControlCreator*> creators = PlanObjectCreators();
  creators.push_back(GetCreatorCadSymbol());
  creators.push_back(GetCreatorCadText());
  RegisterAllCreators(registry, creators);
  ControlTable table(registry);
  ControlTable* previousTable = ControlTable::SetCurrent(&table);
  SuperFileMgr files;
  SuperFileMgr* previousFiles = SetSuperFileMgr(&files);
  {
    auto* shape = static_cast<CadShape*>(table.CreateControl(kClassCadShape));
    ASSERT_NE(shape, nullptr);
    // A closed outline of 80 by 60. The text is set at (40, 0, 30), its middle, so the two
    // together stay centred on the shape.
    shape->InitFromPoints({Point3(0, 0, 0), Point3(0, 0, 60), Point3(80, 0, 60), Point3(80, 0, 0)},
                          {0, 0, 0, 0}, true, nullptr);
    auto* text = static_cast<CadText*>(table.CreateControl(kClassCadText));
    ASSERT_NE(text, nullptr);
    text->Setup(Point3(40, 0, 30), QStringLiteral("N"), QStringLiteral("Arial"), 0, 0xFF000000u,
                12.0f, 0.0f, 1);
    DynMemStream bytes;
    const uint8_t byteOrderMark[2] = {0xFF, 0xFE};
    bytes.Write(byteOrderMark, 2);
    {
      PersistStream out(&bytes, false, false);
      // The count comes first, then a class line directly ahead of the lines that each object
      // saves. The reader needs the class name before it can make the object that loads those
      // lines.
      out.WriteInt("Count", 2);
      out.WriteString("[Class]", u"CadShape");
      shape->Save(out);
      out.WriteString("[Class]", u"CadText");
      text->Save(out);
    }
    const QString real = app.programFolder + QStringLiteral("data/symbol/test/parts.sym");
    QDir().mkpath(QFileInfo(real).absolutePath());
    QFile file(real);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.Content().data()),
               static_cast<qint64>(bytes.Content().size()));
    // Closing writes out what the file object still holds in its buffer, and this has to happen
    // before the symbol opens the same file.
    file.close();

    auto* symbol = static_cast<CadSymbol*>(table.CreateControl(kClassCadSymbol));
    symbol->SetSymbol(QStringLiteral("data\\symbol\\test\\parts.sym"), Point3(500, 0, 500),
                      Point2(), 0, 50.0f, true, false);
    std::vector<Object*> contents;
    symbol->GetContents(contents);
    ASSERT_EQ(contents.size(), 2u);
    EXPECT_EQ(contents[0]->GetClassId(), kClassCadShape);
    EXPECT_EQ(contents[1]->GetClassId(), kClassCadText);
    // The shape is placed by the symbol: centred on its position.
    const BoundingBox bounds = contents[0]->GetBounds();
    // The shape was drawn around (40, 30) and now lies around (500, 500). The wider tolerance
    // leaves room for a small shift, as the contents are centred by the extent of shape and text
    // together.
    EXPECT_NEAR(bounds.Center().x, 500.0f, 0.5f);
    EXPECT_NEAR(bounds.Center().z, 500.0f, 0.5f);

    symbol->DrawModel(FakeRenderContext());
    ASSERT_FALSE(renderer.polylines.empty());
    // The top byte of the colour is its alpha. The symbol's 50 percent leaves an opacity of 0.5,
    // and 0.5 * 255 = 127.5 is cut to 127.
    EXPECT_EQ(renderer.polylines[0].style.colour >> 24, 127u);
  }
  table.DestroyAll();
  SetSuperFileMgr(previousFiles);
  ControlTable::SetCurrent(previousTable);
}

// The list goes by the exact class: CadObject is refused although plan parts derive from it, and
// so is CadLine. Ids that name no class, such as 0 and 99999, are answered with false as well.
TEST(CadSymbolClassTest, SymbolPartClasses) {
  for (int classId : {kClassCadShape, kClassCadText, kClassCadDim, kClassCadLabel,
                      kClassCadPlantLabel, kClassCadSymbol}) {
    EXPECT_TRUE(IsSymbolPartClassId(classId)) << classId;
  }
  const int others[] = {kClassCadObject, kClassCadLine, kClassCompass, kClassGroup, kClassScene,
                        kClassControl, kClassAddCadSymbolTool, 0, 99999};
  for (int classId : others) {
    EXPECT_FALSE(IsSymbolPartClassId(classId)) << classId;
  }
}

}  // namespace
