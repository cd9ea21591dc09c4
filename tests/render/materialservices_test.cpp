// The rendering layer's material services behind an object's surface
// material: registration, textures from the cache with their real-world
// size and companions, the draw state bound over a mesh's own settings,
// and the texture coordinates of meshes and models rewritten by type.
#include "render/materialservices.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <memory>
#include <vector>

#include "core/filemgr.h"
#include "core/objectmaterial.h"
#include "core/resourceinfo.h"
#include "render/device.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "render/renderservices.h"
#include "render/texture.h"
#include "support/fakeapp.h"

namespace {

// Passed to Init as the number of the first property; each SetProp below adds its option to the
// same base, so the two must agree.
constexpr int kBase = 4;
constexpr float kTolerance = 0.0001f;

// One repeat of the slate is 120 x 80 inches; it has a detail and a bump
// companion. The pebbles name no size and have no companions.
const QString kSlate = QStringLiteral("data\\mat\\slate.png");
const QString kSlateDetail = QStringLiteral("data\\mat\\detail\\slate~d.jpg");
const QString kSlateBump = QStringLiteral("data\\mat\\detail\\slate~b.jpg");
const QString kPebbles = QStringLiteral("data\\mat\\pebbles.png");

QImage Solid(int width, int height, uint32_t argb) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(argb);
  return image;
}

// Uses the same three flags as the direct lookup in the size test, so the pointer returned can be
// compared with the one a material or draw state holds.
Texture* Cached(const char* name) {
  return GetRenderServices()->GetTexture(QString::fromLatin1(name), false, true, false);
}

// A missing resource gives an empty name, so a comparison with an expected name fails with a
// message instead of dereferencing null.
QString NameOf(Resource* resource) { return resource ? resource->GetName() : QString(); }

// Puts a temporary program folder, file manager, texture information, device and material services
// in place of the global ones for one test. Each setter returns the previous registration, which
// TearDown puts back.
class MaterialServicesTest : public testing::Test {
 protected:
  // The order matters: the pictures and mat.inf must exist on disk before anything reads them, and
  // the file manager is registered before mat.inf is loaded by its program-relative name. The
  // material services come last, starting from an empty registration.
  void SetUp() override {
    WritePicture("data/default/default.jpg", "JPG");
    WritePicture("data/mat/slate.png", "PNG");
    WritePicture("data/mat/detail/slate~d.jpg", "JPG");
    WritePicture("data/mat/detail/slate~b.jpg", "JPG");
    WritePicture("data/mat/pebbles.png", "PNG");
    // Tab-separated columns under a header row. Only the slate has a row, with its size as width,
    // height; the pebbles have none and so fall back to the default size.
    WriteBytes("data/mat/mat.inf", "File\tCategory\t_Size\r\nslate.png\tStone\t120,80\r\n");
    files_ = std::make_unique<SuperFileMgr>();
    previousFiles_ = SetSuperFileMgr(files_.get());
    ASSERT_TRUE(info_.LoadFile(QStringLiteral("data\\mat\\mat.inf")));
    previousInfo_ = SetTextureResourceInfo(&info_);
    previousDevice_ = SetDevice(&device_);
    previousServices_ = SetMaterialServices(nullptr);
    InstallMaterialServices();
  }
  // Takes the installed services out first, then puts back what was registered before, in the
  // reverse order of SetUp. All of it must happen before the fixture's members are destroyed,
  // since the globals point at them until then.
  void TearDown() override {
    UninstallMaterialServices();
    SetMaterialServices(previousServices_);
    SetDevice(previousDevice_);
    SetTextureResourceInfo(previousInfo_);
    SetSuperFileMgr(previousFiles_);
  }

  // The picture is square, 8 x 8, so the 3:2 proportion that the size test expects of the slate
  // can only come from mat.inf, not from the pixels.
  void WritePicture(const char* relative, const char* format) {
    const QString path = app_.programFolder + QString::fromLatin1(relative);
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(Solid(8, 8, 0xFF807060u).save(path, format)) << relative;
  }
  // The bytes reach the disk when the local QFile closes at the end of the function, before SetUp
  // goes on to load the file.
  void WriteBytes(const char* relative, const QByteArray& bytes) {
    const QString path = app_.programFolder + QString::fromLatin1(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  // Starts a material with only a surface texture; the other names are empty. The flags switch on
  // the offset and shininess options, which the mapping and binding tests then set through
  // SetProp.
  static void Make(ObjectMaterial& material, const QString& texture) {
    material.Init(kBase, texture, QString(), QString(), QString(), 0, 0,
                  ObjectMaterial::kShowOffsets | ObjectMaterial::kShowShininess);
  }

  // Writes straight into the fixture's device, which SetUp made the current one. The tests call it
  // before they create the material.
  void SetOptions(bool bumpMapping, bool advancedLighting) {
    device_.Settings().bumpMapping = bumpMapping;
    device_.Settings().advancedLighting = advancedLighting;
  }

  // Declared before the other members and so destroyed after them: the program folder it provides
  // outlives the file manager that reads from it.
  FakeApp app_;
  NullDevice device_;
  ResourceInfo info_;

 private:
  std::unique_ptr<SuperFileMgr> files_;
  SuperFileMgr* previousFiles_ = nullptr;
  ResourceInfo* previousInfo_ = nullptr;
  Device* previousDevice_ = nullptr;
  MaterialServices* previousServices_ = nullptr;
};

// Compares pointers throughout. A second install leaves the same object registered, and an install
// after an uninstall brings the same object back.
TEST_F(MaterialServicesTest, InstallingRegistersOnceAndUninstallingLeavesOthersAlone) {
  MaterialServices* installed = GetMaterialServices();
  ASSERT_NE(installed, nullptr);
  InstallMaterialServices();
  EXPECT_EQ(GetMaterialServices(), installed);

  UninstallMaterialServices();
  EXPECT_EQ(GetMaterialServices(), nullptr);

  // Someone else's registration stays.
  class Other : public MaterialServices {
   public:
    // The return values don't matter here; the class only has to be a different object whose
    // address can be recognised after the uninstall.
    Resource* GetTexture(const QString&) override { return nullptr; }
    Resource* GetMaterialTexture(Resource*, int) override { return nullptr; }
    Resource* GetStockBumpTexture() override { return nullptr; }
    float TextureWorldWidth(Resource*) override { return 1; }
    float TextureWorldHeight(Resource*) override { return 1; }
    bool IsBumpMappingOn() override { return false; }
    bool IsAdvancedLightingOn() override { return false; }
    float SpecularForQuality(int) override { return 0; }
    void BindMaterial(ObjectMaterial&, ShaderState&, const RenderMaterial&) override {}
    void MapMeshPart(ObjectMaterial&, Mesh&, int) override {}
    void MapModel(ObjectMaterial&, Model&, int) override {}
  } other;
  SetMaterialServices(&other);
  UninstallMaterialServices();
  EXPECT_EQ(GetMaterialServices(), &other);
  // The foreign object is a local, so it must be unregistered before the test returns. Installing
  // again leaves the state that TearDown expects.
  SetMaterialServices(nullptr);
  InstallMaterialServices();
  EXPECT_EQ(GetMaterialServices(), installed);
}

// A material's size starts as the real-world width of its texture, or 36 inches when the texture
// names none or there is no texture. The matrix scales u by 36 / size, so 120 inches gives 0.3.
TEST_F(MaterialServicesTest, TexturesComeFromTheCacheWithTheirOwnSize) {
  struct Case {
    const char* what;
    QString texture;
    bool hasTexture;
    float size;     // the own width
    float vScale;   // the texture matrix's v scale: -36 / size x width / height
  };
  const std::vector<Case> cases = {
      {"a picture with its size", kSlate, true, 120, -36.0f / 120 * 1.5f},
      {"a picture without one", kPebbles, true, 36, -1},
      {"no texture", QString(), false, 36, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ObjectMaterial material;
    Make(material, c.texture);
    EXPECT_EQ(material.GetTexture() != nullptr, c.hasTexture);
    if (c.hasTexture) {
      // Asking the cache again must return the identical object, which shows that the material
      // holds the shared texture and not a copy of its own.
      EXPECT_EQ(material.GetTexture(),
                GetRenderServices()->GetTexture(c.texture, false, true, false));
    }
    EXPECT_FLOAT_EQ(material.GetSize(), c.size);
    EXPECT_NEAR(material.GetTextureMatrix()(0, 0), 36.0f / c.size, kTolerance);
    // For the slate this is -36 / 120 x 120 / 80 = -0.45, which is the same as -36 / 80: one
    // repeat per 80 inches of height, with v running the other way.
    EXPECT_NEAR(material.GetTextureMatrix()(1, 1), c.vScale, kTolerance);
  }
}

// The bump companion needs both the program option and the material's own switch, while the detail
// companion depends on the texture alone. Where a companion is switched off or doesn't exist, a
// neutral texture takes its place, so neither getter returns null here.
TEST_F(MaterialServicesTest, CompanionsFollowTheBumpSwitchesAndTheTexture) {
  struct Case {
    const char* what;
    QString texture;
    bool materialBump;
    bool bumpMapping;
    QString bump;
    QString detail;
  };
  const QString neutralBump = QString::fromLatin1(kNullBumpTexture);
  const QString neutralDetail = QString::fromLatin1(kNullFarDetailTexture);
  const std::vector<Case> cases = {
      {"both on", kSlate, true, true, kSlateBump, kSlateDetail},
      {"program option off", kSlate, true, false, neutralBump, kSlateDetail},
      {"material's bump off", kSlate, false, true, neutralBump, kSlateDetail},
      {"no companions", kPebbles, true, true, neutralBump, neutralDetail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Advanced lighting stays on in every case, so only the bump mapping option and the material's
    // switch vary.
    SetOptions(c.bumpMapping, true);
    ObjectMaterial material;
    Make(material, c.texture);
    material.SetProp(kBase + ObjectMaterial::kBump, c.materialBump ? "1" : "0");
    // Ignores letter case, so the result doesn't depend on how the cache spells a file name.
    EXPECT_EQ(NameOf(material.GetBumpTexture()).compare(c.bump, Qt::CaseInsensitive), 0)
        << NameOf(material.GetBumpTexture()).toStdString();
    EXPECT_EQ(NameOf(material.GetDetailTexture()).compare(c.detail, Qt::CaseInsensitive), 0)
        << NameOf(material.GetDetailTexture()).toStdString();
  }
}

// Specular is chosen in steps. Without advanced lighting it is 0. Otherwise a shininess other than
// 0 wins over the mesh's level, and 0 leaves that level in force: level 5 gives 0.9, but shininess
// 4 over level 5 gives 0.6. Shininess 1 means off and gives 0, unlike level 0, which still gives
// 0.2.
TEST_F(MaterialServicesTest, BindingFillsTheDrawStateOverTheMeshSettings) {
  // The slate names no lighting level of its own: level 0 gives 0.2.
  struct Case {
    const char* what;
    int renderClass;
    bool noCompanions;
    bool advancedLighting;
    int shininess;
    int meshLevel;
    const char* bump;  // null: left as the state had it
    float specular;
  };
  // Bump mapping is off in all the cases, so the ordinary ones bind the neutral bump texture. The
  // rough cut class binds its own bump texture in spite of that.
  const std::vector<Case> cases = {
      {"defaults", 0, false, true, 0, 0, kNullBumpTexture, 0.2f},
      {"the mesh's level", 0, false, true, 0, 5, kNullBumpTexture, 0.9f},
      {"shininess over the mesh's level", 0, false, true, 4, 5, kNullBumpTexture, 0.6f},
      {"shininess off", 0, false, true, 1, 5, kNullBumpTexture, 0.0f},
      {"no advanced lighting", 0, false, false, 4, 5, kNullBumpTexture, 0.0f},
      {"rough cut", kRenderClassRoughCut, false, true, 2, 0, kRoughCutBumpTexture, 0.1f},
      {"no companions", 0, true, true, 0, 0, nullptr, 0.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetOptions(false, c.advancedLighting);
    ObjectMaterial material;
    Make(material, kSlate);
    material.SetProp(kBase + ObjectMaterial::kAngle, "30");
    material.SetProp(kBase + ObjectMaterial::kShininess, QString::number(c.shininess));
    // The mesh settings carry no texture of their own, so the picture in stage 0 can only come
    // from the material. The colour and the kind 7 have values that no default would give by
    // chance.
    const RenderMaterial settings(Color4(0.5f, 0.25f, 1.0f, 1.0f), nullptr, 7, c.renderClass,
                                  c.meshLevel, true);
    ShaderState state(c.noCompanions);
    // Remembered before Apply and compared with both stage 2 and stage 3, which start out holding
    // the same texture.
    Texture* const untouched = state.Texture(2);
    material.Apply(state, settings);

    EXPECT_EQ(state.Texture(0), material.GetTexture());
    // The second texture, the colour and the render kind still come from the mesh's settings; the
    // material replaces the first texture, the matrices and the specular strength.
    EXPECT_EQ(state.Texture(1), settings.SecondTexture());
    if (c.bump) {
      EXPECT_EQ(state.Texture(2), Cached(c.bump));
      EXPECT_EQ(state.Texture(3), material.GetDetailTexture());
    } else {
      EXPECT_EQ(state.Texture(2), untouched);
      EXPECT_EQ(state.Texture(3), untouched);
    }
    EXPECT_NEAR(state.Specular(), c.specular, kTolerance);
    EXPECT_EQ(state.Colour(), settings.Colour());
    EXPECT_EQ(state.RenderKind(), 7);
    EXPECT_TRUE(state.TextureMatrix().NearlyEquals(material.GetTextureMatrix(), kTolerance));
    Matrix4 second;
    // The second matrix is read through an output parameter. With the angle set to 30 degrees,
    // neither matrix is a plain scale.
    state.GetBumpMatrix(second);
    EXPECT_TRUE(second.NearlyEquals(material.GetSecondMatrix(), kTolerance));
  }

  // A surface without a texture draws with the plain default picture.
  ObjectMaterial bare;
  Make(bare, QString());
  // Built without the no-companions argument, so stage 3 gets a detail texture even for a surface
  // that has no picture.
  ShaderState state;
  bare.Apply(state, RenderMaterial());
  EXPECT_EQ(state.Texture(0), GetRenderServices()->GetDefaultTexture());
  EXPECT_NE(state.Texture(3), nullptr);
}

// A unit square of texture coordinates (0, 0) to (1, 1).
Mesh* Square(int renderClass, int level) {
  // Position, normal, then texture coordinates. The corner order (0,0), (0,1), (1,1), (1,0) must
  // match the corners array in the mapping test, which compares by index.
  const Vertex vertices[4] = {{0, 0, 0, 0, 1, 0, 0, 0},
                              {0, 0, 1, 0, 1, 0, 0, 1},
                              {1, 0, 1, 0, 1, 0, 1, 1},
                              {1, 0, 0, 0, 1, 0, 1, 0}};
  // Returns a bare pointer: the first caller wraps it in a unique_ptr, the others hand it to a
  // part.
  const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  return new Mesh(vertices, indices, 0, 4, 6,
                  RenderMaterial(Color4(1, 1, 1, 1), nullptr, 0, renderClass, level, true),
                  nullptr);
}

TEST_F(MaterialServicesTest, MappingRewritesTheMeshesOfTheType) {
  // Size 72 of the 120 x 80 slate: u repeats twice per 36 inches over 72,
  // v one and a half times as often; the offset moves by 10% and 20%.
  ObjectMaterial material;
  Make(material, kSlate);
  material.SetProp(kBase + ObjectMaterial::kSize, "72");
  material.SetProp(kBase + ObjectMaterial::kOffsetX, "10");
  material.SetProp(kBase + ObjectMaterial::kOffsetY, "20");
  // The u scale is 36 / 72 = 0.5 and the v scale -0.5 x 120 / 80 = -0.75. The corner (1, 1)
  // therefore maps to (0.6, -0.55).
  const auto mapped = [](float u, float v) { return Point2(0.5f * u + 0.1f, -0.75f * v + 0.2f); };

  // Type 0 matches a mesh of any render class; any other type has to equal the class. A mesh that
  // doesn't match keeps its texture, coordinates and level.
  struct Case {
    const char* what;
    int meshClass;
    int type;
    int shininess;
    bool changed;
    int level;  // the mesh's lighting level afterwards
  };
  const std::vector<Case> cases = {
      {"any type", 7, 0, 3, true, 3},
      {"its type", 7, 7, 0, true, 5},  // Default shininess leaves the level
      {"another type", 7, 3, 3, false, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The material is shared by all the cases, so the shininess has to be set again each time. A
    // value other than 0 becomes the mesh's lighting level: 3 replaces the 5 it was made with.
    material.SetProp(kBase + ObjectMaterial::kShininess, QString::number(c.shininess));
    // A fresh mesh for each case, because mapping rewrites the vertices in place and a second
    // mapping would start from changed coordinates.
    std::unique_ptr<Mesh> mesh(Square(c.meshClass, 5));
    Texture* const before = mesh->Material().GetTexture();
    material.ApplyToMeshPart(*mesh, c.type);
    EXPECT_EQ(mesh->Material().GetTexture(), c.changed ? material.GetTexture() : before);
    EXPECT_EQ(mesh->Material().Level(), c.level);
    const std::vector<Vertex>& vertices = mesh->Vertices()->Items();
    const Point2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
      const Point2 expected = c.changed ? mapped(corners[i].x, corners[i].y) : corners[i];
      EXPECT_NEAR(vertices[static_cast<size_t>(i)].u, expected.x, kTolerance) << i;
      EXPECT_NEAR(vertices[static_cast<size_t>(i)].v, expected.y, kTolerance) << i;
    }
  }

  // A model: every mesh of its part tree of the type, the others left.
  Model model{QStringLiteral("data\\mapped.qvm")};
  model.MakeEmpty();
  Mesh* wall = Square(10, 0);
  Mesh* cap = Square(1, 0);
  Part* walls = new Part(QStringLiteral("walls"), &model);
  walls->AddMesh(wall);
  model.RootPart()->AddChild(walls);
  Part* caps = new Part(QStringLiteral("caps"), &model);
  caps->AddMesh(cap);
  // The caps hang below the walls, so the cap is reached through a part whose own mesh does match.
  // The choice is made for each mesh by its class, not for a whole branch.
  walls->AddChild(caps);
  material.ApplyToMesh(model, 10);
  // Vertex 1 starts at (0, 1), so the wall's v becomes -0.75 + 0.2 = -0.55 while the cap, of class
  // 1, keeps its 1.
  EXPECT_NEAR(wall->Vertices()->Items()[1].v, mapped(0, 1).y, kTolerance);
  EXPECT_NEAR(cap->Vertices()->Items()[1].v, 1.0f, kTolerance);
  EXPECT_EQ(wall->Material().GetTexture(), material.GetTexture());
}

}  // namespace
