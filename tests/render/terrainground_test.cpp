// The ground's textures (the detail picture beside the ground or a fading
// copy of it, the far detail, generated grounds without detail) and what the
// terrain drawer hands the device in each kind of frame, on the recording
// device: the ground pass's textures and colour under the detail and print
// settings, the frames that draw nothing, the masking pass, the mirrored
// camera's cull mode, the lightmaps of the ground and the ring, the plan
// sheet in prints, the second model pass, the edge effect's layer and the
// accent objects drawn onto the ground.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "geometry/drawsink.h"
#include "core/scene.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terraintexture.h"
#include "render/nulldevice.h"
#include "render/rendercontext.h"
#include "render/renderservices.h"
#include "render/renderstates.h"
#include "render/terrainground.h"
#include "render/terrainrender.h"
#include "render/texture.h"
#include "support/fakeapp.h"
#include "support/forgetpicture.h"
#include "terrain/terrainfield.h"

namespace {

uint32_t Texel(const DeviceTexture* texture, int level, int x, int y) {
  const uint8_t* row = texture->Bits(level) + static_cast<ptrdiff_t>(y) * texture->Pitch(level);
  return reinterpret_cast<const uint32_t*>(row)[x];
}

uint32_t Alpha(uint32_t texel) { return texel >> 24; }

// Ground pictures of this file's own (textures are shared by the whole
// process under their names): one with a detail picture beside it, one
// without.
constexpr const char* kLawn = "data\\test\\tground\\lawn.jpg";
constexpr const char* kLawnDetail = "data\\test\\tground\\detail\\lawn~d.jpg";
constexpr const char* kBare = "data\\test\\tground\\bare.png";
constexpr const char* kBareDetail = "data\\test\\tground\\detail\\bare~d.png";

bool SameName(const QString& a, const char* b) {
  return QString(a).replace(u'/', u'\\').compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The recording device, keeping the vertices of the last fan drawn (the
// horizon band) and the pass it was drawn in.
class FanDevice : public NullDevice {
 public:
  void BeginPass(int pass) override {
    NullDevice::BeginPass(pass);
    currentPass = pass;
  }
  void DrawFan16(const void* vertices, int count) override {
    NullDevice::DrawFan16(vertices, count);
    const auto* band = static_cast<const LineVertex*>(vertices);
    fan.assign(band, band + count);
    fanPass = currentPass;
    fanKind = GetRenderKind();
  }
  std::vector<LineVertex> fan;
  int currentPass = -1, fanPass = -1, fanKind = 0;
};

// A device whose software renderer is in the given still-frame phase.
class StillFrameDevice : public NullDevice {
 public:
  StillFrameDevice() : NullDevice(true) {}
  int GetStillFramePass() const override { return phase; }
  int phase = 0;
};

class TerrainGroundTest : public testing::Test {
 protected:
  void SetUp() override {
    // Two colours per picture, so that copies and levels can be told apart.
    WritePicture("data/test/tground/lawn.jpg", Halves(32, 0xFF30A030u, 0xFF60C040u), "JPG");
    WritePicture("data/test/tground/detail/lawn~d.jpg", Halves(16, 0xFF707070u, 0xFF909090u),
                 "JPG");
    WritePicture("data/test/tground/bare.png", Halves(16, 0xFF806040u, 0xFFA08060u), "PNG");
    WritePicture("data/terrain/detail/far_detail.jpg", Halves(16, 0xFF000000u, 0xFFFFFFFFu),
                 "JPG");
    WritePicture("data/default/default.jpg", Halves(8, 0xFF808080u, 0xFF808080u), "JPG");
    WritePicture("data/default/default_white.jpg", Halves(8, 0xFFFFFFFFu, 0xFFFFFFFFu), "JPG");
    previous_ = SetDevice(&device_);
    previousDrawer_ = SetTerrainDrawer(&render_);
    terrain_ = MakeTestTerrain(192, 192);
    terrain_->SetGroundTexture(QString::fromLatin1(kBare));
  }
  void TearDown() override {
    terrain_.reset();
    SetTerrainDrawer(previousDrawer_);
    SetTerrainDrawSettingsSource(nullptr);
    SetDevice(previous_);
  }

  static QImage Halves(int side, uint32_t left, uint32_t right) {
    QImage picture(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) picture.setPixel(x, y, x < side / 2 ? left : right);
    return picture;
  }
  void WritePicture(const QString& relative, const QImage& picture, const char* format) {
    const QString path = app_.programFolder + relative;
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(picture.save(path, format, 100)) << relative.toStdString();
    ForgetLoadedPicture(relative);
  }

  // Draws the terrain in the view mode and pass kind, recording every call.
  // A cull mode other than 0 is set once the context has set up the device.
  void Draw(int viewMode, int passKind = RenderContext::kPassView, bool mirrored = false,
            uint32_t cullMode = 0) {
    Device* device = GetDevice();
    device->Settings().cameraMode = viewMode;
    device->SetViewport(ScreenRect(0, 0, 96, 96));
    Matrix4 view, projection;
    if (viewMode == kViewModePlan) {
      MakeLookAtMatrix(view, Point3(96, 1000, 96), Point3(96, 0, 96), Point3(0, 0, 1));
      OrthoMatrixLH(projection, 384, 384, 1, 2000);
    } else {
      MakeLookAtMatrix(view, Point3(96, 50, -120), Point3(96, 0, 96), Point3(0, 1, 0));
      PerspectiveFovMatrixLH(projection, 1.0f, 1.0f, 1, 400000);
    }
    if (mirrored) {
      Matrix4 flip;
      flip(0, 0) = -1.0f;
      view = view * flip;
    }
    RenderContext context(view, projection, passKind);
    if (cullMode != 0) device->SetCullMode(cullMode);
    static_cast<NullDevice*>(device)->ClearCalls();
    render_.Draw(*terrain_, context);
  }

  std::vector<DeviceCall>& Calls() { return static_cast<NullDevice*>(GetDevice())->calls; }

  // The indexed draws of the kind: the tiles, or the ring (the one draw of
  // 8 vertices and 8 triangles).
  std::vector<const DeviceCall*> DrawsOfKind(int kind, bool ring = false) {
    std::vector<const DeviceCall*> out;
    for (const DeviceCall& call : Calls()) {
      if (call.name != "DrawIndexedList" || static_cast<int>(call.floats[0]) != kind) continue;
      if ((call.ints[2] == 8 && call.ints[3] == 8) == ring) out.push_back(&call);
    }
    return out;
  }
  size_t IndexedDraws() {
    size_t draws = 0;
    for (const DeviceCall& call : Calls()) draws += call.name == "DrawIndexedList";
    return draws;
  }

  // The last call of that name before the last indexed draw (the state the
  // tiles were drawn with); null when there is none.
  const DeviceCall* StateOfLastDraw(const std::string& name) {
    const DeviceCall* found = nullptr;
    for (const DeviceCall& call : Calls()) {
      if (call.name == name) found = &call;
      if (call.name == "DrawIndexedList") lastDrawState_[name] = found;
    }
    return lastDrawState_[name];
  }

  FakeApp app_;
  FanDevice device_;
  Device* previous_ = nullptr;
  TerrainRender render_;
  TerrainDrawer* previousDrawer_ = nullptr;
  std::unique_ptr<Terrain> terrain_;
  std::map<std::string, const DeviceCall*> lastDrawState_;
};

}  // namespace

TEST_F(TerrainGroundTest, TheDetailIsThePictureBesideTheGroundOrACopyThatFadesIn) {
  const struct {
    const char* ground;
    const char* detail;
    bool copy;
  } cases[] = {{kLawn, kLawnDetail, false}, {kBare, kBareDetail, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ground);
    TerrainGroundTextures textures;
    textures.Refresh(QString::fromLatin1(c.ground));
    ASSERT_NE(textures.Ground(), nullptr);
    ASSERT_NE(textures.Detail(), nullptr);
    EXPECT_EQ(textures.DetailIsCopy(), c.copy);
    EXPECT_TRUE(SameName(textures.Detail()->GetName(), c.detail))
        << textures.Detail()->GetName().toStdString();
    // The detail shows only in the distance: clear on its finest level,
    // opaque on its coarsest.
    DeviceTexture* detail = textures.Detail()->GetD3DTexture();
    ASSERT_EQ(detail->Format(), kFormatA8R8G8B8);
    const int levels = detail->LevelCount();
    ASSERT_GT(levels, 1);
    EXPECT_EQ(Alpha(Texel(detail, 0, 0, 0)), 0u);
    EXPECT_EQ(Alpha(Texel(detail, levels - 1, 0, 0)), 255u);
    if (c.copy) {
      // The ground's own texels, at the ground's size.
      DeviceTexture* ground = textures.Ground()->GetD3DTexture();
      ASSERT_EQ(detail->Width(0), ground->Width(0));
      ASSERT_EQ(detail->Height(0), ground->Height(0));
      for (const int x : {0, ground->Width(0) - 1})
        EXPECT_EQ(Texel(detail, 0, x, 3) & 0xFFFFFFu, Texel(ground, 0, x, 3) & 0xFFFFFFu) << x;
    }
    // The far detail, its contrast reduced once.
    ASSERT_NE(textures.FarDetail(), nullptr);
    EXPECT_TRUE(SameName(textures.FarDetail()->GetName(), kTerrainFarDetailTexture));
    EXPECT_NE(textures.FarDetail()->Flags() & Texture::kContrastFade, 0u);
    const uint32_t dark = Texel(textures.FarDetail()->GetD3DTexture(), 0, 0, 0);
    EXPECT_GT(dark & 0xFF, 64u);
    EXPECT_LT(dark & 0xFF, 128u);
  }
  EXPECT_TRUE(app_.fatalErrors.isEmpty());
}

TEST_F(TerrainGroundTest, GeneratedGroundsDrawWithTheDefaultTextureForBothDetails) {
  TextureKey gradient;
  gradient.kind = TextureKey::kGradient;
  gradient.gradientStart = 0xFF204020u;
  gradient.gradientEnd = 0xFF60A040u;
  for (const QString& ground : {FormatColorTextureKey(0xFF30A030u), FormatTextureKey(gradient)}) {
    SCOPED_TRACE(ground.toStdString());
    TerrainGroundTextures textures;
    textures.Refresh(ground);
    EXPECT_FALSE(textures.DetailIsCopy());
    EXPECT_EQ(textures.Detail(), TerrainDefaultTexture());
    EXPECT_EQ(textures.FarDetail(), TerrainDefaultTexture());
  }
}

TEST_F(TerrainGroundTest, TheSetIsMadeAgainOnlyWhenThePathChanges) {
  TerrainGroundTextures textures;
  textures.Refresh(QString::fromLatin1(kBare));
  Texture* copy = textures.Detail();
  textures.Refresh(QString::fromLatin1(kBare));
  EXPECT_EQ(textures.Detail(), copy);
  textures.Refresh(QString::fromLatin1(kLawn));
  EXPECT_FALSE(textures.DetailIsCopy());
  EXPECT_TRUE(SameName(textures.Ground()->GetName(), kLawn));
  // An empty path is the default ground.
  textures.Refresh(QString());
  EXPECT_TRUE(SameName(textures.Ground()->GetName(), Terrain::kDefaultGroundTexture));
}

// The ground pass under the detail and print settings: which texture goes
// into each slot and in which colour the tiles are drawn.
TEST_F(TerrainGroundTest, TheGroundPassFollowsTheDetailAndPrintSettings) {
  const QString ground = QString::fromLatin1(kBare);
  const QString detail = QString::fromLatin1(kBareDetail);
  const QString far = QString::fromLatin1(kTerrainFarDetailTexture);
  const QString grey = QString::fromLatin1(kDefaultTexture);
  const QString plain = QString::fromLatin1(kPlainWhiteTexture);
  constexpr uint32_t kBack = 0xFF204060u;
  const struct {
    const char* name;
    bool printing, printTerrain, renderDetail;
    QString bound[4];  // texture 1 is the lightmap's
    uint32_t colour;
  } cases[] = {
      {"on screen", false, false, true, {ground, {}, detail, far}, 0xFFFFFFFFu},
      {"detail off", false, true, false, {ground, {}, grey, grey}, 0xFFFFFFFFu},
      {"printed", true, true, true, {ground, {}, detail, far}, 0xFFFFFFFFu},
      {"printed without the terrain", true, false, true, {plain, {}, grey, grey}, kBack},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetTerrainDrawSettingsSource([&c](TerrainDrawSettings& settings) {
      settings.printTerrain = c.printTerrain;
      settings.renderDetail = c.renderDetail;
      settings.planBackColor = kBack;
    });
    device_.SetOffscreen(c.printing);
    Draw(kViewModePerspective);
    ASSERT_FALSE(DrawsOfKind(kTerrainEffect).empty());
    EXPECT_GT(render_.DrawnTiles(), 0);
    const char* names[4] = {"SetTexture0", "SetTexture1", "SetTexture2", "SetTexture3"};
    for (int slot : {0, 2, 3}) {
      const DeviceCall* set = StateOfLastDraw(names[slot]);
      ASSERT_NE(set, nullptr) << names[slot];
      EXPECT_TRUE(SameName(set->text, c.bound[slot].toLatin1().constData()))
          << names[slot] << ": " << set->text.toStdString();
    }
    const DeviceCall* colour = StateOfLastDraw("SetDiffuseColor");
    ASSERT_NE(colour, nullptr);
    EXPECT_FLOAT_EQ(colour->floats[0], ((c.colour >> 16) & 0xFF) / 255.0f);
    EXPECT_FLOAT_EQ(colour->floats[1], ((c.colour >> 8) & 0xFF) / 255.0f);
    EXPECT_FLOAT_EQ(colour->floats[2], (c.colour & 0xFF) / 255.0f);
    // Without a lightmap nothing reads texture 1.
    EXPECT_EQ(StateOfLastDraw("SetTexture1"), nullptr);
  }
  device_.SetOffscreen(false);
}

TEST_F(TerrainGroundTest, TheLightmapLightsTheGroundAndTheRingReadsItsOwnFirstTexel) {
  auto lightmap = std::make_unique<Texture>(FormatColorTextureKey(0xFFC0C0C0u));
  auto ringLightmap = std::make_unique<Texture>(FormatColorTextureKey(0xFFA0A0A0u));
  terrain_->SetLightmap(lightmap.get());
  terrain_->SetBorderLightmap(ringLightmap.get());
  terrain_->SetBorderColour(0xFF336699u);
  Draw(kViewModePerspective);
  // The horizon band in the ring's lit colour, fading out upwards.
  ASSERT_EQ(device_.fan.size(), 4u);
  EXPECT_EQ(device_.fanPass, kTerrainHorizonPass);
  EXPECT_EQ(device_.fanKind, kTerrainLightmapEffect);
  EXPECT_EQ(device_.fan[0].colour, 0xFF336699u);
  EXPECT_EQ(device_.fan[1].colour, 0x00336699u);
  // The ring first: its lightmap, every vertex on texel (0, 0).
  ASSERT_EQ(DrawsOfKind(kTerrainLightmapEffect, true).size(), 1u);
  ASSERT_FALSE(DrawsOfKind(kTerrainLightmapEffect).empty());
  const DeviceCall* ringTexture = nullptr;
  const DeviceCall* ringTransform = nullptr;
  const DeviceCall* tileTexture = nullptr;
  const DeviceCall* tileTransform = nullptr;
  bool ringDrawn = false;
  for (const DeviceCall& call : Calls()) {
    const DeviceCall** texture = ringDrawn ? &tileTexture : &ringTexture;
    const DeviceCall** transform = ringDrawn ? &tileTransform : &ringTransform;
    if (call.name == "SetTexture1") *texture = &call;
    if (call.name == "SetWorldToLMapUV") *transform = &call;
    if (call.name == "DrawIndexedList") ringDrawn = true;
  }
  ASSERT_NE(ringTexture, nullptr);
  ASSERT_NE(ringTransform, nullptr);
  EXPECT_EQ(ringTexture->buffer, ringLightmap.get());
  const Point3 far = TransformCoord(Point3(50000, 0, -70000), ringTransform->matrix);
  EXPECT_EQ(far.x, 0.0f);
  EXPECT_EQ(far.y, 0.0f);
  ASSERT_NE(tileTexture, nullptr);
  ASSERT_NE(tileTransform, nullptr);
  EXPECT_EQ(tileTexture->buffer, lightmap.get());
  const Point3 corner = TransformCoord(Point3(192, 0, 192), tileTransform->matrix);
  const Point3 expected = TransformCoord(Point3(192, 0, 192), terrain_->LightmapTransform());
  EXPECT_FLOAT_EQ(corner.x, expected.x);
  EXPECT_FLOAT_EQ(corner.y, expected.y);
  terrain_->SetLightmap(static_cast<Texture*>(nullptr));
  terrain_->SetBorderLightmap(static_cast<Texture*>(nullptr));
}

// Frames in which the ground keeps out, or draws only part of itself.
TEST_F(TerrainGroundTest, FramesThatDrawNoGroundOrOnlyItsDepth) {
  StillFrameDevice still;
  const struct {
    const char* name;
    std::function<void()> prepare;
    int passKind;
    bool anything;
    int tileKind;
  } cases[] = {
      {"software still frame, second phase", [&] { still.phase = 2; SetDevice(&still); },
       RenderContext::kPassView, false, 0},
      {"software still frame, first phase", [&] { still.phase = 1; SetDevice(&still); },
       RenderContext::kPassView, true, kTerrainEffect},
      {"refraction while a pool keeps the ground out",
       [&] { terrain_->SetRefractionDraw(0); }, RenderContext::kPassRefraction, false, 0},
      {"refraction otherwise", [] {}, RenderContext::kPassRefraction, true, kTerrainEffect},
      {"masking pass: depth only",
       [] { SetTerrainDrawSettingsSource([](TerrainDrawSettings& s) { s.maskingPass = true; }); },
       RenderContext::kPassView, true, kTerrainWriteDepthEffect},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    terrain_->SetRefractionDraw(1);
    SetTerrainDrawSettingsSource(nullptr);
    SetDevice(&device_);
    c.prepare();
    Draw(kViewModePerspective, c.passKind);
    const std::vector<DeviceCall>& calls = Calls();
    if (!c.anything) {
      EXPECT_TRUE(calls.empty()) << calls.front().name;
      EXPECT_EQ(render_.DrawnTiles(), 0);
      continue;
    }
    EXPECT_GT(render_.DrawnTiles(), 0);
    // Every indexed draw is a tile of that kind but the ring's, which the
    // masking pass leaves out.
    const size_t tiles = DrawsOfKind(c.tileKind).size();
    const bool masking = c.tileKind == kTerrainWriteDepthEffect;
    EXPECT_EQ(IndexedDraws(), tiles + (masking ? 0 : 1));
    EXPECT_EQ(static_cast<int>(tiles), render_.DrawnTiles());
  }
  SetDevice(&device_);
}

TEST_F(TerrainGroundTest, AMirroredCameraCullsTheOtherSideAndGivesTheModeBack) {
  const struct {
    const char* name;
    bool mirrored;
    uint32_t before;
    uint32_t whileDrawn;
  } cases[] = {
      {"mirrored", true, kCullCounterClockwise, kCullClockwise},
      {"mirrored, other side already culled", true, kCullClockwise, kCullClockwise},
      {"mirrored, nothing culled", true, kCullNone, kCullClockwise},
      {"not mirrored", false, kCullCounterClockwise, kCullCounterClockwise},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Draw(kViewModePerspective, RenderContext::kPassReflection, c.mirrored, c.before);
    const std::vector<const DeviceCall*> tiles = DrawsOfKind(kTerrainEffect);
    ASSERT_FALSE(tiles.empty());
    for (const DeviceCall* tile : tiles)
      EXPECT_EQ(static_cast<uint32_t>(tile->floats[1]), c.whileDrawn);
    EXPECT_EQ(device_.GetCullMode(), c.before);
    // A reflection draws every tile at its coarsest level.
    for (const Terrain::Tile& tile : terrain_->Tiles())
      if (tile.drawLevel != 255) EXPECT_EQ(tile.drawLevel, tile.minLevel);
  }
}

TEST_F(TerrainGroundTest, ThePlanDrawsTheSheetOnlyInTheBackgroundColourWhenPrinted) {
  constexpr uint32_t kBack = 0xFF102030u;
  SetTerrainDrawSettingsSource([](TerrainDrawSettings& s) { s.planBackColor = kBack; });
  for (const bool printing : {false, true}) {
    SCOPED_TRACE(printing ? "printed" : "on screen");
    device_.SetOffscreen(printing);
    Draw(kViewModePlan);
    EXPECT_EQ(render_.DrawnTiles(), 0);
    EXPECT_EQ(DrawsOfKind(kTerrainPlanBorderEffect, true).size(), 1u);
    EXPECT_EQ(IndexedDraws(), 1u);
    const DeviceCall* colour = StateOfLastDraw("SetDiffuseColor");
    ASSERT_NE(colour, nullptr);
    const uint32_t expected = printing ? kBack : kTerrainPlanFillColour;
    EXPECT_FLOAT_EQ(colour->floats[2], (expected & 0xFF) / 255.0f);
    EXPECT_FLOAT_EQ(colour->floats[3], (expected >> 24) / 255.0f);
    // White again for whatever draws next.
    EXPECT_EQ(device_.GetDiffuseColor().r, 1.0f);
  }
  device_.SetOffscreen(false);
}

TEST_F(TerrainGroundTest, TheSecondModelPassMarksTheTilesWithTheDepthEffect) {
  Matrix4 view, projection;
  MakeLookAtMatrix(view, Point3(96, 50, -120), Point3(96, 0, 96), Point3(0, 1, 0));
  PerspectiveFovMatrixLH(projection, 1.0f, 1.0f, 1, 400000);
  device_.Settings().cameraMode = kViewModePerspective;
  {
    RenderContext context(view, projection);
    device_.ClearCalls();
    terrain_->DrawExtra(context);
  }
  const std::vector<const DeviceCall*> tiles = DrawsOfKind(kTerrainDepthStencilEffect);
  ASSERT_FALSE(tiles.empty());
  EXPECT_EQ(static_cast<int>(tiles.size()), render_.DrawnTiles());
  const DeviceCall* stencil = StateOfLastDraw("SetStencil");
  ASSERT_NE(stencil, nullptr);
  EXPECT_EQ(stencil->ints[0], 1);
  EXPECT_EQ(stencil->ints[3], kTerrainStencilMark);
  // The software renderer has no such pass.
  NullDevice software(true);
  SetDevice(&software);
  software.Settings().cameraMode = kViewModePerspective;
  {
    RenderContext context(view, projection);
    software.ClearCalls();
    terrain_->DrawExtra(context);
  }
  EXPECT_EQ(IndexedDraws(), 0u);
  SetDevice(&device_);
}

TEST_F(TerrainGroundTest, TheEdgeLayerDrawsTheFramesTilesUnmarkedWithTheEdgeEffect) {
  Draw(kViewModePerspective);
  const int drawn = render_.DrawnTiles();
  ASSERT_GT(drawn, 0);
  for (const bool tiles : {true, false}) {
    SCOPED_TRACE(tiles ? "with the tiles" : "without");
    device_.ClearCalls();
    render_.DrawForEdgeEffect(*terrain_, 1, tiles);
    EXPECT_EQ(DrawsOfKind(kTerrainEdgeEffect).size(), tiles ? static_cast<size_t>(drawn) : 0u);
    EXPECT_EQ(IndexedDraws(), DrawsOfKind(kTerrainEdgeEffect).size());
    EXPECT_EQ(StateOfLastDraw("SetStencil"), nullptr);
  }
}

namespace {

// An accent object that notes, when it is drawn onto the ground, its name
// and the stencil test in force.
class DrawnAccent : public Object {
 public:
  static constexpr int kClassId = kClassAccentShape;
  DrawnAccent(int id, uint32_t serial) : Object(id, serial) {}
  int GetClassId() const override { return kClassAccentShape; }
  uint32_t GetRenderPriority() const override { return priority; }
  BoundingBox GetBounds() const override { return BoundingBox(); }
  Matrix4 GetMatrix() const override { return Matrix4(); }
  void SetMatrix(const Matrix4&) override {}
  void DrawOnTerrain(RenderContext&, bool) override {
    std::string stencil = "no stencil";
    for (const DeviceCall& call : static_cast<NullDevice*>(GetDevice())->calls) {
      if (call.name != "SetStencil") continue;
      stencil = call.ints[0] == 1 && call.ints[1] == kCmpEqual && call.ints[2] == kStencilKeep &&
                        call.ints[3] == kTerrainStencilMark
                    ? "on the ground"
                    : "elsewhere";
    }
    (*log) += name + " " + stencil + "; ";
  }
  uint32_t priority = 0;
  std::string name;
  std::string* log = nullptr;
};

}  // namespace

TEST_F(TerrainGroundTest, AccentObjectsDrawOnTheGroundOnlyInPriorityOrder) {
  CreatorRegistry registry;
  ClassCreator<DrawnAccent> creator;
  registry.Register(&creator);
  ControlTable table(registry);
  ControlTable* previous = ControlTable::SetCurrent(&table);
  std::string log;
  const auto make = [&](const char* name, uint32_t priority) {
    auto* accent = static_cast<DrawnAccent*>(table.CreateControl(kClassAccentShape));
    accent->name = name;
    accent->priority = priority;
    accent->log = &log;
    terrain_->AddAccentObject(accent);
    return accent;
  };
  make("high", 30);
  DrawnAccent* hidden = make("hidden", 20);
  make("low", 10);
  DrawnAccent* refiled = make("refiled", 15);
  hidden->SetFlags(kObjectHidden, true);
  // The scene files one again: it leaves the list until it adds itself.
  terrain_->OnNotify(nullptr, MakeNotifyCode(Scene::kClassId, Scene::kEventGroundObjectChanged),
                     refiled, 4);
  for (const bool masking : {false, true}) {
    SCOPED_TRACE(masking ? "masking pass" : "ground pass");
    SetTerrainDrawSettingsSource([masking](TerrainDrawSettings& s) { s.maskingPass = masking; });
    log.clear();
    Draw(kViewModePerspective);
    EXPECT_EQ(log, "low on the ground; high on the ground; ");
    // The stencil test and the grey colouring are left as they were found.
    const DeviceCall* stencil = nullptr;
    for (const DeviceCall& call : Calls())
      if (call.name == "SetStencil") stencil = &call;
    ASSERT_NE(stencil, nullptr);
    EXPECT_EQ(stencil->ints[0], 0);
    EXPECT_FALSE(device_.GetGreyFlag());
  }
  terrain_->AddAccentObject(refiled);
  log.clear();
  Draw(kViewModePerspective);
  EXPECT_EQ(log, "low on the ground; refiled on the ground; high on the ground; ");
  terrain_.reset();
  ControlTable::SetCurrent(previous);
}
