#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <memory>
#include <vector>

#include "content/contentgen.h"
#include "content/nameonlytextures.h"
#include "core/classes.h"
#include "core/datastream.h"
#include "core/filemgr.h"
#include "core/persist.h"
#include "core/resourceinfo.h"
#include "core/shapefile.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "render/profileset.h"
#include "render/rendermaterial.h"
#include "render/texture.h"
#include "support/fakeapp.h"
#include "meshreading.h"

namespace {

// The unit normal of a mesh's first triangle, from its winding.
Point3 FirstTriangleNormal(const Mesh& mesh) {
  const std::vector<Vertex> v = VerticesOf(mesh);
  const std::vector<uint16_t> i = IndicesOf(mesh);
  if (i.size() < 3) return Point3(0, 0, 0);
  const Point3 a(v[i[0]].x, v[i[0]].y, v[i[0]].z), b(v[i[1]].x, v[i[1]].y, v[i[1]].z);
  const Point3 c(v[i[2]].x, v[i[2]].y, v[i[2]].z);
  Point3 n = (b - a).Cross(c - a);
  n.Normalize();
  return n;
}

// The centre of the bounds of a part's first mesh, in the part's space:
// where an effect reader puts a corner part.
Point3 FirstMeshCentre(const Part& part) {
  if (part.Meshes().empty()) return Point3(0, 0, 0);
  BoundingBox box;
  for (const Vertex& v : VerticesOf(*part.Meshes().front())) box.Extend(Point3(v.x, v.y, v.z));
  return (box.min + box.max) * 0.5f;
}

BoundingBox PartBounds(Part& part) {
  BoundingBox box(Point3(9999999, 9999999, 9999999), Point3(-9999999, -9999999, -9999999));
  part.AccumulateBounds(box, true, nullptr);
  return box;
}

class ObjectModelsTest : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetDevice(&device_);
    ASSERT_TRUE(folder_.isValid());
    ContentWriter out(folder_.path());
    GenerateObjectModels(out);
    EXPECT_TRUE(out.Failures().isEmpty()) << out.Failures().join(u',').toStdString();
    written_ = out.Written();
  }
  void TearDown() override { SetDevice(previous_); }

  QString PathOf(const QString& relative) const { return folder_.path() + u'/' + relative; }

  // A generated model read back through the model file reader; null when
  // it is missing or does not read.
  std::unique_ptr<Model> ReadModel(const QString& relative) {
    const QByteArray bytes = ReadAll(PathOf(relative));
    if (bytes.isEmpty()) return nullptr;
    auto model = std::make_unique<Model>(relative);
    MemStream in;
    in.LoadBytes(bytes.constData(), static_cast<uint32_t>(bytes.size()), kOpenRead, kTextBinary);
    if (!model->ReadFile(in, nullptr)) return nullptr;
    return model;
  }

  // A generated key=value file as a reading stream.
  void OpenText(const QString& relative, MemStream& stream) {
    bytes_ = ReadAll(PathOf(relative));
    stream.LoadBytes(bytes_.constData(), static_cast<uint32_t>(bytes_.size()), kOpenRead,
                     kTextUtf16);
  }

  FakeApp app_;
  NullDevice device_;
  // Texture names are kept as written and never loaded.
  NameOnlyRenderServices textures_;
  QTemporaryDir folder_;
  QStringList written_;
  QByteArray bytes_;

 private:
  Device* previous_ = nullptr;
};

// What a reader of each model needs: the parts it looks up by exact name or
// by prefix, and the size range of the whole model.
struct ModelContract {
  const char* path;
  std::vector<const char*> parts;     // exact names (without regard to case)
  std::vector<const char*> prefixes;  // at least one part with a mesh per prefix
  Point3 minSize, maxSize;            // extents of the model's bounds
};

const std::vector<ModelContract>& Contracts() {
  static const std::vector<ModelContract> contracts = [] {
    std::vector<ModelContract> list = {
        {"deck_fence/deck_model/railing.qvm",
         {},
         {"nocol_top", "nocol_bot"},
         {4, 4, 11},
         {8, 8, 13}},
        {"deck_fence/baluster/Metal5.qvm", {}, {}, {0.5f, 24, 0.5f}, {2, 40, 2}},
        {"deck_fence/deck_model/cement_pad.qvm", {}, {}, {8, 3, 8}, {24, 12, 24}},
        {"deck_fence/postcap/Pyramid1.qvm", {}, {}, {3.5f, 1, 3.5f}, {6, 4, 6}},
        {"deck_fence/postcap/Flat1.qvm", {}, {}, {3.5f, 0.5f, 3.5f}, {6, 4, 6}},
        {"deck_fence/postcap/Ball1.qvm", {}, {}, {3.5f, 1, 3.5f}, {6, 5, 6}},
        {"deck_fence/posttrim/Pyramid1.qvm", {}, {}, {3.5f, 1, 3.5f}, {7, 8, 7}},
        {"deck_fence/fence_model/fence_post.qvm", {}, {}, {3.4f, 71.9f, 3.4f}, {3.6f, 72.1f, 3.6f}},
        {"deck_fence/fence_model/fence_rail.qvm", {}, {}, {71.9f, 3, 1}, {72.1f, 4, 2}},
        {"deck_fence/gate/gate10.qvm", {}, {}, {35.9f, 60, 1}, {36.1f, 80, 3}},
        {"panelfence/Fence01.qvm", {"post_a", "post_b"}, {}, {90, 36, 2}, {110, 72, 6}},
        {"panelfence/gate/Fence13 Gate1.qvm", {"gate"}, {}, {30, 36, 1}, {60, 72, 6}},
        {"building/door/door26.qvm", {}, {"trim"}, {30, 76, 1}, {48, 90, 8}},
        {"building/window/window11.qvm", {"glass"}, {"trim"}, {24, 36, 1}, {60, 72, 8}},
        {"building/window/window12.qvm", {"glass", "trim_sill"}, {"trim"}, {30, 60, 4}, {42, 70, 8}},
        {"building/window/window21.qvm", {"glass"}, {"trim"}, {72, 48, 4}, {90, 64, 8}},
        {"building/window/window14.qvm", {"glass"}, {"trim"}, {24, 24, 4}, {32, 32, 8}},
        {"building/door/door31.qvm", {"glass"}, {"trim"}, {30, 76, 1}, {48, 90, 8}},
        {"building/door/Garage Door1.qvm", {"door"}, {"trim"}, {190, 84, 2}, {205, 92, 8}},
        {"building/door/Garage Door2.qvm", {"door"}, {"trim"}, {106, 84, 2}, {120, 92, 8}},
        {"building/light/House Light5.qvm",
         {"glass", "fx_pointlight"},
         {},
         {4, 6, 2},
         {16, 20, 12}},
        {"column/column9.qvm", {}, {}, {12, 72, 12}, {24, 144, 24}},
        {"part/Smooth Sphere2.qvm", {}, {}, {11.5f, 11.5f, 11.5f}, {12.5f, 12.5f, 12.5f}},
        {"pool/accessory/Stairs1.qvm", {}, {}, {18, 60, 12}, {30, 96, 24}},
        {"pool/accessory/Ladder1.qvm", {"rails", "treads"}, {}, {20, 70, 16}, {32, 90, 30}},
        {"pool/accessory/Rail1.qvm", {"rails"}, {}, {1, 50, 16}, {4, 70, 28}},
        {"pool/accessory/Handrail1.qvm", {"rails"}, {}, {1, 70, 60}, {4, 100, 90}},
        {"rock/model/Boulder24.qvm", {}, {}, {18, 12, 18}, {60, 40, 60}},
        {"accessory/bridge13.qvm", {}, {}, {100, 30, 40}, {140, 70, 60}},
        {"fountain/Fountain5.qvm", {"fx_bell", "fx_pool"}, {}, {60, 36, 60}, {90, 72, 90}},
        {"jumpingjet/jumping_jet.qvm", {"fx_jet"}, {}, {4, 1, 4}, {16, 8, 16}},
        {"waterfall/waterfall44.qvm",
         {"fx_wfall1_0", "fx_wfall1_1", "fx_wfall1_2", "fx_wfall1_3"},
         {"fx_pool"},
         {40, 30, 30},
         {120, 80, 100}},
        {"rock/rockborder/rock border1.qvm",
         {"rock1", "rock6"},
         {"rock"},
         {48, 4, 6},
         {96, 16, 20}},
        {"rock/rockborder/rock border2.qvm",
         {"rock1", "rock6"},
         {"rock"},
         {48, 4, 6},
         {96, 16, 20}},
        {"light/Light174.qvm", {"fx_pointlight"}, {}, {4, 12, 4}, {16, 36, 16}},
        {"light/Garden Light18.qvm", {"fx_spotlight"}, {}, {1, 6, 2}, {12, 20, 12}},
        {"road/light/Street Light7.qvm", {"fx_spotlight"}, {}, {40, 180, 8}, {90, 300, 20}},
        // The rest of the lamp posts and garden lights.
        {"road/light/Street Light3.qvm",
         {"glass", "fx_pointlight"},
         {},
         {16, 160, 16},
         {28, 180, 28}},
        {"road/light/Street Light9.qvm",
         {"glass", "fx_spotlight"},
         {},
         {140, 290, 10},
         {150, 310, 20}},
        {"road/light/Street Light12.qvm",
         {"glass", "fx_spotlight"},
         {},
         {6, 180, 30},
         {12, 200, 40}},
        {"light/Light52.qvm", {"glass", "fx_pointlight"}, {}, {6, 34, 6}, {10, 40, 10}},
        {"light/Light96.qvm", {"glass", "fx_pointlight"}, {}, {6, 68, 6}, {12, 76, 12}},
        {"road/accessory/Street Sign4.qvm", {}, {}, {20, 72, 20}, {40, 120, 40}},
        // The road accessory library.
        {"road/accessory/Stop Sign1.qvm", {"post", "sign"}, {}, {26, 90, 2}, {32, 100, 4}},
        {"road/accessory/Speed Limit Sign1.qvm", {"post", "sign"}, {}, {22, 90, 2}, {26, 100, 4}},
        {"road/accessory/Bus Stop Sign1.qvm", {"post", "sign"}, {}, {16, 100, 4}, {20, 120, 6}},
        {"road/accessory/Mailbox1.qvm", {"post", "box"}, {}, {6, 45, 18}, {10, 55, 22}},
        {"road/accessory/Fire Hydrant1.qvm", {"body"}, {}, {12, 28, 10}, {16, 32, 14}},
        {"road/accessory/Bollard1.qvm", {"post"}, {}, {5, 34, 5}, {7, 38, 7}},
        {"road/accessory/Street Bench1.qvm", {"seat", "frame"}, {}, {70, 30, 16}, {74, 34, 20}},
        {"pool/light/Pool Light1.qvm", {"fx_spotlight", "glass"}, {}, {8, 0.5f, 8}, {14, 3, 14}},
        {"pool/light/Pool Light2.qvm", {"fx_spotlight", "glass"}, {}, {11, 0.5f, 11}, {13, 2, 13}},
        {"pool/light/Pool Light3.qvm", {"fx_spotlight", "glass"}, {}, {3.5f, 1, 3.5f}, {5, 2.5f, 5}},
        {"sprinkler/sprinkler head.qvm", {}, {}, {2, 2, 2}, {6, 6, 6}},
        {"wildlife/fish/fish_food.qvm", {}, {}, {0.2f, 0.2f, 0.2f}, {1.5f, 1.5f, 1.5f}},
        // The accessory library.
        {"accessory/bench1.qvm", {"seat"}, {"trim"}, {56, 30, 20}, {64, 40, 30}},
        {"accessory/bench2.qvm", {}, {}, {50, 16, 14}, {60, 20, 20}},
        {"accessory/planter1.qvm", {"soil"}, {}, {22, 16, 22}, {30, 24, 30}},
        {"accessory/planter2.qvm", {"soil"}, {}, {20, 14, 20}, {26, 20, 26}},
        {"accessory/lamp1.qvm",
         {"glass", "placement", "fx_pointlight"},
         {"trim"},
         {8, 80, 8},
         {16, 96, 16}},
        {"accessory/firepit1.qvm",
         {"placement", "fx_fire", "fx_smoke"},
         {},
         {42, 8, 42},
         {48, 12, 48}},
        {"accessory/birdbath1.qvm",
         {"placement", "fx_pool", "fx_rip", "fx_bird"},
         {},
         {22, 28, 22},
         {28, 36, 28}},
        {"accessory/table1.qvm", {"top"}, {"trim"}, {40, 28, 40}, {44, 32, 44}},
        {"accessory/chair1.qvm", {"seat"}, {"trim"}, {18, 30, 20}, {24, 40, 28}},
        {"accessory/tableset1.qvm", {"top", "seats"}, {"trim"}, {70, 30, 70}, {100, 40, 100}},
    };
    // The board shapes: 6 wide, 72 high, 0.75 thick.
    for (const char* board : {"deck_fence/fence_model/fence_board_square.qvm",
                              "deck_fence/fence_model/fence_board_round.qvm",
                              "deck_fence/fence_model/fence_board_dogear.qvm",
                              "deck_fence/fence_model/fence_board_gothic.qvm",
                              "deck_fence/fence_model/fence_board_frenchgothic.qvm",
                              "deck_fence/fence_model/fence_board_contemporary.qvm",
                              "deck_fence/fence_model/fence_board_mediterranean.qvm"})
      list.push_back({board, {}, {}, {5.9f, 71.9f, 0.5f}, {6.1f, 72.1f, 1}});
    return list;
  }();
  return contracts;
}

// Every model reads back, holds the parts its reader looks for (each with a
// mesh), and has a plausible size in inches.
TEST_F(ObjectModelsTest, ModelsReadBackWithTheirPartsAndSizes) {
  for (const ModelContract& contract : Contracts()) {
    const QString path = QString::fromLatin1(contract.path);
    SCOPED_TRACE(contract.path);
    EXPECT_TRUE(written_.contains(path));
    std::unique_ptr<Model> model = ReadModel(path);
    ASSERT_NE(model, nullptr);
    for (const char* name : contract.parts) {
      Part* part = model->FindPart(QString::fromLatin1(name));
      ASSERT_NE(part, nullptr) << name;
      std::vector<Mesh*> meshes;
      part->CollectMeshes(meshes, true);
      EXPECT_FALSE(meshes.empty()) << name;
    }
    for (const char* prefix : contract.prefixes) {
      std::vector<Part::FoundPart> found;
      model->FindPartsByPrefix(QString::fromLatin1(prefix), found);
      ASSERT_FALSE(found.empty()) << prefix;
      for (const Part::FoundPart& entry : found) EXPECT_GT(entry.part->MeshCount(), 0) << prefix;
    }
    const BoundingBox box = model->GetBounds(true);
    const Point3 size = box.max - box.min;
    EXPECT_GE(size.x, contract.minSize.x);
    EXPECT_GE(size.y, contract.minSize.y);
    EXPECT_GE(size.z, contract.minSize.z);
    EXPECT_LE(size.x, contract.maxSize.x);
    EXPECT_LE(size.y, contract.maxSize.y);
    EXPECT_LE(size.z, contract.maxSize.z);
    // Only effect placeholders are hidden.
    std::vector<Part*> parts;
    model->CollectParts(parts);
    for (Part* part : parts) {
      EXPECT_EQ(part->IsVisible(), !part->Name().startsWith(u"fx_", Qt::CaseInsensitive))
          << part->Name().toStdString();
    }
  }
}

// Every triangle faces the way its vertex normals say, so that no face of
// a model is drawn inside out.
TEST_F(ObjectModelsTest, TrianglesFaceAlongTheirNormals) {
  for (const ModelContract& contract : Contracts()) {
    SCOPED_TRACE(contract.path);
    std::unique_ptr<Model> model = ReadModel(QString::fromLatin1(contract.path));
    ASSERT_NE(model, nullptr);
    std::vector<Mesh*> meshes;
    model->CollectMeshes(meshes);
    int wrong = 0;
    for (const Mesh* mesh : meshes) {
      const std::vector<Vertex> v = VerticesOf(*mesh);
      const std::vector<uint16_t> index = IndicesOf(*mesh);
      for (size_t t = 0; t + 2 < index.size(); t += 3) {
        const Vertex& a = v[index[t]];
        const Vertex& b = v[index[t + 1]];
        const Vertex& c = v[index[t + 2]];
        const Point3 face = (Point3(b.x, b.y, b.z) - Point3(a.x, a.y, a.z))
                                .Cross(Point3(c.x, c.y, c.z) - Point3(a.x, a.y, a.z));
        const Point3 normal(a.nx + b.nx + c.nx, a.ny + b.ny + c.ny, a.nz + b.nz + c.nz);
        if (face.Dot(normal) < 0) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// Every picture a model's material names is a file the generator makes
// (colour keys need no file).
TEST_F(ObjectModelsTest, MaterialTexturesExistInTheGeneratedTree) {
  ContentWriter surfaces(folder_.path());
  GenerateSurfaces(surfaces);
  for (const ModelContract& contract : Contracts()) {
    SCOPED_TRACE(contract.path);
    std::unique_ptr<Model> model = ReadModel(QString::fromLatin1(contract.path));
    ASSERT_NE(model, nullptr);
    std::vector<Mesh*> meshes;
    model->CollectMeshes(meshes);
    for (const Mesh* mesh : meshes) {
      const Texture* texture = mesh->Material().GetTexture();
      ASSERT_NE(texture, nullptr);
      const TextureKey key = ParseTextureKey(texture->GetName());
      if (key.kind != TextureKey::kPicture) continue;
      QString relative = key.name;
      relative.replace(u'\\', u'/');
      ASSERT_TRUE(relative.startsWith(u"data/")) << relative.toStdString();
      EXPECT_TRUE(QFileInfo::exists(PathOf(relative.mid(5)))) << relative.toStdString();
    }
  }
}

// The rail profile library gives the profile reader a profile for every
// "nocol_top"/"nocol_bot" part: closed outlines of the intended sizes,
// numbered from 0, the chrome one marked as chrome.
TEST_F(ObjectModelsTest, RailingPartsGiveProfiles) {
  std::unique_ptr<Model> model = ReadModel(QStringLiteral("deck_fence/deck_model/railing.qvm"));
  ASSERT_NE(model, nullptr);
  model->BakeTransforms(false);
  for (bool top : {true, false}) {
    SCOPED_TRACE(top ? "top" : "bottom");
    ProfileSet set(top);
    std::vector<Part::FoundPart> found;
    model->FindPartsByPrefix(set.Prefix(), found);
    ASSERT_GE(found.size(), 3u);
    for (const Part::FoundPart& entry : found) set.AddProfile(*entry.part, set.Prefix());
    for (size_t i = 0; i < found.size(); ++i) {
      const Profile* profile = set.Get(static_cast<int>(i));
      ASSERT_NE(profile, nullptr);
      EXPECT_EQ(profile->number, static_cast<int32_t>(i));
      ASSERT_GE(profile->outline.size(), 8u);
      const Vertex& first = profile->outline.front();
      const Vertex& last = profile->outline.back();
      EXPECT_NEAR(first.x, last.x, 0.01f);
      EXPECT_NEAR(first.y, last.y, 0.01f);
      EXPECT_GE(profile->width, 1.4f);
      EXPECT_LE(profile->width, 6.0f);
      EXPECT_GT(profile->height, 0.25f);
      EXPECT_LE(profile->height, 4.0f);
      // Top sections rise from y = 0, bottom ones hang from it.
      EXPECT_NEAR(top ? profile->bounds.min.y : profile->bounds.max.y, 0.0f, 0.01f);
    }
    bool chrome = false;
    for (size_t i = 0; i < found.size(); ++i)
      chrome = chrome || set.Get(static_cast<int>(i))->chrome;
    EXPECT_EQ(chrome, top);
  }
}

// Effect parts give their readers a place and a direction: the first
// triangle's normal of the part's first mesh.
TEST_F(ObjectModelsTest, EffectPartsPointTheWayTheirEffectsGo) {
  struct Case {
    const char* path;
    const char* part;
    Point3 direction;
  };
  const Case cases[] = {
      {"jumpingjet/jumping_jet.qvm", "fx_jet", {0.5f, 0.866f, 0}},
      {"light/Light174.qvm", "fx_pointlight", {0, -1, 0}},
      {"road/light/Street Light7.qvm", "fx_spotlight", {0, -1, 0}},
      {"road/light/Street Light3.qvm", "fx_pointlight", {0, -1, 0}},
      {"road/light/Street Light9.qvm", "fx_spotlight", {0, -1, 0}},
      {"road/light/Street Light12.qvm", "fx_spotlight", {0, -1, 0}},
      {"light/Light52.qvm", "fx_pointlight", {0, -1, 0}},
      {"light/Light96.qvm", "fx_pointlight", {0, -1, 0}},
      {"building/light/House Light5.qvm", "fx_pointlight", {0, -1, 0}},
      {"pool/light/Pool Light1.qvm", "fx_spotlight", {0, 1, 0}},
      {"pool/light/Pool Light2.qvm", "fx_spotlight", {0, 1, 0}},
      {"pool/light/Pool Light3.qvm", "fx_spotlight", {0, 1, 0}},
      {"fountain/Fountain5.qvm", "fx_bell", {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::unique_ptr<Model> model = ReadModel(QString::fromLatin1(c.path));
    ASSERT_NE(model, nullptr);
    Part* part = model->FindPart(QString::fromLatin1(c.part));
    ASSERT_NE(part, nullptr);
    ASSERT_FALSE(part->Meshes().empty());
    const Point3 normal = FirstTriangleNormal(*part->Meshes().front());
    EXPECT_GT(normal.Dot(c.direction), 0.99f);
  }
}

// The waterfall's corners make one sheet: the top edge (corners 0, 1) lies
// above the bottom edge (corners 2, 3), which lies in front of it.
TEST_F(ObjectModelsTest, WaterfallCornersSpanASheet) {
  std::unique_ptr<Model> model = ReadModel(QStringLiteral("waterfall/waterfall44.qvm"));
  ASSERT_NE(model, nullptr);
  Point3 corner[4];
  for (int k = 0; k < 4; ++k) {
    Part* part = model->FindPart(QStringLiteral("fx_wfall1_%1").arg(k));
    ASSERT_NE(part, nullptr);
    corner[k] = FirstMeshCentre(*part);
  }
  EXPECT_GT(corner[0].y, corner[3].y + 12);
  EXPECT_GT(corner[1].y, corner[2].y + 12);
  EXPECT_GT(corner[3].z, corner[0].z);
  EXPECT_LT(corner[0].x, corner[1].x);
}

// The panel fence's posts stand at the two ends of the panel, the start
// post at x = 0.
TEST_F(ObjectModelsTest, PanelPostsStandAtThePanelEnds) {
  std::unique_ptr<Model> model = ReadModel(QStringLiteral("panelfence/Fence01.qvm"));
  ASSERT_NE(model, nullptr);
  const BoundingBox a = PartBounds(*model->FindPart(QStringLiteral("post_a")));
  const BoundingBox b = PartBounds(*model->FindPart(QStringLiteral("post_b")));
  const BoundingBox all = model->GetBounds(true);
  EXPECT_NEAR((a.min.x + a.max.x) / 2, 0.0f, 0.01f);
  EXPECT_NEAR(a.min.x, all.min.x, 0.01f);
  EXPECT_NEAR(b.max.x, all.max.x, 0.01f);
  EXPECT_NEAR(a.min.y, 0.0f, 0.01f);
}

// The rock strips run along x from 0, one rock after another.
TEST_F(ObjectModelsTest, RockStripsRunAlongX) {
  for (const char* path :
       {"rock/rockborder/rock border1.qvm", "rock/rockborder/rock border2.qvm"}) {
    SCOPED_TRACE(path);
    std::unique_ptr<Model> model = ReadModel(QString::fromLatin1(path));
    ASSERT_NE(model, nullptr);
    EXPECT_NEAR(model->GetBounds(true).min.x, 0.0f, 2.0f);
    float previous = -1;
    for (int i = 1; i <= 6; ++i) {
      const BoundingBox box = PartBounds(*model->FindPart(QStringLiteral("rock%1").arg(i)));
      const float centre = (box.min.x + box.max.x) / 2;
      EXPECT_GT(centre, previous);
      previous = centre;
    }
  }
}

// The guardrail profile loads as a shape file of the guardrail class: one
// open line, about a foot from end to end across its height.
TEST_F(ObjectModelsTest, GuardrailProfileLoadsAsAShapeFile) {
  // Generated into the program's data folder, read by its stored path as
  // the guardrail reads it.
  ContentWriter data(app_.ProgramFolder() + QStringLiteral("data"));
  GenerateObjectModels(data);
  SuperFileMgr files;
  SetSuperFileMgr(&files);
  Shape shape;
  uint32_t classId = 0;
  const bool loaded =
      LoadShapeFromFile(shape, QStringLiteral("data\\road\\data\\guardrail.shp"), classId);
  SetSuperFileMgr(nullptr);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(classId, static_cast<uint32_t>(kClassGuardrail));
  ASSERT_EQ(shape.curves.size(), 1u);
  EXPECT_FALSE(shape.curves[0]->closed);
  std::vector<Point3> points;
  shape.GetFirstCurvePoints(points);
  ASSERT_GE(points.size(), 3u);
  BoundingBox box;
  for (const Point3& p : points) box.Extend(p);
  EXPECT_GT(box.max.z - box.min.z, box.max.x - box.min.x);
  EXPECT_NEAR(box.max.y - box.min.y, 0.0f, 1e-4);
}

// The style files hold their readers' keys in the readers' order, and name
// models and textures that exist.
TEST_F(ObjectModelsTest, DeckStyleKeysReadInOrder) {
  MemStream stream;
  OpenText(QStringLiteral("deck_fence/deck_style/Deck Style4.sty"), stream);
  PersistStream in(&stream, true, false);
  int32_t version = 0, topIndex = -1, bottomIndex = -1;
  float value = 0;
  bool flag = false;
  uint32_t colour = 0;
  char16_t text[300];
  auto path = [&](const char* key) {
    text[0] = 0;
    EXPECT_TRUE(in.ReadRaw(key, text, 300)) << key;
    return QString::fromUtf16(text);
  };
  EXPECT_TRUE(in.ReadInt("Version", version, 0));
  EXPECT_EQ(version, 201);
  EXPECT_TRUE(in.ReadFloat("FasciaHeight", value, 0));
  EXPECT_TRUE(in.ReadFloat("BoardDir", value, 0));
  EXPECT_TRUE(in.ReadFloat("BalusterWidth", value, 0));
  EXPECT_TRUE(in.ReadFloat("TopRailHeight", value, 0));
  EXPECT_FLOAT_EQ(value, 36);
  EXPECT_TRUE(in.ReadFloat("BalusterSpacing", value, 0));
  EXPECT_EQ(path("CapStyle"), QStringLiteral("Pyramid1"));
  EXPECT_TRUE(in.ReadBool("DefaultRailPosts", flag, false));
  const QString postTexture = path("RailPostTexture");
  EXPECT_TRUE(in.ReadFloat("RailPostSize", value, 0));
  EXPECT_TRUE(in.ReadFloat("RailPostSpacing", value, 0));
  EXPECT_TRUE(in.ReadBool("RailPostInside", flag, false));
  EXPECT_TRUE(in.ReadBool("DefaultTopRail", flag, false));
  path("TopRailTexture");
  EXPECT_TRUE(in.ReadInt("TopRailIndex", topIndex, 0));
  EXPECT_TRUE(in.ReadBool("DefaultBottomRail", flag, false));
  path("BottomRailTexture");
  EXPECT_TRUE(in.ReadInt("BottomRailIndex", bottomIndex, 0));
  EXPECT_TRUE(in.ReadBool("AddSupportBlocks", flag, false));
  EXPECT_TRUE(in.ReadBool("DefaultBalusters", flag, false));
  const QString baluster = path("BalusterModel");
  EXPECT_TRUE(in.ReadFloat("BalusterWidth", value, 0));
  EXPECT_TRUE(in.ReadFloat("BalusterSpacing", value, 0));
  EXPECT_TRUE(in.ReadBool("DefaultFascia", flag, false));
  EXPECT_TRUE(in.ReadFloat("FasciaHeight", value, 0));
  EXPECT_TRUE(in.ReadBool("DefaultFrame", flag, true));
  path("FrameTexture");
  EXPECT_TRUE(in.ReadBool("AddSkirting", flag, true));
  EXPECT_TRUE(in.ReadBool("AutoSkirtingHeight", flag, false));
  EXPECT_TRUE(in.ReadFloat("SkirtingHeight", value, 0));
  EXPECT_TRUE(in.ReadBool("AddSkirtingTrim", flag, false));
  EXPECT_TRUE(in.ReadUInt("SkirtingTrimColor", colour, 0));
  EXPECT_EQ(colour, 0xFFFFFFFFu);
  EXPECT_EQ(path("PostTrimStyle"), QStringLiteral("Pyramid1"));

  // The named pieces exist: the baluster, both rail profiles, the cap.
  EXPECT_EQ(baluster, QStringLiteral("data\\deck_fence\\baluster\\Metal5.qvm"));
  EXPECT_TRUE(QFileInfo::exists(PathOf(QStringLiteral("deck_fence/baluster/Metal5.qvm"))));
  EXPECT_TRUE(QFileInfo::exists(PathOf(QStringLiteral("deck_fence/postcap/Pyramid1.qvm"))));
  EXPECT_EQ(postTexture, QStringLiteral("data\\deck_fence\\wood8.jpg"));
  EXPECT_GE(topIndex, 0);
  EXPECT_LE(topIndex, 2);
  EXPECT_EQ(bottomIndex, 0);
}

TEST_F(ObjectModelsTest, FenceStyleKeysReadInOrder) {
  MemStream stream;
  OpenText(QStringLiteral("deck_fence/fence_style/fence style1.sty"), stream);
  PersistStream in(&stream, true, false);
  char16_t text[300];
  auto read = [&](const char* key) {
    text[0] = 0;
    EXPECT_TRUE(in.ReadRaw(key, text, 300)) << key;
    return QString::fromUtf16(text);
  };
  EXPECT_EQ(read("[Class]"), QStringLiteral("Fence"));
  float postHeight = 0, value = 0;
  int32_t number = 0, boardStyle = -1, rails = 0;
  bool shadowBox = true;
  EXPECT_TRUE(in.ReadFloat("PostHeight", postHeight, 0));
  EXPECT_FLOAT_EQ(postHeight, 72);
  for (const char* key :
       {"BoardWidth", "BoardHeight", "BoardSpacing", "BoardOffset", "PostSpacing", "RailOffset"}) {
    EXPECT_TRUE(in.ReadFloat(key, value, -1)) << key;
    EXPECT_GE(value, 0) << key;
  }
  EXPECT_TRUE(in.ReadInt("RailStyle", number, -1));
  EXPECT_TRUE(in.ReadInt("BoardStyle", boardStyle, -1));
  EXPECT_GE(boardStyle, 0);
  EXPECT_LE(boardStyle, 6);
  EXPECT_EQ(read("CapStyle"), QStringLiteral("Pyramid1"));
  EXPECT_TRUE(in.ReadInt("NumRails", rails, 0));
  EXPECT_GE(rails, 1);
  EXPECT_EQ(read("Texture"), QStringLiteral("data\\deck_fence\\wood11.jpg"));
  EXPECT_TRUE(in.ReadBool("ShadowBox", shadowBox, true));
  EXPECT_FALSE(shadowBox);
}

// Every "fx_" part that names a walkthrough effect (not one of the names
// the objects handle themselves) has a definition to name: a light, a
// flame or particles.
TEST_F(ObjectModelsTest, EffectPartsNameEffectDefinitions) {
  // The flame's and the smoke's definitions come with the fire's pictures,
  // the water's mists with the sprays.
  ContentWriter fire(folder_.path());
  GenerateFire(fire);
  GenerateEffects(fire);
  ASSERT_TRUE(fire.Failures().isEmpty());
  // The fountains' "fx_bell" and "fx_trump" parts make water sheets and
  // name their mist as well, so they need definitions too.
  const QStringList ownNames = {"fx_pool", "fx_jet",  "fx_wf",  "fx_rip",
                                "fx_bird", "fx_sprn", "fx_waterfall"};
  int lights = 0;
  for (const ModelContract& contract : Contracts()) {
    SCOPED_TRACE(contract.path);
    std::unique_ptr<Model> model = ReadModel(QString::fromLatin1(contract.path));
    ASSERT_NE(model, nullptr);
    std::vector<Part::FoundPart> found;
    model->FindPartsByPrefix(QStringLiteral("fx_"), found);
    for (const Part::FoundPart& entry : found) {
      const QString name = entry.part->Name();
      bool own = false;
      for (const QString& prefix : ownNames)
        own = own || name.startsWith(prefix, Qt::CaseInsensitive);
      if (own) continue;
      const QByteArray text = ReadAll(PathOf(QStringLiteral("effect/") + name.mid(3) + ".txt"));
      ASSERT_FALSE(text.isEmpty()) << name.toStdString();
      // Every line a comment or a key=value pair; a light of a known kind.
      for (const QByteArray& line : text.split('\n')) {
        const QByteArray entryText = line.trimmed();
        if (entryText.isEmpty() || entryText.startsWith("//")) continue;
        EXPECT_TRUE(entryText.contains('=')) << entryText.constData();
      }
      // A light of a known kind, or a flame or particles.
      if (text.contains("\nType=Light\r\n")) {
        EXPECT_TRUE(text.contains("\nLightType=Point\r\n") ||
                    text.contains("\nLightType=Spot\r\n"));
        ++lights;
      } else {
        EXPECT_TRUE(text.contains("\nType=Fire\r\n") || text.contains("\nType=Particle\r\n"))
            << name.toStdString();
      }
    }
  }
  EXPECT_GE(lights, 5);
}

// The accessory library's information file lists every generated model of
// the folder, each under a category and with a display name, and names no
// file that is not there.
TEST_F(ObjectModelsTest, AccessoryInfoListsTheLibrary) {
  // The accessory library, the road accessory library, the two light
  // libraries, the pool accessories and the pool lights.
  struct Library {
    const char* folder;
    const char* info;
  };
  for (const Library& library : {Library{"accessory/", "accessory.inf"},
                                 Library{"road/accessory/", "accessory.inf"},
                                 Library{"road/light/", "light.inf"},
                                 Library{"light/", "light.inf"},
                                 Library{"pool/accessory/", "accessory.inf"},
                                 Library{"pool/light/", "light.inf"}}) {
    const QString folder = QString::fromLatin1(library.folder);
    const QString infoName = QString::fromLatin1(library.info);
    SCOPED_TRACE(folder.toStdString());
    const QByteArray bytes = ReadAll(PathOf(folder + infoName));
    ASSERT_FALSE(bytes.isEmpty());
    MemStream stream;
    stream.LoadBytes(bytes.constData(), static_cast<uint32_t>(bytes.size()), kOpenRead,
                     kText8Bit);
    ResourceInfo info;
    QString stored = QStringLiteral("data/") + folder + infoName;
    stored.replace(u'/', u'\\');
    ASSERT_TRUE(info.LoadStream(stream, stored));
    ASSERT_EQ(info.Folders().size(), 1u);
    QStringList listed;
    for (const ResourceItem& item : info.Folders().front().items) {
      const QString name = ResourceInfo::Text(item.name);
      SCOPED_TRACE(name.toStdString());
      EXPECT_FALSE(item.categories.empty());
      EXPECT_FALSE(ResourceInfo::Text(item.displayName).isEmpty());
      // The table keeps names in lower case; the files keep their own.
      EXPECT_TRUE(written_.contains(folder + name + ".qvm", Qt::CaseInsensitive));
      listed.append(name);
    }
    const int depth = folder.count(u'/');
    for (const QString& relative : written_) {
      if (!relative.startsWith(folder) || !relative.endsWith(u".qvm")) continue;
      if (relative.count(u'/') != depth) continue;
      EXPECT_TRUE(listed.contains(QFileInfo(relative).completeBaseName(), Qt::CaseInsensitive))
          << relative.toStdString();
    }
  }
}

// The library accessories stand on y = 0 centred on the vertical axis, so
// that a placed accessory rests on the surface under its position.
TEST_F(ObjectModelsTest, AccessoriesStandOnTheGroundAtTheirOrigin) {
  for (const char* file :
       {"accessory/bench1.qvm", "accessory/bench2.qvm", "accessory/planter1.qvm",
        "accessory/planter2.qvm", "accessory/lamp1.qvm", "accessory/firepit1.qvm",
        "accessory/birdbath1.qvm",
        "accessory/table1.qvm", "accessory/chair1.qvm", "accessory/tableset1.qvm",
        "road/accessory/Street Sign4.qvm", "road/accessory/Stop Sign1.qvm",
        "road/accessory/Speed Limit Sign1.qvm", "road/accessory/Bus Stop Sign1.qvm",
        "road/accessory/Mailbox1.qvm", "road/accessory/Fire Hydrant1.qvm",
        "road/accessory/Bollard1.qvm", "road/accessory/Street Bench1.qvm"}) {
    SCOPED_TRACE(file);
    std::unique_ptr<Model> model = ReadModel(QString::fromLatin1(file));
    ASSERT_NE(model, nullptr);
    const BoundingBox box = model->GetBounds(true);
    EXPECT_NEAR(box.min.y, 0.0f, 0.01f);
    EXPECT_NEAR((box.min.x + box.max.x) / 2, 0.0f, 2.0f);
    EXPECT_NEAR((box.min.z + box.max.z) / 2, 0.0f, 3.0f);
  }
}

// The bird bath's effect parts: one perch mesh per landing place on the
// rim, the ripple point inside the water, and the still water (shown while
// designing) where the live water comes.
TEST_F(ObjectModelsTest, BirdBathEffectPartsSitOnItsBasin) {
  std::unique_ptr<Model> model = ReadModel(QStringLiteral("accessory/birdbath1.qvm"));
  ASSERT_NE(model, nullptr);
  const BoundingBox still = PartBounds(*model->FindPart(QStringLiteral("placement")));
  // Effect parts are hidden, so their box comes from their vertices.
  BoundingBox live;
  for (const Mesh* mesh : model->FindPart(QStringLiteral("fx_pool"))->Meshes())
    for (const Vertex& v : VerticesOf(*mesh)) live.Extend(Point3(v.x, v.y, v.z));
  EXPECT_NEAR(still.min.y, live.min.y, 0.01f);
  EXPECT_NEAR(still.max.x, live.max.x, 0.01f);
  const Point3 ripple = FirstMeshCentre(*model->FindPart(QStringLiteral("fx_rip")));
  EXPECT_LT(std::hypot(ripple.x, ripple.z), live.max.x);
  EXPECT_NEAR(ripple.y, live.max.y, 0.5f);

  const Part* perches = model->FindPart(QStringLiteral("fx_bird"));
  ASSERT_GE(perches->Meshes().size(), 2u);
  const BoundingBox basin = PartBounds(*model->FindPart(QStringLiteral("birdbath")));
  std::vector<Point3> places;
  for (const Mesh* mesh : perches->Meshes()) {
    BoundingBox box;
    for (const Vertex& v : VerticesOf(*mesh)) box.Extend(Point3(v.x, v.y, v.z));
    const Point3 centre = (box.min + box.max) * 0.5f;
    // On the rim: outside the water, inside the basin, at its top.
    EXPECT_GT(std::hypot(centre.x, centre.z), live.max.x);
    EXPECT_LE(std::hypot(centre.x, centre.z), basin.max.x);
    EXPECT_NEAR(centre.y, basin.max.y, 0.5f);
    for (const Point3& other : places) EXPECT_GT((other - centre).Length(), 6.0f);
    places.push_back(centre);
  }
}

// The picture cards are cut-outs: square-sided powers of two (the whole
// texture is the picture), clear at the corners and solid in the middle,
// each listed with a positive height in its information file.
TEST_F(ObjectModelsTest, PictureCardsAreListedCutOuts) {
  const QByteArray bytes = ReadAll(PathOf(QStringLiteral("accessory/picture/picture.inf")));
  MemStream stream;
  stream.LoadBytes(bytes.constData(), static_cast<uint32_t>(bytes.size()), kOpenRead, kText8Bit);
  ResourceInfo info;
  ASSERT_TRUE(
      info.LoadStream(stream, QStringLiteral("data\\accessory\\picture\\picture.inf")));
  ASSERT_EQ(info.Folders().size(), 1u);
  ASSERT_FALSE(info.Folders().front().items.empty());
  for (const ResourceItem& item : info.Folders().front().items) {
    const QString name = ResourceInfo::Text(item.name);
    SCOPED_TRACE(name.toStdString());
    EXPECT_GT(ResourceInfo::Text(item.Value(2)).toFloat(), 0.0f);
    const QImage picture(PathOf(QStringLiteral("accessory/picture/") + name + ".png"));
    ASSERT_FALSE(picture.isNull());
    ASSERT_TRUE(picture.hasAlphaChannel());
    for (int side : {picture.width(), picture.height()}) EXPECT_EQ(side & (side - 1), 0);
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(picture.pixel(picture.width() - 1, 0)), 0);
    EXPECT_EQ(qAlpha(picture.pixel(picture.width() / 2, picture.height() * 9 / 20)), 255);
  }
}

// The snap table's entries join library accessories: both models are
// generated, and a patio chair snapped to the table stands on the ground
// beside it, clear of its top, facing its middle.
TEST_F(ObjectModelsTest, SnapEntriesPlaceAccessoriesBesideTheirTargets) {
  ContentWriter defaults(folder_.path());
  GenerateDefaults(defaults);
  const QByteArray bytes = ReadAll(PathOf(QStringLiteral("default/objectsnapinfo.txt")));
  ASSERT_GE(bytes.size(), 2);
  const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                          (bytes.size() - 2) / 2);
  int entries = 0;
  for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
    SCOPED_TRACE(line.toStdString());
    const QStringList fields = line.split(u',');
    ASSERT_EQ(fields.size(), 14);
    Matrix4 place;
    for (int i = 0; i < 12; ++i) place.m[(i / 3) * 4 + i % 3] = fields[2 + i].toFloat();
    std::unique_ptr<Model> moved = ReadModel(QStringLiteral("accessory/") + fields[0]);
    std::unique_ptr<Model> target = ReadModel(QStringLiteral("accessory/") + fields[1]);
    ASSERT_NE(moved, nullptr);
    ASSERT_NE(target, nullptr);
    ++entries;
    const BoundingBox mine = moved->GetBounds(true);
    const BoundingBox theirs = target->GetBounds(true);
    // On the same ground.
    EXPECT_NEAR(TransformCoord(mine.min, place).y, theirs.min.y, 0.01f);
    // Beside it: its middle outside the target's box, yet within reach.
    const Point3 middle = TransformCoord((mine.min + mine.max) * 0.5f, place);
    const Point3 centre = (theirs.min + theirs.max) * 0.5f;
    const float away = std::hypot(middle.x - centre.x, middle.z - centre.z);
    EXPECT_GT(away, (theirs.max.x - theirs.min.x) / 2);
    EXPECT_LT(away, (theirs.max.x - theirs.min.x));
    // Facing it: the front (-z) turns towards the target's middle.
    Point3 front = TransformNormal(Point3(0, 0, -1), place);
    Point3 towards(centre.x - middle.x, 0, centre.z - middle.z);
    front.Normalize();
    towards.Normalize();
    EXPECT_GT(front.Dot(towards), 0.9f);
  }
  EXPECT_GT(entries, 0);
}

TEST_F(ObjectModelsTest, TwoRunsWriteTheSameBytes) {
  QTemporaryDir again;
  ASSERT_TRUE(again.isValid());
  ContentWriter out(again.path());
  GenerateObjectModels(out);
  ASSERT_EQ(out.Written(), written_);
  for (const QString& relative : written_) {
    SCOPED_TRACE(relative.toStdString());
    EXPECT_EQ(ReadAll(again.path() + u'/' + relative), ReadAll(PathOf(relative)));
  }
}

}  // namespace
