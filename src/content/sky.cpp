// The sky: the sky-box model and its face pictures for the six times of day,
// the environment cube maps and sky pictures, the settings dialog's
// time-of-day previews, the sun's glow, the moon and the panorama cube.
//
// Every picture of a time of day is drawn from one colour function of a
// direction (sky_paint.cpp), made from that time of day's own sun angle and
// light colours, so the faces of the sky box, its cube map, its sky picture
// and its preview all show the same sky with the sun in the same place.
//
// Directions follow the scene: y up, left-handed; the sun of a time of day
// stands at (cos a, sin a, 0) for its sun angle a (the light travels the
// other way), so it rises at +x and sets at -x.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <cmath>
#include <vector>

#include "content/contentgen.h"
#include "content/nameonlytextures.h"
#include "content/sky_paint.h"
#include "core/datastream.h"
#include "geometry/color.h"
#include "geometry/vertex.h"
#include "render/ddscube.h"
#include "render/devicetexture.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "render/renderstates.h"

namespace {

// The render kind of the sky-box effect.
constexpr int kSkyboxKind = 61;

// Sizes: the sky-box faces, the environment cube maps (every mip level),
// the sky picture (an upper-hemisphere panorama) and the dialog preview.
constexpr int kFaceSize = 512;
constexpr int kEnvCubeSize = 128;
constexpr int kSkyPictureWidth = 512, kSkyPictureHeight = 256;
constexpr int kPreviewWidth = 256, kPreviewHeight = 192;

// Half the side of the sky-box cube. At the sky box's scale (0.7 x the far
// distance) its corners stay inside the far plane (0.8 x 0.7 x sqrt 3 < 1),
// and its faces stay farther than the sun's glow (18000 inches away at the
// default far distance of 48000).
constexpr float kSkyboxHalfSide = 0.8f;
// The panorama cube is scaled by the design's size: a unit cube.
constexpr float kPanoramaHalfSide = 0.5f;

QByteArray ModelBytes(Model& model) {
  DynMemStream stream;
  if (!model.WriteTo(stream, nullptr, Model::kFileKeepParts)) return {};
  const std::vector<uint8_t>& bytes = stream.Content();
  return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
}

// One face of a cube seen from inside: a quad at the face's axis, whose
// picture's top-left corner (u, v = 0, 0) lies at axis - right - down. Its
// triangles turn their front to the centre, and so do its normals.
Part* FacePart(Model& model, const QString& name, const FaceBasis& basis, float halfSide,
               const RenderMaterial& material) {
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};  // (s, t)
  Vertex vertices[4];
  for (int i = 0; i < 4; ++i) {
    const float s = corners[i][0], t = corners[i][1];
    Vertex& v = vertices[i];
    v.x = halfSide * float(basis.axis.x + s * basis.right.x + t * basis.down.x);
    v.y = halfSide * float(basis.axis.y + s * basis.right.y + t * basis.down.y);
    v.z = halfSide * float(basis.axis.z + s * basis.right.z + t * basis.down.z);
    v.nx = -float(basis.axis.x);
    v.ny = -float(basis.axis.y);
    v.nz = -float(basis.axis.z);
    v.u = (s + 1) / 2;
    v.v = (t + 1) / 2;
  }
  // Top-left, top-right, bottom-right, then top-left, bottom-right,
  // bottom-left: clockwise as seen from the centre.
  const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  Part* part = new Part(name, &model);
  part->AddMesh(new Mesh(vertices, indices, 0, 4, 6, material, nullptr));
  return part;
}

// data/skybox/skybox.qvm: the five faces (no floor), each textured with the
// morning picture of its face; the sky box swaps "morning_" for the time
// of day.
QByteArray SkyboxModel() {
  NameOnlyRenderServices services;
  Model model(QStringLiteral("skybox"));
  model.MakeEmpty();
  Part* root = model.RootPart();
  root->SetName(QStringLiteral("skybox"));
  for (const SkyFace& face : SkyboxFaces()) {
    RenderMaterial material(Color4(1, 1, 1, 1),
                            QStringLiteral("data\\skybox\\morning_%1.jpg").arg(face.suffix),
                            kSkyboxKind, 0, false);
    root->AddChild(FacePart(model, QString::fromLatin1(face.suffix), face.basis,
                            kSkyboxHalfSide, material));
  }
  return ModelBytes(model);
}

// data/skybox/panorama_skybox.qvm: the six faces named after the pictures
// the panorama renders onto them, each laid out as the camera saw it. The
// panorama tool gives every face its picture; until then they are plain.
QByteArray PanoramaModel() {
  NameOnlyRenderServices services;
  Model model(QStringLiteral("panorama_skybox"));
  model.MakeEmpty();
  Part* root = model.RootPart();
  root->SetName(QStringLiteral("panorama_skybox"));
  for (const SkyFace& face : PanoramaFaces()) {
    RenderMaterial material(Color4(0.8f, 0.8f, 0.8f, 1), QString(), kSkyboxKind, 0, false);
    root->AddChild(FacePart(model, QString::fromLatin1(face.suffix), face.basis,
                            kPanoramaHalfSide, material));
  }
  return ModelBytes(model);
}

// A cube map of a sky with every mip level, each level drawn from the
// colour function rather than shrunk, so that small levels stay smooth.
QByteArray EnvironmentCube(const SkyPainter& sky, int side) {
  DeviceTexturePtr cube = DeviceTexture::Create(side, side, 0, kFormatX8R8G8B8, kPoolManaged, 0, 6);
  if (!cube) return {};
  for (int face = 0; face < 6; ++face) {
    for (int level = 0; level < cube->LevelCount(); ++level) {
      const QImage picture = sky.Face(CubeFaceBasis(face), cube->Width(level), true);
      if (!cube->SetLevelImage(picture, level, face)) return {};
    }
  }
  return WriteDdsCube(*cube);
}

}  // namespace

void GenerateSky(ContentWriter& out) {
  out.WriteFile(QStringLiteral("skybox/skybox.qvm"), SkyboxModel());
  out.WriteFile(QStringLiteral("skybox/panorama_skybox.qvm"), PanoramaModel());

  for (const SkyPreset& preset : SkyPresets()) {
    const SkyPainter sky(preset);
    const QString name = QString::fromLatin1(preset.name);
    const QString ext = QString::fromLatin1(preset.extension);
    for (const SkyFace& face : SkyboxFaces()) {
      out.WriteImage(QStringLiteral("skybox/%1_%2.%3").arg(name, QLatin1String(face.suffix), ext),
                     sky.Face(face.basis, kFaceSize, false));
    }
    out.WriteFile(QStringLiteral("envmap/%1_env.dds").arg(name),
                  EnvironmentCube(sky, kEnvCubeSize));
    out.WriteImage(QStringLiteral("envmap/%1_env.jpg").arg(name),
                   sky.Panorama(kSkyPictureWidth, kSkyPictureHeight));
    out.WriteImage(QStringLiteral("skybox/preview/preview_%1.bmp").arg(name),
                   sky.Preview(kPreviewWidth, kPreviewHeight));
  }
  // The reflection shared by every time of day: a plain daylight sky.
  out.WriteFile(QStringLiteral("envmap/cube_env.dds"),
                EnvironmentCube(SkyPainter(NeutralSkyPreset()), kEnvCubeSize));

  out.WriteImage(QStringLiteral("skybox/sun.bmp"), SunGlowPicture(128));
  out.WriteImage(QStringLiteral("skybox/moon.tga"), MoonPicture(64), true);
}
