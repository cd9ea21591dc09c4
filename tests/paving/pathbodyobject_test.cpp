// The shared base of the objects laid along a path: what rebuilds them, the
// closed flag and curve type keys (with the curve type's undo block), keys
// an object does not have, and the body's forwarding to whichever maker
// form it is registered with.

#include "objects/paving/pathbodyobject.h"

#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <vector>

#include "core/makerregistry.h"
#include "core/proprecord.h"
#include "core/sceneobjectlist.h"
#include "geometry/curve.h"
#include "geometry/matrix4.h"
#include "support/fakeapp.h"

namespace {

// A body maker that counts what it is asked. The plain form lists the model
// alone; the owner form is also handed the object.
struct PlainMaker {
  Model* TakeModel(const QString& name) {
    names.push_back(name);
    return reinterpret_cast<Model*>(&model);
  }
  void ReleaseModel(Model*) { ++released; }
  FillMesh* CreateFill() { return nullptr; }
  void DeleteFill(FillMesh*) {}
  bool GetModelBounds(Model&, BoundingBox&) { return false; }
  bool GetScreenRect(Model&, ScreenRect&) { return false; }
  void PickModel(Model&, PickContext&, Object&) {}
  int PartIdOf(const RenderMaterial&) const { return -1; }
  void AddToLightmap(Model&, LMapMgr&) {}
  void ClearLightmaps(Model&) {}
  void CollectResources(Model& listed, std::vector<Resource*>& list) {
    EXPECT_EQ(&listed, reinterpret_cast<Model*>(&model));
    list.push_back(nullptr);
  }

  int model = 0;
  int released = 0;
  std::vector<QString> names;
};

struct OwnerMaker : PlainMaker {
  template <class Owner>
  void CollectResources(Owner& strip, Model&, std::vector<Resource*>& list) {
    owner = &strip;
    list.push_back(nullptr);
  }
  Object* owner = nullptr;
};

constexpr int kPropClosed = 4;
constexpr int kPropEditPoints = 5;
constexpr int kPropShapeOptions = 6;
constexpr int kPropCurveType = 7;
constexpr PathObject::PathKeys kAllKeys{kPropClosed, kPropEditPoints, kPropShapeOptions,
                                        kPropCurveType};

// A strip whose rebuild counts itself and takes a model; its path keys are
// all it has.
template <class Maker>
class Strip : public PathBodyObject<Strip<Maker>, Maker> {
  using Base = PathBodyObject<Strip<Maker>, Maker>;

 public:
  static constexpr int kClassId = 90001;
  Strip(const char* kind, uint32_t groundMark, const PathObject::PathKeys& keys)
      : Base(1, 1, kind, groundMark, keys) {
    this->path_->SetFromPoints(Matrix4(), {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}},
                               {kPointLine, kPointSpline, kPointLine}, false);
  }
  void Rebuild() override {
    ++builds;
    this->SyncBody(false);
  }
  void SetProp(int id, const QString& text, const BlobList* blocks = nullptr) override {
    this->SetPathProp(id, text, blocks);
  }
  void GetProp(int id, QString& out, BlobList* blocks = nullptr) const override {
    this->GetPathProp(id, out, blocks);
  }
  int builds = 0;
};

// Follows raised ground and has every path key.
class PlainStrip : public Strip<PlainMaker> {
 public:
  PlainStrip() : Strip("Strip", kObjectRaisedChanged, kAllKeys) {}
};

// Follows the terrain, has no closed flag, and its maker wants the object
// too.
class OwnedStrip : public Strip<OwnerMaker> {
 public:
  OwnedStrip()
      : Strip("Owned", kObjectTerrainChanged,
              PathObject::PathKeys{PathObject::kNoKey, kPropEditPoints, kPropShapeOptions,
                                   kPropCurveType}) {}
};

std::vector<int32_t> Kinds(const Object& object) {
  std::vector<int32_t> out;
  for (const CurvePoint& p : object.GetShape()->curves.at(0)->points) out.push_back(p.kind);
  return out;
}

class PathBodyObjectTest : public testing::Test {
 protected:
  void TearDown() override {
    SetMaker<PlainMaker>(nullptr);
    SetMaker<OwnerMaker>(nullptr);
  }

  FakeApp app;
};

TEST_F(PathBodyObjectTest, MovesEndedUpdatesAndOnlyItsOwnGroundMarkRebuild) {
  struct Case {
    const char* name;
    void (*act)(PlainStrip&);
    bool rebuilds;
  };
  const Case cases[] = {
      {"moved", [](PlainStrip& s) { s.SetMatrix(Matrix4()); }, true},
      {"update ended",
       [](PlainStrip& s) {
         s.BeginUpdate(0);
         s.EndUpdate();
       },
       true},
      {"ground raised",
       [](PlainStrip& s) {
         s.SetFlags(kObjectRaisedChanged, true);
         s.Update();
       },
       true},
      {"terrain changed",
       [](PlainStrip& s) {
         s.SetFlags(kObjectTerrainChanged, true);
         s.Update();
       },
       false},
      {"no mark", [](PlainStrip& s) { s.Update(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlainStrip strip;
    c.act(strip);
    EXPECT_EQ(strip.builds, c.rebuilds ? 1 : 0);
  }
  OwnedStrip terrainStrip;
  terrainStrip.SetFlags(kObjectTerrainChanged, true);
  terrainStrip.Update();
  EXPECT_EQ(terrainStrip.builds, 1);
}

TEST_F(PathBodyObjectTest, ClosedFlagAndCurveTypeAreReadAndSet) {
  PlainStrip strip;
  QString out;
  strip.GetProp(kPropClosed, out);
  EXPECT_EQ(out, QStringLiteral("0"));
  strip.SetProp(kPropClosed, QStringLiteral("1"));
  EXPECT_TRUE(strip.IsClosed());
  strip.GetProp(kPropClosed, out);
  EXPECT_EQ(out, QStringLiteral("1"));
  EXPECT_EQ(strip.builds, 1);

  // Mixed kinds read as no common kind; an unknown kind is refused and
  // builds nothing.
  strip.GetProp(kPropCurveType, out);
  EXPECT_TRUE(out.isEmpty());
  strip.SetProp(kPropCurveType, QStringLiteral("7"));
  EXPECT_EQ(strip.builds, 1);
  EXPECT_EQ(Kinds(strip), (std::vector<int32_t>{kPointLine, kPointSpline, kPointLine}));
  strip.SetProp(kPropCurveType, QStringLiteral("2"));
  EXPECT_EQ(strip.builds, 2);
  EXPECT_EQ(Kinds(strip), (std::vector<int32_t>(3, 2)));
}

TEST_F(PathBodyObjectTest, TheCurveTypesUndoBlockBringsBackEachPointsKind) {
  PlainStrip strip;
  QString before;
  BlobList blocks;
  strip.GetProp(kPropCurveType, before, &blocks);
  ASSERT_GT(blocks.Count(), 0);
  strip.SetProp(kPropCurveType, QStringLiteral("2"));
  strip.SetProp(kPropCurveType, before, &blocks);
  EXPECT_EQ(Kinds(strip), (std::vector<int32_t>{kPointLine, kPointSpline, kPointLine}));
}

TEST_F(PathBodyObjectTest, AKeyTheObjectLacksIsNotAPathKey) {
  OwnedStrip strip;
  for (int id : {PathObject::kNoKey, kPropClosed}) {
    SCOPED_TRACE(id);
    strip.SetProp(id, QStringLiteral("1"));
    QString out = QStringLiteral("untouched");
    strip.GetProp(id, out);
    EXPECT_EQ(out, QStringLiteral("untouched"));
  }
  EXPECT_FALSE(strip.IsClosed());
  EXPECT_EQ(strip.builds, 0);
}

TEST_F(PathBodyObjectTest, TheBodyGoesToTheRegisteredMakerInItsOwnForm) {
  // The makers outlive the strips, which give their models back.
  PlainMaker plainMaker;
  OwnerMaker ownerMaker;
  PlainMaker next;
  PlainStrip plain;
  OwnedStrip owned;
  std::vector<Resource*> list;
  // Without makers there is no model and nothing to list.
  plain.Rebuild();
  owned.Rebuild();
  EXPECT_EQ(plain.GetModel(), nullptr);
  plain.CollectResources(list);
  owned.CollectResources(list);
  EXPECT_TRUE(list.empty());

  SetMaker<PlainMaker>(&plainMaker);
  SetMaker<OwnerMaker>(&ownerMaker);
  plain.Rebuild();
  owned.Rebuild();
  ASSERT_EQ(plainMaker.names.size(), 1u);
  EXPECT_TRUE(plainMaker.names[0].startsWith(QStringLiteral("Strip")));
  EXPECT_EQ(plainMaker.names[0], plain.GetModelName());
  EXPECT_EQ(ownerMaker.names.at(0), owned.GetModelName());
  EXPECT_NE(plain.GetModelName(), owned.GetModelName());
  plain.CollectResources(list);
  owned.CollectResources(list);
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(ownerMaker.owner, &owned);

  // A model from a maker that is no longer registered is not followed,
  // nor given back to it.
  SetMaker<PlainMaker>(&next);
  list.clear();
  plain.CollectResources(list);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(plain.GetModel(), reinterpret_cast<Model*>(&plainMaker.model));
  plain.Rebuild();
  EXPECT_EQ(next.names.size(), 1u);
  EXPECT_EQ(plainMaker.released, 0);
}

}  // namespace
