/*
 * Checks how an accessory gets its model and what happens to that model's materials and size when
 * they are edited, saved, reopened or undone. Two small models are built in code and held by a
 * fake model source, which gives out a fresh clone for each request. The fixture puts that source
 * in place first and then registers the body maker, so an accessory set up in a test finds both.
 * The tests read results back through the accessory's model, its properties and its saved lines.
 */
#include "render/bodies/accessorymodel_maker.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <memory>
#include <vector>

#include "core/persist.h"
#include "core/sceneobjectlist.h"
#include "objects/general/accessory.h"
#include "render/bodies/bodymakers.h"
#include "render/materialoverrides.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"
#include "support/stubobjectscene.h"

namespace {

const QString kBench = QStringLiteral("data\\accessory\\bench.qvm");
const QString kPot = QStringLiteral("data\\accessory\\pot.qvm");

// A triangle mesh whose box runs from low to high.
Mesh* MakeMesh(const Point3& low, const Point3& high, const RenderMaterial& material) {
  // The first two corners fix the box on all three axes. The third stays within it but off their
  // line, so the triangle has an area.
  const Vertex vertices[3] = {{low.x, low.y, low.z, 0, 1, 0, 0, 0},
                              {high.x, high.y, high.z, 0, 1, 0, 1, 0},
                              {low.x, high.y, high.z, 0, 1, 0, 0, 1}};
  const uint16_t indices[3] = {0, 1, 2};
  return new Mesh(vertices, indices, 0, 3, 3, material, nullptr);
}

RenderMaterial Textured(const char* texture, int kind = 0) {
  return RenderMaterial(Color4(1, 1, 1, 1), QString::fromLatin1(texture), kind, 0, true);
}

// The bench: a seat 40 x 20 x 10 standing on its origin and a back board;
// the pot: one see-through mesh 12 high.
void BuildBench(Model& model) {
  model.MakeEmpty();
  Part* root = model.RootPart();
  // The seat fills y 0 to 12 and the back board y 12 to 20, so it takes both to reach the height
  // of 20. The seat hangs on the root and the back on a child, and the tests count on that order:
  // index 0 is wood, index 1 is iron.
  root->AddMesh(MakeMesh(Point3(-20, 0, -5), Point3(20, 12, 5), Textured("data\\wood.jpg")));
  auto* back = new Part(QStringLiteral("back"), &model);
  back->AddMesh(MakeMesh(Point3(-20, 12, 3), Point3(20, 20, 5), Textured("data\\iron.jpg")));
  root->AddChild(back);
}

void BuildPot(Model& model) {
  model.MakeEmpty();
  model.RootPart()->AddMesh(
      MakeMesh(Point3(-6, 0, -6), Point3(6, 12, 6), Textured("data\\glass.tga", 13)));
}

// The application's model cache: every call makes a new instance sharing
// the meshes of the file's source model.
class CachedModels : public ModelSource {
 public:
  // Both source models are complete before the source is installed, so no request can meet a
  // half-built one.
  CachedModels() : bench_(kBench), pot_(kPot) {
    BuildBench(bench_);
    BuildPot(pot_);
    previous_ = SetModelSource(this);
  }
  ~CachedModels() override { SetModelSource(previous_); }
  // A copy would put the previous source back a second time when it is destroyed.
  CachedModels(const CachedModels&) = delete;
  CachedModels& operator=(const CachedModels&) = delete;

  Model* GetModel(const QString& path, const QString& instance, bool) override {
    // Paths match whatever their case; a path that is neither model gives null.
    Model* source = path.compare(kBench, Qt::CaseInsensitive) == 0 ? &bench_
                    : path.compare(kPot, Qt::CaseInsensitive) == 0 ? &pot_
                                                                   : nullptr;
    if (!source) return nullptr;
    // The counter is shared by both models and keeps instance names distinct: a bench and then a
    // pot end in |1 and |2.
    const QString name = path + u'|' + QString::number(++count_);
    instances_.push_back(std::make_unique<Model>(name));
    instances_.back()->CloneFrom(*source);
    return instances_.back().get();
  }

  // Compares exactly, unlike GetModel, and answers with the pot for every path but kBench.
  Model& Source(const QString& path) { return path == kBench ? bench_ : pot_; }

 private:
  Model bench_;
  Model pot_;
  int count_ = 0;
  // Keeps each instance alive until the cache goes, so a test can still read the use count of a
  // model that its accessory has let go. Declared after the source models, so the clones are
  // destroyed before the sources whose meshes they share.
  std::vector<std::unique_ptr<Model>> instances_;
  ModelSource* previous_ = nullptr;
};

class AccessoryModelsTest : public testing::Test {
 protected:
  // Runs once the members below exist, so the cache is already the model source. The destructor
  // unregisters the maker before the cache restores the previous source.
  AccessoryModelsTest() { RegisterBodyMaker<AccessoryModelMaker>(); }
  ~AccessoryModelsTest() override { UnregisterBodyMaker<AccessoryModelMaker>(); }

  std::unique_ptr<Accessory> Place(const QString& file) {
    auto accessory = std::make_unique<Accessory>(1, 1);
    accessory->Setup(file, Point3(100.0f, 0.0f, 50.0f), Point3(), Point3(), 0.0f, false, true);
    return accessory;
  }

  FakeApp app;
  StubObjectScene scene;
  CachedModels cache;
};

// Gives the first line with the key. The '=' is part of the match, so a longer key with the same
// beginning is passed over. A missing key and an empty value compare equal in the result.
QString ValueOf(const QStringList& lines, const QString& key) {
  for (const QString& line : lines) {
    if (line.startsWith(key + QLatin1Char('='))) return line.mid(key.size() + 1);
  }
  return QString();
}

// Lists textures in the order CollectMeshes finds the meshes, which the tests use as the index of
// the override entries too.
std::vector<QString> TexturesOf(Model& model) {
  std::vector<Mesh*> meshes;
  model.CollectMeshes(meshes);
  std::vector<QString> textures;
  for (Mesh* mesh : meshes) textures.push_back(mesh->Material().TextureName());
  return textures;
}

TEST_F(AccessoryModelsTest, EachAccessoryHoldsItsOwnInstanceOfTheCachedModel) {
  auto first = Place(kBench);
  auto second = Place(kBench);
  Model* a = first->GetModel();
  Model* b = second->GetModel();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->SourceModel(), &cache.Source(kBench));
  EXPECT_EQ(a->GetUseCount(), 1);
  EXPECT_EQ(first->GetModelName(), kBench);
  // Each instance has its own root matrix: the accessory's placement.
  EXPECT_TRUE(a->RootPart()->GetMatrix() == first->GetMatrix());
  // Both benches were placed at the same point, so without this lift equal matrices would not show
  // whether the root is shared.
  second->SetProp(Accessory::kPropElevation, QStringLiteral("10"));
  EXPECT_FALSE(a->RootPart()->GetMatrix() == b->RootPart()->GetMatrix());
  // Replacing the model lets the old instance go.
  first->SetProp(Accessory::kPropModel, kPot);
  // The pointer is still good here because the cache owns the instance, not the accessory.
  EXPECT_EQ(a->GetUseCount(), 0);
  EXPECT_EQ(first->GetModel()->GetUseCount(), 1);
}

TEST_F(AccessoryModelsTest, ModelIsReadiedForPickingAndDrawing) {
  auto bench = Place(kBench);
  auto pot = Place(kPot);
  EXPECT_TRUE(bench->GetModel()->IsPickByRect());
  EXPECT_FALSE(bench->GetModel()->HasFlag(Model::kSecondPass));
  // A see-through mesh sends the model to the software device's second
  // pass.
  EXPECT_TRUE(pot->GetModel()->HasFlag(Model::kSecondPass));
  // The natural size and the pivot come from the meshes' box.
  const Point3 natural = bench->GetNaturalSize();
  EXPECT_FLOAT_EQ(natural.x, 40.0f);
  EXPECT_FLOAT_EQ(natural.y, 20.0f);
  EXPECT_FLOAT_EQ(natural.z, 10.0f);
  // Half the natural height: the box runs from 0 to 20.
  EXPECT_FLOAT_EQ(bench->GetCentreOffset().y, 10.0f);
  const BoundingBox bounds = bench->GetBounds();
  // Place puts the bench at x 100, z 50: 100 - 20 = 80 and 50 + 5 = 55.
  EXPECT_NEAR(bounds.min.x, 80.0f, 0.001f);
  EXPECT_NEAR(bounds.max.z, 55.0f, 0.001f);
}

TEST_F(AccessoryModelsTest, PartMaterialsAreKeptSavedAndReopened) {
  auto bench = Place(kBench);
  MaterialOverrides edited;
  bench->GetPartMaterials(edited);
  // One entry for the seat and one for the back board.
  ASSERT_EQ(edited.Count(), 2);
  EXPECT_EQ(edited.Path(), kBench);
  edited.EditEntries()[1].texture = QStringLiteral("data\\gold.jpg");
  bench->SetPartMaterials(edited);
  EXPECT_EQ(TexturesOf(*bench->GetModel())[1], "data\\gold.jpg");
  // The cached model keeps its own materials.
  EXPECT_EQ(TexturesOf(cache.Source(kBench))[1], "data\\iron.jpg");

  const QStringList saved = SavedLines(*bench);
  EXPECT_EQ(ValueOf(saved, "CustMats"), "1");
  Accessory reopened(2, 2);
  LoadLines(reopened, saved);
  // Saving the reopened accessory must give the same lines, so nothing is lost or added on the way
  // through.
  EXPECT_EQ(SavedLines(reopened), saved);
  EXPECT_EQ(TexturesOf(*reopened.GetModel())[1], "data\\gold.jpg");
}

TEST_F(AccessoryModelsTest, OverridesOfAnotherModelAreDroppedOnReading) {
  auto bench = Place(kBench);
  MaterialOverrides edited;
  bench->GetPartMaterials(edited);
  // Entry 0 is edited because the pot has a single mesh: an override wrongly carried over would
  // show up on it.
  edited.EditEntries()[0].texture = QStringLiteral("data\\gold.jpg");
  bench->SetPartMaterials(edited);
  QStringList saved = SavedLines(*bench);
  // The accessory's model line names the pot; the overrides still name the
  // bench.
  for (QString& line : saved) {
    if (line.startsWith(QStringLiteral("Path="))) {
      line = QStringLiteral("Path=") + kPot;
      // Stops at the first match, leaving any later line with the same key as it was.
      break;
    }
  }
  Accessory reopened(2, 2);
  LoadLines(reopened, saved);
  EXPECT_EQ(reopened.GetModelName(), kPot);
  EXPECT_EQ(TexturesOf(*reopened.GetModel())[0], "data\\glass.tga");
  EXPECT_EQ(ValueOf(SavedLines(reopened), "CustMats"), QString());
}

TEST_F(AccessoryModelsTest, UndoingAModelChangeBringsBackItsMaterialsAndSize) {
  auto bench = Place(kBench);
  // Twice the natural width of 40, so the size differs from the natural one that a plain model
  // change would give.
  bench->SetProp(Accessory::kPropWidth, QStringLiteral("80"));
  MaterialOverrides edited;
  bench->GetPartMaterials(edited);
  edited.EditEntries()[0].texture = QStringLiteral("data\\gold.jpg");
  bench->SetPartMaterials(edited);
  QString before;
  BlobList blocks;
  // The text and the blocks are taken together before the change, and both are handed back below
  // to undo it.
  bench->GetProp(Accessory::kPropModel, before, &blocks);

  bench->SetProp(Accessory::kPropModel, kPot);
  // The pot comes in at its own height of 12, not scaled by the bench's doubled width.
  EXPECT_FLOAT_EQ(bench->GetSize().y, 12.0f);
  bench->SetProp(Accessory::kPropModel, before, &blocks);
  EXPECT_EQ(bench->GetModelName(), kBench);
  EXPECT_FLOAT_EQ(bench->GetSize().x, 80.0f);
  // The height follows the restored width: 20 * 80 / 40 = 40.
  EXPECT_FLOAT_EQ(bench->GetSize().y, 40.0f);
  EXPECT_EQ(TexturesOf(*bench->GetModel())[0], "data\\gold.jpg");
}

}  // namespace
