// Pool decking: its defaults and the add tool's options, its file keys and
// older files, the top height over the ground, what it hands the body
// maker (oriented curves, coping and corner bytes), the cut by pools,
// moving, drawing among pools, its property records and its
// materials-list lines and measurement.

#include "objects/water/pooldecking.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "core/objectiterator.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "geometry/attachedmeshes.h"
#include "geometry/curve.h"
#include "geometry/matrix4.h"
#include "geometry/polyline.h"
#include "objects/terrain/terrain.h"
#include "objects/water/pool.h"
#include "objects/water/poollist.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"
#include "support/scenecmdfixture.h"
#include "support/squareaccent.h"
#include "support/viewrenderer.h"
#include "terrain/terrainfield.h"
#include "util/materialslist.h"
#include "water/poolfake.h"

namespace {

// Records each build and answers it as the test sets up; its "models" are
// the maker's own bytes.
class RecordingMaker : public PoolDeckingBodyMaker {
 public:
  // SetMaker hands back the maker it replaces. The destructor reinstalls that one, so a fixture
  // holding this object leaves the global maker as it was. A body built by a decking during this
  // object's lifetime comes here.
  RecordingMaker() : previous_(SetMaker<PoolDeckingBodyMaker>(this)) {}
  ~RecordingMaker() override { SetMaker<PoolDeckingBodyMaker>(previous_); }

  // The returned pointer is the address of an int and serves only as a non-null handle. Nothing in
  // this class reads through it, and every call returns the same address, so two deckings can't be
  // told apart by their models.
  Model* TakeModel(const QString& name) override {
    names.push_back(name);
    return reinterpret_cast<Model*>(&modelBytes_);
  }
  void ReleaseModel(Model*) override {}
  FillMesh* CreateFill() override { return reinterpret_cast<FillMesh*>(&fillBytes_); }
  void DeleteFill(FillMesh*) override {}
  // Keeps a copy of the request so a test can look at the paths, flags and marks after the decking
  // has moved on or been destroyed. The answer is fixed, apart from the area and perimeter that a
  // test sets beforehand.
  void Build(PoolDecking&, const PoolDeckingBuild& build, Model&,
             PoolDeckingBuildResult& out) override {
    ++builds;
    last = build;
    // Tells a missing list from an empty one: no solids list gives -1, an empty list 0, and one
    // overlapping pool 1. The trimming tests rely on -1 meaning an uncut build.
    lastSolids = build.solids ? static_cast<int>(build.solids->size()) : -1;
    if (build.measure) measuredWithSolids.push_back(lastSolids);
    last.solids = nullptr;  // not kept past the build
    out.hasTop = true;
    out.copingLines = {{Point3(0, 0, 0), Point3(10, 0, 0)}};
    // Only a measuring build gets numbers back. An area found on a decking therefore shows that a
    // build was asked to measure, not merely that the maker had values set.
    if (build.measure) {
      out.area = area;
      out.perimeter = perimeter;
      out.perimeterLines = {{Point3(0, 0, 0), Point3(10, 0, 0), Point3(10, 0, 10)}};
    }
  }
  void BuildFill(FillMesh&, const std::vector<Point3>&, bool) override {}
  // Answers false and leaves the box untouched, so the bounds that the tests check can't have been
  // taken from a model.
  bool GetModelBounds(Model&, BoundingBox&) override { return false; }
  bool GetScreenRect(Model&, ScreenRect&) override { return false; }
  void PickModel(Model&, PickContext&, Object&) override {}
  int PartIdOf(const RenderMaterial&) const override { return 0; }
  void AddToLightmap(Model&, LMapMgr&) override {}
  void ClearLightmaps(Model&) override {}
  void AddToRenderBatch(Model&, RenderBatch&) override { ++batched; }
  void CollectResources(PoolDecking&, Model&, std::vector<Resource*>&) override {}
  // Notes which part ids were asked for, then appends the prepared areas whatever those ids were.
  // Sorting them into deck, coping, tile and accent lines is thus left wholly to the code under
  // test.
  void CollectSurfaceAreas(Model&, const std::vector<int>& ids, const std::vector<int>& up,
                           std::vector<PoolDeckingSurfaceArea>& out) override {
    askedIds = ids;
    askedUpward = up;
    out.insert(out.end(), areas.begin(), areas.end());
  }
  void DrawModel(RenderContext&, Model&, bool stencilZero) override {
    ++modelDraws;
    lastStencil = stencilZero;
  }
  void ClearAreaHighlight(Model&) override { ++highlightClears; }
  bool HasTopPart(Model&) override { return true; }

  int builds = 0;
  PoolDeckingBuild last;
  // Stays -1 until a build brings a solids list, so on its own it doesn't show that a build took
  // place. Tests that need that compare `builds` as well.
  int lastSolids = -1;
  // The number of solids of each measuring build.
  std::vector<int> measuredWithSolids;
  QStringList names;
  float area = 0.0f;
  float perimeter = 0.0f;
  std::vector<PoolDeckingSurfaceArea> areas;
  std::vector<int> askedIds;
  std::vector<int> askedUpward;
  int modelDraws = 0;
  bool lastStencil = false;
  int highlightClears = 0;
  int batched = 0;

 private:
  PoolDeckingBodyMaker* previous_;
  int modelBytes_ = 0;
  int fillBytes_ = 0;
};

// While an instance lives, shapes are told that the scene is in point edit mode, and the flags
// object from before returns at the end of the scope. Changing the corner type of selected points
// is tested under it.
class PointEditMode : public ShapeSceneFlags {
 public:
  PointEditMode() : previous_(SetShapeSceneFlags(this)) {}
  ~PointEditMode() override { SetShapeSceneFlags(previous_); }
  bool IsPointEditMode() const override { return true; }

 private:
  const ShapeSceneFlags* previous_;
};

// The four corners lie at height 0 and the first is not repeated at the end. Segment 0 runs along
// z0, segment 1 along x1, and the last one leads from point 3 back to point 0.
std::vector<Point3> Rect(float x0, float z0, float x1, float z1) {
  return {Point3(x0, 0, z0), Point3(x1, 0, z0), Point3(x1, 0, z1), Point3(x0, 0, z1)};
}
// Takes the list by value, so the caller's points keep their order. Reversing also changes where
// segments start: kDeck reversed begins at (0,360), and its side along z 0 moves from index 0 to
// index 2.
std::vector<Point3> Reversed(std::vector<Point3> points) {
  std::reverse(points.begin(), points.end());
  return points;
}

// Counter-clockwise from above (x right, z towards the viewer's top) is
// what IsPolygonFacingUp calls facing up; the test only needs both turns.
const std::vector<Point3> kDeck = Rect(0, 0, 480, 360);

// The text starts empty, so a property that GetProp writes nothing for reads as an empty string
// here.
QString Prop(const PoolDecking& decking, int id) {
  QString out;
  decking.GetProp(id, out);
  return out;
}

// Gives one value per control point, in outline order. A curve index out of range throws through
// at() instead of reading stray memory.
std::vector<float> Params(const PoolDecking& decking, int index, int curve = 0) {
  std::vector<float> out;
  for (const CurvePoint& p : decking.GetOutline().curves.at(curve)->points)
    out.push_back(p.params[index]);
  return out;
}

// Writes straight into the control points and so causes no rebuild. The maker's last request still
// shows the old values until something else, such as a SetProp that changes the body, builds
// again. Surplus values or points are ignored.
void SetParams(PoolDecking& decking, int index, const std::vector<float>& values,
               int curve = 0) {
  auto& points = decking.GetOutline().curves.at(curve)->points;
  for (size_t i = 0; i < points.size() && i < values.size(); ++i)
    points[i].params[index] = values[i];
}

// The '=' is part of the match and the match is at the line's start, so "Height" finds neither
// "CopingHeight=2" nor a longer key beginning with "Height". The first hit wins, and -1 means the
// key is absent.
int IndexOfKey(const QStringList& lines, const QString& key) {
  for (int i = 0; i < lines.size(); ++i)
    if (lines[i].startsWith(key + QLatin1Char('='))) return i;
  return -1;
}

// Works on a copy of the lines. An empty replacement removes the key's line. A key that isn't
// there marks the test as failed but returns the lines unchanged, so the test runs on instead of
// indexing with -1.
QStringList Replaced(QStringList lines, const QString& key, const QString& line) {
  const int i = IndexOfKey(lines, key);
  if (i < 0) {
    ADD_FAILURE() << "no key " << key.toStdString();
    return lines;
  }
  if (line.isEmpty())
    lines.removeAt(i);
  else
    lines[i] = line;
  return lines;
}

class PoolDeckingTest : public testing::Test {
 protected:
  // The list of the scene's pools is global and outlives a test. It is emptied on both sides so
  // that pools of one test can't cut or hide the deckings of the next.
  void SetUp() override { ClearScenePools(); }
  void TearDown() override { ClearScenePools(); }

  // Ids count up from 1. The terrain pointer is handed over here, so a test that wants ground has
  // to fill terrain_ before making its decking; otherwise the decking gets null and stands on
  // level zero.
  std::unique_ptr<PoolDecking> NewDecking() {
    auto decking = std::make_unique<PoolDecking>(++nextId_, 1);
    decking->SetDeckingTerrain(terrain_.get());
    return decking;
  }
  // Gives every point the same kind. InitFromPoints also builds the body, so the maker has a
  // request to look at as soon as this returns.
  std::unique_ptr<PoolDecking> MakeDecking(const std::vector<Point3>& points = kDeck,
                                           int kind = kPointLine) {
    auto decking = NewDecking();
    decking->InitFromPoints(points, std::vector<int32_t>(points.size(), kind));
    return decking;
  }
  // A decking read back from lines; with a file version the stream carries
  // it as a design file would.
  std::unique_ptr<PoolDecking> Loaded(const QStringList& lines, uint32_t fileVersion = 0) {
    // The lines go into memory, the stream is rewound to its start, and a reader works through
    // them as through a design file. The same helper serves current, older and deliberately
    // damaged content.
    DynMemStream memory;
    if (fileVersion != 0) memory.WriteLine(QStringLiteral("FileVersion=%1").arg(fileVersion));
    for (const QString& line : lines) memory.WriteLine(line);
    memory.Rewind();
    PersistStream reader(&memory, true, false);
    // The version line was written first and has to be taken off before Load, which then finds the
    // decking's own keys next. With version 0 there is neither a line to read nor a version for
    // the reader to know.
    if (fileVersion != 0) reader.ReadFileVersion();
    auto decking = NewDecking();
    decking->Load(reader);
    return decking;
  }

  // Members are destroyed in reverse order after the test's local deckings have gone. The
  // application, the maker and the terrain are therefore still there while those deckings are
  // being destroyed.
  FakeApp app_;
  RecordingMaker maker_;
  std::unique_ptr<Terrain> terrain_;
  int nextId_ = 0;
};

// ---- Defaults and set-up.

TEST_F(PoolDeckingTest, AConstructedDeckingHasTheClassDefaults) {
  // No outline is given, so these are the constructor's own values, before any add tool options or
  // outline come in.
  auto decking = NewDecking();
  EXPECT_EQ(decking->GetElevation(), 0.0f);
  EXPECT_EQ(decking->GetHeight(), 2.0f);
  EXPECT_EQ(decking->GetCopingType(), PoolDecking::kCopingBullnose);
  EXPECT_EQ(decking->GetCopingLength(), 9.0f);
  EXPECT_EQ(decking->GetCopingHeight(), 2.0f);
  EXPECT_EQ(decking->GetCopingOverhang(), 0.0f);
  EXPECT_TRUE(decking->AutoTrim());
  EXPECT_TRUE(decking->GetAddTile());
  EXPECT_TRUE(decking->GetSingleTile());
  EXPECT_EQ(decking->GetTileSize(), 6.0f);
  EXPECT_EQ(decking->MainMaterial().GetTextureName(), QLatin1String(PoolDecking::kDeckingTexture));
  EXPECT_EQ(decking->GetCopingMaterial().GetMainMaterial().GetTextureName(),
            QLatin1String(PoolDecking::kCopingTexture));
  EXPECT_EQ(decking->GetTileMaterial().GetTextureName(),
            QLatin1String(PoolDecking::kTileTexture));
  EXPECT_TRUE(decking->HasFlags(PoolDecking::kOwnFlags));
  EXPECT_GT(decking->GetBounds().min.x, decking->GetBounds().max.x);  // empty
  // The render priority follows "Auto trim to pools".
  EXPECT_EQ(decking->GetRenderPriority(), PoolDecking::kRenderPriorityTrimmed);
  decking->SetProp(PoolDecking::kPropAutoTrim, QStringLiteral("0"));
  EXPECT_EQ(decking->GetRenderPriority(), PoolDecking::kRenderPriority);
}

TEST_F(PoolDeckingTest, ANewDeckingTakesTheAddToolsOptionsWithCopingAllRound) {
  PropRecordList& options = PoolDecking::ClassPropList();
  ASSERT_NE(options.Get(PoolDecking::kPropCopingType), nullptr);
  // These three records have no place among the add tool's options: the corner type applies to
  // points selected on an existing outline, and the area is known only after a decking has been
  // measured.
  EXPECT_EQ(options.Get(PoolDecking::kPropCornerType), nullptr);
  EXPECT_EQ(options.Get(PoolDecking::kPropEditCoping), nullptr);
  EXPECT_EQ(options.Get(PoolDecking::kPropArea), nullptr);

  auto decking = MakeDecking();
  EXPECT_EQ(decking->GetCopingType(), PoolDecking::kCopingBullnose);
  EXPECT_EQ(decking->GetCopingLength(), 9.0f);
  EXPECT_EQ(decking->GetHeight(), 2.0f);
  EXPECT_TRUE(decking->AutoTrim());
  EXPECT_TRUE(decking->GetAddTile());
  EXPECT_EQ(decking->GetTileSize(), 6.0f);
  EXPECT_EQ(Params(*decking, PoolDecking::kParamCoping), std::vector<float>(4, 1.0f));
  EXPECT_EQ(Params(*decking, PoolDecking::kParamCorner),
            std::vector<float>(4, PoolDecking::kCornerMiter));
  EXPECT_TRUE(decking->GetOutline().curves.at(0)->closed);
  // Setting the options and the outline together costs a single build, not one for each property.
  EXPECT_EQ(maker_.builds, 1);
  ASSERT_FALSE(maker_.names.isEmpty());
  EXPECT_TRUE(maker_.names.back().startsWith(QLatin1String("PoolDecking")));
}

TEST_F(PoolDeckingTest, AnOutlineOfAnotherKindGetsCopingAndMitresAndAGivenListWins) {
  Shape drawn(0);
  drawn.SetFromPoints(Matrix4(), kDeck, std::vector<int32_t>(4, kPointLine), false);
  // Coping 0 and corner 3 differ from what a new outline gets, which is 1 and 1. The result
  // therefore shows whether the drawn values were kept or replaced.
  for (CurvePoint& p : drawn.curves[0]->points) {
    p.params[PoolDecking::kParamCoping] = 0.0f;
    p.params[PoolDecking::kParamCorner] = 3.0f;
  }
  struct Case {
    const char* name;
    int classId;
    float coping;
    float corner;
  };
  // The class the shape came from decides. A pool's outline may use the same parameter slots
  // otherwise, so its 0 and 3 become 1 and 1, while a decking's outline keeps 0 and 3.
  for (const Case& c : {Case{"another kind", kClassPool, 1.0f, 1.0f},
                        Case{"a decking's own", kClassPoolDecking, 0.0f, 3.0f}}) {
    SCOPED_TRACE(c.name);
    auto decking = NewDecking();
    decking->InitFromShape(drawn, c.classId, nullptr);
    EXPECT_TRUE(decking->GetOutline().curves[0]->closed);
    EXPECT_EQ(Params(*decking, PoolDecking::kParamCoping), std::vector<float>(4, c.coping));
    EXPECT_EQ(Params(*decking, PoolDecking::kParamCorner), std::vector<float>(4, c.corner));
  }
  // The options' values come in with a list.
  PropRecordList options = PoolDecking::ClassPropList();
  // Both values differ from the defaults, 2 for the height and on for the trim, so finding 7 and
  // off on the decking proves that they came from the list passed in.
  options.SetValue(PoolDecking::kPropHeight, QStringLiteral("7"));
  options.SetValue(PoolDecking::kPropAutoTrim, QStringLiteral("0"));
  auto decking = NewDecking();
  decking->InitFromShape(drawn, kClassPool, &options);
  EXPECT_EQ(decking->GetHeight(), 7.0f);
  EXPECT_FALSE(decking->AutoTrim());
}

// ---- The design file.

TEST_F(PoolDeckingTest, SavesItsKeysInOrderAndReadsThemBack) {
  // Each property is set away from its default, for instance a height of 4 instead of 2 and a tile
  // size of 8 instead of 6. A key that was not written, or not read, would then show up as a
  // default in the copy.
  auto decking = MakeDecking();
  decking->SetProp(PoolDecking::kPropElevation, QStringLiteral("12"));
  decking->SetProp(PoolDecking::kPropHeight, QStringLiteral("4"));
  decking->SetProp(PoolDecking::kPropCopingType, QStringLiteral("4"));
  decking->SetProp(PoolDecking::kPropCopingLength, QStringLiteral("14"));
  decking->SetProp(PoolDecking::kPropCopingHeight, QStringLiteral("1.5"));
  decking->SetProp(PoolDecking::kPropCopingOverhang, QStringLiteral("2"));
  decking->SetProp(PoolDecking::kPropAutoTrim, QStringLiteral("0"));
  decking->SetProp(PoolDecking::kPropAddTile, QStringLiteral("0"));
  decking->SetProp(PoolDecking::kPropSingleTile, QStringLiteral("0"));
  decking->SetProp(PoolDecking::kPropTileSize, QStringLiteral("8"));
  SetParams(*decking, PoolDecking::kParamCoping, {1, 0, 1, 0});
  const QStringList lines = SavedLines(*decking);

  // The keys need not be neighbours, because the materials' lines stand between some of them, but
  // their order must hold. A missing key gives -1, which can't exceed `previous`, so it stops the
  // test too.
  const char* order[] = {"DeckingVersion", "Elevation", "Height",  "CopingType",
                         "CopingLength",   "CopingHeight", "CopingOverhang", "SingleTile",
                         "AutoTrim",       "AddTile",   "TileSize"};
  int previous = -1;
  for (const char* key : order) {
    SCOPED_TRACE(key);
    const int at = IndexOfKey(lines, QLatin1String(key));
    ASSERT_GT(at, previous);
    previous = at;
  }
  EXPECT_EQ(lines[IndexOfKey(lines, QStringLiteral("DeckingVersion"))],
            QStringLiteral("DeckingVersion=102"));

  auto copy = Loaded(lines);
  // Saving the copy must give the same text again, line for line. This also covers the materials
  // and the outline, which are not compared one by one below.
  EXPECT_EQ(SavedLines(*copy), lines);
  EXPECT_EQ(copy->GetCopingType(), PoolDecking::kCopingRoughCut);
  EXPECT_FALSE(copy->AutoTrim());
  EXPECT_EQ(Params(*copy, PoolDecking::kParamCoping), (std::vector<float>{1, 0, 1, 0}));
}

TEST_F(PoolDeckingTest, OlderFilesLoadByTheirVersion) {
  auto decking = MakeDecking();
  // This texture isn't the default one, so a loaded decking that shows it must have read the tile
  // material's lines. The coping height of 3 likewise differs from the constructor's 2 expected
  // further down.
  decking->GetTileMaterial().SetTextureByName(QStringLiteral("data\\pool\\tile\\Tile549.jpg"));
  decking->SetProp(PoolDecking::kPropCopingHeight, QStringLiteral("3"));
  const QStringList current = SavedLines(*decking);
  // The parts of the current file: up to "CopingType", the tile
  // material's keys, and the outline.
  const int copingType = IndexOfKey(current, QStringLiteral("CopingType"));
  const int autoTrim = IndexOfKey(current, QStringLiteral("AutoTrim"));
  const int addTile = IndexOfKey(current, QStringLiteral("AddTile"));
  const int tileSize = IndexOfKey(current, QStringLiteral("TileSize"));
  ASSERT_TRUE(copingType > 0 && autoTrim > copingType && addTile > autoTrim);
  // The older files are put together from pieces of a current one. The head includes the
  // "CopingType" line itself, hence the + 1.
  const QStringList head = current.mid(0, copingType + 1);
  const QStringList tile = current.mid(autoTrim + 1, addTile - autoTrim - 1);
  const QStringList outline = current.mid(tileSize + 1);

  struct Case {
    int version;
    bool autoTrimKey;
    bool tileKeys;
    bool addTile;
    const char* tileTexture;
  };
  // Each version adds to the one before: 99 has neither group of keys, 100 brings the trim
  // setting, and 101 the tile material with its switch and size.
  const Case cases[] = {
      {99, false, false, false, PoolDecking::kTileTexture},
      {100, true, false, false, PoolDecking::kTileTexture},
      {101, true, true, true, "data\\pool\\tile\\Tile549.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    QStringList lines = Replaced(head, QStringLiteral("DeckingVersion"),
                                 QStringLiteral("DeckingVersion=%1").arg(c.version));
    // Older files carry a width as well as a length. The width must be read past without effect:
    // the length comes out as 11, not 30, and the width is gone when the decking is saved again.
    lines << QStringLiteral("CopingWidth=30") << QStringLiteral("CopingLength=11");
    if (c.autoTrimKey) lines << QStringLiteral("AutoTrim=0");
    if (c.tileKeys) lines << tile << QStringLiteral("AddTile=1") << QStringLiteral("TileSize=5");
    lines << outline;
    auto old = Loaded(lines);
    EXPECT_EQ(old->GetCopingLength(), 11.0f);
    // The key, where present, says 0. A file without it keeps the constructor's setting, which is
    // on, so the expected value is the opposite of the key's presence.
    EXPECT_EQ(old->AutoTrim(), !c.autoTrimKey);
    // An exception to keeping the constructor's value: a new decking has tile, but one from
    // version 99 or 100 loads without it. Otherwise old designs would gain a tile band that they
    // never had.
    EXPECT_EQ(old->GetAddTile(), c.addTile);
    EXPECT_EQ(old->GetTileMaterial().GetTextureName(), QLatin1String(c.tileTexture));
    // Keys that came later keep the constructor's values.
    EXPECT_EQ(old->GetCopingHeight(), 2.0f);
    EXPECT_EQ(old->GetCopingOverhang(), 0.0f);
    EXPECT_TRUE(old->GetSingleTile());
    EXPECT_EQ(old->GetOutline().CountPoints(), 4);
    // Written back in the current form.
    EXPECT_EQ(IndexOfKey(SavedLines(*old), QStringLiteral("CopingWidth")), -1);
  }
}

TEST_F(PoolDeckingTest, StoredCornerKindsAreNormalisedOnLoading) {
  auto decking = MakeDecking();
  // These raw values are saved as they are and put right only on reading. Fractions are cut off
  // and the result is held between 1 and 3: 0 becomes 1, 1.7 becomes 1, 2.5 becomes 2 and 7
  // becomes 3.
  SetParams(*decking, PoolDecking::kParamCorner, {0.0f, 1.7f, 2.5f, 7.0f});
  auto copy = Loaded(SavedLines(*decking));
  EXPECT_EQ(Params(*copy, PoolDecking::kParamCorner), (std::vector<float>{1, 1, 2, 3}));
}

TEST_F(PoolDeckingTest, SeamlessCopingOfOldDesignsTakesTheDeckTexture) {
  auto decking = MakeDecking();
  decking->SetProp(PoolDecking::kPropCopingType, QStringLiteral("3"));
  // One set of lines serves all the cases; only the design file's version in front of it changes.
  // So the difference in texture can come from nothing but that version.
  const QStringList lines = SavedLines(*decking);
  struct Case {
    uint32_t fileVersion;
    const char* coping;
  };
  // Versions 107 and 205 give the deck's texture, 208 and 209 the coping's own. The test doesn't
  // settle where between 205 and 208 the change lies.
  for (const Case& c : {Case{107, PoolDecking::kDeckingTexture},
                        Case{205, PoolDecking::kDeckingTexture},
                        Case{208, PoolDecking::kCopingTexture},
                        Case{209, PoolDecking::kCopingTexture}}) {
    SCOPED_TRACE(c.fileVersion);
    auto copy = Loaded(lines, c.fileVersion);
    EXPECT_EQ(copy->GetCopingMaterial().GetMainMaterial().GetTextureName(),
              QLatin1String(c.coping));
  }
  // Only seamless coping is affected.
  decking->SetProp(PoolDecking::kPropCopingType, QStringLiteral("1"));
  // Uses the oldest of the versions above with another coping type, to show that the age of the
  // file alone doesn't replace the texture.
  auto flat = Loaded(SavedLines(*decking), 107);
  EXPECT_EQ(flat->GetCopingMaterial().GetMainMaterial().GetTextureName(),
            QLatin1String(PoolDecking::kCopingTexture));
}

TEST_F(PoolDeckingTest, DamagedNumbersAndUnknownCopingKindsKeepSafeValues) {
  auto decking = MakeDecking();
  QStringList lines = SavedLines(*decking);
  // The damaged number must not spread into the top height, from which the bounds and the maker's
  // paths follow. Only a finite result is asked for, not a certain one.
  lines = Replaced(lines, QStringLiteral("Height"), QStringLiteral("Height=nan"));
  lines = Replaced(lines, QStringLiteral("CopingType"), QStringLiteral("CopingType=9"));
  auto copy = Loaded(lines);
  EXPECT_TRUE(std::isfinite(copy->TopHeight()));
  EXPECT_EQ(copy->GetCopingType(), PoolDecking::kCopingNone);
}

// ---- The top height.

TEST_F(PoolDeckingTest, TheSurfaceStandsOnTheLowestGroundUnderTheOutline) {
  // Has to come before MakeDecking, which passes the terrain on. The outline from x 96 to 480 then
  // lies across the step at 300.
  terrain_ = MakeTestTerrain(600.0f, 600.0f);
  // Ground at 16 up to x 300 and at 40 beyond.
  SetTestHeights(*terrain_, [](float x, float) { return x < 300.0f ? 16.0f : 40.0f; });
  struct Case {
    const char* name;
    std::vector<Point3> outline;
    float elevation;
    float height;
    float expected;
  };
  // The top is the lowest ground plus elevation plus height. "raised" gives 16 + 12 + 4 = 32, and
  // "sunk" gives 16 - 20 + 2 = -2, so a decking may end below the ground. The higher ground at 40
  // plays no part.
  const Case cases[] = {
      {"over a step", Rect(96, 96, 480, 360), 0.0f, 2.0f, 16.0f + 2.0f},
      {"raised", Rect(96, 96, 480, 360), 12.0f, 4.0f, 16.0f + 16.0f},
      {"sunk", Rect(96, 96, 480, 360), -20.0f, 2.0f, 16.0f - 18.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto decking = MakeDecking(c.outline);
    decking->SetProp(PoolDecking::kPropElevation, QString::number(c.elevation));
    decking->SetProp(PoolDecking::kPropHeight, QString::number(c.height));
    EXPECT_NEAR(decking->TopHeight(), c.expected, 0.1f);
    EXPECT_NEAR(decking->GetDrapeOffset(), c.expected, 0.1f);
    EXPECT_NEAR(decking->GetBounds().max.y, c.expected, 0.1f);
    // The underside is the top less the height, or the ground plus the elevation: 32 - 4 = 28 in
    // the raised case.
    EXPECT_NEAR(decking->GetBounds().min.y, c.expected - c.height, 0.1f);
    EXPECT_NEAR(maker_.last.top, c.expected, 0.1f);
    // The paths reach the maker already lifted to the top height, although the outline was drawn
    // at height 0.
    for (const Point3& p : maker_.last.paths.at(0)) EXPECT_NEAR(p.y, c.expected, 0.1f);
  }
}

TEST_F(PoolDeckingTest, WithoutTerrainTheGroundIsLevelZeroAndTheBoundsGrowByTheMargin) {
  auto decking = MakeDecking(Rect(0, 0, 100, 50));
  EXPECT_EQ(decking->TopHeight(), 2.0f);
  const BoundingBox box = decking->GetBounds();
  // With no terrain the sides move out by 2 from the outline, so x runs from 0 - 2 to 100 + 2 and
  // z from 0 - 2 to 50 + 2.
  EXPECT_FLOAT_EQ(box.min.x, -2.0f);
  EXPECT_FLOAT_EQ(box.max.x, 102.0f);
  EXPECT_FLOAT_EQ(box.min.z, -2.0f);
  EXPECT_FLOAT_EQ(box.max.z, 52.0f);
  // An overhanging coping still lies inside the box.
  decking->SetProp(PoolDecking::kPropCopingOverhang, QStringLiteral("6"));
  // Only a lower limit is checked once the coping sticks out by 6: the box must reach at least to
  // x -6 and to z 50 + 6 = 56, and may reach further.
  EXPECT_LE(decking->GetBounds().min.x, -6.0f);
  EXPECT_GE(decking->GetBounds().max.z, 56.0f);
}

// ---- What the body maker is given.

TEST_F(PoolDeckingTest, EitherDrawingDirectionBuildsTheSameCurvesWithTheFlagsOnTheirSegments) {
  // An outer boundary with a hole; coping on the outer curve's first
  // segment (from (0,0) to (480,0)) and on the hole's segment from
  // (100,100) to (200,100), whichever way each was drawn.
  const std::vector<Point3> outer = kDeck;
  const std::vector<Point3> hole = Rect(100, 100, 200, 200);
  // Draws the two curves in the given directions, marks the same two segments by position, and
  // returns what the maker received. The return is a copy, since the decking is destroyed at the
  // end of the lambda.
  auto build = [&](bool reverseOuter, bool reverseHole) {
    Shape shape(0);
    shape.SetMultiCurve(true);
    const std::vector<Point3> o = reverseOuter ? Reversed(outer) : outer;
    const std::vector<Point3> h = reverseHole ? Reversed(hole) : hole;
    Shape second(0);
    shape.SetFromPoints(Matrix4(), o, std::vector<int32_t>(4, kPointLine), true);
    second.SetFromPoints(Matrix4(), h, std::vector<int32_t>(4, kPointLine), true);
    CurveList list;
    // The curves are copied into the list, because the shape's curves are about to be replaced by
    // it. The second shape exists only to make the hole's curve.
    list.push_back(std::make_unique<Curve>(*shape.curves[0]));
    list.push_back(std::make_unique<Curve>(*second.curves[0]));
    shape.SetCurves(list);
    // The flags on the segments named above, found by their start points.
    for (size_t c = 0; c < 2; ++c) {
      auto& points = shape.curves[c]->points;
      for (size_t i = 0; i < points.size(); ++i) {
        // A segment starts at its point and the last one wraps round to the first. Looking for
        // both ends at z 0 or at z 100 finds the same stretch of edge in either direction, where a
        // fixed index would not: the outer one is at index 0 as drawn, but at 2 when reversed.
        const Point3& a = points[i].position;
        const Point3& b = points[(i + 1) % points.size()].position;
        const bool outerEdge = a.z == 0 && b.z == 0;
        const bool holeEdge = a.z == 100 && b.z == 100;
        points[i].params[PoolDecking::kParamCoping] = (outerEdge || holeEdge) ? 1.0f : 0.0f;
        points[i].params[PoolDecking::kParamCorner] = 1.0f;
      }
    }
    auto decking = NewDecking();
    // Passing the shape as a decking's own keeps the flags just set. As another kind it would get
    // coping on every segment, and the comparison would show nothing.
    decking->InitFromShape(shape, kClassPoolDecking, nullptr);
    return maker_.last;
  };
  // The segment of each path that carries coping, as its two end points.
  auto copingSegments = [](const PoolDeckingBuild& b) {
    // A flag belongs to the segment that begins at the path point of the same index. When a curve
    // is turned round its flags must therefore shift by one segment, not just be reversed, and
    // comparing end points brings that out.
    std::vector<std::pair<Point3, Point3>> out;
    for (size_t c = 0; c < b.paths.size(); ++c)
      for (size_t i = 0; i < b.paths[c].size(); ++i)
        if (b.copingFlags[c][i])
          out.push_back({b.paths[c][i], b.paths[c][(i + 1) % b.paths[c].size()]});
    return out;
  };
  const PoolDeckingBuild first = build(false, false);
  ASSERT_EQ(first.paths.size(), 2u);
  const auto expected = copingSegments(first);
  ASSERT_EQ(expected.size(), 2u);
  for (const Point3& p : {expected[0].first, expected[0].second}) EXPECT_EQ(p.z, 0.0f);
  for (const Point3& p : {expected[1].first, expected[1].second}) EXPECT_EQ(p.z, 100.0f);
  for (auto [ro, rh] : {std::pair{true, false}, std::pair{false, true}, std::pair{true, true}}) {
    SCOPED_TRACE(testing::Message() << "reversed outer " << ro << " hole " << rh);
    const PoolDeckingBuild other = build(ro, rh);
    // The comparison is exact and includes the point that each path starts from, so turning a
    // curve has to bring back the same order, not merely the same shape.
    EXPECT_EQ(other.paths, first.paths);
    EXPECT_EQ(other.copingFlags, first.copingFlags);
  }
  // The outer boundary faces up, the hole down.
  EXPECT_TRUE(IsPolygonFacingUp(first.paths[0]));
  EXPECT_FALSE(IsPolygonFacingUp(first.paths[1]));
}

TEST_F(PoolDeckingTest, OnlyLineAndBezierCornerPointsAreCorners) {
  auto decking = MakeDecking();
  // A reference to the live outline: kinds, corners and handles are changed in place, and the
  // maker learns of them only through the SetProp below, which rebuilds.
  auto& points = decking->GetOutline().curves[0]->points;
  points[0].kind = kPointLine;
  points[1].kind = kPointBezierCorner;
  points[2].kind = kPointSpline;
  points[3].kind = kPointLine;
  SetParams(*decking, PoolDecking::kParamCorner, {2, 3, 3, 0});
  // Bezier Corner handles that make a real corner.
  points[1].inHandle = points[1].position + Point3(-20, 0, 0);
  // The point lies at (480,0). Its curve comes in along x and leaves along z, the directions of
  // the two neighbouring sides, so the handles meet at a right angle and don't smooth the corner
  // away.
  points[1].outHandle = points[1].position + Point3(0, 0, 20);
  decking->SetProp(PoolDecking::kPropCopingType, QStringLiteral("1"));
  const PoolDeckingBuild& b = maker_.last;
  ASSERT_EQ(b.paths.size(), 1u);
  // Every mark sits on a flattened point that is a control point.
  std::vector<uint8_t> marks;
  // Flattening adds points between the control points, so the control points are found again by
  // position. Only x and z are compared, because the path has been lifted to the top height while
  // the control points stay at 0.
  for (size_t i = 0; i < b.paths[0].size(); ++i) {
    for (const CurvePoint& p : points)
      if (std::fabs(b.paths[0][i].x - p.position.x) < 0.01f &&
          std::fabs(b.paths[0][i].z - p.position.z) < 0.01f)
        marks.push_back(b.cornerMarks[0][i]);
  }
  // Sorted because the path may run the other way round from the outline, in which case the marks
  // would come in reverse order.
  std::vector<uint8_t> sorted = marks;
  std::sort(sorted.begin(), sorted.end());
  // Line 2, Bezier Corner 3, the spline point 0 and the Line point's 0
  // read as Miter (1).
  EXPECT_EQ(sorted, (std::vector<uint8_t>{0, 1, 2, 3}));
  // Between control points no corner.
  size_t nonZero = 0;
  for (uint8_t m : b.cornerMarks[0]) nonZero += m != 0;
  // Three marks come from the two Line points and the Bezier Corner. The spline point has 3 stored
  // but gives 0, and a mark on an added point would push the count above three.
  EXPECT_EQ(nonZero, 3u);
}

TEST_F(PoolDeckingTest, SeamlessCopingIsLaidTwoWideWhateverItsLength) {
  auto decking = MakeDecking();
  decking->SetProp(PoolDecking::kPropCopingLength, QStringLiteral("14"));
  struct Case {
    const char* type;
    float width;
    bool seamless;
  };
  // The three types run in turn on one decking with its length at 14. Only type 3 is laid 2 wide,
  // and going on to type 4 gives 14 again, so the narrow width is never written back to the
  // property.
  for (const Case& c : {Case{"2", 14.0f, false}, Case{"3", 2.0f, true}, Case{"4", 14.0f, false}}) {
    SCOPED_TRACE(c.type);
    decking->SetProp(PoolDecking::kPropCopingType, QLatin1String(c.type));
    EXPECT_EQ(maker_.last.copingWidth, c.width);
    EXPECT_EQ(maker_.last.seamless, c.seamless);
  }
  EXPECT_EQ(decking->GetCopingLength(), 14.0f);
}

// ---- Moving.

TEST_F(PoolDeckingTest, VerticalDragsSetTheElevationAndSnapNearZero) {
  auto decking = MakeDecking();
  struct Case {
    float offset;
    bool snap;
    float elevation;
  };
  // Snapping pulls offsets below 6 in either direction to 0, while exactly 6 stays 6. The cases
  // run on one decking, so 5.9 coming after 6.0 also shows that the drag sets the elevation and
  // isn't added to the one before.
  const Case cases[] = {{5.9f, true, 0.0f}, {-5.9f, true, 0.0f}, {6.0f, true, 6.0f},
                        {5.9f, false, 5.9f}, {-30.0f, true, -30.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << " snap " << c.snap);
    const Matrix4 start = decking->GetMatrix();
    decking->Move(start, Point3(0, 0, 0), Point3(0, c.offset, 0), true, c.snap);
    EXPECT_FLOAT_EQ(decking->GetElevation(), c.elevation);
    // A vertical drag changes only the elevation. If it went into the matrix as well, the height
    // would be counted twice.
    EXPECT_EQ(decking->GetMatrix(), start);
    EXPECT_FLOAT_EQ(decking->TopHeight(), c.elevation + 2.0f);
  }
  // A plan drag moves the outline.
  const Matrix4 start = decking->GetMatrix();
  decking->Move(start, Point3(0, 0, 0), Point3(24, 0, 12), false, false);
  // The outline starts at x 0, the drag adds 24, and the bounds reach 2 further out: 0 + 24 - 2 =
  // 22.
  EXPECT_FLOAT_EQ(decking->GetBounds().min.x, 22.0f);
}

// ---- Properties.

TEST_F(PoolDeckingTest, PropertyRecordsInOrderAndTheTitleOnlyOnce) {
  auto decking = MakeDecking();
  PropRecordList list;
  decking->GetProps(list);
  std::vector<int> ids;
  for (const PropRecord& r : list.Records()) ids.push_back(r.id);
  const std::vector<int> leading = {2, 3};
  ASSERT_GE(ids.size(), 10u);
  EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 2), leading);
  // The own records after the materials' ones, in order.
  std::vector<int> own;
  // Picks the decking's own ids and passes over the materials' ones in between, such as 4 to 10 or
  // 35 to 41. A new own id of 42 or more is picked up by itself, but one within a gap goes unseen
  // until it is added here.
  for (int id : ids)
    if (id == 2 || id == 3 || (id >= 11 && id <= 19) || id == 27 || (id >= 28 && id <= 34) ||
        id >= 42)
      own.push_back(id);
  EXPECT_EQ(own, (std::vector<int>{2, 3, 11, 12, 13, 14, 15, 16, 17, 18, 19, 27, 28, 29, 30, 31,
                                   32, 33, 34, 42, 43, 44, 45, 46, 47}));
  const PropRecord* title = list.Get(PoolDecking::kPropTitle);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->value, QStringLiteral("Edit Pool Decking"));
  // A second decking of a selection adds no title.
  PropRecordList more;
  // The placeholder stands for the records that an earlier decking of the selection has already
  // put in. A list that isn't empty is what keeps the title from being added again.
  more.Add(PropRecord(99, QString(), kUIStatic, QString(), QString()));
  MakeDecking()->GetProps(more);
  EXPECT_EQ(more.Get(PoolDecking::kPropTitle), nullptr);
}

TEST_F(PoolDeckingTest, PropertyTextsRoundTrip) {
  auto decking = MakeDecking();
  struct Case {
    int id;
    const char* text;
  };
  // Numbers are given with six decimals because the text read back is compared exactly. Each value
  // also differs from the default, so a SetProp without effect would fail.
  const Case cases[] = {
      {PoolDecking::kPropElevation, "-12.000000"}, {PoolDecking::kPropHeight, "6.000000"},
      {PoolDecking::kPropCopingLength, "12.000000"}, {PoolDecking::kPropCopingHeight, "1.500000"},
      {PoolDecking::kPropCopingOverhang, "3.000000"}, {PoolDecking::kPropTileSize, "4.000000"},
      {PoolDecking::kPropAutoTrim, "0"},             {PoolDecking::kPropCopingType, "4"},
      {PoolDecking::kPropAddTile, "0"},              {PoolDecking::kPropSingleTile, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    decking->SetProp(c.id, QLatin1String(c.text));
    EXPECT_EQ(Prop(*decking, c.id), QLatin1String(c.text));
  }
  // An unknown coping kind is none.
  decking->SetProp(PoolDecking::kPropCopingType, QStringLiteral("12"));
  EXPECT_EQ(decking->GetCopingType(), PoolDecking::kCopingNone);
}

TEST_F(PoolDeckingTest, ACornerTypeAlreadyOnEverySelectedPointChangesNothing) {
  auto decking = MakeDecking();
  // Needed before the points are selected and the corner type is set, and it stays in force until
  // the end of the test.
  PointEditMode points;
  std::vector<int32_t> ids;
  decking->GetOutline().ListSubObjects(ids);
  for (int32_t id : ids) decking->GetOutline().SelectSubObject(id, true);
  const int before = maker_.builds;
  decking->SetProp(PoolDecking::kPropCornerType, QStringLiteral("1"));  // Miter, as already
  EXPECT_EQ(maker_.builds, before);
  decking->SetProp(PoolDecking::kPropCornerType, QStringLiteral("3"));
  // Four points change, yet there is one build only: the change is applied to the whole selection
  // before the body is made again.
  EXPECT_EQ(maker_.builds, before + 1);
  EXPECT_EQ(Params(*decking, PoolDecking::kParamCorner), std::vector<float>(4, 3.0f));
}

// ---- Drawing among pools.

class PoolDeckingPoolsTest : public PoolDeckingTest {
 protected:
  // The decking finds pools through the scene's object array, so the fixture puts its own in
  // place. TearDown gives the old one back while objects_ still exists, so that no pointer to a
  // destroyed member stays behind.
  void SetUp() override {
    PoolDeckingTest::SetUp();
    previous_ = SetSceneObjectArray(&objects_);
  }
  void TearDown() override {
    SetSceneObjectArray(previous_);
    PoolDeckingTest::TearDown();
  }
  Pool* AddPool(const std::vector<Point3>& outline) {
    pools_.push_back(std::make_unique<Pool>(1000 + static_cast<int>(pools_.size()), 1));
    Pool* pool = pools_.back().get();
    objects_.push_back(pool);
    pool->InitFromPoints(outline, std::vector<int32_t>(outline.size(), kPointLine));
    // Called last, once the pool is in the array and has its outline, to gather the pools afresh.
    // Without it a list gathered earlier would not include the new pool.
    GetScenePools(true);
    return pool;
  }
  void RemovePools() {
    // The pointers leave the array before the pools are destroyed, since picking them out asks
    // each object for its kind. The gathered list is cleared afterwards, so that it doesn't go on
    // naming pools that no longer exist.
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [](Object* o) { return o->IsKindOf(kClassPool); }),
                   objects_.end());
    pools_.clear();
    ClearScenePools();
  }
  PoolDecking* AddDecking(const std::vector<Point3>& outline = kDeck) {
    deckings_.push_back(MakeDecking(outline));
    objects_.push_back(deckings_.back().get());
    return deckings_.back().get();
  }

  FakePoolBodyMaker poolMaker_;
  // Holds plain pointers for the scene to look at. The objects themselves belong to the two lists
  // below.
  std::vector<Object*> objects_;
  std::vector<std::unique_ptr<PoolDecking>> deckings_;
  std::vector<std::unique_ptr<Pool>> pools_;
  const std::vector<Object*>* previous_ = nullptr;
};

TEST_F(PoolDeckingPoolsTest, PoolsCutTheDeckingOnlyWhileTrimmedAndWithAutoTrim) {
  PoolDecking* decking = AddDecking();
  AddPool(Rect(120, 120, 360, 240));
  // Placing a pool over the decking doesn't cut it by itself. The last build is still an uncut one
  // until trimming is asked for.
  ASSERT_EQ(maker_.lastSolids, -1);

  decking->TrimToPools();
  EXPECT_EQ(maker_.lastSolids, 1);
  EXPECT_TRUE(decking->IsTrimmed());
  decking->Untrim();
  EXPECT_EQ(maker_.lastSolids, -1);
  EXPECT_FALSE(decking->IsTrimmed());

  // The walkthrough and printing hooks.
  decking->CreateEffects();
  EXPECT_TRUE(decking->IsTrimmed());
  decking->OnLivewalkEnd();
  EXPECT_FALSE(decking->IsTrimmed());
  decking->BeginPrint();
  EXPECT_TRUE(decking->IsTrimmed());
  decking->EndPrint();
  EXPECT_FALSE(decking->IsTrimmed());

  // Without "Auto trim to pools" neither hook rebuilds.
  decking->SetProp(PoolDecking::kPropAutoTrim, QStringLiteral("0"));
  // Counted after the property is set, because that may build too. From here on neither call may
  // add a build.
  const int builds = maker_.builds;
  decking->TrimToPools();
  decking->Untrim();
  EXPECT_EQ(maker_.builds, builds);
  EXPECT_FALSE(decking->IsTrimmed());
}

TEST_F(PoolDeckingPoolsTest, PoolsElsewhereLeaveTheDeckingAlone) {
  PoolDecking* decking = AddDecking();
  AddPool(Rect(1000, 1000, 1200, 1100));
  const int builds = maker_.builds;
  decking->TrimToPools();
  // The pool starts at x 1000 and the decking ends at 480. With nothing to cut, the decking is
  // neither rebuilt nor marked as trimmed, which spares a build for each decking away from the
  // pools.
  EXPECT_EQ(maker_.builds, builds);
  EXPECT_FALSE(decking->IsTrimmed());
}

TEST_F(PoolDeckingPoolsTest, AnAutoTrimmedDeckingLeavesItsDrawingToThePoolsWhileThereAreAny) {
  ViewRenderer renderer(1);  // a perspective view
  auto& context = *reinterpret_cast<RenderContext*>(&renderer);  // never looked into
  // The draw count runs on through the whole test: 1 without pools, still 1 when Draw stands back
  // for a pool, 2 after the direct model call, 3 with the pools gone, and 4 with a pool but no
  // auto trim.
  PoolDecking* decking = AddDecking();
  decking->Draw(&context);
  EXPECT_EQ(maker_.modelDraws, 1);
  EXPECT_TRUE(maker_.lastStencil);  // auto-trimmed: stencil 0 where it draws

  AddPool(Rect(120, 120, 360, 240));
  decking->Draw(&context);
  EXPECT_EQ(maker_.modelDraws, 1);
  // The pools' pass draws it with its own model drawing.
  decking->DrawModel(context);
  EXPECT_EQ(maker_.modelDraws, 2);

  RemovePools();
  decking->Draw(&context);
  EXPECT_EQ(maker_.modelDraws, 3);

  // Without auto trim it draws itself, without touching the stencil.
  AddPool(Rect(120, 120, 360, 240));
  decking->SetProp(PoolDecking::kPropAutoTrim, QStringLiteral("0"));
  decking->Draw(&context);
  EXPECT_EQ(maker_.modelDraws, 4);
  EXPECT_FALSE(maker_.lastStencil);
}

// Counts the fills drawn at once and the entries queued for later.
class PlanRenderer : public ViewRenderer {
 public:
  PlanRenderer() : ViewRenderer(kObjectViewPlan) {}
  // Only notes what would be drawn later, as a pair of fill and outline. Nothing queued is drawn
  // afterwards, so `fills` counts immediate drawing alone.
  void QueueDeferred(RenderContext&, float, Object&, bool fill, bool outline) override {
    queued.push_back({fill, outline});
  }
  void DrawFill(RenderContext&, FillMesh&, const ViewMaterial&, const BoundingBox&, float,
                bool) override {
    ++fills;
  }
  int fills = 0;
  std::vector<std::pair<bool, bool>> queued;
};

// Gives the material a plan appearance of its own with the transparency
// and the line style type, as a design file would.
void SetPlanAppearance(ViewMaterial& material, float transparency, int lineType) {
  // Saves the main material, adds plan view keys around a second copy of its lines, and loads the
  // result back. The values so pass through the same reading code as a design file's, without
  // setters for them.
  DynMemStream saved;
  {
    PersistStream writer(&saved, false, false);
    material.GetMainMaterial().Save(writer);
  }
  // The stream holds its text as 16-bit characters, so the number of characters is half the number
  // of bytes.
  QString text(reinterpret_cast<const QChar*>(saved.Data()),
               static_cast<qsizetype>(saved.Content().size() / 2));
  QStringList main = text.split(QStringLiteral("\r\n"));
  // The text ends with a line break, and splitting leaves an empty piece after it. Kept, it would
  // put a blank line in the middle of the text, as these lines are used twice.
  if (!main.isEmpty() && main.last().isEmpty()) main.removeLast();
  QStringList lines = main;
  lines << QStringLiteral("PlanView=1") << main << QStringLiteral("CustomView=1")
        << QStringLiteral("PlanTransp=%1").arg(transparency)
        << QStringLiteral("PlanLineStyle=%1,1.0000,1,4278190080").arg(lineType);
  DynMemStream memory;
  for (const QString& line : lines) memory.WriteLine(line);
  memory.Rewind();
  PersistStream reader(&memory, true, false);
  material.Load(reader);
}

TEST_F(PoolDeckingTest, ThePlanViewDrawsByBothMaterialsTransparencyAndLines) {
  struct Case {
    const char* name;
    float deck;
    float coping;
    int lines;  // line style type of the coping
    int fills;
    std::vector<std::pair<bool, bool>> queued;
  };
  // Two opaque materials are filled at once. A see-through one, here 50 beside an invisible 100,
  // puts the fill off until later. Lines are queued separately and even when both materials are
  // invisible, so the outline doesn't depend on the fill.
  const Case cases[] = {
      {"opaque, no lines", 0, 0, 0, 1, {}},
      {"one see-through", 50, 100, 0, 0, {{true, false}}},
      {"opaque with lines", 0, 0, 1, 1, {{false, true}}},
      {"invisible with lines", 100, 100, 1, 0, {{false, true}}},
      {"invisible, no lines", 100, 100, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlanRenderer renderer;
    auto& context = *reinterpret_cast<RenderContext*>(&renderer);  // never looked into
    auto decking = MakeDecking();
    SetPlanAppearance(decking->GetDeckingMaterial(), c.deck, 0);
    SetPlanAppearance(decking->GetCopingMaterial(), c.coping, c.lines);
    // Confirms that the text above was understood. If it were not, the opaque cases could still
    // pass with the materials' ordinary values.
    ASSERT_EQ(decking->GetDeckingMaterial().GetPlanTransparency(), c.deck);
    decking->Draw(&context);
    EXPECT_EQ(renderer.fills, c.fills);
    EXPECT_EQ(renderer.queued, c.queued);
    EXPECT_EQ(maker_.modelDraws, 0);
  }
}

// ---- Measurement.

TEST_F(PoolDeckingTest, MeasurementsLastUntilTheNextClearing) {
  auto decking = MakeDecking();
  maker_.area = 1200.0f;
  maker_.perimeter = 96.0f;
  // Empty lists, not null ones: the decking is measured as if cut by pools, of which there are
  // none.
  std::vector<const PlanOutline*> none;
  std::vector<Pool*> noPools;
  // An ASSERT inside a lambda leaves only the lambda, not the test. The checks after a call
  // therefore still run when the measuring has failed.
  auto measure = [&] {
    decking->Rebuild(&none, &noPools, true);
    ASSERT_TRUE(maker_.last.measure);
    ASSERT_TRUE(decking->IsMeasured());
  };
  struct Case {
    const char* name;
    std::function<void()> clear;
  };
  // Four separate events that must each drop the measurements. The loop measures again before
  // every one, since the case before has just cleared them.
  const Case cases[] = {
      {"selection", [&] { decking->Select(true); }},
      {"edit display", [&] { decking->SetEditDisplay(PoolDecking::kDisplayCoping); }},
      {"update start", [&] {
         decking->BeginUpdate(0);
         decking->EndUpdate();
       }},
      {"rebuild with clear", [&] { decking->Rebuild(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    measure();
    PropRecordList list;
    decking->GetProps(list);
    EXPECT_FALSE(list.Get(PoolDecking::kPropArea)->value.isEmpty());
    EXPECT_FALSE(list.Get(PoolDecking::kPropPerimeter)->value.isEmpty());
    c.clear();
    EXPECT_FALSE(decking->IsMeasured());
    EXPECT_TRUE(decking->GetPerimeterLines().empty());
    PropRecordList after;
    decking->GetProps(after);
    // The records stay in the list after clearing and only their values become empty, so they can
    // be read without a null check.
    EXPECT_TRUE(after.Get(PoolDecking::kPropArea)->value.isEmpty());
    EXPECT_TRUE(after.Get(PoolDecking::kPropPerimeter)->value.isEmpty());
  }
  // A rebuild that keeps the measurements (re-filing) keeps them.
  measure();
  // With false as the third argument the body is built anew but the measured values stay. The
  // plain Rebuild() in the cases above drops them.
  decking->Rebuild(nullptr, nullptr, false);
  EXPECT_TRUE(decking->IsMeasured());
  // The highlight colours ride on the records.
  PropRecordList list;
  decking->GetProps(list);
  EXPECT_EQ(list.Get(PoolDecking::kPropArea)->extra, QStringLiteral("16767656"));
  EXPECT_EQ(list.Get(PoolDecking::kPropPerimeter)->extra, QStringLiteral("10813439"));
}

// ---- The materials list.

class PoolDeckingListTest : public SceneCommandTest {
 protected:
  // The members below are constructed before this body runs, so both recording makers are in place
  // when the scene starts. The creators passed here are what let the table make deckings and
  // pools.
  PoolDeckingListTest() {
    ClearScenePools();
    StartScene({GetCreatorPoolDecking(), GetCreatorPool()});
  }
  void TearDown() override {
    ClearScenePools();
    SceneCommandTest::TearDown();
  }

  PoolDecking* AddDecking(const std::vector<Point3>& points = kDeck) {
    auto* decking = static_cast<PoolDecking*>(table.CreateControl(kClassPoolDecking));
    decking->InitFromPoints(points, std::vector<int32_t>(points.size(), kPointLine));
    scene->AddObject(*decking, true);
    return decking;
  }
  Pool* AddPool(const std::vector<Point3>& points) {
    auto* pool = static_cast<Pool*>(table.CreateControl(kClassPool));
    pool->InitFromPoints(points, std::vector<int32_t>(points.size(), kPointLine));
    scene->AddObject(*pool, true);
    GetScenePools(true);
    return pool;
  }

  // Looks only in the "Pool" category and returns the first match. Without a source any texture
  // will do. The pointer leads into the list, so it is good only as long as that list is.
  static const MaterialsItem* Find(const MaterialsList& list, const char* description,
                                   const char* source = nullptr) {
    for (const MaterialsCategory& category : list.Categories())
      for (const MaterialsItem& item : category.items)
        if (category.name == QLatin1String("Pool") &&
            item.kindDescription == QLatin1String(description) &&
            (!source || item.source == QLatin1String(source)))
          return &item;
    return nullptr;
  }

  RecordingMaker maker_;
  FakePoolBodyMaker poolMaker_;
};

TEST_F(PoolDeckingListTest, DeckingListsItsSurfacesByPartAndAccentsByOwner) {
  // The first accent joins the deck's line although its texture is another: 9000 + 50 = 9050 under
  // the deck's own texture. The second keeps a line of its own with 70.
  maker_.areas = {
      {PoolDecking::kSurfacePart, 9000.0f, false, QStringLiteral("data\\retwall\\Stone76.jpg")},
      {PoolDecking::kCopingPart, 800.0f, false, QStringLiteral("data\\pool\\coping\\Rust.jpg")},
      {PoolDecking::kTilePart, 300.0f, false, QStringLiteral("data\\pool\\tile\\Tile692.jpg")},
      // An accent surface of a scene object that is not listed counts as
      // deck; any other one is an accent of its own.
      {PoolDecking::kAccentPart, 50.0f, true, QStringLiteral("data\\region\\brick.jpg")},
      {PoolDecking::kAccentPart, 70.0f, false, QStringLiteral("data\\region\\slate.jpg")},
      // No area, no line.
      {PoolDecking::kCopingPart, 0.0f, false, QStringLiteral("data\\pool\\coping\\Slate.jpg")},
  };
  AddDecking();
  MaterialsList list;
  scene->Materials().BuildMaterialsList(list, false, true);
  EXPECT_EQ(maker_.askedIds, (std::vector<int>{7, 1, 3, 30}));
  EXPECT_EQ(maker_.askedUpward, (std::vector<int>{7, 1, 30}));
  struct Line {
    const char* description;
    const char* source;
    float quantity;
  };
  const Line lines[] = {
      {"Pool Decking", "data\\retwall\\Stone76.jpg", 9050.0f},
      {"Pool Decking Coping", "data\\pool\\coping\\Rust.jpg", 800.0f},
      {"Pool Decking Tile", "data\\pool\\tile\\Tile692.jpg", 300.0f},
      {"Pool Decking Accent", "data\\region\\slate.jpg", 70.0f},
  };
  for (const Line& line : lines) {
    SCOPED_TRACE(line.description);
    const MaterialsItem* item = Find(list, line.description, line.source);
    ASSERT_NE(item, nullptr);
    EXPECT_NEAR(item->quantity, line.quantity, 0.01f);
    EXPECT_EQ(item->kind, 6);
  }
  EXPECT_EQ(Find(list, "Pool Decking Coping", "data\\pool\\coping\\Slate.jpg"), nullptr);
  // Checks the other side of the sum above: the area counted as deck must not turn up a second
  // time as an accent.
  EXPECT_EQ(Find(list, "Pool Decking Accent", "data\\region\\brick.jpg"), nullptr);
}

TEST_F(PoolDeckingListTest, CalculatingMeasuresCutByThePoolsAndLeavesTheDeckingUncut) {
  maker_.area = 1500.0f;
  maker_.perimeter = 200.0f;
  struct Case {
    const char* name;
    bool autoTrim;
    bool keep;
  };
  // Covers both reasons for building again after the listing: the decking must not stay cut,
  // whatever its trim setting, and the measurements must survive that second build only if they
  // are to be kept.
  const Case cases[] = {{"auto trim, kept", true, true},
                        {"auto trim, not kept", true, false},
                        // Restored as well, so that it does not stay cut.
                        {"no auto trim, kept", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PoolDecking* decking = AddDecking();
    decking->SetProp(PoolDecking::kPropAutoTrim,
                     c.autoTrim ? QStringLiteral("1") : QStringLiteral("0"));
    Pool* pool = AddPool(Rect(120, 120, 360, 240));
    // Clears the record just before the listing, so that only measuring builds caused by the
    // listing itself are counted.
    maker_.measuredWithSolids.clear();
    MaterialsList list;
    scene->Materials().BuildMaterialsList(list, c.keep, true);
    // Measured once, cut by the pool, whatever the trim setting.
    EXPECT_EQ(maker_.measuredWithSolids, std::vector<int>{1});
    // The last build is the uncut one.
    EXPECT_EQ(maker_.lastSolids, -1);
    EXPECT_FALSE(decking->IsTrimmed());
    EXPECT_EQ(decking->IsMeasured(), c.keep);
    if (c.keep) {
      EXPECT_EQ(decking->GetArea(), 1500.0f);
      EXPECT_EQ(decking->GetPerimeter(), 200.0f);
      EXPECT_FALSE(decking->GetPerimeterLines().empty());
    }
    // Both objects leave the scene and the gathered pools are dropped before the next case.
    // Otherwise the next decking would be cut by two pools, and the one expected solid would
    // become two.
    scene->DetachObject(*pool, true);
    scene->DetachObject(*decking, true);
    ClearScenePools();
  }
}

TEST_F(PoolDeckingListTest, TheMeasuringBuildIsCutByTheOverlappingPoolsAndCutsThemOut) {
  PoolDecking* decking = AddDecking();
  AddPool(Rect(120, 120, 360, 240));
  // The build during the listing: cut and measured with the pool's hole.
  std::vector<const PlanOutline*> solids;
  std::vector<Pool*> pools;
  // Fills both lists with what overlaps the decking's box. The single pool at (120,120) to
  // (360,240) lies inside the deck, so there is one solid to cut with and one hole for the maker.
  CollectPoolCutSolids(solids, pools, decking->GetBounds());
  ASSERT_EQ(solids.size(), 1u);
  decking->Rebuild(&solids, &pools, true);
  EXPECT_EQ(maker_.lastSolids, 1);
  EXPECT_TRUE(maker_.last.measure);
  EXPECT_EQ(maker_.last.poolHoles.size(), 1u);
  EXPECT_TRUE(decking->IsTrimmed());
}

// ---- Accents.

// Lists every shown accent whose box meets the support's, as the real
// gatherer would after cutting it in.
class ListingGatherer : public AttachedMeshGatherer {
 public:
  ListingGatherer() : previous_(SetAttachedMeshGatherer(this)) {}
  ~ListingGatherer() override { SetAttachedMeshGatherer(previous_); }
  // Returns whether it added anything new, and the part name is kept for the tests to check.
  // Hidden accents are passed over, which is how hiding one takes it off the decking at the next
  // gathering.
  bool GatherIntoPart(Object&, Model&, const QString& partName,
                      const std::vector<const PlanOutline*>&, const BoundingBox& box, float,
                      std::vector<ControlRef>& accents) override {
    ++gathers;
    part = partName;
    bool listed = false;
    Scene* scene = GetScene();
    if (!scene) return false;
    for (Object* object : scene->GetObjectList().UpdateOrder()) {
      if (!object->IsKindOf(kClassAccentObject) || object->IsHidden()) continue;
      if (!static_cast<AccentObject*>(object)->CanRestOn(box)) continue;
      // A reference that is already in the list isn't added a second time and doesn't count as
      // something newly listed.
      if (std::find(accents.begin(), accents.end(), object->GetRef()) != accents.end()) continue;
      accents.push_back(object->GetRef());
      listed = true;
    }
    return listed;
  }
  int gathers = 0;
  QString part;

 private:
  AttachedMeshGatherer* previous_;
};

class PoolDeckingAccentTest : public SceneCommandTest {
 protected:
  PoolDeckingAccentTest() { StartScene({GetCreatorAccentShape(), GetCreatorPoolDecking()}); }

  PoolDecking* AddDecking() {
    auto* decking = static_cast<PoolDecking*>(table.CreateControl(kClassPoolDecking));
    decking->InitFromPoints(kDeck, std::vector<int32_t>(kDeck.size(), kPointLine));
    scene->AddObject(*decking, true);
    return decking;
  }
  // The late step of a frame, as the scene runs it.
  void LateStep() { scene->GetObjectList().ClearTransientFlags(); }
  // Compares references and not pointers, since references are what the decking keeps of its
  // accents.
  static bool Lists(const PoolDecking& decking, const Object* accent) {
    const auto& refs = decking.GetAccents();
    return std::find(refs.begin(), refs.end(), accent->GetRef()) != refs.end();
  }

  RecordingMaker maker_;
  ListingGatherer gatherer_;
};

TEST_F(PoolDeckingAccentTest, OnlyChangesThatConcernTheDeckingAskForARetrim) {
  PoolDecking* decking = AddDecking();
  // Adding the decking asks for a retrim itself. One late step settles that, so a request seen
  // later can only come from the accents.
  LateStep();
  ASSERT_FALSE(decking->RetrimPending());
  EXPECT_EQ(gatherer_.part, QStringLiteral("top"));

  // Far from the decking and never applied: nothing to do.
  AccentShape* away = AddSquareAccent(table, *scene, 2000, 2000, 20);
  EXPECT_FALSE(decking->RetrimPending());

  // Lies within the deck, unlike the one at 2000. The request is only noted at first, and the
  // accent is listed when the late step runs.
  AccentShape* on = AddSquareAccent(table, *scene, 100, 100, 20);
  EXPECT_TRUE(decking->RetrimPending());
  LateStep();
  EXPECT_FALSE(decking->RetrimPending());
  EXPECT_TRUE(Lists(*decking, on));
  EXPECT_FALSE(Lists(*decking, away));

  // Hiding an applied accent takes it out again.
  on->SetFlags(kObjectHidden, true);
  // The flag alone tells nobody. This call passes the change on to the decking, and the gathering
  // that follows then finds the accent hidden and leaves it out.
  on->OnVisibilityChanged(false);
  EXPECT_TRUE(decking->RetrimPending());
  LateStep();
  EXPECT_FALSE(Lists(*decking, on));
}

TEST_F(PoolDeckingAccentTest, AccentsComeBackAfterEveryRebuildOfTheDecking) {
  PoolDecking* decking = AddDecking();
  AccentShape* on = AddSquareAccent(table, *scene, 100, 100, 20);
  LateStep();
  ASSERT_TRUE(Lists(*decking, on));
  // Any property that rebuilds the body would do. The new body starts without accents, so the
  // decking must ask for a retrim itself, although no accent has changed.
  decking->SetProp(PoolDecking::kPropHeight, QStringLiteral("5"));
  // The new surface holds none until the end of the frame.
  EXPECT_TRUE(decking->GetAccents().empty());
  EXPECT_TRUE(decking->RetrimPending());
  LateStep();
  EXPECT_TRUE(Lists(*decking, on));
}

}  // namespace
