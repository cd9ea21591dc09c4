// The sky box: faces per time of day, the sky around the eye, the sun's
// glow and the moon, and its keys in a design.
#include "render/environment/skybox.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/datastream.h"
#include "core/persist.h"
#include "core/scenehooks.h"
#include "geometry/color.h"
#include "geometry/matrix4.h"
#include "render/environment/corona.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "render/rendercontext.h"
#include "render/rendermaterial.h"
#include "render/texture.h"
#include "support/fakeapp.h"

namespace {

// The order counts: FacePictures lists the pictures in it, so index 0 is the "fr" face and index 1
// the "bk" face wherever a test picks one out.
const char* const kFaces[5] = {"fr", "bk", "lf", "rt", "up"};

// Every request makes a new instance of the sky model: five face parts,
// each with one triangle whose picture is the morning face, and a part
// whose picture has nothing to do with the time of day.
class SkyModelSource : public ModelSource {
 public:
  // The constructor installs the object as the global model source and keeps the one it replaced,
  // which the destructor puts back. Nested sources must therefore go in reverse order of their
  // making.
  SkyModelSource() : previous_(SetModelSource(this)) {}
  ~SkyModelSource() override { SetModelSource(previous_); }

  // Each call is recorded, so the size of requested counts the loads. The models stay owned here
  // until the source goes, which keeps the returned raw pointer valid even after a sky has moved
  // on to a newer model.
  Model* GetModel(const QString& path, const QString&, bool) override {
    requested.push_back(path);
    auto model = std::make_unique<Model>(QStringLiteral("sky%1").arg(models.size()));
    model->MakeEmpty();
    for (const char* face : kFaces)
      AddFace(*model, QStringLiteral("data\\skybox\\morning_%1.jpg").arg(QLatin1String(face)));
    AddFace(*model, QStringLiteral("data\\skybox\\stars.jpg"));
    models.push_back(std::move(model));
    return models.back().get();
  }

  static void AddFace(Model& model, const QString& picture) {
    const Vertex vertices[3] = {{0, 0, 0, 0, 0, 1, 0, 0}, {1, 0, 0, 0, 0, 1, 1, 0},
                                {0, 1, 0, 0, 0, 1, 0, 1}};
    const uint16_t indices[3] = {0, 1, 2};
    auto* part = new Part(picture, &model);
    part->AddMesh(new Mesh(vertices, indices, 0, 3, 3,
                           RenderMaterial(Color4(1, 1, 1, 1), picture, 0, 0, false), nullptr));
    model.RootPart()->AddChild(part);
  }

  std::vector<QString> requested;
  std::vector<std::unique_ptr<Model>> models;

 private:
  ModelSource* previous_;
};

// The settings the sky reads, as a test sets them.
class TestSkyEnvironment : public SkyboxEnvironment {
 public:
  // Installed and put back like the model source. The getters read the public fields at each call,
  // so a test can change a setting while a sky already exists and the sky's next query sees it.
  TestSkyEnvironment() : previous_(SetSkyboxEnvironment(this)) {}
  ~TestSkyEnvironment() override { SetSkyboxEnvironment(previous_); }

  int GetTimeOfDay() const override { return timeOfDay; }
  float GetCompassAngle() const override { return compassAngle; }
  Point3 GetSunDirection() const override { return sun; }
  Point3 GetEyePosition() const override { return eye; }
  float GetFarDistance() const override { return farDistance; }
  bool IsLowEndDevice() const override { return lowEnd; }
  bool HidesSky() const override { return hidden; }

  int timeOfDay = 1;
  float compassAngle = 0.0f;
  Point3 sun{0.0f, -1.0f, 0.0f};
  Point3 eye;
  float farDistance = 48000.0f;
  bool lowEnd = false;
  bool hidden = false;

 private:
  SkyboxEnvironment* previous_;
};

// Walks the root's children in the order they were added. With one mesh to a part, a fresh model
// gives the five faces in the order of kFaces and then the stars picture, six names in all.
std::vector<QString> FacePictures(Model& model) {
  std::vector<QString> names;
  for (Part* part : model.RootPart()->Children())
    for (Mesh* mesh : part->Meshes()) names.push_back(mesh->Material().TextureName());
  return names;
}

class SkyboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousDevice_ = SetDevice(&device);
    // The glow settings are global and one test switches coronas off. Setting them both here and
    // in TearDown keeps the tests independent of their order, also when an assertion ends one
    // early.
    GetGlowSettings().coronas = true;
  }
  void TearDown() override {
    GetGlowSettings().coronas = true;
    app.walkthrough = false;
    SetDevice(previousDevice_);
  }

  // Members are destroyed in reverse order, so the environment and the model source are
  // uninstalled while the device and the app still exist. A sky local to a test body is gone
  // before TearDown puts the old device back.
  FakeApp app;
  NullDevice device;
  SkyModelSource source;
  TestSkyEnvironment environment;

 private:
  Device* previousDevice_ = nullptr;
};

TEST_F(SkyboxTest, FacePicturesFollowThePresetsNameAndExtension) {
  const SkyPreset noon{QStringLiteral("noon"), QStringLiteral("jpg"), true, false};
  const SkyPreset evening{QStringLiteral("evening"), QStringLiteral("png"), false, true};
  struct Case {
    const char* face;
    const SkyPreset* preset;
    const char* expected;
  };
  // The swap starts from the "morning" marker: "morning_up.jpg" with the evening preset becomes
  // "evening_up.png", name and extension both replaced. The last row has no marker left, so a
  // picture already swapped cannot be swapped again; changing the preset takes a model with its
  // default faces.
  const Case cases[] = {
      {"data\\skybox\\morning_fr.jpg", &noon, "data\\skybox\\noon_fr.jpg"},
      {"data\\skybox\\morning_up.jpg", &evening, "data\\skybox\\evening_up.png"},
      // The marker is found whatever its case; the folder is kept as it is.
      {"Data\\Sky\\MORNING_lf.JPG", &noon, "Data\\Sky\\noon_lf.jpg"},
      // Pictures that are no default face stay.
      {"data\\skybox\\stars.jpg", &evening, "data\\skybox\\stars.jpg"},
      {"data\\skybox\\noon_fr.jpg", &evening, "data\\skybox\\noon_fr.jpg"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Skybox::FacePictureFor(QString::fromLatin1(c.face), *c.preset),
              QString::fromLatin1(c.expected))
        << c.face;
  }
}

TEST_F(SkyboxTest, EveryPresetLoadsItsOwnFacesAndOnlyTheNightHasAMoon) {
  const char* const names[6] = {"sunrise", "morning", "noon", "afternoon", "sunset", "evening"};
  // One sky goes through all six presets. Each index differs from the one before, so SetSky loads
  // new faces without being forced.
  Skybox sky(1, 1);
  for (int preset = 0; preset < 6; ++preset) {
    SCOPED_TRACE(names[preset]);
    sky.SetSky(preset, false);
    ASSERT_NE(sky.GetSkyModel(), nullptr);
    EXPECT_EQ(sky.GetPresetIndex(), preset);
    // The extension belongs to the preset: index 5, the evening, has png faces and the other five
    // have jpg.
    const QString extension = preset == 5 ? QStringLiteral("png") : QStringLiteral("jpg");
    std::vector<QString> expected;
    for (const char* face : kFaces)
      expected.push_back(QStringLiteral("data\\skybox\\%1_%2.%3")
                             .arg(QLatin1String(names[preset]), QLatin1String(face), extension));
    // The sixth part carries no face marker, so its picture must come through every preset
    // unchanged, in its place after the faces.
    expected.push_back(QStringLiteral("data\\skybox\\stars.jpg"));
    EXPECT_EQ(FacePictures(*sky.GetSkyModel()), expected);
    // The render kind is checked on all six parts, the stars included, though their picture is
    // never swapped.
    for (Part* part : sky.GetSkyModel()->RootPart()->Children())
      EXPECT_EQ(part->Meshes().front()->Material().RenderKind(), Skybox::kFaceRenderKind);
    EXPECT_EQ(sky.GetMoonTexture() != nullptr, preset == 5);
  }
}

TEST_F(SkyboxTest, TheSamePresetChangesNothingUnlessForced) {
  Skybox sky(1, 1);
  sky.SetSky(2, false);
  Model* first = sky.GetSkyModel();
  // This translation marks the first model. Finding it on the second one later shows that the
  // matrix was carried over, since a new model from the source is never given one.
  first->SetRootMatrix(Matrix4::Translation(1, 2, 3));
  sky.SetSky(2, false);
  EXPECT_EQ(sky.GetSkyModel(), first);
  EXPECT_EQ(source.requested.size(), 1u);

  // Forced: a new instance with fresh faces, the root matrix carried over.
  sky.SetSky(2, true);
  // The source still owns the first model, so its address cannot have been reused; a different
  // pointer does mean a different instance.
  ASSERT_NE(sky.GetSkyModel(), first);
  EXPECT_EQ(source.requested.size(), 2u);
  EXPECT_EQ(source.requested.back(), QString::fromUtf16(Skybox::kModelPath));
  EXPECT_EQ(FacePictures(*sky.GetSkyModel()).front(), QStringLiteral("data\\skybox\\noon_fr.jpg"));
  EXPECT_EQ(sky.GetSkyModel()->RootPart()->GetMatrix().GetTranslation(), Point3(1, 2, 3));
}

TEST_F(SkyboxTest, LoadFacesTakesTheCurrentPresetAndZeroesTheBox) {
  // LoadFaces takes its preset from the environment: 4 is the sunset, so the second picture
  // becomes "sunset_bk.jpg". Until then the index is -1, which stands for no preset loaded.
  environment.timeOfDay = 4;
  Skybox sky(1, 1);
  EXPECT_EQ(sky.GetPresetIndex(), -1);
  sky.LoadFaces();
  EXPECT_EQ(sky.GetPresetIndex(), 4);
  EXPECT_EQ(FacePictures(*sky.GetSkyModel())[1], QStringLiteral("data\\skybox\\sunset_bk.jpg"));
  EXPECT_EQ(sky.GetBounds().min, Point3());
  EXPECT_EQ(sky.GetBounds().max, Point3());
  // Loading again with the same preset takes no new model.
  sky.LoadFaces();
  EXPECT_EQ(source.requested.size(), 1u);
}

TEST_F(SkyboxTest, TheSkyIsDrawnAroundTheEyeScaledInsideTheFarPlane) {
  // The scale is 0.7 of the far distance: 10000 gives 7000.
  environment.farDistance = 10000.0f;
  environment.compassAngle = 90.0f;
  Skybox sky(1, 1);
  sky.LoadFaces();
  EXPECT_FLOAT_EQ(sky.GetSkyScale(), 7000.0f);

  const Point3 eye(120.0f, 60.0f, -340.0f);
  // The view matrix only moves the world by minus the eye. The environment's own eye is left at
  // its default, so a root that ends up at this eye must have got its place from the context's
  // view.
  RenderContext context{Matrix4::Translation(-eye.x, -eye.y, -eye.z), Matrix4()};
  sky.Draw(&context);
  const Matrix4 root = sky.GetSkyModel()->RootPart()->GetMatrix();
  EXPECT_NEAR(root.GetTranslation().Distance(eye), 0.0f, 0.01f);
  // Scaled by 7000 and turned a quarter about y: +x goes to -z.
  const Point3 x = TransformNormal(Point3(1, 0, 0), root);
  // The tolerance is half a unit on 7000, wider than for the position, because the scale also
  // multiplies the rounding of the quarter turn.
  EXPECT_NEAR(x.x, 0.0f, 0.5f);
  EXPECT_NEAR(x.y, 0.0f, 0.5f);
  EXPECT_NEAR(std::abs(x.z), 7000.0f, 0.5f);

  // The sky goes with the eye.
  const Point3 moved(-900.0f, 10.0f, 2500.0f);
  RenderContext later{Matrix4::Translation(-moved.x, -moved.y, -moved.z), Matrix4()};
  sky.Draw(&later);
  EXPECT_NEAR(sky.GetSkyModel()->RootPart()->GetMatrix().GetTranslation().Distance(moved), 0.0f,
              0.01f);
}

TEST_F(SkyboxTest, HiddenSkiesAndTheDiagnosticNormalsAreLeftAlone) {
  Skybox sky(1, 1);
  sky.LoadFaces();
  RenderContext context{Matrix4::Translation(-5, -5, -5), Matrix4()};
  // Both bits are set beforehand so that the check can tell flags put back after the draw from
  // flags merely cleared.
  context.diagnosticFlags = RenderContext::kShowNormals | RenderContext::kShowBounds;
  sky.Draw(&context);
  // The flags are back as they were after the draw.
  EXPECT_EQ(context.diagnosticFlags, RenderContext::kShowNormals | RenderContext::kShowBounds);

  environment.hidden = true;
  // The identity matrix serves as a marker. The context's eye is at (5, 5, 5), so a draw that went
  // ahead would move the root there; a translation still at zero shows that Draw left the model
  // alone.
  sky.GetSkyModel()->SetRootMatrix(Matrix4());
  sky.Draw(&context);
  EXPECT_EQ(sky.GetSkyModel()->RootPart()->GetMatrix().GetTranslation(), Point3());
  // The environment shows the sky again first, so that the object's own visibility is the one
  // thing left to stop the second draw.
  environment.hidden = false;
  sky.SetVisible(false);
  sky.Draw(&context);
  EXPECT_EQ(sky.GetSkyModel()->RootPart()->GetMatrix().GetTranslation(), Point3());
}

TEST_F(SkyboxTest, TheSunGlowsOnlyInDaylightWithCoronasOnAndFollowsTheEye) {
  struct Case {
    const char* name;
    int timeOfDay;
    bool coronas;
    bool lowEnd;
    bool glow;
  };
  // A glow needs three things at once: a daylight preset, coronas switched on and a device that is
  // not low-end. The last two rows keep the noon, which glows in the first row, so a missing glow
  // there comes from the one setting changed.
  const Case cases[] = {
      {"noon", 2, true, false, true},
      {"morning", 1, true, false, true},
      {"sunset", 4, true, false, false},
      {"evening", 5, true, false, false},
      {"coronas off", 2, false, false, false},
      {"software device", 2, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    environment.timeOfDay = c.timeOfDay;
    environment.lowEnd = c.lowEnd;
    GetGlowSettings().coronas = c.coronas;
    // Each row gets a new sky after its settings are in place, and the faces are loaded before the
    // walk starts, so the preset is known when the corona is decided on.
    Skybox sky(1, 1);
    sky.LoadFaces();
    sky.OnLivewalkStart();
    EXPECT_EQ(sky.GetSunCorona() != nullptr, c.glow);
    // Ending the walk must also work in the rows where no corona was made.
    sky.OnLivewalkEnd();
    EXPECT_EQ(sky.GetSunCorona(), nullptr);
  }

  // The last row leaves lowEnd set, which would suppress the glow checked below.
  environment.timeOfDay = 2;
  environment.lowEnd = false;
  GetGlowSettings().coronas = true;
  // The direction has length 1 (0.36 + 0.64), so 18000 is the true distance. The expected place is
  // x = 100 - 10800 = -10700, y = 14400 without the eye's height of 50, and z = 200.
  environment.sun = Point3(0.6f, -0.8f, 0.0f);
  environment.eye = Point3(100.0f, 50.0f, 200.0f);
  Skybox sky(1, 1);
  sky.LoadFaces();
  sky.OnLivewalkStart();
  ASSERT_NE(sky.GetSunCorona(), nullptr);
  EXPECT_FLOAT_EQ(sky.GetSunCorona()->GetSize(), Skybox::kSunSize);
  sky.Update();
  // Against the light, 18000 away, level with the ground under the eye.
  const Point3 at = sky.GetSunCorona()->GetPosition();
  EXPECT_NEAR(at.x, 100.0f - 0.6f * 18000.0f, 0.1f);
  EXPECT_NEAR(at.y, 0.8f * 18000.0f, 0.1f);
  EXPECT_NEAR(at.z, 200.0f, 0.1f);
}

TEST_F(SkyboxTest, CannotBeSelectedAndCountsForNoBounds) {
  Skybox sky(1, 1);
  sky.Select(true);
  EXPECT_FALSE(sky.IsSelected());
  EXPECT_TRUE(sky.HasFlags(kObjectUnique));
  EXPECT_TRUE(sky.HasFlags(kObjectSystem));
  EXPECT_FALSE(sky.HasFlags(kObjectCanCastShadows | kObjectCanReceiveShadows));
  EXPECT_EQ(sky.GetAdvFlags() & 0x20u, 0u);
  EXPECT_EQ(sky.GetClassName(), QStringLiteral("Skybox"));
  EXPECT_TRUE(sky.IsKindOf(kClassObject));
  EXPECT_EQ(GetCreatorSkybox()->GetClassId(), kClassSkybox);
  // Create hands over a raw pointer, and the unique_ptr takes charge of deleting it.
  std::unique_ptr<Control> made(GetCreatorSkybox()->Create(7, 3));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetClassId(), kClassSkybox);
}

// The sky keeps only the keys every object keeps: what the sky box of an
// older design wrote reads back, and its faces come with the reading.
TEST_F(SkyboxTest, KeysRoundTripAndOlderSkyBoxesRead) {
  environment.timeOfDay = 3;
  // Writes the object to memory and rewinds, so that a reader begins at the first byte. The caller
  // owns the stream and must keep it alive for as long as a PersistStream reads from it.
  auto save = [](Object& object) {
    auto memory = std::make_unique<DynMemStream>();
    PersistStream writer(memory.get(), false, false);
    object.Save(writer);
    memory->Rewind();
    return memory;
  };

  // This sky never loads faces, so it has no preset to hand on. The 3 found in the copy comes from
  // the environment's time of day while Load runs.
  Skybox original(1, 1);
  original.SetLayer(4);
  original.SetAdvFlags(0x1Fu);
  auto saved = save(original);
  Skybox copy(2, 1);
  {
    PersistStream reader(saved.get(), true, false);
    copy.Load(reader);
  }
  EXPECT_EQ(copy.GetLayer(), 4);
  EXPECT_EQ(copy.GetAdvFlags(), 0x1Fu);
  EXPECT_EQ(copy.GetPresetIndex(), 3);
  EXPECT_EQ(copy.GetBounds().max, Point3());

  // What the built-in stand-in of older versions writes.
  std::unique_ptr<Control> standIn(GetSystemStandInCreator(kClassSkybox)->Create(3, 1));
  ASSERT_NE(standIn, nullptr);
  auto* standInObject = static_cast<Object*>(standIn.get());
  standInObject->SetLayer(2);
  auto older = save(*standInObject);
  Skybox fromOlder(4, 1);
  {
    PersistStream reader(older.get(), true, false);
    fromOlder.Load(reader);
  }
  EXPECT_EQ(fromOlder.GetLayer(), 2);
  EXPECT_EQ(fromOlder.GetAdvFlags(), standInObject->GetAdvFlags());
  EXPECT_EQ(fromOlder.GetPresetIndex(), 3);
}

}  // namespace
