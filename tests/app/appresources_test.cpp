// The App's resource getters: name normalisation, the load options of
// textures, blank textures, unloading every variant of a picture file,
// shaders by device, the interface textures and line types, the companion
// (detail and bump) names, the cursor table, and models: instances of a
// file's shared model, models built by name and independent copies.

#include <gtest/gtest.h>

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <memory>
#include <utility>
#include <vector>

#include "app/app.h"
#include "core/filemgr.h"
#include "render/device.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "render/picturefile.h"
#include "render/renderservices.h"
#include "render/texture.h"
#include "support/fakeapp.h"

namespace {

constexpr QRgb kMagenta = qRgb(255, 0, 255);

class AppResources : public testing::Test {
 protected:
  AppResources() {
    qapp = std::make_unique<QGuiApplication>(argc, argv);
    app = std::make_unique<App>(Edition::Pro);
    // The fake carries the temporary program folder and records the log.
    fake = std::make_unique<FakeApp>();
    previousDevice = GetDevice();
    // The fallback picture of every texture load.
    WritePicture("data/default/default.jpg", 8, 8, Qt::gray);
  }
  ~AppResources() override {
    app->Resources().Free();
    SetDevice(previousDevice);
    fake.reset();
    app.reset();
    qapp.reset();
  }

  // Writes a picture under the program folder; TGA through our own writer.
  void WritePicture(const QString& relative, int width, int height, QColor colour,
                    QRgb corner = 0) {
    const QString path = fake->programFolder + relative;
    QDir().mkpath(QFileInfo(path).path());
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    if (corner) picture.setPixel(0, 0, corner);
    if (path.endsWith(".tga")) {
      QFile out(path);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      out.write(WriteTga(picture, false));
    } else {
      ASSERT_TRUE(picture.save(path)) << path.toStdString();
    }
  }

  int LogCount(const QString& line) const { return static_cast<int>(fake->logLines.count(line)); }

  int argc = 1;
  char name[24] = "appresources_test";
  char* argv[2] = {name, nullptr};
  std::unique_ptr<QGuiApplication> qapp;
  std::unique_ptr<App> app;
  std::unique_ptr<FakeApp> fake;
  Device* previousDevice = nullptr;
};

TEST_F(AppResources, NamesAreStoredRelativeAndMappedThroughTheRenameTable) {
  WritePicture("data/pics/a.png", 8, 8, Qt::white);
  QFile renames(fake->programFolder + "data/renames.txt");
  ASSERT_TRUE(renames.open(QIODevice::WriteOnly));
  renames.write("data\\pics\\old.png\tdata\\pics\\a.png\r\n");
  renames.close();
  SuperFileMgr files;
  SuperFileMgr* previous = SetSuperFileMgr(&files);
  files.LoadRenames("data\\renames.txt");

  Texture* texture = app->Resources().GetTexture("data\\pics\\a.png");
  EXPECT_EQ(texture->GetName(), "data\\pics\\a.png");
  EXPECT_TRUE(texture->IsLoaded());
  EXPECT_EQ(app->Resources().GetTexture(fake->programFolder + "data/pics/a.png"), texture);
  EXPECT_EQ(app->Resources().GetTexture("data\\pics\\old.png"), texture);
  EXPECT_EQ(::AppResources::NormalizeResourceName("data/pics/old.png*2*10*0*0*0"),
            "data\\pics\\old.png*2*10*0*0*0");
  EXPECT_TRUE(::AppResources::NormalizeResourceName("").isEmpty());
  SetSuperFileMgr(previous);
}

TEST_F(AppResources, OptionsOfNewTexturesSetTheirFlags) {
  struct Case {
    int options;
    uint32_t set;
    uint32_t clear;
  };
  const Case cases[] = {
      {0, 0, Texture::kUncompressed | Texture::kNoMipmaps | Texture::kPadded},
      {1, Texture::kHasAlpha, Texture::kUncompressed | Texture::kNoMipmaps | Texture::kPadded},
      {2, Texture::kUncompressed, Texture::kNoMipmaps | Texture::kPadded},
      {4, Texture::kNoMipmaps, Texture::kUncompressed | Texture::kPadded},
      {8, Texture::kPadded, Texture::kUncompressed | Texture::kNoMipmaps},
      {15,
       Texture::kHasAlpha | Texture::kUncompressed | Texture::kNoMipmaps | Texture::kPadded, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const QString file = QStringLiteral("data/pics/new%1.png").arg(c.options);
    WritePicture(file, 8, 8, Qt::white);
    Texture* texture = app->Resources().GetTexture(file, c.options);
    EXPECT_TRUE(texture->IsLoaded());
    EXPECT_EQ(texture->Flags() & c.set, c.set);
    EXPECT_EQ(texture->Flags() & c.clear, 0u);
  }
}

TEST_F(AppResources, AlphaOnAnExistingTextureKeysOutMagentaOnce) {
  WritePicture("data/pics/keyed.png", 8, 8, Qt::white, kMagenta);
  Texture* texture = app->Resources().GetTexture("data\\pics\\keyed.png");
  ASSERT_FALSE(texture->HasAlpha());
  EXPECT_EQ(app->Resources().GetTexture("data\\pics\\keyed.png", ::AppResources::kTextureAlpha),
            texture);
  EXPECT_TRUE(texture->HasAlpha());
  int pitch = 0;
  const uint8_t* bits = texture->LockLevel(1, &pitch, 0);
  ASSERT_NE(bits, nullptr);
  const uint32_t first = *reinterpret_cast<const uint32_t*>(bits);
  const uint32_t second = *reinterpret_cast<const uint32_t*>(bits + 4);
  texture->UnlockLevel(0);
  EXPECT_EQ(first >> 24, 0u);
  EXPECT_EQ(second >> 24, 255u);

  // Already with alpha: left as it is.
  const int load = texture->LoadNumber();
  app->Resources().GetTexture("data\\pics\\keyed.png",
                              ::AppResources::kTextureAlpha | ::AppResources::kTextureNoMipmaps);
  EXPECT_EQ(texture->LoadNumber(), load);
  EXPECT_TRUE(texture->Flags() & Texture::kNoMipmaps);
}

TEST_F(AppResources, UncompressedOnACompressedTextureWarnsAndReloadsOnce) {
  NullDevice device;
  SetDevice(&device);
  WritePicture("data/pics/big.png", 512, 512, Qt::darkGreen);
  Texture* texture = app->Resources().GetTexture("data\\pics\\big.png");
  ASSERT_TRUE(IsBlockCompressed(texture->GetD3DTexture()->Format()));
  const QString warning =
      "Warning: Converting texture data\\pics\\big.png to uncompressed format";

  EXPECT_EQ(
      app->Resources().GetTexture("data\\pics\\big.png", ::AppResources::kTextureUncompressed),
      texture);
  EXPECT_EQ(LogCount(warning), 1);
  EXPECT_EQ(LogCount("Force-unloading data\\pics\\big.png"), 1);
  EXPECT_TRUE(texture->IsLoaded());
  EXPECT_FALSE(IsBlockCompressed(texture->GetD3DTexture()->Format()));

  app->Resources().GetTexture("data\\pics\\big.png", ::AppResources::kTextureUncompressed);
  EXPECT_EQ(LogCount(warning), 1);

  // A small picture is never compressed: no warning.
  WritePicture("data/pics/small.png", 8, 8, Qt::darkGreen);
  app->Resources().GetTexture("data\\pics\\small.png");
  app->Resources().GetTexture("data\\pics\\small.png", ::AppResources::kTextureUncompressed);
  EXPECT_EQ(LogCount("Warning: Converting texture data\\pics\\small.png to uncompressed format"),
            0);
}

TEST_F(AppResources, BlankTexturesAreRemadeUnderAnExistingName) {
  WritePicture("data/pics/a.png", 8, 8, Qt::white);
  Texture* texture = app->Resources().GetTexture("data\\pics\\a.png");
  EXPECT_EQ(texture->TextureWidth(), 8);
  EXPECT_EQ(app->Resources().GetBlankTexture("data\\pics\\a.png", 4, 2, 1, kFormatX8R8G8B8),
            texture);
  EXPECT_EQ(texture->TextureWidth(), 4);
  EXPECT_EQ(texture->TextureHeight(), 2);
  Texture* blank = app->Resources().GetBlankTexture("scratch", 16, 16, 1, kFormatA8R8G8B8);
  EXPECT_EQ(blank->TextureWidth(), 16);
  EXPECT_TRUE(blank->IsLoaded());
}

TEST_F(AppResources, UnloadingAFileUnloadsEveryKeyOfIt) {
  WritePicture("data/pics/a.png", 8, 8, Qt::white);
  WritePicture("data/pics/b.png", 8, 8, Qt::white);
  Texture* plain = app->Resources().GetTexture("data\\pics\\a.png");
  Texture* adjusted = app->Resources().GetTexture("data\\pics\\a.png*2*10*0*0*0");
  Texture* other = app->Resources().GetTexture("data\\pics\\b.png");
  ASSERT_NE(plain, adjusted);
  app->Resources().UnloadTexturesOfFile(fake->programFolder + "data/PICS/A.png*2*50*0*0*0");
  EXPECT_FALSE(plain->IsLoaded());
  EXPECT_FALSE(adjusted->IsLoaded());
  EXPECT_TRUE(other->IsLoaded());
  EXPECT_EQ(app->Resources().GetTexture("data\\pics\\a.png"), plain);
  EXPECT_TRUE(plain->IsLoaded());
}

TEST_F(AppResources, ShadersNeedAHardwareDevice) {
  SetDevice(nullptr);
  EXPECT_EQ(app->Resources().GetShader("data\\shader\\model.fx"), nullptr);
  NullDevice software(true);
  SetDevice(&software);
  EXPECT_EQ(app->Resources().GetShader("data\\shader\\model.fx"), nullptr);
  NullDevice hardware(false);
  SetDevice(&hardware);
  Shader* shader = app->Resources().GetShader("data\\shader\\model.fx");
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(app->Resources().GetShader("data/shader/model.fx"), shader);
}

TEST_F(AppResources, InterfaceTexturesAndLineTypesAreHeldAndServeTheRenderLayer) {
  const char* const names[] = {
      "ui/CtrlPoint.tga", "ui/grayctrlpoint.tga", "ui/SelCtrlPoint.tga",
      "ui/lockedctrlpoint.tga", "ui/sellockedctrlpoint.tga", "ui/FirstCtrlPoint.tga",
      "ui/tanpoint.tga", "ui/SelTri.tga", "default/default_white_alpha.tga",
      "default/default_white.jpg", "default/default_black.jpg", "default/default_transp.tga",
      "default/default_lmap.jpg", "default/null_near_detail.jpg", "default/null_far_detail.tga",
      "default/null_bump_map.jpg", "default/roughcut_bump_map.jpg", "ui/rotatehandle.tga",
      "ui/scalehandle.tga", "default/plantshadow.tga", "ui/selline.bmp", "ui/litline.bmp",
      "ui/selline_sw.bmp", "ui/litline_sw.bmp", "ui/snaps.tga", "ui/linetype_solid.tga",
      "ui/linetype_dot.tga", "ui/linetype_dash.tga", "ui/linetype_dotdash.tga",
      "ui/linetype_dotdotdash.tga"};
  for (const char* file : names) WritePicture(QStringLiteral("data/") + file, 8, 8, Qt::white);

  app->Resources().LoadInterfaceTextures();
  for (int i = 0; i < ::AppResources::kInterfaceTextureCount; ++i) {
    SCOPED_TRACE(i);
    Texture* texture =
        app->Resources().GetInterfaceTexture(static_cast<::AppResources::InterfaceTexture>(i));
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->IsLoaded());
    EXPECT_EQ(texture->GetUseCount(), 2);  // the manager and the App
  }
  EXPECT_EQ(app->Resources().GetInterfaceTexture(::AppResources::kTexCtrlPoint)->Flags() &
                (Texture::kHasAlpha | Texture::kUncompressed | Texture::kNoMipmaps),
            0x62u);
  Texture* far = app->Resources().GetInterfaceTexture(::AppResources::kTexNullFarDetail);
  EXPECT_EQ(far->Flags() & (Texture::kHasAlpha | Texture::kAlphaFade | Texture::kContrastFade),
            0x06u);
  Texture* unused = app->Resources().GetInterfaceTexture(::AppResources::kTexUnused);
  EXPECT_EQ(unused->GetName(), "unused");
  EXPECT_EQ(unused->TextureWidth(), 4);

  EXPECT_EQ(app->Resources().GetLineTypeTexture(0), app->Resources().GetLineTypeTexture(1));
  EXPECT_EQ(app->Resources().GetLineTypeTexture(0)->GetName(), "data\\ui\\linetype_solid.tga");
  EXPECT_EQ(app->Resources().GetLineTypeTexture(5)->GetName(), "data\\ui\\linetype_dotdotdash.tga");

  // The render layer now resolves through the App.
  EXPECT_EQ(GetRenderServices()->GetTexture("data\\ui\\snaps.tga", false, true, false),
            app->Resources().GetInterfaceTexture(::AppResources::kTexSnaps));
  EXPECT_EQ(GetRenderServices()->GetMaterialTexture(nullptr, MaterialTextureKind::kDetail), far);
  RenderServices* services = GetRenderServices();
  app->Resources().Free();
  EXPECT_NE(GetRenderServices(), services);
}

TEST_F(AppResources, DetailMapNamesComeFromTheListedCompanions) {
  for (const char* file : {"data/plant/oak.jpg", "data/plant/detail/oak~d.jpg",
                           "data/plant/elm.jpg", "data/plant/detail/elm~b.jpg",
                           "data/plant/stray~d.jpg"})
    WritePicture(file, 8, 8, Qt::white);
  app->Resources().BuildDetailMapNames();
  EXPECT_TRUE(app->Resources().IsDetailMapListed("oak~d.jpg"));
  EXPECT_TRUE(app->Resources().IsDetailMapListed("ELM~B.JPG"));
  EXPECT_FALSE(app->Resources().IsDetailMapListed("stray~d.jpg"));
  // Made after the listing: not looked for under the program folder.
  WritePicture("data/plant/ash.jpg", 8, 8, Qt::white);
  WritePicture("data/plant/detail/ash~d.jpg", 8, 8, Qt::white);

  struct Case {
    const char* texture;
    int kind;
    const char* expected;
  };
  const Case cases[] = {
      {"data\\plant\\oak.jpg*2*10*0*0*0", 0, "data\\plant\\detail\\oak~d.jpg*2*10*0*0*0"},
      {"data\\plant\\oak.jpg", 0, "data\\plant\\detail\\oak~d.jpg"},
      {"data\\plant\\oak.jpg", 1, ""},
      {"data\\plant\\elm.jpg*2*10*0*0*0", 1, "data\\plant\\detail\\elm~b.jpg"},
      {"data\\plant\\ash.jpg", 0, ""},
      {"*0*ff00ff00", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texture);
    EXPECT_EQ(app->Resources().GetDetailMapName(c.texture, c.kind), QString(c.expected));
  }
  // A loaded picture records its companions through the App.
  app->Resources().LoadInterfaceTextures();
  Texture* oak = app->Resources().GetTexture("data\\plant\\oak.jpg");
  EXPECT_EQ(oak->DetailMapName(), "data\\plant\\detail\\oak~d.jpg");
  EXPECT_EQ(app->Resources().GetMaterialTexture(oak, 0)->GetName(),
            "data\\plant\\detail\\oak~d.jpg");
  EXPECT_EQ(app->Resources().GetMaterialTexture(oak, 1),
            app->Resources().GetInterfaceTexture(::AppResources::kTexNullBump));
}

TEST_F(AppResources, CursorTableLogsMissingPicturesAndAnswersTheArrowOutside) {
  QImage picture(32, 32, QImage::Format_ARGB32);
  picture.fill(Qt::black);
  picture.setText("HotSpotX", "5");
  picture.setText("HotSpotY", "7");
  QDir().mkpath(fake->programFolder + "data/res");
  ASSERT_TRUE(picture.save(fake->programFolder + "data/res/cursor3174.png"));

  app->Resources().LoadCursors();
  EXPECT_TRUE(app->Resources().HasCursor(3));
  EXPECT_EQ(app->Resources().GetCursor(3).hotSpot(), QPoint(5, 7));
  EXPECT_EQ(app->Resources().GetCursor(0).shape(), Qt::ArrowCursor);
  EXPECT_EQ(app->Resources().GetCursor(1).shape(), Qt::PointingHandCursor);
  EXPECT_EQ(app->Resources().GetCursor(2).shape(), Qt::WaitCursor);
  // The elevation arrow serves two entries (the camera's and the tools'
  // vertical move) and the edge arrow three (any edge, a pool's coping and
  // its infinity edge), so they are missed that often.
  const std::pair<int, int> missed[] = {{3394, 2}, {3395, 1}, {3396, 1}, {3400, 1}, {3391, 3},
                                        {3392, 1}, {3393, 1}, {3397, 1}, {3398, 1}};
  for (const auto& [id, times] : missed)
    EXPECT_EQ(LogCount(QStringLiteral("Error loading cursor %1").arg(id)), times) << id;
  EXPECT_EQ(LogCount("Error loading cursor 3174"), 0);
  EXPECT_FALSE(app->Resources().HasCursor(4));
  EXPECT_FALSE(app->Resources().HasCursor(::AppResources::kCursorCount));
  EXPECT_EQ(app->Resources().GetCursor(::AppResources::kCursorCount).shape(), Qt::ArrowCursor);
  EXPECT_EQ(app->Resources().GetCursor(-1).shape(), Qt::ArrowCursor);
}

// ---- Models

// One mesh: a square in the x-z plane.
Mesh* Square() {
  const Vertex vertices[4] = {{0, 0, 0, 0, 1, 0, 0, 0},
                              {0, 0, 1, 0, 1, 0, 0, 1},
                              {1, 0, 1, 0, 1, 0, 1, 1},
                              {1, 0, 0, 0, 1, 0, 1, 0}};
  const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  return new Mesh(vertices, indices, 0, 4, 6, RenderMaterial(), nullptr);
}

// The names of the root's children.
QStringList PartNames(Model& model) {
  QStringList names;
  for (const Part* part : model.RootPart()->Children()) names.append(part->Name());
  return names;
}

Mesh* FirstMesh(Model& model) {
  std::vector<Mesh*> meshes;
  model.CollectMeshes(meshes);
  return meshes.empty() ? nullptr : meshes.front();
}

class AppModels : public AppResources {
 protected:
  AppModels() { app->Resources().SetAutoCollapse(false); }

  // Writes a model file (stored path) of one part with one square.
  void WriteModel(const QString& stored, const QString& partName) {
    Model made(QStringLiteral("made"));
    made.MakeEmpty();
    auto* part = new Part(partName, &made);
    part->AddMesh(Square());
    made.RootPart()->AddChild(part);
    ASSERT_TRUE(made.Save(stored, nullptr, 0)) << stored.toStdString();
  }

  const QString box = QStringLiteral("data\\models\\box.qvm");
};

TEST_F(AppModels, InstancesAreNamedByPathAndInstanceAndShareOneLoadOfTheFile) {
  WriteModel(box, "box");
  Model* tree = app->Resources().GetModel(box, "tree1");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetName(), box + "|tree1");
  EXPECT_EQ(PartNames(*tree), QStringList{"box"});

  // The same key in any spelling of the path is the same instance.
  for (const QString& spelling :
       {box, QStringLiteral("data/models/box.qvm"), fake->programFolder + "data/models/box.qvm"}) {
    SCOPED_TRACE(spelling.toStdString());
    EXPECT_EQ(app->Resources().GetModel(spelling, "tree1"), tree);
  }

  // No instance name: the next running number, a new instance each time;
  // the numbered key is found again by its number.
  Model* first = app->Resources().GetModel(box);
  Model* second = app->Resources().GetModel(box, QString());
  EXPECT_EQ(first->GetName(), box + "|1");
  EXPECT_EQ(second->GetName(), box + "|2");
  EXPECT_EQ(app->Resources().GetModel(box, "1"), first);

  // One source model of the file, registered under the path, behind all of
  // them, with the instances sharing its mesh buffers.
  auto* source = static_cast<Model*>(app->Resources().GetModelMgr()->Find(box));
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(app->Resources().GetSharedModel(fake->programFolder + "data/models/box.qvm"), source);
  for (Model* instance : {tree, first, second}) {
    EXPECT_EQ(instance->SourceModel(), source);
    ASSERT_NE(FirstMesh(*instance), nullptr);
    EXPECT_EQ(FirstMesh(*instance)->Vertices(), FirstMesh(*source)->Vertices());
  }
  EXPECT_EQ(source->GetUseCount(), 4);  // the manager and three instances

  // The file is read once: a changed file reaches new instances only after
  // the source model was unloaded.
  WriteModel(box, "changed");
  EXPECT_EQ(PartNames(*app->Resources().GetModel(box, "later")), QStringList{"box"});
  EXPECT_EQ(PartNames(*app->Resources().GetSharedModel(box)), QStringList{"box"});
  source->Unload();
  EXPECT_EQ(PartNames(*app->Resources().GetModel(box, "reloaded")), QStringList{"changed"});
  source->Unload();
  EXPECT_EQ(PartNames(*app->Resources().GetSharedModel(box)), QStringList{"changed"});
}

TEST_F(AppModels, CollapseReachesTheFileModelOnlyWithTheOptionOn) {
  struct Case {
    bool option;
    bool asked;
    bool collapse;
  };
  const Case cases[] = {
      {true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    const QString path = QStringLiteral("data\\models\\m%1.qvm").arg(n++);
    WriteModel(path, "part");
    app->Resources().SetAutoCollapse(c.option);
    EXPECT_EQ(app->Resources().AutoCollapse(), c.option);
    app->Resources().GetModel(path, "a", c.asked);
    auto* source = static_cast<Model*>(app->Resources().GetModelMgr()->Find(path));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->HasFlag(Model::kCollapseRequest), c.collapse);
  }
}

TEST_F(AppModels, AMissingFileGivesTheDefaultModel) {
  // Without even the default model: the fatal path, and still a model.
  Model* lost = app->Resources().GetModel("data\\models\\missing.qvm", "a");
  ASSERT_NE(lost, nullptr);
  EXPECT_FALSE(fake->fatalErrors.isEmpty());
  EXPECT_TRUE(PartNames(*lost).isEmpty());
  const qsizetype fatal = fake->fatalErrors.size();

  WriteModel(Model::DefaultModelPath(), "fallback");
  Model* model = app->Resources().GetModel("data\\models\\gone.qvm", "a");
  EXPECT_EQ(LogCount("Model data\\models\\gone.qvm not found, loading data\\default\\default.qvm"),
            1);
  EXPECT_EQ(PartNames(*model), QStringList{"fallback"});
  EXPECT_EQ(PartNames(*app->Resources().GetSharedModel("data\\models\\absent.qvm")),
            QStringList{"fallback"});
  EXPECT_EQ(fake->fatalErrors.size(), fatal);
}

TEST_F(AppModels, ModelsByNameAreEmptiedForTheirBuilder) {
  Model* built = app->Resources().GetModelByName("Fence7");
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->GetName(), "Fence7");
  EXPECT_TRUE(built->IsLoaded());
  EXPECT_TRUE(PartNames(*built).isEmpty());
  built->RootPart()->AddChild(new Part("rails", built));
  built->RootPart()->AddMesh(Square());

  // Asked again: the same model, emptied, not reloaded from anywhere.
  EXPECT_EQ(app->Resources().GetModelByName("Fence7"), built);
  EXPECT_TRUE(built->IsLoaded());
  EXPECT_TRUE(PartNames(*built).isEmpty());
  EXPECT_EQ(FirstMesh(*built), nullptr);

  // An instance asked for by name lets go of its source.
  WriteModel(box, "box");
  Model* instance = app->Resources().GetModel(box, "a");
  Model* source = instance->SourceModel();
  EXPECT_EQ(app->Resources().GetModelByName(box + "|a"), instance);
  EXPECT_EQ(instance->SourceModel(), nullptr);
  EXPECT_EQ(source->GetUseCount(), 1);
  EXPECT_TRUE(PartNames(*instance).isEmpty());
}

TEST_F(AppModels, ClonesAreIndependentOfTheirSource) {
  WriteModel(box, "box");
  Model* source = app->Resources().GetModel(box, "a");
  Model* clone = app->Resources().CloneModel("Copy7", *source);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(app->Resources().GetModelMgr()->Find("Copy7"), clone);
  EXPECT_EQ(clone->SourceModel(), nullptr);
  EXPECT_EQ(PartNames(*clone), QStringList{"box"});
  ASSERT_NE(FirstMesh(*clone), nullptr);
  EXPECT_NE(FirstMesh(*clone)->Vertices(), FirstMesh(*source)->Vertices());

  // Changes to the copy stay in the copy.
  for (Vertex& v : FirstMesh(*clone)->EditVertices()->Edit()) v.y += 5;
  EXPECT_EQ(FirstMesh(*source)->Vertices()->Data()[0].y, 0.0f);
  clone->FindPart("box")->SetName("renamed");
  clone->RootPart()->AddChild(new Part("extra", clone));
  EXPECT_EQ(PartNames(*source), QStringList{"box"});
  EXPECT_EQ(PartNames(*app->Resources().GetModel(box, "b")), QStringList{"box"});
}

TEST_F(AppModels, TheAppIsTheModelSourceFromStartUpToShutdown) {
  ModelSource* before = GetModelSource();
  app->Resources().LoadInterfaceTextures();
  ModelSource* source = GetModelSource();
  ASSERT_NE(source, nullptr);
  ASSERT_NE(source, before);
  WriteModel(box, "box");
  Model* model = source->GetModel(box, "panorama", false);
  EXPECT_EQ(model, app->Resources().GetModel(box, "panorama"));
  EXPECT_EQ(source->GetModelMgr(), app->Resources().GetModelMgr());

  // The render layer's numbered copies land in the App's manager.
  std::vector<Model*> list;
  Model* copy = CollectModelCopy(list, *model, 3);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(app->Resources().GetModelMgr()->Find(copy->GetName()), copy);

  app->Resources().Free();
  EXPECT_EQ(GetModelSource(), before);
}

}  // namespace
