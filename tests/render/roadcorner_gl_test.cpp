// A road corner drawn through the hardware device and compared with its
// golden picture: an L-shaped road laid as the add tool lays it (the band
// outline around a centre line with a right-angle turn) on flat ground,
// its surface painted on the terrain, a sidewalk with a rounded curb along
// each side cut into slabs by joints, and a curb ramp on the outer sidewalk
// just before the corner, where the walk and the curb come down to the road.
// Seen from straight above, the joints of a sidewalk show as one line each.
//
// The pieces the sidewalks are stretched from and every texture are the
// test's own, so that the picture does not change with generated content.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/filemgr.h"
#include "geometry/drawsink.h"
#include "geometry/matrix4.h"
#include "geometry/polyline.h"
#include "objects/paving/curbramp.h"
#include "objects/paving/road.h"
#include "objects/paving/sidewalk.h"
#include "objects/paving/sidewalkmesh.h"
#include "objects/terrain/terrain.h"
#include "render/bodies/bodymakers.h"
#include "render/bodies/sidewalk_maker.h"
#include "render/gldevice.h"
#include "render/materialservices.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendercontext.h"
#include "render/terrainrender.h"
#include "support/glfixture.h"
#include "support/goldenimage.h"
#include "terrain/terrainscene.h"

namespace {

constexpr char kGolden[] = "road_corner";
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr float kLot = 1080.0f;

// Names of the test's own, apart from the program's: textures of the
// program's names may already be cached from tests without a device.
constexpr const char* kGroundTexture = "data\\test\\roadcorner_ground.png";
constexpr const char* kAsphaltTexture = "data\\road\\golden\\golden_asphalt.png";
constexpr const char* kWalkTexture = "data\\road\\golden\\golden_walk.png";
constexpr const char* kCurbTexture = "data\\road\\golden\\golden_curb.png";

QByteArray Png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// A 16-pixel picture of one colour with a sparse fleck of another, so that
// the picture also shows how the texture lies.
QByteArray Flecked(const QColor& base, const QColor& fleck) {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(base);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if ((x * 7 + y * 11) % 13 == 0) image.setPixelColor(x, y, fleck);
  return Png(image);
}

// A joint decal: a dark line down the middle of a clear picture.
QByteArray JointDecal(int half, int alpha) {
  QImage image(16, 16, QImage::Format_ARGB32);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool line = std::abs(2 * x - 15) <= 2 * half;
      image.setPixel(x, y, line ? qRgba(40, 38, 36, alpha) : qRgba(0, 0, 0, 0));
    }
  return Png(image);
}

void WriteSuiteFiles() {
  const auto write = [](const char* path, const QByteArray& bytes) {
    GlDeviceFixture::WriteProgramFile(QString::fromLatin1(path).replace(u'\\', u'/'), bytes);
  };
  write(kGroundTexture, Flecked(QColor(92, 128, 62), QColor(70, 102, 46)));
  write(kAsphaltTexture, Flecked(QColor(64, 64, 68), QColor(104, 104, 108)));
  write(kWalkTexture, Flecked(QColor(200, 196, 186), QColor(176, 172, 164)));
  write(kCurbTexture, Flecked(QColor(168, 172, 182), QColor(146, 150, 160)));
  // The joints the sidewalk finds beside its materials' textures.
  write("data\\road\\golden\\joint\\golden_walk Joint.png", JointDecal(2, 230));
  write("data\\road\\golden\\joint\\golden_walk False Joint.png", JointDecal(1, 150));
  write("data\\road\\golden\\joint\\golden_curb Joint.png", JointDecal(2, 230));
}

// ---- The piece library: cross-sections along +x, height up y, width
// along z with the road side at z = 0, every point sharp (one vertex per
// face).

struct ProfilePoint {
  float z;
  float y;
};
using Profile = std::vector<ProfilePoint>;

std::vector<Vertex> PieceVertices(const std::vector<std::pair<float, Profile>>& slices) {
  std::vector<Vertex> vertices;
  for (const auto& [x, profile] : slices) {
    // The normals from the first slice's faces, so that every slice has
    // them alike.
    const Profile& first = slices.front().second;
    for (size_t k = 0; k + 1 < profile.size(); ++k) {
      const float dz = first[k + 1].z - first[k].z;
      const float dy = first[k + 1].y - first[k].y;
      const float length = std::max(std::sqrt(dz * dz + dy * dy), 1e-6f);
      for (const ProfilePoint& p : {profile[k], profile[k + 1]})
        vertices.push_back({x, p.y, p.z, 0, dz / length, -dy / length, x / 36.0f, p.z / 36.0f});
    }
  }
  return vertices;
}

// A piece 120 long: full height at both ends and, for a ramp, cut down to
// the ramp's profile from 30 % to 70 % of its length.
std::vector<Vertex> Piece(const Profile& full, const Profile& ramp, bool cut) {
  if (!cut) return PieceVertices({{0.0f, full}, {120.0f, full}});
  return PieceVertices({{0.0f, full}, {36.0f, ramp}, {84.0f, ramp}, {120.0f, full}});
}

// Cut down to a half-inch lip, keeping a trace of the shape.
Profile Lowered(const Profile& full) {
  Profile low = full;
  for (ProfilePoint& p : low)
    if (p.y > 0.5f) p.y = 0.5f + (p.y - 0.5f) * 0.02f;
  return low;
}

void FillPieces() {
  SidewalkPieceLibrary& library = SharedSidewalkPieces();
  library.Clear();
  // The walk: 60 wide and 6 high; its ramp slopes across from the lip at
  // the curb to full height at the back.
  const Profile walk = {{0, 0}, {0, 6}, {60, 6}, {60, 0}};
  const Profile walkRamp = {{0, 0}, {0, 0.5f}, {60, 6}, {60, 0}};
  // A rounded curb 12 wide: a low face, a sloped nose and a flat top.
  const Profile curb = {{0, 0}, {0, 2}, {1, 4.5f}, {4, 6}, {12, 6}, {12, 0}};
  const Profile curbRamp = Lowered(curb);
  for (int type = 0; type < kSidewalkCurbTypes; ++type)
    for (int kind = 0; kind < kSidewalkPieceKinds; ++kind) {
      const bool cut = kind != kSidewalkStraight;
      ASSERT_TRUE(MakeSidewalkTiling(Piece(walk, walkRamp, cut),
                                     library.EditRecord(type, kind, kSidewalkWalkBand)));
      if (type > 0)
        ASSERT_TRUE(MakeSidewalkTiling(Piece(curb, curbRamp, cut),
                                       library.EditRecord(type, kind, kSidewalkCurbBand)));
    }
  library.SetLoaded(true);
}

// ---- The scene.

// The road's centre line: east 540 along z = 360, then north 600, on a lot
// of 1080 x 1080.
const std::vector<Point3> kCentre = {{120, 0, 360}, {660, 0, 360}, {660, 0, 960}};

class RoadCornerGlTest : public GlDeviceFixture {
 protected:
  RoadCornerGlTest() : scene_(kLot, kLot) {}
  static void SetUpTestSuite() { MakeDevice(&WriteSuiteFiles, kWidth, kHeight); }
  static void TearDownTestSuite() { DropDevice(); }

  void SetUp() override {
    GlDeviceFixture::SetUp();
    if (IsSkipped()) return;
    Device().Settings() = DeviceSettings();
    previousTable_ = ControlTable::SetCurrent(&table_);
    // The sidewalks look for their joint textures beside their materials'
    // textures through the file manager.
    files_ = std::make_unique<SuperFileMgr>();
    previousFiles_ = SetSuperFileMgr(files_.get());
    registry_.Register(GetCreatorRoad());
    registry_.Register(GetCreatorSidewalk());
    registry_.Register(GetCreatorCurbRamp());
    InstallMaterialServices();
    previousMaker_ = SetMaker<SidewalkBodyMaker>(nullptr);
    RegisterBodyMaker<SidewalkBodyMaker>();
    previousDrawer_ = SetTerrainDrawer(&render_);
    FillPieces();
    scene_.terrain.SetGroundTexture(QString::fromLatin1(kGroundTexture));
    picture_.MakeEmpty();
  }
  void TearDown() override {
    if (IsSkipped()) return;
    picture_.SetRootPart(new Part(QString(), &picture_));
    render_.Release(scene_.terrain);
    SetTerrainDrawer(previousDrawer_);
    table_.DestroyAll();
    SharedSidewalkPieces().Clear();
    UnregisterBodyMaker<SidewalkBodyMaker>();
    SetMaker<SidewalkBodyMaker>(previousMaker_);
    UninstallMaterialServices();
    SetSuperFileMgr(previousFiles_);
    files_.reset();
    ControlTable::SetCurrent(previousTable_);
  }

  // The road as the add tool makes it from the centre line (the band
  // outline of the options' road width), with the test's textures, and a
  // ramp of the default width on the outer sidewalk of the first leg, its
  // end 48 short of the road's outer corner.
  Road& BuildScene() {
    const float width = Road::ClassPropList().GetFloat(Road::kPropRoadWidth, 0.0f);
    std::vector<Point3> outline;
    std::vector<float> values;
    SimplifyPolylineWithValues(kCentre, std::vector<float>(kCentre.size(), 0.0f), outline, values,
                               std::vector<float>(kCentre.size(), width));
    auto& road = *static_cast<Road*>(table_.CreateControl(kClassRoad));
    scene_.objects.push_back(&road);
    road.InitFromPoints(outline, std::vector<int32_t>(outline.size(), kPointLine));
    road.SetProp(Road::kPropMaterial, QString::fromLatin1(kAsphaltTexture));
    road.SetProp(Road::kPropSidewalkMaterial, QString::fromLatin1(kWalkTexture));
    road.SetProp(Road::kPropCurbMaterial, QString::fromLatin1(kCurbTexture));
    road.AddToIndex();
    road.Update();

    auto& ramp = *static_cast<CurbRamp*>(table_.CreateControl(kClassCurbRamp));
    ramp.InitDefaults();
    const float outerEdge = kCentre[1].x + width / 2;
    const float along = outerEdge - 48.0f - ramp.GetWidth() / 2;
    const std::vector<Object*> only{&road};
    ramp.AttachTo(Point3(along, 0, kCentre[0].z - width / 2 - 20.0f), 0, 120.0f, &only);
    scene_.objects.push_back(&ramp);
    road.Update();
    return road;
  }

  // Copies of every sidewalk's meshes, placed, in one picture.
  void CollectSidewalks(const Road& road) {
    auto* root = new Part(QString(), &picture_);
    for (Sidewalk* sidewalk : road.GetSidewalks()) {
      Model* model = sidewalk->GetModel();
      ASSERT_NE(model, nullptr);
      std::vector<Part*> pending{model->RootPart()};
      while (!pending.empty()) {
        Part* part = pending.back();
        pending.pop_back();
        for (Part* child : part->Children()) pending.push_back(child);
        Matrix4 world;
        if (part->Meshes().empty() || !model->GetPartWorldMatrix(part, world)) continue;
        auto* copy = new Part(part->Name(), &picture_);
        copy->SetMatrix(world);
        for (const Mesh* mesh : part->Meshes()) copy->AddMesh(mesh->Clone().release());
        root->AddChild(copy);
      }
    }
    picture_.SetRootPart(root);
  }

  // The terrain with its painted road, then the sidewalks, seen from the
  // eye; each probe's world point is projected to the picture on the way.
  struct Probe {
    Point3 world;
    Point2 screen;
  };
  QImage Draw(const Point3& eye, const Point3& target, int width, int height,
              std::vector<Probe>* probes = nullptr) {
    HwDevice& device = Device();
    device.Settings().cameraMode = kViewModePerspective;
    OffscreenRequest request;
    request.width = width;
    request.height = height;
    request.aspect = static_cast<float>(width) / static_cast<float>(height);
    request.clearColour = 0xFFDCDEE5u;
    MakeLookAtMatrix(request.view, eye, target, Point3(0, 1, 0));
    PerspectiveFovMatrixLH(request.projection, 0.8f, request.aspect, 10, 10000);
    Point3 sun(0.45f, -0.8f, 0.4f);
    sun.Normalize();
    request.draw = [&](RenderContext& context) {
      device.SetLightAmbient(0.4f, 0.4f, 0.4f);
      device.SetLightDiffuse(0.7f, 0.7f, 0.7f);
      device.SetTerrainLightDir(sun);
      device.SetLightDir(sun);
      render_.Draw(scene_.terrain, context);
      picture_.Draw(context);
      if (probes)
        for (Probe& probe : *probes) probe.screen = context.Project(probe.world);
    };
    return device.RenderOffscreen(request, nullptr);
  }

  CreatorRegistry registry_;
  ControlTable table_{registry_};
  TerrainScene scene_;
  TerrainRender render_;
  Model picture_{QStringLiteral("RoadCorner")};

 private:
  ControlTable* previousTable_ = nullptr;
  std::unique_ptr<SuperFileMgr> files_;
  SuperFileMgr* previousFiles_ = nullptr;
  SidewalkBodyMaker* previousMaker_ = nullptr;
  TerrainDrawer* previousDrawer_ = nullptr;
};

TEST_F(RoadCornerGlTest, TheRoadCornerWithItsSidewalksAndARampLooksAsItsGoldenPicture) {
  Road& road = BuildScene();
  ASSERT_EQ(road.GetSidewalks().size(), 2u);
  ASSERT_EQ(road.GetRampClones().size(), 1u);
  CollectSidewalks(road);
  // From above the outside of the turn.
  const QImage picture = Draw(Point3(940, 190, 10), Point3(690, 0, 290), kWidth, kHeight);
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(NewGlErrors(), 0u);
  EXPECT_TRUE(MatchesGoldenImage(picture, QString::fromLatin1(kGolden)));
}

// Seen from straight above, the walk of the outer sidewalk's first leg is
// dark at each of its joints and plain between them: a joint decal draws
// one line where its joint is and nothing over the rest of the slab.
TEST_F(RoadCornerGlTest, AJointDecalDrawsOneLineAtItsJointOnly) {
  Road& road = BuildScene();
  ASSERT_EQ(road.GetSidewalks().size(), 2u);
  CollectSidewalks(road);
  const float width = Road::ClassPropList().GetFloat(Road::kPropRoadWidth, 0.0f);
  // The middle of the walk beyond the curb along the first leg, which
  // runs along x; away from its end and from the ramp.
  const float walkZ = kCentre[0].z - width / 2 - road.GetCurbWidth() - road.GetSidewalkWidth() / 2;
  const float from = kCentre[0].x + 30.0f;
  const float to = kCentre[1].x - 60.0f;
  // The joints across the walk of that leg (and of the corner).
  std::vector<float> joints;
  for (const Sidewalk* sidewalk : road.GetSidewalks())
    for (const SidewalkJoint& joint : sidewalk->GetJoints()) {
      const float x = (joint.startX + joint.endX) / 2;
      const float z = (joint.startZ + joint.endZ) / 2;
      if (std::fabs(z - walkZ) < road.GetSidewalkWidth()) joints.push_back(x);
    }
  ASSERT_GE(joints.size(), 4u) << "expansion and false joints along the leg";
  std::vector<Probe> probes;
  for (float x = from; x <= to; x += 0.5f)
    probes.push_back({Point3(x, road.GetSidewalkHeight(), walkZ), Point2()});
  const float middle = (from + to) / 2;
  const QImage picture = Draw(Point3(middle, 520, walkZ - 1), Point3(middle, 0, walkZ), 640, 480,
                              &probes);
  ASSERT_FALSE(picture.isNull());
  for (const Probe& probe : probes)
    ASSERT_TRUE(picture.rect().contains(static_cast<int>(probe.screen.x),
                                        static_cast<int>(probe.screen.y)));
  const auto dark = [&](const Probe& probe) {
    const QRgb pixel = picture.pixel(static_cast<int>(probe.screen.x),
                                     static_cast<int>(probe.screen.y));
    return qGray(pixel) < 110;
  };
  const auto nearestJoint = [&](float x) {
    float best = 1e9f;
    for (float joint : joints) best = std::min(best, std::fabs(joint - x));
    return best;
  };
  std::string wrong;
  for (float joint : joints) {
    if (joint < from || joint > to) continue;
    bool seen = false;
    for (const Probe& probe : probes)
      if (std::fabs(probe.world.x - joint) <= 2.0f && dark(probe)) seen = true;
    if (!seen) wrong += "no line at the joint at x " + std::to_string(joint) + "\n";
  }
  int darkBetween = 0;
  for (const Probe& probe : probes)
    if (nearestJoint(probe.world.x) > 6.0f && dark(probe)) ++darkBetween;
  EXPECT_TRUE(wrong.empty()) << wrong;
  EXPECT_EQ(darkBetween, 0) << "dark points on the slabs, away from every joint";
  EXPECT_EQ(NewGlErrors(), 0u);
}

}  // namespace
