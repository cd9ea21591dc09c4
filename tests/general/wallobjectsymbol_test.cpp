// The plan symbols of wall objects in Hortane Photo: the "Symbol" key, the
// symbol that follows a model change and comes back on undo, the fitting of
// the opening band and the swing to the width, the wall line and the flips,
// when the symbol stands in for the model (drawing, picking, bounds), the
// panel records and default lists of each edition.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "core/controltable.h"
#include "core/datastream.h"
#include "core/filemgr.h"
#include "core/objectiterator.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/setpropcmd.h"
#include "core/viewmaterial.h"
#include "geometry/pickcontext.h"
#include "objects/general/door.h"
#include "objects/general/window.h"
#include "objects/plan/cadshape.h"
#include "objects/plan/cadsymbol.h"
#include "objects/plan/planrender.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"
#include "support/scopededition.h"
#include "support/stubobjectscene.h"
#include "support/wallhostfakes.h"
#include "support/viewrenderer.h"

namespace {

// Stored paths use backslashes and are relative to the program folder. WriteSymbol turns them into
// real file paths, while the boxes of models_ are looked up under the lower-case form.
const QString kDoorModel = QStringLiteral("data\\building\\door\\door26.qvm");
const QString kGarageModel = QStringLiteral("data\\building\\door\\Garage Door1.qvm");
const QString kDoorSymbol = QStringLiteral("data\\symbol\\other\\Door2.sym");
const QString kGarageSymbol = QStringLiteral("data\\symbol\\other\\Garage Door1.sym");
const QString kBareSymbol = QStringLiteral("data\\symbol\\other\\Bare.sym");

// A building whose plan appearance (custom view, wall line) the test sets.
class PlanBuilding : public TestBuilding {
 public:
  // Custom view starts switched on because the plan symbol stands in for the model only with it.
  // Tests that need the model instead switch it off through appearance.
  PlanBuilding(int id, uint32_t serial) : TestBuilding(id, serial) {
    appearance.SetCustomView(true);
  }
  // Hands out the member itself, so a test can change appearance after the building is made and
  // the next query sees the change. The pointer lives as long as the building.
  const ViewMaterial* GetViewMaterial() const override { return &appearance; }
  ViewMaterial appearance;
};

// Records the deferred plan drawings instead of queueing them.
class QueueingPlanRenderer : public PlanRenderer {
 public:
  // Installs itself as the current plan renderer and keeps the one it replaced, which the
  // destructor puts back. Instances must therefore be scoped and end in the reverse order of their
  // making.
  QueueingPlanRenderer() { previous_ = SetPlanRenderer(this); }
  ~QueueingPlanRenderer() override { SetPlanRenderer(previous_); }
  bool IsBoxVisible(RenderContext&, const BoundingBox&) override { return true; }
  int GetViewKind(RenderContext&) const override { return 0; }
  // The plan looks down the y axis, so height is dropped and z becomes the second plan coordinate.
  Point2 Project(RenderContext&, const Point3& p) const override { return Point2(p.x, p.z); }
  float ToPixels(RenderContext&, float length) const override { return length; }
  void DrawText(RenderContext&, const Point2&, const QString&, int, float, int, int, uint32_t,
                float) override {}
  // Keeps only the height of each line. The drawing test checks that the symbol lies at the right
  // elevation, not which points it has.
  void DrawPolyline(RenderContext&, const PlanLineStyle&, const std::vector<Point3>& points, bool,
                    float elevation) override {
    lineHeights.push_back(elevation);
  }
  void DrawFlatColourFan(RenderContext&, const std::vector<Point3>&, uint32_t) override {}
  void DrawFillTextured(RenderContext&, PlanFill&, const ObjectMaterial&, const BoundingBox&,
                        float, float) override {}
  void DrawFillIds(IdBuffer&, PlanFill&, const ObjectMaterial&, float) override {}
  void DrawPicture(RenderContext&, const PlanPicture&, const PlanQuad&, float, float,
                   float) override {}
  void DrawPictureIds(IdBuffer&, const PlanPicture&, const PlanQuad&, float, float) override {}
  // Stores the callable without running it, so a test can tell queueing from drawing and then run
  // the drawing itself. Entry i of keys belongs to entry i of queued.
  void QueueDeferredDraw(RenderContext&, float depthKey,
                         std::function<void(RenderContext&)> draw) override {
    keys.push_back(depthKey);
    queued.push_back(std::move(draw));
  }

  std::vector<float> keys;
  std::vector<std::function<void(RenderContext&)>> queued;
  std::vector<float> lineHeights;

 private:
  PlanRenderer* previous_ = nullptr;
};

// A plan shape of a symbol file: its points (y = 0), closed or not, and
// its line width.
struct SymbolShape {
  std::vector<Point3> points;
  bool closed;
  float lineWidth;
};

// The four corners are listed once, with no repeat of the first. The edge back to the start comes
// from the closed flag of the shape that uses them.
std::vector<Point3> Rect(float x0, float z0, float x1, float z1) {
  return {{x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0}};
}

// A door symbol 36 wide: the opening band (z 0 to 6) with a line on it, the
// leaf standing open at the left jamb and a stroke for its swing.
std::vector<SymbolShape> DoorShapes() {
  // The order here gives the part numbers the tests use: 0 and 1 are the band and its line, 2 is
  // the leaf, 3 the swing stroke. Moving an entry means changing kBand, kLeaf and the expected
  // part lists.
  return {
      {Rect(-18, 0, 18, 6), true, 0.5f},
      {{{-18, 0, 3}, {18, 0, 3}}, false, 0.5f},
      {Rect(-18, 6, -16, 42), true, 1.0f},
      {{{18, 0, 6}, {0, 0, 36}, {-18, 0, 42}}, false, 1.0f},
  };
}

// Parts sorted into the opening band (0, 1) and the swing (2, 3).
constexpr int kBand = 0;
constexpr int kLeaf = 2;

class WallObjectSymbolTest : public ::testing::Test {
 protected:
  // The order matters. The creators are registered before anything is created, and the table and
  // file manager are made current before WriteSymbol, which creates shapes through the table. Each
  // global that is replaced is remembered for the destructor.
  WallObjectSymbolTest() : edition_(Edition::Photo) {
    registry_.Register(GetCreatorDoor());
    registry_.Register(GetCreatorWindow());
    registry_.Register(GetCreatorCadSymbol());
    registry_.Register(GetCreatorCadShape());
    registry_.Register(&buildingCreator_);
    table_ = std::make_unique<ControlTable>(registry_);
    previousTable_ = ControlTable::SetCurrent(table_.get());
    previousArray_ = SetSceneObjectArray(&sceneObjects_);
    previousFiles_ = SetSuperFileMgr(&files_);
    // The door box is 36 wide, the same as the band in DoorShapes, so a door at its own width
    // shows the symbol at scale 1. The garage box is 96 wide. Keys are lower case.
    models_.boxes[kDoorModel.toLower()] = BoundingBox(Point3(-18, 0, -2), Point3(18, 80, 2));
    models_.boxes[kGarageModel.toLower()] = BoundingBox(Point3(-48, 0, -2), Point3(48, 84, 2));
    // Both files hold the same shapes, since the tests that switch between them compare only the
    // path.
    WriteSymbol(kDoorSymbol, DoorShapes());
    WriteSymbol(kGarageSymbol, DoorShapes());
    // No band: a bracket and a lamp, fitted as a whole.
    WriteSymbol(kBareSymbol, {{{{0, 0, 0}, {0, 0, 4}}, false, 1.0f},
                              {Rect(-8, 4, 8, 20), true, 1.0f}});
    // The cast holds because buildingCreator_ is what the registry uses for the building class, so
    // the table makes a PlanBuilding. The table owns it; building_ and sceneObjects_ only point to
    // it.
    building_ = static_cast<PlanBuilding*>(table_->CreateControl(kClassBuilding));
    // One wall along x from 0 to 600 at z = 0. Attached puts its doors on this line, so plan
    // coordinates in the tests can be worked out from x alone.
    building_->outline = {{1, Point3(0, 0, 0)}, {2, Point3(600, 0, 0)}};
    sceneObjects_.push_back(building_);
  }
  ~WallObjectSymbolTest() override {
    // Objects go first, while the table, scene array and file manager are still current. The
    // globals are then restored in the reverse order of their setting, before the members they
    // point to are destroyed.
    table_->DestroyAll();
    SetSuperFileMgr(previousFiles_);
    SetSceneObjectArray(previousArray_);
    ControlTable::SetCurrent(previousTable_);
  }

  // A symbol file of plan shapes under the program folder.
  void WriteSymbol(const QString& stored, const std::vector<SymbolShape>& shapes) {
    DynMemStream bytes;
    // The UTF-16 little-endian byte order mark comes ahead of the text and is written straight to
    // the memory stream, not through PersistStream.
    const uint8_t byteOrderMark[2] = {0xFF, 0xFE};
    bytes.Write(byteOrderMark, 2);
    {
      // The inner block ends this stream before the bytes are taken out of the memory stream
      // below.
      PersistStream stream(&bytes, false, false);
      // The count comes first, then for each shape its class name followed by its saved
      // properties.
      stream.WriteInt("Count", static_cast<int32_t>(shapes.size()));
      for (const SymbolShape& s : shapes) {
        // A temporary shape, used only to write its properties. It is destroyed after saving, so
        // no stray plan shapes stay in the table during a test.
        auto* shape = static_cast<CadShape*>(table_->CreateControl(kClassCadShape));
        shape->InitFromPoints(s.points, std::vector<int32_t>(s.points.size(), 0), s.closed,
                              nullptr);
        // Only the second field of the line style varies: a width of 0.5 gives
        // "1,0.5,1,4278190080".
        shape->SetProp(CadShape::kPropLineStyle, QStringLiteral("1,%1,1,4278190080")
                                                     .arg(static_cast<double>(s.lineWidth)));
        stream.WriteString("[Class]", QStringLiteral("CadShape"));
        shape->Save(stream);
        table_->DestroyControl(shape);
      }
    }
    // The two parts are joined as they are, with no separator added. The slashes are turned so
    // that the folders can be made and the file opened on any platform.
    QString real = app_.programFolder + stored;
    real.replace(u'\\', u'/');
    QDir().mkpath(QFileInfo(real).absolutePath());
    QFile file(real);
    // A failed ASSERT leaves only this function, which must return void for it to compile. The
    // caller carries on, with the failure recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const std::vector<uint8_t>& content = bytes.Content();
    file.write(reinterpret_cast<const char*>(content.data()),
               static_cast<qint64>(content.size()));
  }

  // Starts from the class defaults, then sets the model, then attaches to the wall at x. The
  // object belongs to the table: a test may destroy it early with DestroyControl, otherwise the
  // fixture's destructor does.
  template <class T = Door>
  T* Attached(const QString& model, float x = 120.0f) {
    auto* object = static_cast<T*>(table_->CreateControl(T::kClassId));
    object->InitAt(Point3(x, 0, 0), T::ClassPropList());
    object->SetProp(WallObject::kPropModel, model);
    object->AttachTo(Point3(x, 0, 0), 0, WallHost::kNoWallPoint, nullptr);
    return object;
  }

  // The plan extent of a symbol part's outline where it stands now.
  static BoundingBox PartOutline(const WallObject& object, int part) {
    // The plan symbol is used without a null check, so call this only where one exists, not under
    // the Pro edition. A part with no shape gives a default box.
    Object* shape = object.GetPlanSymbol()->GetPart(part);
    return shape && shape->GetShape() ? shape->GetShape()->outline.bounds : BoundingBox();
  }

  // Members are built in this order and destroyed in reverse. The application and edition are in
  // place before the rest, and table_ goes before the creator and the registry it was built from.
  FakeApp app_;
  ScopedEdition edition_;
  StubObjectScene scene_;
  FakeModels models_;
  SuperFileMgr files_;
  CreatorRegistry registry_;
  ClassCreator<PlanBuilding> buildingCreator_;
  std::unique_ptr<ControlTable> table_;
  ControlTable* previousTable_ = nullptr;
  SuperFileMgr* previousFiles_ = nullptr;
  std::vector<Object*> sceneObjects_;
  const std::vector<Object*>* previousArray_ = nullptr;
  PlanBuilding* building_ = nullptr;
};

void ExpectBox(const BoundingBox& box, float x0, float z0, float x1, float z1) {
  EXPECT_NEAR(box.min.x, x0, 0.01f);
  EXPECT_NEAR(box.min.z, z0, 0.01f);
  EXPECT_NEAR(box.max.x, x1, 0.01f);
  EXPECT_NEAR(box.max.z, z1, 0.01f);
}

// ---- Keys.

TEST_F(WallObjectSymbolTest, SymbolIsSavedAfterMirroredAndReadBack) {
  Door* door = Attached(kDoorModel);
  door->SetProp(WallObject::kPropSymbol, kGarageSymbol);
  const QStringList lines = SavedLines(*door);
  QStringList keys;
  // Keeps the text before the first equals sign, so the order of keys can be checked apart from
  // their values.
  for (const QString& line : lines) keys.append(line.section(u'=', 0, 0));
  const int mirrored = static_cast<int>(keys.indexOf(QStringLiteral("Mirrored")));
  // Stops the test if the key is absent, because the index is used for the lookups and the removal
  // below.
  ASSERT_GE(mirrored, 0);
  EXPECT_EQ(keys.value(mirrored + 1), QStringLiteral("Symbol"));
  EXPECT_EQ(keys.value(mirrored + 2), QStringLiteral("Index"));
  EXPECT_EQ(lines.value(mirrored + 1), QStringLiteral("Symbol=") + kGarageSymbol);

  auto* copy = static_cast<Door*>(table_->CreateControl(kClassDoor));
  LoadLines(*copy, lines);
  EXPECT_EQ(copy->GetSymbolPath(), kGarageSymbol);
  // Saving the copy again must give the same lines, which checks the whole round trip and not just
  // the symbol.
  EXPECT_EQ(SavedLines(*copy), lines);

  // A design without the key takes the kind's symbol.
  QStringList without = lines;
  // The remaining lines still name the ordinary door model, so the copy must come out with the
  // ordinary door symbol and not the garage one set on the first door.
  without.removeAt(mirrored + 1);
  auto* older = static_cast<Door*>(table_->CreateControl(kClassDoor));
  LoadLines(*older, without);
  EXPECT_EQ(older->GetSymbolPath(), kDoorSymbol);
}

TEST_F(WallObjectSymbolTest, HortaneProNeitherMakesNorWritesASymbol) {
  // Overrides the fixture's Photo edition until the end of this test, so the door is created,
  // saved and loaded under Pro.
  ScopedEdition pro(Edition::Pro);
  Door* door = Attached(kDoorModel);
  EXPECT_EQ(door->GetPlanSymbol(), nullptr);
  const QStringList lines = SavedLines(*door);
  for (const QString& line : lines) EXPECT_FALSE(line.startsWith(QStringLiteral("Symbol=")));
  // A photo design's key is read past.
  QStringList photo = lines;
  // Puts the key right after Mirrored, where the Photo edition writes it. The search needs the
  // exact line "Mirrored=0", which holds because this door was never mirrored.
  photo.insert(static_cast<int>(photo.indexOf(QStringLiteral("Mirrored=0"))) + 1,
               QStringLiteral("Symbol=") + kGarageSymbol);
  auto* copy = static_cast<Door*>(table_->CreateControl(kClassDoor));
  LoadLines(*copy, photo);
  // Equal lines show two things: the foreign key is not written back, and skipping it does not
  // disturb the keys that follow.
  EXPECT_EQ(SavedLines(*copy), lines);
  PropRecordList list;
  door->GetProps(list);
  EXPECT_EQ(list.Get(WallObject::kPropSymbol), nullptr);
}

// ---- Model changes and undo.

TEST_F(WallObjectSymbolTest, DoorSymbolFollowsAModelChangeAndComesBackOnUndo) {
  Door* door = Attached(kDoorModel);
  ASSERT_EQ(door->GetSymbolPath(), kDoorSymbol);

  // The command is given only the model property. The symbol changes as a consequence of it, so
  // Undo has to restore a value that was never named in the command.
  SetPropCmd toGarage({door}, WallObject::kPropModel);
  toGarage.SetValue(kGarageModel);
  toGarage.Do();
  EXPECT_EQ(door->GetPath(), kGarageModel);
  EXPECT_EQ(door->GetSymbolPath(), kGarageSymbol);
  toGarage.Undo();
  EXPECT_EQ(door->GetPath(), kDoorModel);
  EXPECT_EQ(door->GetSymbolPath(), kDoorSymbol);

  // A symbol picked by hand survives a model change the rule lets it keep,
  // and its undo brings back the hand-picked one.
  const QString own = QStringLiteral("data\\symbol\\other\\Bare.sym");
  // This file was written by the fixture. A path to a missing ordinary symbol would be replaced by
  // the default, and the test would no longer be about a hand-picked choice.
  door->SetProp(WallObject::kPropSymbol, own);
  SetPropCmd toOther({door}, WallObject::kPropModel);
  // Another ordinary door model. The kind of door stays the same, so the chosen symbol is kept.
  toOther.SetValue(QStringLiteral("data\\building\\door\\door27.qvm"));
  toOther.Do();
  EXPECT_EQ(door->GetSymbolPath(), own);
  // Going to the garage model does replace the hand-picked symbol. Undo cannot work it out again
  // from the restored model, which would give the default door symbol; the earlier path itself has
  // to be remembered.
  SetPropCmd toGarageAgain({door}, WallObject::kPropModel);
  toGarageAgain.SetValue(kGarageModel);
  toGarageAgain.Do();
  EXPECT_EQ(door->GetSymbolPath(), kGarageSymbol);
  toGarageAgain.Undo();
  EXPECT_EQ(door->GetSymbolPath(), own);
}

TEST_F(WallObjectSymbolTest, AMissingOrEmptySymbolTakesTheKindsDefault) {
  // A garage door is used so that the expected default differs from the class default for doors,
  // Door2.sym. A fallback to the wrong one would show.
  Door* door = Attached(kGarageModel);
  struct Case {
    const char* name;
    QString asked;
    QString expected;
  };
  const std::vector<Case> cases = {
      {"empty", QString(), kGarageSymbol},
      {"missing ordinary symbol", QStringLiteral("data\\symbol\\other\\Gone.sym"), kGarageSymbol},
      {"missing garage symbol kept",
       QStringLiteral("data\\symbol\\other\\Gone Garage.sym"),
       QStringLiteral("data\\symbol\\other\\Gone Garage.sym")},
      {"present, any kind", kBareSymbol, kBareSymbol},
  };
  // The cases run in turn on the same door. The last one shows that a symbol set directly may be
  // of any kind if its file exists, although a change to the garage model replaces that same path.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    door->SetProp(WallObject::kPropSymbol, c.asked);
    EXPECT_EQ(door->GetSymbolPath(), c.expected);
    QString shown;
    // The property must report the symbol in use after the fallback, not the path that was asked
    // for.
    door->GetProp(WallObject::kPropSymbol, shown);
    EXPECT_EQ(shown, c.expected);
  }
}

// ---- Fitting.

TEST_F(WallObjectSymbolTest, PartsAreSortedIntoTheOpeningAndTheSwing) {
  // The band and its line stay within z 0 to 6 and form the opening. The leaf and the stroke reach
  // out to z 42 and form the swing.
  Door* door = Attached(kDoorModel);
  EXPECT_EQ(door->GetOpeningParts(), std::vector<int>({0, 1}));
  EXPECT_EQ(door->GetSwingParts(), std::vector<int>({2, 3}));
  door->SetProp(WallObject::kPropSymbol, kBareSymbol);
  // The bracket starts at the wall too, but without a band nothing counts as opening, so both
  // parts are treated as swing.
  EXPECT_TRUE(door->GetOpeningParts().empty());
  EXPECT_EQ(door->GetSwingParts(), std::vector<int>({0, 1}));
}

TEST_F(WallObjectSymbolTest, SymbolIsFittedToTheWidthWallLineAndFlips) {
  // The door stands at x = 120 on a wall along x; its frame's z is the
  // wall's normal.
  struct Case {
    const char* name;
    float width;
    float lineWidth;  // the building's plan wall line
    bool flipHoriz;
    bool flipVert;
    // The leaf's expected plan box in world coordinates. Without a flip the swing lies on the
    // negative z side of the wall.
    float leafX0, leafZ0, leafX1, leafZ1;
    float bandHalf;  // half the band's thickness across the wall
  };
  // Half of the band's thickness for the thinnest wall line, 0.1025. The band comes out slightly
  // thicker than the line it covers; for the 4 inch line the half is 2.125 against 2.
  const float thin = (0.1f + 0.105f) / 2;
  // As drawn, the leaf spans x -18 to -16, which at 120 gives 102 to 104. Its z 6 to 42 is 36 deep
  // and starts at the wall face, half the line width out: -0.05 to -36.05. At width 72 all of this
  // doubles about 120, giving x 84 to 88 and a depth of 72. The flip along the wall mirrors x
  // about 120, to 136 to 138, and the flip across it changes the sign of z.
  const std::vector<Case> cases = {
      {"as drawn", 36, 0.1f, false, false, 102, -36.05f, 104, -0.05f, thin},
      {"twice as wide", 72, 0.1f, false, false, 84, -72.05f, 88, -0.05f, thin},
      {"thin lines count as 0.1", 36, 0.05f, false, false, 102, -36.05f, 104,
       -0.05f, thin},
      {"a 4 inch wall line", 36, 4.0f, false, false, 102, -38, 104, -2,
       (4 + 0.25f) / 2},
      {"flipped across the wall", 36, 0.1f, false, true, 102, 0.05f, 104,
       36.05f, thin},
      {"flipped along the wall", 36, 0.1f, true, false, 136, -36.05f, 138,
       -0.05f, thin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the door is made, so that every fitting in this case uses the right wall line.
    building_->appearance.SetPlanLineWidth(c.lineWidth);
    Door* door = Attached(kDoorModel);
    door->SetProp(WallObject::kPropWidth, QString::number(c.width));
    door->SetProp(Door::kPropFlipHoriz, c.flipHoriz ? QStringLiteral("1") : QStringLiteral("0"));
    door->SetProp(Door::kPropFlipVert, c.flipVert ? QStringLiteral("1") : QStringLiteral("0"));
    ExpectBox(PartOutline(*door, kLeaf), c.leafX0, c.leafZ0, c.leafX1, c.leafZ1);
    // The band fills the whole opening and is centred on the wall: for width 36 it runs from 102
    // to 138. Its thickness follows the wall line and not the width, unlike the swing, which
    // scales both ways.
    ExpectBox(PartOutline(*door, kBand), 120 - c.width / 2, -c.bandHalf, 120 + c.width / 2,
              c.bandHalf);
    // The model's own mirroring leaves the symbol alone.
    door->SetProp(Door::kPropFlipModel, QStringLiteral("1"));
    ExpectBox(PartOutline(*door, kLeaf), c.leafX0, c.leafZ0, c.leafX1, c.leafZ1);
    // Removes the door so that the next case starts with an empty wall.
    table_->DestroyControl(door);
  }
}

TEST_F(WallObjectSymbolTest, ASymbolWithoutBandIsScaledAsAWholeFromTheWallFace) {
  Door* door = Attached(kDoorModel);
  door->SetProp(WallObject::kPropSymbol, kBareSymbol);
  // The lamp (16 of the symbol's 16 + 2 line widths wide) scales with the
  // whole to the door's 36: by 36 / 16 about the middle.
  const BoundingBox lamp = PartOutline(*door, 1);
  // The lamp runs from -8 to 8 in the file, and 16 times 2.25 is 36.
  EXPECT_NEAR(lamp.max.x - lamp.min.x, 36.0f, 0.01f);
  EXPECT_NEAR((lamp.min.x + lamp.max.x) / 2, 120.0f, 0.01f);
  // The lamp's near edge is at z 4 in the file, which becomes 9 after scaling. Measured from the
  // wall face at -0.05 this gives -9.05, so the gap scales along with the shapes.
  EXPECT_NEAR(lamp.max.z, -0.05f - 4 * 36.0f / 16.0f, 0.01f);
}

TEST_F(WallObjectSymbolTest, BoundsTakeInTheSymbolEvenWhenItIsNotShown) {
  // Set before the door is created, so the symbol is not in use at any time in this test and can
  // reach the bounds only by being counted regardless.
  scene_.viewKind = kObjectViewPerspective;
  Door* door = Attached(kDoorModel);
  EXPECT_FALSE(door->UsesPlanSymbol());
  // The model reaches 2 behind the wall; the swing 36 in front of it.
  EXPECT_LT(door->GetBounds().min.z, -36.0f);
  // The height can come only from the model's box, as the symbol's points lie at y = 0. The bounds
  // are therefore the union of model and symbol.
  EXPECT_GE(door->GetBounds().max.y, 80.0f);
}

// ---- When the symbol stands in for the model.

TEST_F(WallObjectSymbolTest, SymbolStandsInOnlyInThePlanOfABuildingWithCustomView) {
  struct Case {
    const char* name;
    int view;
    bool customView;
    bool onWall;
    bool expected;
  };
  // The first case meets all three conditions: plan view, custom view and a host building. The
  // others each take away one of them, so a failure names the condition that is not checked.
  const std::vector<Case> cases = {
      {"plan, custom", kObjectViewPlan, true, true, true},
      {"plan, not custom", kObjectViewPlan, false, true, false},
      {"perspective", kObjectViewPerspective, true, true, false},
      {"top-down", 1, true, true, false},
      {"no building", kObjectViewPlan, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene_.viewKind = c.view;
    building_->appearance.SetCustomView(c.customView);
    Door* door = c.onWall ? Attached(kDoorModel) : Attached(kDoorModel, 120.0f);
    // Detaching leaves the door with no host, and so with no building whose custom view could be
    // asked for.
    if (!c.onWall) door->Detach();
    EXPECT_EQ(door->UsesPlanSymbol(), c.expected);
    table_->DestroyControl(door);
  }
}

TEST_F(WallObjectSymbolTest, SymbolIsDrawnDeferredAtThePlanHeightAndPickedOnItsOutline) {
  // The two renderers record separate things: plan collects the queued symbol drawings, objects
  // counts the draws of the 3D model.
  QueueingPlanRenderer plan;
  ViewRenderer objects;
  // Raises the building so that the plan height is not zero. The symbol is expected 1 above it, at
  // 101.
  building_->drapeOffset = 100.0f;
  Door* door = Attached(kDoorModel);
  auto& context = *reinterpret_cast<RenderContext*>(&plan);  // never read by the fakes

  // Drawing only queues the symbol here. Nothing reaches DrawPolyline until the stored callable is
  // run below.
  door->DrawModel(context);
  ASSERT_EQ(plan.queued.size(), 1u);
  EXPECT_EQ(objects.modelDraws, 0);
  // The depth key falls as the height rises: 1000 less 101 is 899.
  EXPECT_FLOAT_EQ(plan.keys[0], 1000.0f - 101.0f);
  plan.queued[0](context);
  ASSERT_FALSE(plan.lineHeights.empty());
  for (float height : plan.lineHeights) EXPECT_FLOAT_EQ(height, 101.0f);

  // A pick of the plan inside the swing, where the model is not.
  PickContext pick;
  // A ray straight down at x 110, z -20. The model reaches only 2 from the wall, so it is missed.
  // The point lies between the leaf, which ends at x 104, and the swing stroke, so the hit must
  // come from the area they enclose and not from a line under the ray.
  pick.Init(Point3(110, 500, -20), Point3(110, -500, -20), PickContext::kFiltered, nullptr,
            nullptr, nullptr, 5);
  door->HitTest(pick);
  EXPECT_EQ(pick.hitObject, door);

  // Without the custom view the model is drawn at once.
  building_->appearance.SetCustomView(false);
  door->DrawModel(context);
  // Still 1 from the first draw: nothing new was queued, and the model was drawn directly instead.
  EXPECT_EQ(plan.queued.size(), 1u);
  EXPECT_EQ(objects.modelDraws, 1);
}

// ---- Panels and defaults.

TEST_F(WallObjectSymbolTest, PanelsAndDefaultListsCarryTheSymbolRow) {
  Door* door = Attached(kDoorModel);
  PropRecordList list;
  door->GetProps(list);
  const PropRecord* symbol = list.Get(WallObject::kPropSymbol);
  ASSERT_NE(symbol, nullptr);
  EXPECT_EQ(symbol->value, kDoorSymbol);
  EXPECT_EQ(symbol->type, kUISymbol);
  // The symbol row stands directly before the model row, so a row put between them breaks this.
  EXPECT_EQ(list.Find(WallObject::kPropSymbol) + 1, list.Find(WallObject::kPropModel));
  EXPECT_NE(list.Get(Door::kPropFlipHoriz), nullptr);
  EXPECT_NE(list.Get(Door::kPropFlipVert), nullptr);
  EXPECT_LT(list.Find(Door::kPropFlipVert), list.Find(WallObject::kPropEnableBump));

  // The general wall object defaults to a window symbol and the door list replaces it with its
  // own. Both are checked, so that the door's value does not leak into the base list.
  EXPECT_EQ(WallObject::ClassPropList().GetString(WallObject::kPropSymbol, QString()),
            QStringLiteral("data\\symbol\\other\\Window1.sym"));
  EXPECT_EQ(Door::ClassPropList().GetString(WallObject::kPropSymbol, QString()), kDoorSymbol);
  EXPECT_NE(Door::ClassPropList().Get(Door::kPropFlipVert), nullptr);
  {
    // The class lists are asked for again under Pro in the same run. They must follow the current
    // edition and not be fixed by the first call.
    ScopedEdition pro(Edition::Pro);
    EXPECT_EQ(WallObject::ClassPropList().Get(WallObject::kPropSymbol), nullptr);
    EXPECT_EQ(Door::ClassPropList().Get(Door::kPropFlipVert), nullptr);
  }
}

// Needs no fixture, since ChoosePlanSymbol is static and receives only two paths. The kind of
// window has to come from those, as no model or symbol file is set up here.
TEST(WindowPlanSymbol, FollowsTheKindOfModelAndKeepsAMatchingChoice) {
  const QString window = Window::WindowSymbol();
  const QString awning = Window::AwningSymbol();
  const QString own = QStringLiteral("data\\symbol\\other\\Window1.sym");
  const QString model = QStringLiteral("data\\building\\window\\window11.qvm");
  const QString awningModel = QStringLiteral("data\\building\\window\\awning3.qvm");
  struct Case {
    const char* name;
    QString model;
    QString current;
    QString expected;
  };
  // A current symbol is kept only if it suits the model's kind; otherwise the default of that kind
  // is taken. With no model there is no kind to clash with, so even an awning symbol stays, and
  // the ordinary window symbol fills in when both are empty.
  const std::vector<Case> cases = {
      {"ordinary keeps its own", model, own, own},
      {"ordinary, none yet", model, QString(), window},
      {"ordinary leaves an awning symbol", model, awning, window},
      {"awning, none yet", awningModel, QString(), awning},
      {"awning leaves an ordinary symbol", awningModel, own, awning},
      {"no model keeps any", QString(), awning, awning},
      {"no model, none yet", QString(), QString(), window},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Window::ChoosePlanSymbol(c.model, c.current), c.expected);
  }
}

}  // namespace
