// The garden path: set-up from the add tool and from other objects'
// outlines, its keys and the older forms of designs, the material
// direction (its band, its sub-objects, moves) and its property rows.

#include "objects/paving/gardenpath.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/proprecord.h"
#include "geometry/curve.h"
#include "geometry/matrix4.h"
#include "geometry/polyline.h"
#include "support/fakeapp.h"
#include "support/savedalone.h"
#include "support/savedlines.h"
#include "support/scopededition.h"
#include "util/edition.h"
#include "terrain/terrainscene.h"
#include "terrain/textdrawtarget.h"

namespace {

// Makes one kind per point, as the set-up calls take the points and their kinds in two lists of
// equal length.
std::vector<int32_t> Kinds(size_t count, int32_t kind = kPointLine) {
  return std::vector<int32_t>(count, kind);
}

// The band outline the add tool builds around a straight centre line along
// x: the left side forward, the right side back.
std::vector<Point3> BandAround(const std::vector<Point3>& centre, float width) {
  // Twice as many points come out as go in. Centre points at x = 0 and 120 with width 48 give, as
  // (x, z), (0, 24), (120, 24), (120, -24), (0, -24). The offset is in z alone, so the band has
  // its full width just where the centre runs along x.
  std::vector<Point3> band;
  for (const Point3& p : centre) band.push_back(Point3(p.x, 0, p.z + width / 2));
  // Going back in reverse order keeps the loop from crossing itself, and it puts the two end
  // segments at n - 1 and 2n - 1 for n centre points.
  for (auto p = centre.rbegin(); p != centre.rend(); ++p) {
    band.push_back(Point3(p->x, 0, p->z - width / 2));
  }
  return band;
}

// Gives one flag per outline point, where flag i belongs to the segment that starts at point i.
std::vector<float> BorderFlags(const Path& path) {
  std::vector<float> flags;
  // The call names Region because Path's own GetShape hands out the direction while the direction
  // is being edited; the flags wanted here are the outline's.
  const Shape& outline = *path.Region::GetShape();
  for (const CurvePoint& p : outline.curves[0]->points) {
    flags.push_back(p.params[Region::kParamBorderOn]);
  }
  return flags;
}

// A fake band maker: it records what it was asked to loft.
class RecordingBandMaker : public PathBandMaker {
 public:
  // SetMaker returns the maker it replaces, which is kept for the destructor to put back. Makers
  // of one kind must therefore be destroyed in the reverse order of their creation.
  RecordingBandMaker() : previous_(SetMaker<PathBandMaker>(this)) {}
  ~RecordingBandMaker() override { SetMaker<PathBandMaker>(previous_); }
  void LoftBand(Path&, const PathDirectionBand& band, const PlanOutline&,
                std::vector<Mesh*>&) override {
    // The band is copied, so a test can look at it after the call has ended. No mesh is added to
    // the list, which leaves nothing for the tile code to cut or free.
    ++lofts;
    last = band;
  }
  void BindDirectionBand(Path&, RenderContext&) override {}

  int lofts = 0;
  PathDirectionBand last;

 private:
  PathBandMaker* previous_;
};

// The region's border maker, which cuts the band into tiles: nothing to
// cut here (the fake band maker makes no meshes).
class IdleBorderMaker : public RegionBorderMaker {
 public:
  // Being installed matters more than what the methods do: without a border maker the path makes
  // no band meshes, so a test that counts lofts needs one of these as well.
  IdleBorderMaker() : previous_(SetMaker<RegionBorderMaker>(this)) {}
  ~IdleBorderMaker() override { SetMaker<RegionBorderMaker>(previous_); }
  void BuildBand(Region&, const std::vector<RegionBorderPath>&, const PlanOutline&,
                 std::vector<Mesh*>&, std::vector<Mesh*>&) override {}
  void DistributeToTiles(std::vector<Mesh*>&, const ScreenRect&, RegionTilePieces&) override {}
  void DeleteMeshes(std::vector<Mesh*>&) override {}
  void CollectBorderAreas(const std::vector<Mesh*>&, std::vector<RegionBorderArea>&) override {}
  void BindBorderMaterial(Region&, RenderContext&) override {}
  bool DrawTileMeshes(Region&, RenderContext&, const std::vector<Mesh*>&) override {
    return false;
  }
  void EndBorderInTile(RenderContext&) override {}

 private:
  RegionBorderMaker* previous_;
};

// Ids start at 1 and rise with each path, so a copy never shares the id of its source.
class PathTest : public testing::Test {
 protected:
  std::unique_ptr<Path> MakePath() { return std::make_unique<Path>(++nextId_, 1); }

  // A path drawn with the add tool along the centre line.
  std::unique_ptr<Path> Drawn(const std::vector<Point3>& centre, float width = 48.0f) {
    // The width shapes the outline and nothing else; InitFromPoints is not given it, and the
    // direction's width comes from the class options. The band's points are lines while the
    // centre's are splines, which lets later tests tell the two shapes apart by kind.
    auto path = MakePath();
    const std::vector<Point3> band = BandAround(centre, width);
    path->InitFromPoints(band, Kinds(band.size()), centre, Kinds(centre.size(), kPointSpline),
                         &Path::ClassPropList());
    return path;
  }

  FakeApp app;

 private:
  int nextId_ = 0;
};

// An empty list gives the start value 1e9, and MaxZ gives -1e9, so an extent taken from no points
// is hugely negative and fails its check.
float MinZ(const std::vector<Point3>& points) {
  float z = 1e9f;
  for (const Point3& p : points) z = std::min(z, p.z);
  return z;
}
float MaxZ(const std::vector<Point3>& points) {
  float z = -1e9f;
  for (const Point3& p : points) z = std::max(z, p.z);
  return z;
}

}  // namespace

// ---- Set-up.

// A path read for an opened design lies on the ground as the open's update
// pass finds it (see kGroundReadCases).
TEST_F(PathTest, APathReadForAnOpenLiesOnTheGroundOfTheUpdate) {
  ScopedReadTable classes({GetCreatorPath()});
  // The path is drawn and saved on ground at 10, and the cases then read it while the ground goes
  // from 10 to 30.
  LevelGround ground(10.0f);
  const std::unique_ptr<Path> source = Drawn({{0, 0, 0}, {120, 0, 20}, {240, 0, 0}});
  // The height checks below loop over the outline's points and would pass on an empty outline, so
  // the source must have some.
  ASSERT_FALSE(source->GetShape()->outline.points.empty());
  DynMemStream memory;
  SaveAlone(source.get(), memory);
  for (const GroundReadCase& c : kGroundReadCases) {
    SceneObjectList loaded;
    // The last argument is the edit that a case may apply to the path it has read: a full edit
    // rebuild.
    auto* path = ReadOverMovingGround<Path>(
        c, memory, loaded, ground, 10.0f, 30.0f,
        [](Path& edited) { edited.Rebuild(Region::kRebuildEdit); });
    ASSERT_NE(path, nullptr) << c.name;
    const std::vector<Point3>& outline = path->GetShape()->outline.points;
    // Equal counts show that the outline was built again in full, and keep the loop below from
    // running over nothing.
    EXPECT_EQ(outline.size(), source->GetShape()->outline.points.size()) << c.name;
    for (const Point3& p : outline) {
      // Heights of 30 mean that the outline was built after the ground moved, and 10 that it still
      // lies where it was first built.
      EXPECT_FLOAT_EQ(p.y, c.builtOnTheMovedGround ? 30.0f : 10.0f) << c.name;
    }
    // The path read belongs to this list, so neither it nor the outline reference may be used
    // after this.
    loaded.DeleteAll();
  }
}

TEST_F(PathTest, TheAddToolsPathHasItsBorderAlongTheSidesOnly) {
  const struct {
    const char* what;
    std::vector<Point3> centre;
    // One flag per outline point. Three centre points make six band points, and the ends are
    // segments 2 and 5, which gives 1, 1, 0, 1, 1, 0.
    std::vector<float> border;
  } cases[] = {
      // Segments 1 and 3 cross the far and the near end of the band.
      {"two centre points", {Point3(0, 0, 0), Point3(120, 0, 0)}, {1, 0, 1, 0}},
      {"three centre points",
       {Point3(0, 0, 0), Point3(120, 0, 0), Point3(240, 0, 0)},
       {1, 1, 0, 1, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto path = Drawn(c.centre);
    EXPECT_EQ(BorderFlags(*path), c.border);
    // The centre line is the direction, open; the width is the tool's.
    std::vector<Point3> direction;
    path->GetDirection().GetFirstCurvePoints(direction);
    // An assertion, because the loop below indexes both lists with the same number.
    ASSERT_EQ(direction.size(), c.centre.size());
    for (size_t i = 0; i < direction.size(); ++i) {
      EXPECT_NEAR(Point3::Distance(direction[i], c.centre[i]), 0.0f, 1e-4f) << i;
    }
    EXPECT_FALSE(path->GetDirection().curves[0]->closed);
    EXPECT_EQ(path->GetDirectionWidth(), Path::kDefaultBandWidth);
    // The direction is set up along with the path although it is switched off, so switching it on
    // later finds a line to follow.
    EXPECT_FALSE(path->GetUseDirection());
    EXPECT_EQ(path->GetMaterial().GetMainMaterial().GetTextureName(),
              QString::fromLatin1(Path::kDefaultTexture));
  }
}

TEST_F(PathTest, AnOutlineTakenFromAPatioGetsTheBorderAllRoundAndADirectionAcrossItsMiddle) {
  Shape patio(0);
  patio.SetFromPoints(kIdentityMatrix,
                      {Point3(0, 0, 0), Point3(200, 0, 0), Point3(200, 0, 100), Point3(0, 0, 100)},
                      Kinds(4), true);
  auto path = MakePath();
  // A width of 80 set beforehand shows that the set-up replaces it with the default and does not
  // merely leave an untouched value.
  path->SetProp(Path::kPropDirectionWidth, QStringLiteral("80"));
  path->InitFromShape(patio, kClassPatio, &Path::ClassPropList());
  EXPECT_EQ(BorderFlags(*path), std::vector<float>(4, 1.0f));
  EXPECT_EQ(path->GetDirectionWidth(), Path::kDefaultDirectionWidth);
  std::vector<Point3> direction;
  path->GetDirection().GetFirstCurvePoints(direction);
  ASSERT_EQ(direction.size(), 2u);
  // The patio spans x from 0 to 200 and z from 0 to 100, so the line runs from one x end to the
  // other at z = 50.
  EXPECT_NEAR(Point3::Distance(direction[0], Point3(0, 0, 50)), 0.0f, 1e-3f);
  EXPECT_NEAR(Point3::Distance(direction[1], Point3(200, 0, 50)), 0.0f, 1e-3f);
}

TEST_F(PathTest, AnOutlineTakenFromAnotherPathKeepsItsBorderFlags) {
  auto drawn = Drawn({Point3(0, 0, 0), Point3(120, 0, 0), Point3(240, 0, 0)});
  auto copy = MakePath();
  // The class id tells the path that the source has border flags of its own. The six flags 1, 1,
  // 0, 1, 1, 0 come across, where the patio's outline got a 1 at each point.
  copy->InitFromShape(*drawn->GetShape(), kClassPath, nullptr);
  EXPECT_EQ(BorderFlags(*copy), BorderFlags(*drawn));
}

// ---- Keys.

TEST_F(PathTest, SavesThePathKeysAfterTheRegionsAndReadsThemBack) {
  auto path = Drawn({Point3(0, 0, 0), Point3(120, 0, 0), Point3(120, 0, 120)});
  path->SetProp(Path::kPropUseDirection, QStringLiteral("1"));
  path->SetProp(Path::kPropDirectionWidth, QStringLiteral("30"));
  const QStringList lines = SavedLines(*path);
  // The position of this line anchors the checks below: the region's keys come before it, and the
  // path's own follow in a fixed order.
  const int version = lines.indexOf(QStringLiteral("PathVersion=301"));
  ASSERT_GT(version, 0);
  EXPECT_GT(version, lines.indexOf(QStringLiteral("BorderInset=0.000000")));
  EXPECT_EQ(lines[version + 1], QStringLiteral("UseDir=1"));
  // Just the start of the line is compared, so the number of decimals is left open.
  EXPECT_TRUE(lines[version + 2].startsWith(QStringLiteral("DirWidth=30")));
  EXPECT_TRUE(lines[version + 3].startsWith(QStringLiteral("Xform=")));

  auto copy = MakePath();
  // The load goes into a path that was never drawn, so its outline, direction and settings come
  // from the lines.
  LoadLines(*copy, lines);
  EXPECT_TRUE(copy->GetUseDirection());
  EXPECT_EQ(copy->GetDirectionWidth(), 30.0f);
  EXPECT_EQ(WithoutControlRefs(SavedLines(*copy)), WithoutControlRefs(lines));
  // The stored border flags are kept.
  EXPECT_EQ(BorderFlags(*copy), BorderFlags(*path));
}

TEST_F(PathTest, OlderDesignsReadAsTheirVersionSays) {
  // The old form: the outline is the centre line with the width at each
  // point; its direction keys were never written.
  auto old = MakePath();
  // The shape is filled in directly and not through the set-up, so the direction stays empty. That
  // is needed for the last checks, where an empty direction is laid across the new outline.
  Shape& line = *old->GetShape();
  line.SetFromPoints(kIdentityMatrix, {Point3(0, 0, 0), Point3(120, 0, 0)},
                     {kPointSpline, kPointLine}, false);
  for (CurvePoint& p : line.curves[0]->points) p.params[0] = 24.0f;
  // The file is saved in the current form and then cut at the version line, which makes an older
  // file out of it without a stored sample.
  QStringList lines = SavedLines(*old);
  const int at = lines.indexOf(QStringLiteral("PathVersion=301"));
  ASSERT_GT(at, 0);

  // Version 0 has the centre line turned into a closed band, so two points become four. Version
  // 300 already holds a real outline, so its two points stay two and the width is not looked at.
  const struct {
    int version;
    bool keepsTail;  // the direction keys are there
    int points;
    bool closed;
    float width;     // the band's extent across x
  } cases[] = {{0, false, 4, true, 24.0f}, {300, true, 2, false, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    // Takes the lines before the version line; the version itself is added next with the number of
    // the case.
    QStringList file = lines.mid(0, at);
    file << QStringLiteral("PathVersion=%1").arg(c.version);
    if (c.keepsTail) file << lines.mid(at + 1);
    auto path = MakePath();
    // Settings a file without direction keys leaves as they are.
    path->SetProp(Path::kPropDirectionWidth, QStringLiteral("77"));
    LoadLines(*path, file);
    const Shape& outline = *path->GetShape();
    ASSERT_EQ(outline.curves[0]->points.size(), static_cast<size_t>(c.points));
    // Closing is demanded just where the case asks for it; for the other case either state passes.
    EXPECT_TRUE(outline.curves[0]->closed || !c.closed);
    // In both older forms the border ends up on at each point, unlike the current version, which
    // keeps the flags it stored.
    EXPECT_EQ(BorderFlags(*path), std::vector<float>(c.points, 1.0f));
    // The width set before the load has to stand in both cases, also at 300, where the tail lines
    // follow the version line.
    EXPECT_EQ(path->GetDirectionWidth(), 77.0f);
    if (c.closed) {
      std::vector<Point3> points;
      outline.GetFirstCurvePoints(points);
      // A width of 24 at both points puts the sides 12 to either side of the centre line, so z
      // spans 24.
      EXPECT_NEAR(MaxZ(points) - MinZ(points), c.width, 1e-3f);
      // The first point was a spline: the band's two near corners are.
      std::vector<int32_t> kinds;
      for (const CurvePoint& p : outline.curves[0]->points) kinds.push_back(p.kind);
      EXPECT_EQ(kinds, (std::vector<int32_t>{kPointSpline, kPointLine, kPointLine, kPointSpline}));
      // An empty direction lies across the middle of the new outline.
      std::vector<Point3> direction;
      path->GetDirection().GetFirstCurvePoints(direction);
      ASSERT_EQ(direction.size(), 2u);
      // The expected line is worked out from the built outline's bounds: from the least x to the
      // greatest, halfway between the z limits.
      const BoundingBox& box = outline.outline.bounds;
      EXPECT_NEAR(direction[0].x, box.min.x, 1e-3f);
      EXPECT_NEAR(direction[1].x, box.max.x, 1e-3f);
      EXPECT_NEAR(direction[0].z, (box.min.z + box.max.z) / 2, 1e-3f);
    }
  }
}

TEST_F(PathTest, ADamagedDirectionWidthKeepsTheValueItHad) {
  auto path = Drawn({Point3(0, 0, 0), Point3(120, 0, 0)});
  QStringList lines = SavedLines(*path);
  for (QString& line : lines) {
    // The key stays in its place and just its value is damaged, so the keys after it are still
    // read in order.
    if (line.startsWith(QStringLiteral("DirWidth="))) line = QStringLiteral("DirWidth=nan");
  }
  auto copy = MakePath();
  // Setting 20 first makes three outcomes distinct: the kept value, the default, and a NaN taken
  // from the file, which would not compare equal to anything.
  copy->SetProp(Path::kPropDirectionWidth, QStringLiteral("20"));
  LoadLines(*copy, lines);
  EXPECT_EQ(copy->GetDirectionWidth(), 20.0f);
}

// ---- The direction band.

TEST_F(PathTest, TheBandFollowsTheDirectionWhenEnabled) {
  // Both makers are declared before the path, so the path is destroyed first, while they are still
  // installed.
  IdleBorderMaker borders;
  RecordingBandMaker maker;
  auto path = Drawn({Point3(0, 0, 0), Point3(240, 0, 0)});
  path->ClearTransientFlags();
  // Off: no band, the paving is mapped in the plan.
  EXPECT_TRUE(path->GetBandOutlines().empty());
  EXPECT_EQ(maker.lofts, 0);

  // Setting a property marks the band as pending and builds nothing yet. The build comes with
  // ClearTransientFlags, so two changes in a row cost a single loft.
  path->SetProp(Path::kPropUseDirection, QStringLiteral("1"));
  path->SetProp(Path::kPropDirectionWidth, QStringLiteral("12"));
  EXPECT_TRUE(path->IsDirectionPending());
  path->ClearTransientFlags();
  EXPECT_FALSE(path->IsDirectionPending());
  ASSERT_EQ(maker.lofts, 1);
  // A narrow band down the middle of the 48-inch path, along its length.
  ASSERT_EQ(path->GetBandOutlines().size(), 1u);
  const std::vector<Point3>& loop = path->GetBandOutlines()[0].points;
  // The centre line lies at z = 0 and the width is 12, so the edges are at -6 and 6, well inside
  // the outline's -24 and 24.
  EXPECT_NEAR(MinZ(loop), -6.0f, 1e-3f);
  EXPECT_NEAR(MaxZ(loop), 6.0f, 1e-3f);
  EXPECT_TRUE(IsPolygonFacingUp(loop));
  // The rails lie on the band's two edges.
  ASSERT_EQ(maker.last.inner.size(), maker.last.outer.size());
  // The rails run in step: point i of one lies straight across from point i of the other, so the
  // distance in z is the full 12.
  for (size_t i = 0; i < maker.last.inner.size(); ++i) {
    EXPECT_NEAR(std::fabs(maker.last.inner[i].z - maker.last.outer[i].z), 12.0f, 1e-3f) << i;
  }

  // Closing the direction makes a ring: both edges are outlines.
  path->SetProp(Path::kPropDirectionClosed, QStringLiteral("1"));
  // This works on the direction shape itself and does not go through a property, so the path has
  // to be told of the change by the Rebuild that follows.
  path->GetDirection().SetFromPoints(
      kIdentityMatrix,
      {Point3(0, 0, 0), Point3(200, 0, 0), Point3(200, 0, 200), Point3(0, 0, 200)}, Kinds(4),
      true);
  path->Rebuild(Region::kRebuildEdit);
  path->ClearTransientFlags();
  // A ring cannot be described by one loop, so its two edges are kept as separate closed outlines.
  // The open band had one loop around both sides.
  ASSERT_EQ(path->GetBandOutlines().size(), 2u);
  EXPECT_EQ(maker.lofts, 2);
  for (const Polyline& edge : path->GetBandOutlines()) EXPECT_TRUE(edge.closed);

  // Switched off again: the band goes.
  path->SetProp(Path::kPropUseDirection, QStringLiteral("0"));
  // The outlines are emptied without a loft, so the count stays at 2.
  path->ClearTransientFlags();
  EXPECT_TRUE(path->GetBandOutlines().empty());
  EXPECT_EQ(maker.lofts, 2);
}

// Makes one token piece for the band and counts the plan draws.
class PlanBandMaker : public PathBandMaker {
 public:
  PlanBandMaker() : previous_(SetMaker<PathBandMaker>(this)) {}
  ~PlanBandMaker() override { SetMaker<PathBandMaker>(previous_); }
  void LoftBand(Path&, const PathDirectionBand&, const PlanOutline&,
                std::vector<Mesh*>& meshes) override {
    // The address of an int stands in for a mesh. It may be counted and passed on but never read
    // or freed as a mesh, so this maker has to be used together with PlanTileMaker, whose methods
    // do neither.
    meshes.push_back(reinterpret_cast<Mesh*>(&token_));
  }
  // Counts the times the band's material is asked for, which happens when the band is drawn and
  // not when it is built.
  void BindDirectionBand(Path&, RenderContext&) override { ++binds; }

  int binds = 0;

 private:
  PathBandMaker* previous_;
  int token_ = 0;
};

// The base class does the installing and the restoring. Calls made through the installed pointer
// reach the overrides here once the object is fully built.
class PlanTileMaker : public IdleBorderMaker {
 public:
  void DistributeToTiles(std::vector<Mesh*>& meshes, const ScreenRect&,
                         RegionTilePieces& lists) override {
    // Makes a single tile and gives it the whole list. The source list is then emptied, since the
    // pieces now belong to the tile lists and must not be held in two places.
    lists.Reset(1);
    lists[0] = meshes;
    meshes.clear();
  }
  // Forgets the pointers without freeing them, because the pieces are tokens inside the band maker
  // and were not allocated.
  void DeleteMeshes(std::vector<Mesh*>& meshes) override { meshes.clear(); }
  bool DrawTileMeshes(Region&, RenderContext&, const std::vector<Mesh*>& list) override {
    // Adds up pieces and not calls, so an empty tile list leaves the count as it was. The result
    // true reports that something was drawn, where the base class reports false.
    drawn += static_cast<int>(list.size());
    return true;
  }

  int drawn = 0;
};

TEST_F(PathTest, ThePhotoPlanDrawsTheBandBeforeTheBorder) {
  // The drawing calls need a context to pass along, but the two fakes never look inside it, so
  // plain storage is enough.
  static char storage[8];
  RenderContext& context = *reinterpret_cast<RenderContext*>(storage);
  for (Edition edition : {Edition::Pro, Edition::Photo}) {
    // The edition applies until the end of this pass of the loop and is then put back, so the
    // second case does not start from the first.
    ScopedEdition scoped(edition);
    // The band is laid in the terrain's tiles.
    TerrainScene scene(576.0f, 576.0f);
    PlanTileMaker tiles;
    PlanBandMaker bands;
    auto path = Drawn({Point3(100, 0, 100), Point3(340, 0, 100)});
    // The scene holds a plain pointer to a path that the test owns. The path is declared later and
    // so is destroyed first, which is why it is taken out of the list at the end.
    scene.objects.push_back(path.get());
    path->SetProp(Path::kPropUseDirection, QStringLiteral("1"));
    path->ClearTransientFlags();
    // Without pieces in the tiles the draw counts would be 0 in both editions and would say
    // nothing about the photo plan, so the test stops here.
    ASSERT_GT(path->GetDirectionPieces().PieceCount(), 0u);
    path->DrawBorder(context);
    const bool photo = edition == Edition::Photo;
    // One band gives one piece in one tile, hence one bind and one drawn piece in the photo
    // edition. In the other edition DrawBorder leaves the band alone.
    EXPECT_EQ(bands.binds, photo ? 1 : 0);
    EXPECT_EQ(tiles.drawn, photo ? 1 : 0);
    std::erase(scene.objects, path.get());
  }
}

TEST_F(PathTest, WhileEditedOnlyTheBandsEdgesFollow) {
  RecordingBandMaker maker;
  auto path = Drawn({Point3(0, 0, 0), Point3(240, 0, 0)});
  path->SetProp(Path::kPropUseDirection, QStringLiteral("1"));
  // Nothing would cut the band's meshes into tiles: none are made, though
  // the band's edges are there.
  path->ClearTransientFlags();
  EXPECT_EQ(maker.lofts, 0);
  EXPECT_EQ(path->GetBandOutlines().size(), 1u);
  // From here on meshes could be made, so the lack of a loft below is due to the open update
  // alone.
  IdleBorderMaker borders;
  path->Rebuild(Region::kRebuildEdit);
  // Between BeginUpdate and EndUpdate the same pass refreshes the band's edges but skips the
  // costly loft, and leaves the pending mark set.
  path->BeginUpdate(1);
  path->ClearTransientFlags();
  EXPECT_EQ(path->GetBandOutlines().size(), 1u);
  EXPECT_EQ(maker.lofts, 0);
  EXPECT_TRUE(path->IsDirectionPending());
  path->EndUpdate();
  // The mark left from the update makes this pass do the skipped loft, once, and then clears it.
  path->ClearTransientFlags();
  EXPECT_EQ(maker.lofts, 1);
  EXPECT_FALSE(path->IsDirectionPending());
}

TEST(PathDirectionBandTest, NothingToLayForAShortLineOrNoWidth) {
  const struct {
    const char* what;
    std::vector<Point3> line;
    // NaN needs a case of its own: it compares false with every number, so a plain test for width
    // <= 0 would let it through.
    float width;
  } cases[] = {
      {"one point", {Point3(0, 0, 0)}, 36.0f},
      {"no width", {Point3(0, 0, 0), Point3(100, 0, 0)}, 0.0f},
      {"width not a number", {Point3(0, 0, 0), Point3(100, 0, 0)}, std::nanf("")},
  };
  for (const auto& c : cases) {
    // One entry of 1 goes with each point of the line, so the two lists have equal length even for
    // a single point.
    const PathDirectionBand band =
        BuildPathDirectionBand(c.line, std::vector<uint8_t>(c.line.size(), 1), false, c.width);
    EXPECT_TRUE(band.inner.empty()) << c.what;
    EXPECT_TRUE(band.edges.empty()) << c.what;
  }
}

// The plan lines drawn: each curve's point count and closed flag.
class CurveRecorder : public TextDrawTarget {
 public:
  // Keeps the count and the closed flag, not the points, since the pointer need not stay valid
  // after the call.
  void DrawPlanCurve(const Point3*, int count, bool closed, bool, uint32_t) override {
    curves.push_back({count, closed});
  }
  std::vector<std::pair<int, bool>> curves;
};

TEST_F(PathTest, WhileTheDirectionIsEditedThePlanShowsItAndTheBandsEdges) {
  auto path = Drawn({Point3(0, 0, 0), Point3(240, 0, 0)});
  path->SetProp(Path::kPropUseDirection, QStringLiteral("1"));
  // Builds the band's edges, which the edit mode draws further down. No makers are installed: the
  // edges do not depend on them.
  path->ClearTransientFlags();
  CurveRecorder target;
  path->DrawPlanOutline(target.Context());
  // The outline alone.
  ASSERT_EQ(target.curves.size(), 1u);
  EXPECT_TRUE(target.curves[0].second);
  // The recorder keeps adding to its list, so the first drawing is dropped before the second one
  // is looked at.
  target.curves.clear();
  // In this mode the two curves drawn are the band's loop and the direction line; the outline's
  // own loop is not among them.
  path->SetEditMode(Path::kEditDirection);
  path->DrawPlanOutline(target.Context());
  // The band's loop, then the open direction line.
  ASSERT_EQ(target.curves.size(), 2u);
  EXPECT_TRUE(target.curves[0].second);
  EXPECT_FALSE(target.curves[1].second);
}

TEST(PathDirectionBandTest, AClosedLineGivesBothEdgesWhicheverWayItRuns) {
  const std::vector<Point3> square{Point3(0, 0, 0), Point3(200, 0, 0), Point3(200, 0, 200),
                                   Point3(0, 0, 200)};
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "reversed" : "as drawn");
    std::vector<Point3> line = square;
    // Reversing the points swaps the left and right of the line, so the rail that lay inside the
    // square would come out on the outside. The checks must hold for both ways.
    if (reversed) std::reverse(line.begin(), line.end());
    const PathDirectionBand band =
        BuildPathDirectionBand(line, std::vector<uint8_t>(line.size(), 1), true, 20.0f);
    ASSERT_EQ(band.edges.size(), 2u);
    // The first rail faces up; the two edges lie 10 inside and 10 outside
    // the square, in step.
    EXPECT_TRUE(IsPolygonFacingUp(band.inner));
    ASSERT_EQ(band.inner.size(), band.outer.size());
    // These sums add up x1 * z2 - x2 * z1 over the sides, which gives twice the signed area. They
    // are halved, and the sign dropped, further down.
    float innerArea = 0.0f, outerArea = 0.0f;
    for (size_t i = 0; i < band.inner.size(); ++i) {
      const Point3& a = band.inner[i];
      // The remainder wraps the last point back to the first, so the closing side is counted too.
      const Point3& b = band.inner[(i + 1) % band.inner.size()];
      const Point3& c = band.outer[i];
      const Point3& d = band.outer[(i + 1) % band.outer.size()];
      innerArea += a.x * b.z - b.x * a.z;
      outerArea += c.x * d.z - d.x * c.z;
    }
    // A width of 20 puts each edge 10 from the line on every side, so the square of 200 shrinks to
    // 180 and grows to 220: areas of 32400 and 48400.
    const float small = 180.0f * 180.0f, large = 220.0f * 220.0f;
    const float areas[] = {std::fabs(innerArea) / 2, std::fabs(outerArea) / 2};
    // Which rail is the smaller one depends on the way the line runs, so the areas are sorted
    // before they are compared.
    EXPECT_NEAR(std::min(areas[0], areas[1]), small, 1.0f);
    EXPECT_NEAR(std::max(areas[0], areas[1]), large, 1.0f);
  }
}

// ---- Moves and sub-objects.

TEST_F(PathTest, MovingAndBakingCarryTheDirection) {
  auto path = Drawn({Point3(0, 0, 0), Point3(120, 0, 0)});
  Matrix4 move;
  move.SetTranslation(Point3(10, 0, 20));
  // The direction is a second shape beside the outline and has to be moved with it; if it were
  // left behind, its first point would still read (0, 0, 0).
  path->SetMatrix(move);
  std::vector<Point3> direction;
  path->GetDirection().GetFirstCurvePoints(direction);
  EXPECT_NEAR(Point3::Distance(direction[0], Point3(10, 0, 20)), 0.0f, 1e-4f);

  auto baked = Drawn({Point3(0, 0, 0), Point3(120, 0, 0)});
  baked->BakeTransform(move);
  // Baking puts the move into the points and leaves the matrix at identity. The end point goes
  // from x = 120 to 130, and the outline's first corner from z = 24 to 44.
  EXPECT_TRUE(baked->GetDirection().xform.NearlyEquals(kIdentityMatrix, 1e-6f));
  EXPECT_NEAR(baked->GetDirection().curves[0]->points[1].position.x, 130.0f, 1e-4f);
  EXPECT_NEAR(baked->GetShape()->curves[0]->points[0].position.z, 20.0f + 24.0f, 1e-4f);
}

TEST_F(PathTest, PointEditsGoToTheShapeTheIdNames) {
  auto path = Drawn({Point3(0, 0, 0), Point3(120, 0, 0)});
  // The first number of the id picks the shape, 0 for the outline and 1 for the direction, and the
  // last one the point. Both ids here name point 1, so a mix-up of the shapes would show.
  const int32_t outlinePoint = MakeSubObjectId(0, 0, 1);
  const int32_t directionPoint = MakeSubObjectId(1, 0, 1);
  path->SelectSubObject(directionPoint, true);
  EXPECT_TRUE(path->IsSubObjectSelected(directionPoint));
  EXPECT_FALSE(path->IsSubObjectSelected(outlinePoint));
  EXPECT_EQ(path->GetDirection().selection, std::vector<int32_t>{directionPoint});

  Point3 where;
  path->GetSubObjectPosition(where, directionPoint);
  EXPECT_NEAR(Point3::Distance(where, Point3(120, 0, 0)), 0.0f, 1e-4f);
  path->GetSubObjectPosition(where, outlinePoint);
  // Outline point 1 is the band's corner at (120, 24), while point 1 of the direction lies at z =
  // 0.
  EXPECT_NEAR(where.z, 24.0f, 1e-4f);

  // The panel's direction mode hands the point tools the direction.
  EXPECT_EQ(path->GetShape(), path->Region::GetShape());
  path->SetEditMode(Path::kEditDirection);
  EXPECT_EQ(path->GetShape(), &path->GetDirection());

  // A point inserted on a direction segment goes into the direction.
  std::vector<uint8_t> inserted;
  // The id names segment 0 of the direction, and a result of 0 or more means that a point was
  // added. The blob filled in here is what RestoreSubObject needs to take it out again.
  EXPECT_GE(path->InsertSubObject(Point3(60, 0, 0), MakeSubObjectId(1, 0, 0), &inserted), 0);
  EXPECT_EQ(path->GetDirection().curves[0]->points.size(), 3u);
  // The outline keeps its four corners, which shows that the insertion did not reach the wrong
  // shape. It is read through Region because the direction mode is still on.
  EXPECT_EQ(path->Region::GetShape()->curves[0]->points.size(), 4u);
  path->RestoreSubObject(inserted);
  EXPECT_EQ(path->GetDirection().curves[0]->points.size(), 2u);

  // A deletion of both kinds takes each from its own shape; undo gives
  // both back.
  auto three = Drawn({Point3(0, 0, 0), Point3(120, 0, 0), Point3(240, 0, 0)});
  std::vector<std::vector<uint8_t>> saved;
  // One call mixes a point of the direction with one of the outline: the direction goes from 3
  // points to 2, and the outline from 6 to 5.
  three->DeleteSubObjects({MakeSubObjectId(1, 0, 1), MakeSubObjectId(0, 0, 2)}, &saved);
  EXPECT_EQ(three->GetDirection().curves[0]->points.size(), 2u);
  EXPECT_EQ(three->Region::GetShape()->curves[0]->points.size(), 5u);
  // The saved states are put back last one first, as undo has to retrace the steps in reverse.
  std::reverse(saved.begin(), saved.end());
  three->RestoreCurves(saved);
  EXPECT_EQ(three->GetDirection().curves[0]->points.size(), 3u);
  EXPECT_EQ(three->Region::GetShape()->curves[0]->points.size(), 6u);
}

// ---- Properties.

TEST_F(PathTest, TheDirectionRowsComeBeforeTheInformation) {
  auto path = Drawn({Point3(0, 0, 0), Point3(120, 0, 0)});
  PropRecordList list;
  path->GetProps(list);
  std::vector<int> ids;
  for (const PropRecord& record : list.Records()) ids.push_back(record.id);
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(ids.front(), Path::kPropTitle);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), Region::kPropTitle), 0);
  // Takes the last nine ids, so the list must have at least that many rows. The order is the order
  // of display and not of the numbers: 37 to 42 stand ahead of 32 to 34.
  const std::vector<int> tail(ids.end() - 9, ids.end());
  EXPECT_EQ(tail, (std::vector<int>{37, 38, 39, 40, 41, 42, 32, 33, 34}));
  EXPECT_EQ(list.Get(Region::kPropEditBorder)->value, QStringLiteral("#9323"));
  EXPECT_EQ(list.Get(Path::kPropEditDirection)->value, QStringLiteral("#9225"));
}

TEST_F(PathTest, TheDirectionPropertiesReadAndWrite) {
  auto path = Drawn({Point3(0, 0, 0), Point3(120, 0, 0), Point3(240, 0, 0)});
  const struct {
    // The cases run in this order on one path, so the direction is closed and then opened again,
    // and each value is read back before the next is set.
    int id;
    const char* text;
    const char* readBack;
  } cases[] = {
      {Path::kPropUseDirection, "1", "1"},
      {Path::kPropDirectionClosed, "1", "1"},
      {Path::kPropDirectionClosed, "0", "0"},
      {Path::kPropDirectionWidth, "60", "60.000000"},
  };
  for (const auto& c : cases) {
    path->SetProp(c.id, QString::fromLatin1(c.text));
    QString out;
    path->GetProp(c.id, out);
    EXPECT_EQ(out, QString::fromLatin1(c.readBack)) << c.id << " " << c.text;
  }
  // The curve type acts on the direction's points, and undoes through the
  // saved points.
  BlobList before;
  QString kinds;
  path->GetProp(Path::kPropDirectionCurveType, kinds, &before);
  path->SetProp(Path::kPropDirectionCurveType, QString::number(kPointLine));
  for (const CurvePoint& p : path->GetDirection().curves[0]->points) EXPECT_EQ(p.kind, kPointLine);
  path->SetProp(Path::kPropDirectionCurveType, kinds, &before);
  for (const CurvePoint& p : path->GetDirection().curves[0]->points) {
    EXPECT_EQ(p.kind, kPointSpline);
  }
  // The outline's own curve type is the region's and leaves the direction.
  path->SetProp(Region::kPropCurveType, QString::number(kPointSpline));
  for (const CurvePoint& p : path->GetDirection().curves[0]->points) {
    EXPECT_EQ(p.kind, kPointSpline);
  }
}

TEST(PathClassListTest, TheAddToolsOptions) {
  const PropRecordList& list = Path::ClassPropList();
  // Stops the test on an almost empty list before its first record is read.
  ASSERT_GT(list.Count(), 2);
  EXPECT_EQ(list.At(0).id, Path::kPropTitle);
  // Find gives -1 for an id that is not in the list; the path's own title takes the place of the
  // region's.
  EXPECT_EQ(list.Find(Region::kPropTitle), -1);
  // The band width comes just before the height.
  EXPECT_EQ(list.Find(Path::kPropWidth) + 1, list.Find(Region::kPropHeight));
  EXPECT_EQ(list.GetFloat(Path::kPropWidth, 0.0f), Path::kDefaultBandWidth);
  EXPECT_EQ(list.GetString(Region::kPropMaterial, QString()),
            QString::fromLatin1(Path::kDefaultTexture));
}
