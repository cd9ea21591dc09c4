// The sky: the sky-box model and its faces for every time of day, the
// environment cube maps and sky pictures, the previews, the sun's glow and
// the moon. Each file reads back through the reader the programs use, and
// the pictures agree with the model and the cube-map layout: seams meet,
// the sun glows where the time of day puts it.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "content/contentgen.h"
#include "core/datastream.h"
#include "geometry/vertex.h"
#include "render/ddscube.h"
#include "render/device.h"
#include "render/devicetexture.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "render/picturefile.h"
#include "render/renderstates.h"
#include "support/fakeapp.h"

namespace {

// Generates the sky once into a temporary folder and checks the models, face pictures, cube maps
// and sprites against each other. The central tool is a ray from the centre: UvAlong finds where
// it meets a mesh, Sample reads the picture there, and CubeSample does the same for a cube
// texture. The tests can thus ask what colour is seen in a direction and compare it with where the
// preset puts the sun. Files are shared through statics, while each test installs its own null
// device for the readers and puts the previous one back.
struct Preset {
  const char* name;
  const char* ext;
  // Height of the sun as an angle from the +x axis towards +y, so values above 90 put it on the -x
  // side. For the night preset it places the moon.
  double sunDegrees;
  bool night;
};
// Name and extension are parts of file names, as in skybox/evening_up.png. Evening is the only
// preset whose faces are PNG files.
const Preset kPresets[] = {{"sunrise", "jpg", 25, false}, {"morning", "jpg", 45, false},
                           {"noon", "jpg", 89, false},    {"afternoon", "jpg", 135, false},
                           {"sunset", "jpg", 155, false}, {"evening", "png", 135, true}};
// There is no downward face, so a ray that points well below the horizon meets nothing in this
// model.
const char* const kFaces[] = {"fr", "bk", "lf", "rt", "up"};

struct Vec {
  double x, y, z;
};

class SkyTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new QTemporaryDir;
    ContentWriter out(folder_->path());
    GenerateSky(out);
    failures_ = new QStringList(out.Failures());
  }
  static void TearDownTestSuite() {
    delete folder_;
    delete failures_;
  }
  void SetUp() override {
    // The device goes in before the assertion. If that fails, the test body is skipped but
    // TearDown still runs, and it needs previousDevice_ to be set.
    previousDevice_ = SetDevice(&device_);
    ASSERT_TRUE(failures_->isEmpty()) << failures_->join(u' ').toStdString();
  }
  // device_ dies with the fixture, so the global must stop pointing at it here.
  void TearDown() override { SetDevice(previousDevice_); }

  // Gives an empty array when the file can't be opened. Picture then returns a null image, so a
  // missing file shows up in the caller's null check.
  static QByteArray Bytes(const QString& relative) {
    QFile file(folder_->path() + u'/' + relative);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  static QImage Picture(const QString& relative) { return QImage::fromData(Bytes(relative)); }
  static std::unique_ptr<Model> ReadModel(const QString& relative) {
    // Held in a local that outlives the stream, so the data stays valid for the whole of ReadFile.
    const QByteArray bytes = Bytes(relative);
    MemStream in;
    auto model = std::make_unique<Model>(relative);
    if (!in.LoadBytes(bytes.constData(), static_cast<uint32_t>(bytes.size()), kOpenRead,
                      kTextBinary) ||
        !model->ReadFile(in, nullptr))
      return nullptr;
    return model;
  }

  FakeApp app;
  static QTemporaryDir* folder_;
  static QStringList* failures_;

 private:
  NullDevice device_;
  Device* previousDevice_ = nullptr;
};
QTemporaryDir* SkyTest::folder_ = nullptr;
QStringList* SkyTest::failures_ = nullptr;

std::vector<Vertex> VerticesOf(const Mesh& mesh) {
  return std::vector<Vertex>(mesh.Vertices()->Data(),
                             mesh.Vertices()->Data() + mesh.Vertices()->Count());
}
std::vector<uint16_t> IndicesOf(const Mesh& mesh) {
  return std::vector<uint16_t>(mesh.Indices()->Data(),
                               mesh.Indices()->Data() + mesh.Indices()->Count());
}

Vec Sub(const Vertex& a, const Vertex& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec Cross(const Vec& a, const Vec& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The texture coordinates where the ray from the centre along `d` meets the
// mesh, if it does.
std::optional<std::pair<double, double>> UvAlong(const Mesh& mesh, const Vec& d) {
  // For each triangle, intersects the ray with its plane and then tests whether the point lies
  // inside. The first triangle that passes wins. The mesh is expected around the origin, where the
  // ray starts.
  const std::vector<Vertex> v = VerticesOf(mesh);
  const std::vector<uint16_t> idx = IndicesOf(mesh);
  for (size_t i = 0; i + 2 < idx.size(); i += 3) {
    const Vertex &a = v[idx[i]], &b = v[idx[i + 1]], &c = v[idx[i + 2]];
    const Vec e1 = Sub(b, a), e2 = Sub(c, a);
    const Vec n = Cross(e1, e2);
    const double along = Dot(n, d);
    // Skips triangles whose plane runs parallel to the ray, and those without area, whose normal
    // is zero; either would divide by nearly nothing below.
    if (std::abs(along) < 1e-12) continue;
    const double t = Dot(n, {a.x, a.y, a.z}) / along;
    // The plane is met behind the centre, on the opposite side from the one asked about.
    if (t <= 0) continue;
    const Vec p = {d.x * t - a.x, d.y * t - a.y, d.z * t - a.z};
    // Barycentric weights of p in (e1, e2).
    const double d11 = Dot(e1, e1), d12 = Dot(e1, e2), d22 = Dot(e2, e2);
    const double p1 = Dot(p, e1), p2 = Dot(p, e2);
    // Equals the squared length of n, which can't be zero here because the check on `along` has
    // already dropped triangles without area.
    const double det = d11 * d22 - d12 * d12;
    const double wb = (d22 * p1 - d12 * p2) / det, wc = (d11 * p2 - d12 * p1) / det;
    const double eps = 1e-6;
    // The small tolerance lets a ray along a shared edge count as a hit on both sides. The seam
    // test depends on this, as it expects two faces for each edge direction.
    if (wb < -eps || wc < -eps || wb + wc > 1 + eps) continue;
    // Blends the corner coordinates by the weights. With wb = wc = 0.5 the point is midway between
    // b and c, and the result is the mean of their coordinates.
    return std::make_pair(a.u + wb * (b.u - a.u) + wc * (c.u - a.u),
                          a.v + wb * (b.v - a.v) + wc * (c.v - a.v));
  }
  return std::nullopt;
}

// Takes the nearest texel without filtering. In a picture 512 wide, u = 0.5 reads column 256; u =
// 1 would give 512 and is clamped to 511.
QRgb Sample(const QImage& picture, double u, double v) {
  const int x = std::clamp(static_cast<int>(u * picture.width()), 0, picture.width() - 1);
  const int y = std::clamp(static_cast<int>(v * picture.height()), 0, picture.height() - 1);
  return picture.pixel(x, y);
}

// The largest gap in any one colour channel; alpha is ignored. Colours (10, 20, 30) and (12, 50,
// 30) differ by 30.
int Difference(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                   std::abs(qBlue(a) - qBlue(b))});
}

// A unit vector in the plane z = 0. An angle of 25 gives about (0.91, 0.42, 0), and 135 gives
// about (-0.71, 0.71, 0).
Vec SunOf(double degrees) {
  const double a = degrees * 3.14159265358979 / 180;
  return {std::cos(a), std::sin(a), 0};
}

// The standard cube-map lookup: face index and texel of a direction.
QRgb CubeSample(const DeviceTexture& cube, const Vec& d) {
  const double ax = std::abs(d.x), ay = std::abs(d.y), az = std::abs(d.z);
  int face;
  double sc, tc, ma;
  // The axis with the largest magnitude picks the face, and a tie goes to x first, then y. The
  // direction needn't have unit length but must not be zero, since ma is a divisor.
  if (ax >= ay && ax >= az) {
    face = d.x > 0 ? 0 : 1;
    sc = d.x > 0 ? -d.z : d.z;
    tc = -d.y;
    ma = ax;
  } else if (ay >= az) {
    face = d.y > 0 ? 2 : 3;
    sc = d.x;
    tc = d.y > 0 ? d.z : -d.z;
    ma = ay;
  } else {
    face = d.z > 0 ? 4 : 5;
    sc = d.z > 0 ? d.x : -d.x;
    tc = -d.y;
    ma = az;
  }
  // Maps the face coordinates from -1..1 to 0..1. Direction (0, 1, 0.8) picks face 2 with sc = 0
  // and tc = 0.8, giving (0.5, 0.9), which is texel (64, 115) on a face of 128.
  return Sample(cube.LevelImage(0, face), (sc / ma + 1) / 2, (tc / ma + 1) / 2);
}

// ---- The sky-box model.

TEST_F(SkyTest, SkyboxModelHasFiveInwardFacesTexturedWithTheMorningPictures) {
  const std::unique_ptr<Model> model = ReadModel(QStringLiteral("skybox/skybox.qvm"));
  ASSERT_NE(model, nullptr);
  std::vector<Mesh*> meshes;
  model->CollectMeshes(meshes);
  ASSERT_EQ(meshes.size(), 5u);
  QStringList textures;
  for (const Mesh* mesh : meshes) {
    textures.append(mesh->Material().TextureName());
    // Every triangle shows its front to the centre (clockwise seen from it).
    const std::vector<Vertex> v = VerticesOf(*mesh);
    const std::vector<uint16_t> idx = IndicesOf(*mesh);
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
      const Vertex& a = v[idx[i]];
      const Vec n = Cross(Sub(v[idx[i + 1]], a), Sub(v[idx[i + 2]], a));
      // The normal is perpendicular to the triangle's plane, so any corner gives the same sign.
      // Positive means that it points back at the centre.
      EXPECT_GT(Dot(n, {-a.x, -a.y, -a.z}), 0);
    }
  }
  // Five meshes and five different names to find mean that each picture is used by exactly one
  // mesh.
  for (const char* face : kFaces)
    EXPECT_TRUE(textures.contains(QStringLiteral("data\\skybox\\morning_%1.jpg").arg(face),
                                  Qt::CaseInsensitive))
        << face << " in " << textures.join(u' ').toStdString();
  // Inside the far plane at the sky box's scale (0.7 x the far distance).
  const BoundingBox box = model->GetBounds(true);
  // The corner is the farthest point of the box. A cube reaching 0.8 each way has its corner at
  // 1.386, which scales to 0.97 and passes; one reaching 0.83 would come to 1.006 and be cut by
  // the far plane.
  EXPECT_LT(std::hypot(box.max.x, box.max.y, box.max.z) * 0.7, 1.0);
}

// ---- The faces of every time of day.

struct LoadedSky {
  // Parallel to `pictures`: entry i of one belongs to entry i of the other, so the two must grow
  // together.
  std::vector<const Mesh*> meshes;
  std::vector<QImage> pictures;
  // The colour seen along a direction through the model and its pictures.
  std::optional<QRgb> Along(const Vec& d) const {
    // On an edge shared by two faces the earlier mesh supplies the colour.
    for (size_t i = 0; i < meshes.size(); ++i)
      if (auto uv = UvAlong(*meshes[i], d)) return Sample(pictures[i], uv->first, uv->second);
    return std::nullopt;
  }
};

TEST_F(SkyTest, FacesOfEveryTimeOfDayMeetAtTheSeamsAndGlowWhereTheSunStands) {
  const std::unique_ptr<Model> model = ReadModel(QStringLiteral("skybox/skybox.qvm"));
  ASSERT_NE(model, nullptr);
  std::vector<Mesh*> meshes;
  model->CollectMeshes(meshes);
  for (const Preset& preset : kPresets) {
    SCOPED_TRACE(preset.name);
    LoadedSky sky;
    for (const Mesh* mesh : meshes) {
      // The picture the sky box swaps in for this time of day.
      QString file = mesh->Material().TextureName().section(u'\\', -1);
      // The model names the morning pictures, and mid(7) drops the seven letters of "morning".
      // From morning_fr.jpg this leaves "_fr", which becomes skybox/evening_fr.png for the evening
      // preset.
      file = QStringLiteral("skybox/%1%2.%3")
                 .arg(QLatin1String(preset.name), file.mid(7).section(u'.', 0, 0),
                      QLatin1String(preset.ext));
      const QImage picture = Picture(file);
      ASSERT_FALSE(picture.isNull()) << file.toStdString();
      EXPECT_EQ(picture.size(), QSize(512, 512));
      sky.meshes.push_back(mesh);
      sky.pictures.push_back(picture);
    }
    // Along the cube's edges (four upright, four at the top) both faces show
    // the same colour: pictures upright and unmirrored.
    for (double along = -0.9; along <= 0.9; along += 0.1) {
      // Two components of equal size put a direction on a cube edge. The steps end short of 1
      // because three faces meet at a corner and the count of two would fail.
      for (const Vec& edge : {Vec{1, along, 1}, Vec{1, along, -1}, Vec{-1, along, 1},
                              Vec{-1, along, -1}, Vec{along, 1, 1}, Vec{along, 1, -1},
                              Vec{1, 1, along}, Vec{-1, 1, along}}) {
        std::vector<QRgb> seen;
        // Collects the colour from every face that is hit; Along would stop at the first and leave
        // nothing to compare.
        for (size_t i = 0; i < sky.meshes.size(); ++i)
          if (auto uv = UvAlong(*sky.meshes[i], edge))
            seen.push_back(Sample(sky.pictures[i], uv->first, uv->second));
        ASSERT_EQ(seen.size(), 2u) << edge.x << "," << edge.y << "," << edge.z;
        EXPECT_LE(Difference(seen[0], seen[1]), 24)
            << edge.x << "," << edge.y << "," << edge.z << std::hex << " " << seen[0] << " "
            << seen[1];
      }
    }
    const Vec sun = SunOf(preset.sunDegrees);
    // At 45 and 135 degrees this direction falls on the edge between a side face and the top one.
    const std::optional<QRgb> atSun = sky.Along(sun);
    // High in the sky, well away from the sun.
    const std::optional<QRgb> overhead = sky.Along({0, 1, 0.8});
    // Both must hold a colour before they are dereferenced below. Even at noon, with the sun at 89
    // degrees, the overhead direction is about 39 degrees away from it.
    ASSERT_TRUE(atSun && overhead);
    if (preset.night) {
      // A dark sky; the moon's halo is lighter than the sky across from it.
      EXPECT_LT(qGray(*overhead), 60);
      EXPECT_GT(qGray(*atSun), qGray(*sky.Along({-sun.x, sun.y, 0})));
    } else {
      EXPECT_GT(qGray(*atSun), 235) << std::hex << *atSun;
      EXPECT_GT(qBlue(*overhead), qRed(*overhead));  // a blue sky above
      // Leaves out noon, where x is about 0.02 and neither side is the sunny one. Just above the
      // horizon, the sun's side must be more than 10 grey levels brighter.
      if (std::abs(sun.x) > 0.2) {
        // The sun's side of the sky is the bright one.
        const Vec across = {-sun.x, 0.05, 0}, below = {sun.x, 0.05, 0};
        EXPECT_GT(qGray(*sky.Along(below)), qGray(*sky.Along(across)) + 10);
      }
    }
  }
}

// ---- The environment maps.

TEST_F(SkyTest, EnvironmentCubesAreSkiesOverGroundInTheCubeLayout) {
  for (const Preset& preset : kPresets) {
    SCOPED_TRACE(preset.name);
    const DeviceTexturePtr cube = ReadDdsCube(
        Bytes(QStringLiteral("envmap/%1_env.dds").arg(QLatin1String(preset.name))), true,
        kPoolManaged);
    ASSERT_NE(cube, nullptr);
    EXPECT_TRUE(cube->IsCube());
    EXPECT_EQ(cube->Width(), 128);
    // A full chain halves 128 down to 1, which makes 8 levels.
    EXPECT_EQ(cube->LevelCount(), FullMipChainLength(128, 128));
    const Vec sun = SunOf(preset.sunDegrees);
    const QRgb up = CubeSample(*cube, {0, 1, 0.8});
    const QRgb down = CubeSample(*cube, {0, -1, 0});
    const QRgb atSun = CubeSample(*cube, sun);
    // The sun's direction mirrored to the other side of x at the same height, turned slightly off
    // the plane z = 0.
    const QRgb opposite = CubeSample(*cube, {-sun.x, sun.y, -0.3});
    EXPECT_GT(qBlue(up), qRed(up));  // sky-coloured overhead
    // Grey or greenish ground passes; blue may exceed green by 3 at most.
    EXPECT_LT(qBlue(down), qGreen(down) + 4);  // the ground below
    if (!preset.night) {
      EXPECT_GT(qGray(atSun), 235) << std::hex << atSun;
    }
    // Unlike the check above, this one also covers the night preset, so the moon's side has to
    // stand out as well.
    if (std::abs(sun.x) > 0.2) {
      EXPECT_GT(qGray(atSun), qGray(opposite) + 20);
    }

    // The sky picture: the upper hemisphere, the zenith at the top.
    const QImage picture =
        Picture(QStringLiteral("envmap/%1_env.jpg").arg(QLatin1String(preset.name)));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(512, 256));

    // The settings dialog's preview, free of the BMP colour key.
    const QImage preview = QImage::fromData(
        Bytes(QStringLiteral("skybox/preview/preview_%1.bmp").arg(QLatin1String(preset.name))),
        "BMP");
    ASSERT_FALSE(preview.isNull());
    EXPECT_EQ(preview.size(), QSize(256, 192));
    // The mask drops alpha, so only the colour is compared with magenta.
    for (int y = 0; y < preview.height(); ++y)
      for (int x = 0; x < preview.width(); ++x)
        ASSERT_NE(preview.pixel(x, y) & 0xFFFFFFu, 0xFF00FFu);
    // Sky above the lawn.
    const QRgb top = preview.pixel(preview.width() / 2, 2);
    const QRgb bottom = preview.pixel(preview.width() / 2, preview.height() - 3);
    EXPECT_GT(qBlue(top), qBlue(bottom));
  }
  const DeviceTexturePtr shared =
      ReadDdsCube(Bytes(QStringLiteral("envmap/cube_env.dds")), true, kPoolManaged);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->Width(), 128);
}

// ---- Sprites and the panorama cube.

TEST_F(SkyTest, SunGlowFadesToBlackAndTheMoonIsAnOpaqueDisc) {
  const QImage sun = QImage::fromData(Bytes(QStringLiteral("skybox/sun.bmp")), "BMP");
  ASSERT_FALSE(sun.isNull());
  EXPECT_EQ(sun.size(), QSize(128, 128));
  EXPECT_GT(qGray(sun.pixel(64, 64)), 240);
  // The glow must have faded to exact black by the border; a faint remainder would show the square
  // outline of the picture.
  for (const QPoint p : {QPoint(0, 0), QPoint(127, 0), QPoint(0, 64), QPoint(127, 127)})
    EXPECT_EQ(sun.pixel(p) & 0xFFFFFFu, 0u);

  QImage moon;
  ASSERT_TRUE(ReadTga(Bytes(QStringLiteral("skybox/moon.tga")), moon));
  EXPECT_EQ(moon.size(), QSize(64, 64));
  EXPECT_EQ(qAlpha(moon.pixel(32, 32)), 255);
  EXPECT_GT(qGray(moon.pixel(32, 32)), 120);
  EXPECT_EQ(qAlpha(moon.pixel(0, 0)), 0);
  // The middle of the right edge is clear, so the disc ends before it reaches the picture's
  // border.
  EXPECT_EQ(qAlpha(moon.pixel(63, 32)), 0);
}

TEST_F(SkyTest, PanoramaCubeFacesLieAsTheCameraRendersThem) {
  const std::unique_ptr<Model> model = ReadModel(QStringLiteral("skybox/panorama_skybox.qvm"));
  ASSERT_NE(model, nullptr);
  // The direction seen at the picture's centre, to its right and below.
  struct Case {
    const char* part;
    Vec axis, right, down;
  };
  // Each row gives the way the face looks, then the world directions that run right and down in
  // its picture. A mirrored or turned face fails on the last two.
  const std::vector<Case> cases = {
      {"zpos", {0, 0, 1}, {1, 0, 0}, {0, -1, 0}},  {"xpos", {1, 0, 0}, {0, 0, -1}, {0, -1, 0}},
      {"zneg", {0, 0, -1}, {-1, 0, 0}, {0, -1, 0}}, {"xneg", {-1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
      {"ypos", {0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   {"yneg", {0, -1, 0}, {-1, 0, 0}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    Part* part = model->FindPart(QString::fromLatin1(c.part));
    ASSERT_NE(part, nullptr);
    // Has to hold before the first mesh is taken below.
    ASSERT_EQ(part->Meshes().size(), 1u);
    const Mesh& mesh = *part->Meshes()[0];
    const auto centre = UvAlong(mesh, c.axis);
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->first, 0.5, 1e-4);
    EXPECT_NEAR(centre->second, 0.5, 1e-4);
    // Half a step sideways lies midway between the face's centre and its edge, so u goes from 0.5
    // to 0.75. For zpos the ray is (0.5, 0, 1); a mirrored picture would give 0.25.
    const Vec toRight = {c.axis.x + 0.5 * c.right.x, c.axis.y + 0.5 * c.right.y,
                         c.axis.z + 0.5 * c.right.z};
    const Vec toBottom = {c.axis.x + 0.5 * c.down.x, c.axis.y + 0.5 * c.down.y,
                          c.axis.z + 0.5 * c.down.z};
    const auto right = UvAlong(mesh, toRight), bottom = UvAlong(mesh, toBottom);
    ASSERT_TRUE(right && bottom);
    EXPECT_NEAR(right->first, 0.75, 1e-4);
    EXPECT_NEAR(right->second, 0.5, 1e-4);
    EXPECT_NEAR(bottom->first, 0.5, 1e-4);
    EXPECT_NEAR(bottom->second, 0.75, 1e-4);
  }
}

TEST_F(SkyTest, TwoRunsWriteTheSameBytes) {
  QTemporaryDir second;
  ContentWriter out(second.path());
  GenerateSky(out);
  ASSERT_TRUE(out.Failures().isEmpty());
  for (const QString& relative : out.Written()) {
    QFile file(second.path() + u'/' + relative);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << relative.toStdString();
    // Bytes reads the copy from the suite's folder, so a file that only the second run wrote
    // compares against an empty array.
    EXPECT_EQ(file.readAll(), Bytes(relative)) << relative.toStdString();
  }
  // At least 53 files: two models, eight for each of the six presets (five faces, the cube map,
  // the sky picture and the preview), then the shared cube, the sun and the moon.
  EXPECT_GE(out.Written().size(), 2 + 6 * 8 + 3);
}

}  // namespace
