// The App's resource getters: name normalisation, the load options of
// textures, blank textures, unloading every variant of a picture file,
// shaders by device, the interface textures and line types, the companion
// (detail and bump) names, the cursor table, and models: instances of a
// file's shared model, models built by name, independent copies, and the
// reads of model files kept across the purges.

#include <gtest/gtest.h>

#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cstring>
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

  // A model file of one part a name, each with one square; with `instances`
  // the parts after the first are written as instances of a part of the
  // same name, which the read fills with meshes sharing that part's.
  void WriteParts(const QString& stored, const QStringList& names, bool instances = false) {
    Model made(QStringLiteral("made"));
    made.MakeEmpty();
    for (const QString& partName : names) {
      auto* part = new Part(partName, &made);
      if (instances && made.RootPart()->Children().size() > 0)
        part->SetFlag(Part::kInstance, true);
      else
        part->AddMesh(Square());
      made.RootPart()->AddChild(part);
    }
    ASSERT_TRUE(made.Save(stored, nullptr, 0)) << stored.toStdString();
  }

  QString RealPath(const QString& stored) const {
    QString relative = stored;
    relative.replace(u'\\', u'/');
    return fake->programFolder + relative;
  }

  // Sets the modification time of a file of the program folder.
  static bool SetFileTime(const QString& real, const QDateTime& time) {
    QFile file(real);
    return file.open(QIODevice::ReadWrite) &&
           file.setFileTime(time, QFileDevice::FileModificationTime);
  }

  // What opening a design does to the models of the design before: every
  // instance only the manager holds is dropped, then every source model
  // left without instances.
  void PurgeModels() {
    for (int pass = 0; pass < 2; ++pass)
      app->Resources().GetModelMgr()->PurgeUnused(0xFFFFFFFFu, true);
  }

  const QString box = QStringLiteral("data\\models\\box.qvm");
  // A modification time in whole seconds, which every file system keeps.
  const QDateTime fileTime = QDateTime::fromSecsSinceEpoch(1700000000);
};

// Part by part (pre-order): name, flags, matrix, and each mesh's buffers,
// ownership, material texture, and which mesh before it (if any) it shares
// its vertices with.
void ExpectSameTree(Model& actual, Model& expected) {
  std::vector<Part*> a, e;
  actual.CollectParts(a);
  expected.CollectParts(e);
  ASSERT_EQ(a.size(), e.size());
  std::vector<const VertexBuffer*> aSeen, eSeen;
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(e[i]->Name().toStdString());
    EXPECT_EQ(a[i]->Name(), e[i]->Name());
    EXPECT_EQ(a[i]->Flags(), e[i]->Flags());
    EXPECT_EQ(std::memcmp(a[i]->GetMatrix().m, e[i]->GetMatrix().m, sizeof(float) * 16), 0);
    ASSERT_EQ(a[i]->Meshes().size(), e[i]->Meshes().size());
    for (size_t m = 0; m < a[i]->Meshes().size(); ++m) {
      const Mesh& am = *a[i]->Meshes()[m];
      const Mesh& em = *e[i]->Meshes()[m];
      EXPECT_EQ(am.OwnsBuffers(), em.OwnsBuffers());
      EXPECT_EQ(am.Material().TextureName(), em.Material().TextureName());
      EXPECT_EQ(am.LightingMode(), em.LightingMode());
      ASSERT_EQ(am.VertexCount(), em.VertexCount());
      ASSERT_EQ(am.IndexCount(), em.IndexCount());
      EXPECT_EQ(std::memcmp(am.Vertices()->Bytes(), em.Vertices()->Bytes(),
                            em.Vertices()->ByteSize()),
                0);
      EXPECT_EQ(std::memcmp(am.Indices()->Bytes(), em.Indices()->Bytes(),
                            em.Indices()->ByteSize()),
                0);
      EXPECT_EQ(am.TangentStream() != nullptr, em.TangentStream() != nullptr);
      const auto aShared = std::find(aSeen.begin(), aSeen.end(), am.Vertices()) - aSeen.begin();
      const auto eShared = std::find(eSeen.begin(), eSeen.end(), em.Vertices()) - eSeen.begin();
      EXPECT_EQ(aShared, eShared);
      aSeen.push_back(am.Vertices());
      eSeen.push_back(em.Vertices());
    }
  }
}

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

TEST_F(AppModels, AnEditedInstanceLeavesItsSourceAndTheOtherInstancesAsTheyWere) {
  WriteModel(box, "box");
  Model* edited = app->Resources().GetModel(box, "a");
  Model* other = app->Resources().GetModel(box, "b");
  Model* source = edited->SourceModel();
  const int lighting = FirstMesh(*source)->LightingMode();
  const QString material = FirstMesh(*source)->Material().Name();

  Part* part = edited->FindPart("box");
  part->SetMatrix(Matrix4::Scaling(2, 2, 2));
  part->SetName("renamed");
  part->SetVisible(false);
  FirstMesh(*edited)->SetLightingMode(lighting + 1);
  FirstMesh(*edited)->Material().SetName("painted");
  edited->RootPart()->AddChild(new Part("extra", edited));
  edited->SetRootMatrix(Matrix4::Scaling(3, 1, 3));
  EXPECT_EQ(PartNames(*edited), (QStringList{"renamed", "extra"}));

  for (Model* model : {source, other}) {
    SCOPED_TRACE(model->GetName().toStdString());
    EXPECT_EQ(PartNames(*model), QStringList{"box"});
    const Part* kept = model->FindPart("box");
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->IsVisible());
    EXPECT_EQ(kept->GetMatrix().m[0], 1.0f);
    EXPECT_EQ(model->RootPart()->GetMatrix().m[0], 1.0f);
    EXPECT_EQ(FirstMesh(*model)->LightingMode(), lighting);
    EXPECT_EQ(FirstMesh(*model)->Material().Name(), material);
  }
  // The buffers stay shared: an instance never writes into them.
  EXPECT_EQ(FirstMesh(*edited)->Vertices(), FirstMesh(*source)->Vertices());
  EXPECT_FALSE(FirstMesh(*edited)->OwnsBuffers());
  EXPECT_EQ(source->GetBounds(false).max.x, 1.0f);
  EXPECT_EQ(other->GetBounds(false).max.x, 1.0f);
}

TEST_F(AppModels, APurgedModelIsLoadedAgainFromItsReadWithoutTheFile) {
  // A part of its own, and an instance of it that the read resolves.
  WriteParts(box, {"leaf", "leaf"}, true);
  const QString real = RealPath(box);
  ASSERT_TRUE(SetFileTime(real, fileTime));
  Model* first = app->Resources().GetModel(box, "a");
  ASSERT_EQ(PartNames(*first), (QStringList{"leaf", "leaf"}));
  PurgeModels();
  // The kept read holds nothing in the manager.
  EXPECT_EQ(app->Resources().GetModelMgr()->Count(), 0);

  // The same size and time but no model at all: only the kept read can
  // give the model now.
  const QByteArray original = [&] {
    QFile in(real);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
  }();
  {
    QFile out(real);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray(original.size(), 'x'));
  }
  ASSERT_TRUE(SetFileTime(real, fileTime));
  Model* again = app->Resources().GetModel(box, "b");
  Model* source = again->SourceModel();
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(source->IsLoaded());
  EXPECT_TRUE(source->HasFlag(Model::kOwnFile));
  EXPECT_EQ(LogCount(box + " is not a valid model"), 0);
  EXPECT_TRUE(fake->fatalErrors.isEmpty());

  // What a read of the file makes: the source owns its buffers, its
  // instance part shares them, and the instances share the source's.
  {
    QFile out(real);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(original);
  }
  Model read(box);
  read.Load();
  ExpectSameTree(*source, read);
  ExpectSameTree(*again, *app->Resources().GetModel(box, "c"));
  EXPECT_EQ(FirstMesh(*again)->Vertices(), FirstMesh(*source)->Vertices());

  // The source's buffers are its own: what is done to them does not reach
  // the next load.
  for (Vertex& v : FirstMesh(*source)->EditVertices()->Edit()) v.y += 5;
  ASSERT_TRUE(SetFileTime(real, fileTime));
  PurgeModels();
  EXPECT_EQ(FirstMesh(*app->Resources().GetModel(box, "d"))->Vertices()->Data()[0].y, 0.0f);
}

TEST_F(AppModels, AModelFileChangedBetweenTwoLoadsIsReadAgain) {
  struct Case {
    const char* what;
    QStringList after;  // the parts of the file written before the second load
    int seconds;        // added to the file's time
    QStringList loaded;
  };
  const Case cases[] = {
      {"a new size", {"box", "lid"}, 0, {"box", "lid"}},
      {"a new time", {"bag"}, 60, {"bag"}},
      {"an older time", {"bag"}, -60, {"bag"}},
      {"neither: the kept read", {"bag"}, 0, {"box"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = QStringLiteral("data\\models\\changed%1.qvm").arg(n++);
    WriteParts(path, {"box"});
    ASSERT_TRUE(SetFileTime(RealPath(path), fileTime));
    EXPECT_EQ(PartNames(*app->Resources().GetModel(path, "a")), QStringList{"box"});
    PurgeModels();
    WriteParts(path, c.after);
    ASSERT_TRUE(SetFileTime(RealPath(path), fileTime.addSecs(c.seconds)));
    EXPECT_EQ(PartNames(*app->Resources().GetModel(path, "b")), c.loaded);
    // A source unloaded by the regular purge and kept registered as well.
    auto* source = static_cast<Model*>(app->Resources().GetModelMgr()->Find(path));
    ASSERT_NE(source, nullptr);
    source->Unload();
    EXPECT_EQ(PartNames(*app->Resources().GetSharedModel(path)), c.loaded);
  }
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
