#include "render/bodies/accessoryeffects_maker.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <cmath>
#include <memory>
#include <vector>

#include "core/filemgr.h"
#include "render/bodies/accessorymodel_maker.h"
#include "render/bodies/bodymakers.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "support/fakeapp.h"
#include "support/stubobjectscene.h"

namespace {

// A flat square of the side at the height, facing up (or down).
Mesh* Square(float x, float y, float z, float side, bool up = true) {
  const float h = side / 2;
  const float ny = up ? 1.0f : -1.0f;
  std::vector<Vertex> v = {{x - h, y, z - h, 0, ny, 0, 0, 0},
                           {x - h, y, z + h, 0, ny, 0, 0, 1},
                           {x + h, y, z + h, 0, ny, 0, 1, 1},
                           {x + h, y, z - h, 0, ny, 0, 1, 0}};
  // Wound so that (b - a) x (c - a) points along the normal.
  std::vector<uint16_t> i = up ? std::vector<uint16_t>{0, 1, 2, 0, 2, 3}
                               : std::vector<uint16_t>{0, 2, 1, 0, 3, 2};
  return new Mesh(v.data(), i.data(), 0, 4, 6, RenderMaterial(), nullptr);
}

// A new child of the parent with its mesh (if any), placed by the matrix.
Part* Add(Part* parent, const char* name, Mesh* mesh = nullptr, const Matrix4& place = {}) {
  Part* child = new Part(QString::fromLatin1(name), parent->GetModel());
  child->SetMatrix(place);
  if (mesh) child->AddMesh(mesh);
  parent->AddChild(child);
  return child;
}

// The water list the fake environment makes: it counts its surfaces and
// records the ripples placed on it.
class RecordingWater : public AccessoryWater {
 public:
  int Count() const override { return surfaces; }
  Effect* Get(int) const override { return nullptr; }
  void Update() override {}
  void Draw(RenderContext&, int) override {}
  void Pick(PickContext&, Object&) override {}
  void AddToExport(LWScene&) override {}
  void PlaceAt(const Point3& point, float strength, float rate, Object* tool,
               Accessory& owner) override {
    ripples.push_back({point, strength, rate, tool == &owner});
  }
  void DisturbAt(const Point3&, float) override {}

  struct Ripple {
    Point3 point;
    float strength, rate;
    bool ownTool;
  };
  int surfaces = 0;
  std::vector<Ripple> ripples;
};

// The walkthrough environment: records what the accessory asks of it.
class RecordingEffects : public AccessoryPartEffects {
 public:
  void AddWater(Accessory&, Part& part, const Matrix4&,
                std::unique_ptr<AccessoryWater>& water) override {
    if (!water) water = std::make_unique<RecordingWater>();
    static_cast<RecordingWater&>(*water).surfaces += 1;
    waterParts.push_back(part.Name());
  }
  void AddBirdPlaces(Accessory&, Part& part, const Matrix4&) override {
    birdParts.push_back(part.Name());
  }
  Definition FindEffect(const QString& name) override {
    looked.push_back(name);
    if (name == u"pointlight") return Definition::kLight;
    if (name == u"missing") return Definition::kMissing;
    return Definition::kOther;
  }
  void AddEffect(const QString& name, const Point3& position, const Point3& direction,
                 Accessory&) override {
    effects.push_back({name, position, direction});
  }

  struct Made {
    QString name;
    Point3 position, direction;
  };
  std::vector<QString> waterParts, birdParts, looked;
  std::vector<Made> effects;
};

class AccessoryFxTest : public testing::Test {
 protected:
  void SetUp() override {
    previousDevice_ = SetDevice(&device_);
    previousEffects_ = SetAccessoryPartEffects(&environment_);
    model_.MakeEmpty();
  }
  void TearDown() override {
    SetAccessoryPartEffects(previousEffects_);
    SetDevice(previousDevice_);
  }
  Part* Root() { return model_.RootPart(); }

  FakeApp app_;
  StubObjectScene scene_;
  NullDevice device_;
  RecordingEffects environment_;
  Model model_{QStringLiteral("data\\accessory\\test.qvm")};
  Accessory accessory_{1, 1};
  AccessoryFxMaker maker_;

 private:
  Device* previousDevice_ = nullptr;
  AccessoryPartEffects* previousEffects_ = nullptr;
};

TEST(EffectPartNames, SayWhatEachPartBecomes) {
  struct Case {
    const char* name;
    EffectPartKind kind;
  };
  const Case cases[] = {
      {"fx_pool", EffectPartKind::kPool},         {"FX_Pool_upper", EffectPartKind::kPool},
      {"fx_bird2", EffectPartKind::kBird},        {"fx_rip", EffectPartKind::kRipple},
      {"Fx_Ripple", EffectPartKind::kRipple},     {"fx_atst1", EffectPartKind::kLeftToOthers},
      {"fx_wfall1_0", EffectPartKind::kLeftToOthers},
      {"fx_pointlight", EffectPartKind::kNamed},  {"fx_smoke", EffectPartKind::kNamed},
      {"placement", EffectPartKind::kNone},       {"glass", EffectPartKind::kNone},
      {"pool_fx", EffectPartKind::kNone},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClassifyEffectPart(QString::fromLatin1(c.name)), c.kind) << c.name;
}

// The walkthrough hides the placement guides (and makes them unpickable)
// and shows them again, pickable, at its end; other parts are untouched.
TEST_F(AccessoryFxTest, PlacementPartsHideForTheWalkthroughAndComeBack) {
  Part* guide = Add(Root(), "placement", Square(0, 1, 0, 2));
  Part* frame = Add(Root(), "frame", Square(0, 0, 0, 4));
  Part* nested = Add(frame, "Placement_bulb", Square(0, 3, 0, 1));
  (void)maker_.CreatePartEffects(accessory_, model_);
  for (Part* part : {guide, nested}) {
    EXPECT_FALSE(part->IsVisible());
    EXPECT_TRUE(part->HasFlag(Part::kUnpickable));
  }
  EXPECT_TRUE(frame->IsVisible());
  maker_.ResetPlacementParts(accessory_, model_);
  for (Part* part : {guide, nested}) {
    EXPECT_TRUE(part->IsVisible());
    EXPECT_FALSE(part->HasFlag(Part::kUnpickable));
  }
}

// Each kind of effect part goes where it belongs: water, bird places,
// ripples on the water just made, named effects unless the definition is a
// light (a missing definition is still asked for); parts without meshes
// make nothing.
TEST_F(AccessoryFxTest, EffectPartsBecomeTheirEffects) {
  const Matrix4 raised = Matrix4::Translation(0, 10, 0);
  Add(Root(), "fx_pool", Square(0, 20, 0, 18));
  Add(Root(), "fx_bird", Square(9, 21, 0, 1));
  Add(Root(), "fx_rip", Square(2, 0, 3, 1), Matrix4::Translation(0, 20, 0));
  Add(Root(), "fx_smoke", Square(1, 2, 3, 2), raised);
  Add(Root(), "fx_pointlight", Square(0, 30, 0, 1, false));
  Add(Root(), "fx_missing", Square(0, 5, 0, 1));
  Add(Root(), "fx_empty");
  Add(Root(), "fx_wfall1_0", Square(0, 5, 0, 1));
  Add(Add(Root(), "fx_pool_upper"), "basin", Square(0, 40, 0, 8));

  std::unique_ptr<AccessoryWater> water = maker_.CreatePartEffects(accessory_, model_);
  ASSERT_NE(water, nullptr);
  EXPECT_EQ(environment_.waterParts, (std::vector<QString>{"fx_pool", "fx_pool_upper"}));
  EXPECT_EQ(environment_.birdParts, std::vector<QString>{"fx_bird"});
  EXPECT_EQ(environment_.looked, (std::vector<QString>{"smoke", "pointlight", "missing"}));
  ASSERT_EQ(environment_.effects.size(), 2u);
  EXPECT_EQ(environment_.effects[0].name, u"smoke");
  EXPECT_NEAR((environment_.effects[0].position - Point3(1, 12, 3)).Length(), 0.0f, 1e-4f);
  EXPECT_NEAR(environment_.effects[0].direction.Dot(Point3(0, 1, 0)), 1.0f, 1e-4f);
  EXPECT_EQ(environment_.effects[1].name, u"missing");

  const auto& ripples = static_cast<RecordingWater&>(*water).ripples;
  ASSERT_EQ(ripples.size(), 1u);
  EXPECT_NEAR((ripples[0].point - Point3(2, 20, 3)).Length(), 0.0f, 1e-4f);
  EXPECT_FLOAT_EQ(ripples[0].strength, 0.05f);
  EXPECT_FLOAT_EQ(ripples[0].rate, 3.0f);
  EXPECT_TRUE(ripples[0].ownTool);
}

// Without water there is nothing for a ripple to start on, and without an
// environment no effect is made, while the guides are still hidden.
TEST_F(AccessoryFxTest, RipplesNeedWaterAndEffectsNeedAnEnvironment) {
  Add(Root(), "fx_rip", Square(0, 1, 0, 1));
  Part* guide = Add(Root(), "placement", Square(0, 1, 0, 2));
  EXPECT_EQ(maker_.CreatePartEffects(accessory_, model_), nullptr);
  SetAccessoryPartEffects(nullptr);
  Add(Root(), "fx_pool", Square(0, 20, 0, 18));
  Add(Root(), "fx_smoke", Square(0, 20, 0, 18));
  EXPECT_EQ(maker_.CreatePartEffects(accessory_, model_), nullptr);
  EXPECT_FALSE(guide->IsVisible());
  EXPECT_TRUE(environment_.effects.empty());
}

// An effect faces the way its part's first triangle faces in the world: a
// mirroring placement turns the triangle's winding round, not the face.
TEST(EffectPartPlacementTest, FacesTheWayThePartFacesInTheWorld) {
  FakeApp app;
  NullDevice device;
  Device* previous = SetDevice(&device);
  Model model(QStringLiteral("m.qvm"));
  model.MakeEmpty();
  Part* up = Add(model.RootPart(), "fx_up", Square(4, 2, 0, 2));
  Part* down = Add(model.RootPart(), "fx_down", Square(0, 2, 0, 2, false));
  Part* bare = Add(model.RootPart(), "fx_bare");
  struct Case {
    const char* what;
    Part* part;
    Matrix4 world;
    Point3 position, direction;
  };
  const Case cases[] = {
      {"plain", up, Matrix4(), {4, 2, 0}, {0, 1, 0}},
      {"facing down", down, Matrix4(), {0, 2, 0}, {0, -1, 0}},
      {"mirrored across x", up, Matrix4::Scaling(-1, 1, 1), {-4, 2, 0}, {0, 1, 0}},
      {"turned over", up, Matrix4::RotationX(static_cast<float>(M_PI)), {4, -2, 0}, {0, -1, 0}},
      {"mirrored upside down", up, Matrix4::Scaling(1, -1, 1), {4, -2, 0}, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Point3 position, direction;
    ASSERT_TRUE(EffectPartPlacement(*c.part, c.world, position, direction));
    EXPECT_NEAR((position - c.position).Length(), 0.0f, 1e-4f);
    EXPECT_NEAR(direction.Dot(c.direction), 1.0f, 1e-4f);
  }
  // A part without a mesh, and one whose first triangle points past its
  // vertices (a damaged model file), place no effect.
  std::vector<Vertex> three = {{0, 0, 0, 0, 1, 0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0},
                               {0, 0, 1, 0, 1, 0, 0, 0}};
  const std::vector<uint16_t> beyond = {0, 2, 7};
  Part* broken = Add(model.RootPart(), "fx_broken",
                     new Mesh(three.data(), beyond.data(), 0, 3, 3, RenderMaterial(), nullptr));
  for (Part* part : {bare, broken}) {
    Point3 position, direction;
    EXPECT_FALSE(EffectPartPlacement(*part, Matrix4(), position, direction))
        << part->Name().toStdString();
  }
  SetDevice(previous);
}

// A picture card shows the picture file at its aspect: a 200 x 100 picture
// (padded into a 256 x 128 texture) makes a card 20 wide and 10 high whose
// edges show only the image; a tilt turns the card about x.
TEST_F(AccessoryFxTest, PictureCardShowsThePictureAtItsAspect) {
  SuperFileMgr files;
  SuperFileMgr* previousFiles = SetSuperFileMgr(&files);
  const QString file = app_.programFolder + QStringLiteral("data/cards/wide.png");
  QDir().mkpath(QFileInfo(file).path());
  QImage picture(200, 100, QImage::Format_ARGB32);
  picture.fill(0xFF80A040u);
  ASSERT_TRUE(picture.save(file, "PNG"));

  struct Case {
    const char* what;
    float tilt;
    bool oneSided;
  };
  const Case cases[] = {{"upright", 0.0f, false},
                        {"tilted back", static_cast<float>(M_PI / 6), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Model card(QStringLiteral("Accessory%1").arg(c.oneSided));
    card.MakeEmpty();
    QString textureName;
    float aspect = 0;
    ASSERT_TRUE(maker_.BuildPictureCard(card, QStringLiteral("data\\cards\\wide.png"), c.tilt,
                                        false, false, c.oneSided, textureName, aspect));
    EXPECT_FLOAT_EQ(aspect, 2.0f);
    EXPECT_TRUE(textureName.contains(u"wide.png", Qt::CaseInsensitive));
    ASSERT_EQ(card.RootPart()->Meshes().size(), 1u);
    const Mesh& mesh = *card.RootPart()->Meshes().front();
    const std::vector<Vertex> vertices = mesh.Vertices()->Items();
    EXPECT_EQ(vertices.size(), c.oneSided ? 6u : 12u);
    const float pad = (1.0f - 200.0f / 256.0f) / 2.0f;
    for (const Vertex& v : vertices) {
      EXPECT_FLOAT_EQ(std::fabs(v.x), 10.0f);
      // The top edge leans back by the tilt.
      const float height = std::hypot(v.y, v.z);
      if (height > 5) {
        EXPECT_NEAR(v.y, 10 * std::cos(c.tilt), 1e-4f);
        EXPECT_NEAR(v.z, 10 * std::sin(c.tilt), 1e-4f);
      }
      EXPECT_NEAR(v.x < 0 ? v.u : 1 - v.u, pad, 1e-5f);
    }
    EXPECT_EQ(mesh.Material().GetTexture()->GetName(), textureName);
  }
  SetSuperFileMgr(previousFiles);
}

// Through the accessory with the program's makers registered: a card of a
// wide picture takes the picture's aspect as its natural size and is saved
// by the picture's name; its model holds the card's two faces.
TEST_F(AccessoryFxTest, AnAccessoryShowsAPictureCard) {
  SuperFileMgr files;
  SuperFileMgr* previousFiles = SetSuperFileMgr(&files);
  const QString file = app_.programFolder + QStringLiteral("data/cards/tall.png");
  QDir().mkpath(QFileInfo(file).path());
  QImage picture(64, 128, QImage::Format_ARGB32);
  picture.fill(0xFF406080u);
  ASSERT_TRUE(picture.save(file, "PNG"));
  RegisterBodyMaker<AccessoryModelMaker>();
  RegisterBodyMaker<AccessoryEffectsMaker>();
  {
    Accessory card(2, 2);
    card.BuildMesh(QStringLiteral("data\\cards\\tall.png"), 0.0f, false, false, false);
    EXPECT_NEAR(card.GetNaturalSize().x, 5.0f, 1e-4f);
    EXPECT_NEAR(card.GetNaturalSize().y, 10.0f, 1e-4f);
    EXPECT_NEAR(card.GetSize().x, 5.0f, 1e-4f);
    EXPECT_TRUE(card.GetPath().contains(u"tall.png", Qt::CaseInsensitive));
    ASSERT_NE(card.GetModel(), nullptr);
    std::vector<Mesh*> meshes;
    card.GetModel()->CollectMeshes(meshes);
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes.front()->Vertices()->Items().size(), 12u);
  }
  UnregisterBodyMaker<AccessoryEffectsMaker>();
  UnregisterBodyMaker<AccessoryModelMaker>();
  SetSuperFileMgr(previousFiles);
}

}  // namespace
