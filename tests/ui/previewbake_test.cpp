// Previews are lit by the light bake before they are rendered, as the
// walkthrough lights the design: what the render of a model preview sees of
// the previewed model's meshes, a bake that is cancelled, the devices and
// programs that go without it, and the scene pictures of style previews.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <vector>

#include "app/settings.h"
#include "core/classes.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/filemgr.h"
#include "render/device.h"
#include "render/environment/lightbake.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "sceneviewfixture.h"
#include "support/fakeapp.h"
#include "testview.h"
#include "ui/previewmgr.h"

namespace {

// What the render of a preview found on the previewed model's mesh.
struct SeenMesh {
  int kind = -1;
  bool colourStream = false;
  uint32_t firstColour = 0;
};

class BakeRecordingDevice : public NullDevice {
 public:
  QImage RenderOffscreen(const OffscreenRequest& request, DeviceTexturePtr* out) override {
    NullDevice::RenderOffscreen(request, out);
    SeenMesh seen;
    // The previewed model keeps its mesh in the part named "quad"; the
    // ground squares are unnamed.
    Part* root = request.model ? request.model->RootPart() : nullptr;
    for (Part* part : root ? root->Children() : std::vector<Part*>()) {
      if (part->Name() != QLatin1String("quad") || part->Meshes().empty()) continue;
      const Mesh* mesh = part->Meshes()[0];
      seen.kind = mesh->Material().RenderKind();
      seen.colourStream = mesh->ColourStream() != nullptr && mesh->ColourStream()->Count() > 0;
      if (seen.colourStream) seen.firstColour = mesh->ColourStream()->Data()[0];
    }
    renders.push_back(seen);
    QImage picture(request.width, request.height, QImage::Format_RGB32);
    picture.fill(0xFF406080u);
    return picture;
  }

  std::vector<SeenMesh> renders;
};

class CancellingProgress final : public BakeProgress {
 public:
  void SetCaption(const QString&) override {}
  void SetRange(int, int) override {}
  void SetPos(int) override {}
  void PumpMessages() override {}
  bool IsCancelled() const override { return true; }
};

}  // namespace

class PreviewBakeTest : public testing::Test {
 protected:
  PreviewBakeTest() : table_(registry_) {
    ControlCreator* creators[] = {GetCreatorLMapMgr()};
    RegisterAllCreators(registry_, creators);
  }

  void SetUp() override {
    previousFiles_ = SetSuperFileMgr(&files_);
    previousDevice_ = SetDevice(&device_);
    previousTable_ = ControlTable::SetCurrent(&table_);
    ASSERT_TRUE(QDir().mkpath(app_.programFolder + "data/models"));
    ASSERT_TRUE(QDir().mkpath(app_.programFolder + "data/default"));
    QImage ground(8, 8, QImage::Format_RGB32);
    ground.fill(qRgb(90, 140, 60));
    ASSERT_TRUE(ground.save(app_.programFolder + "data/default/preview_background.bmp"));
  }

  void TearDown() override {
    SetBakeProgressFactory({});
    ControlTable::SetCurrent(previousTable_);
    SetDevice(previousDevice_);
    SetSuperFileMgr(previousFiles_);
    table_.DestroyAll();
  }

  // A model of one upright quad, 40 wide and high, lit per vertex.
  static void Build(Model& model) {
    model.MakeEmpty();
    const Vertex vertices[4] = {{0, 0, 0, 0, 0, -1, 0, 1},
                                {40, 0, 0, 0, 0, -1, 1, 1},
                                {40, 40, 0, 0, 0, -1, 1, 0},
                                {0, 40, 0, 0, 0, -1, 0, 0}};
    const uint16_t indices[6] = {0, 2, 1, 0, 3, 2};
    auto* part = new Part(QStringLiteral("quad"), &model);
    auto* mesh = new Mesh(vertices, indices, 0, 4, 6, RenderMaterial(), nullptr);
    mesh->SetLightingMode(Mesh::kVertexLighting);
    part->AddMesh(mesh);
    model.RootPart()->AddChild(part);
  }

  QString PreviewFile() const { return app_.programFolder + "data/models/preview/preview_box.bmp"; }

  FakeApp app_;
  SuperFileMgr files_;
  CreatorRegistry registry_;
  ControlTable table_;
  Settings settings_;
  BakeRecordingDevice device_;
  PreviewMgr previews_;

 private:
  SuperFileMgr* previousFiles_ = nullptr;
  Device* previousDevice_ = nullptr;
  ControlTable* previousTable_ = nullptr;
};

// The baked light reaches the render: the quad draws in the vertex-lit kind
// with its light, at half strength, in its colour stream; the source model
// keeps none of it.
TEST_F(PreviewBakeTest, ThePreviewIsRenderedWithTheBakedLight) {
  Model model(QStringLiteral("box"));
  Build(model);
  previews_.RefreshModelPreview("data\\models\\box.qvm", &model);
  ASSERT_EQ(device_.renders.size(), 1u);
  const SeenMesh& seen = device_.renders[0];
  EXPECT_EQ(seen.kind, 1);
  ASSERT_TRUE(seen.colourStream);
  // Ambient 0.8 everywhere and at most half the sun's 0.5 more (no shadow
  // maps on this device), halved: opaque, from 102 to 166 in each channel.
  EXPECT_EQ(qAlpha(seen.firstColour), 255);
  for (int channel : {qRed(seen.firstColour), qGreen(seen.firstColour), qBlue(seen.firstColour)}) {
    EXPECT_GE(channel, 101);
    EXPECT_LE(channel, 167);
  }
  EXPECT_TRUE(QFile::exists(PreviewFile()));
  EXPECT_TRUE(settings_.previewsEnabled);
  // The source model is not lit: only its preview copy was.
  const Mesh* source = model.RootPart()->Children()[0]->Meshes()[0];
  EXPECT_EQ(source->Material().RenderKind(), 0);
  EXPECT_EQ(source->ColourStream(), nullptr);
  // No bake control is left behind.
  for (int slot = 0; slot < table_.SlotCount(); ++slot) EXPECT_EQ(table_.ControlAt(slot), nullptr);
}

// A cancelled bake leaves the preview blank and stops model previews until
// a preview window asks for them again; the bake showed the item's name.
TEST_F(PreviewBakeTest, ACancelledBakeStopsModelPreviews) {
  QStringList titles;
  SetBakeProgressFactory([&titles](const QString& title) -> std::unique_ptr<BakeProgress> {
    titles.append(title);
    return std::make_unique<CancellingProgress>();
  });
  Model model(QStringLiteral("box"));
  Build(model);
  previews_.RefreshModelPreview("data\\models\\box.qvm", &model);
  EXPECT_TRUE(device_.renders.empty());
  EXPECT_FALSE(QFile::exists(PreviewFile()));
  EXPECT_FALSE(settings_.previewsEnabled);
  EXPECT_EQ(titles, QStringList{"Rendering preview for box..."});
  // The user's lighting is back.
  EXPECT_FALSE(settings_.useEditLightColors);
  EXPECT_TRUE(app_.fatalErrors.isEmpty());
}

// The software device, and a program without the bake, render the preview
// lit by the sun alone.
TEST_F(PreviewBakeTest, WithoutTheBakeThePreviewIsLitByTheSun) {
  struct Case {
    const char* what;
    bool lowEnd;
    bool table;
  } cases[] = {{"software device", true, true}, {"no bake in the program", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    device_.renders.clear();
    device_.SetLowEnd(c.lowEnd);
    ControlTable::SetCurrent(c.table ? &table_ : nullptr);
    Model model(QStringLiteral("box"));
    Build(model);
    previews_.RefreshModelPreview("data\\models\\box.qvm", &model);
    ASSERT_EQ(device_.renders.size(), 1u);
    EXPECT_EQ(device_.renders[0].kind, 0);
    EXPECT_FALSE(device_.renders[0].colourStream);
    EXPECT_TRUE(settings_.previewsEnabled);
  }
  device_.SetLowEnd(false);
  ControlTable::SetCurrent(&table_);
}

// The scene pictures of the style previews take the design's baked light
// first and are rendered whatever the bake's result; the software device
// renders them without it.
class ScenePreviewBakeTest : public SceneViewFixture<> {
 protected:
  ScenePreviewBakeTest() {
    registry.Register(GetCreatorLMapMgr());
    previousFiles_ = SetSuperFileMgr(&files);
    MakeScene(false);
    MakeView();
    previousDevice_ = SetDevice(&device);
  }
  ~ScenePreviewBakeTest() override {
    SetDevice(previousDevice_);
    SetBakeProgressFactory({});
    SetSuperFileMgr(previousFiles_);
  }

  SuperFileMgr files;
  PreviewMgr previews;
  NullDevice device;

 private:
  SuperFileMgr* previousFiles_ = nullptr;
  Device* previousDevice_ = nullptr;
};

TEST_F(ScenePreviewBakeTest, TheScenePictureTakesTheBakeFirst) {
  for (bool lowEnd : {false, true}) {
    SCOPED_TRACE(lowEnd ? "software device" : "hardware device");
    device.SetLowEnd(lowEnd);
    view->SetActiveSlot(1, true);
    QStringList titles;
    SetBakeProgressFactory([&titles](const QString& title) -> std::unique_ptr<BakeProgress> {
      titles.append(title);
      return std::make_unique<CancellingProgress>();
    });
    app.logLines.clear();
    const Point3 sun(0, -1, 1), eye(100, 50, 100), target(0, 0, 0);
    previews.RenderSceneToFile("data\\deck_fence\\deck_style\\preview\\preview_cedar.bmp", sun,
                               eye, target);
    EXPECT_EQ(titles, lowEnd ? QStringList() : QStringList{"Building Lightmaps..."});
    // A cancelled bake ends the call no differently: the view looks from
    // the preview's camera and the design's setting is back.
    EXPECT_EQ(view->GetMode(), 2);
    EXPECT_EQ(view->GetSlot(2).eye, eye);
    EXPECT_TRUE(settings.renderTerrainDetail);
    EXPECT_TRUE(app.fatalErrors.isEmpty());
  }
}
