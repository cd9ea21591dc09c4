// Every render kind that names an effect file, held to account in one table:
//
// 1. The file is in data/shader/, the hardware device compiled it (no
//    fall-back to the default effect), its technique is valid and has
//    passes, and the programs of its passes read only what the kind's vertex
//    format supplies (a fall-back built for another vertex layout reads
//    attributes the format does not have), with a four-float position where
//    the format's positions are pre-transformed screen positions.
// 2. A small reference scene per kind, built from the kind's vertex format
//    (mesh vertices, colour and second texture-coordinate streams, terrain
//    vertices with packed normals, coloured vertices, screen quads, line
//    lists): two quads on a floor seen in perspective (or two screen quads),
//    the left one with an opaque 8 x 8 texture, the right one with the same
//    texture with four alpha levels (255, 160, 96, 4), a diffuse colour below
//    one and per-vertex colours with alpha, over a coloured background. Each
//    kind is one 64 x 48 cell; the cells of a group of kinds form one atlas.
//    - The software device's atlas matches its golden picture under
//      tests/data/golden/ pixel for pixel (the software device is exact).
//      Regenerate all of them with
//        HORTANE_UPDATE_GOLDEN=1 build/tests/render_tests --gtest_filter='RenderKindsGl*'
//    - The OpenGL device draws the same cell (textures read point-sampled,
//      highlight strength "PhongSpecular" 0, so that per-pixel and
//      per-vertex light agree on the flat quads), compared with the
//      software one by the rule of the kind's table row:
//      match:  the two lie within the tolerance below;
//      white:  the software device takes the texel as it is (unlit; the
//              vertex and diffuse colours give only the blend's alpha),
//              where the OpenGL effect also lights it or multiplies by
//              them: the vertex colours are white in red, green and blue
//              (their alphas stay), the diffuse colour opaque white and the
//              light all ambient (1, 1, 1), so that lighting changes
//              nothing, then match;
//      plain:  the software device multiplies the vertex colours by the
//              diffuse colour, the OpenGL effect takes them as they are:
//              the diffuse colour is opaque white, then match;
//      env:    the environment (cube and 2-D) is black, so a reflection adds
//              nothing, then match;
//      bump:   the bump slots (tex1 to tex4) hold a flat normal map (every
//              texel 128, 128, 255; a flat picture in a detail slot adds
//              nothing either), then match;
//      opaque: the software device greys the blended result, background
//              included, where the OpenGL one greys the source: both quads
//              get the opaque texture and the colours are opaque white,
//              then match;
//      id:     the software device writes the object id as the whole pixel,
//              the OpenGL one as the "ObjectID" colour: the software
//              picture's id pixels are recoded into that colour, then match;
//      sane:   the software device draws no triangles for the kind (then its
//              cell must stay the background) or the OpenGL look differs on
//              purpose (the reason is in the table): the OpenGL cell is only
//              checked for being sane: no GL error, nothing drawn outside the
//              footprint of the kind's geometry (grown by two pixels), and,
//              for kinds that draw colour, something drawn inside it.
//
// The tolerance of "match", over the pixels of the cell where either
// picture differs from the background: the mean absolute difference per
// channel (red, green, blue) at most kMaxMeanDifference (6), and at most
// kMaxFarShare (8 %) of those pixels with a channel more than kFarChannel
// (48) apart. The OpenGL device rasterises edges by its own rules, the
// texel boundaries of nearest sampling fall a pixel apart and it
// interpolates colours in perspective where the software device does so
// on the screen, which moves a few pixels along every edge and shades a
// little (the effects that agree today stay below a mean of 4.5 and 6.1 %);
// a wrong texture, lost vertex colours, missing light, a dropped alpha test
// or a wrong blend moves whole areas (TheToleranceTellsWrongPicturesApart).
//
// A kind whose effect file is not written yet fails the first test (naming
// the kind and the file); its OpenGL comparison is left out (reported in
// the test's output), because the default effect would draw it.

// The GL prototypes, as the rendering library declares them.
#define GL_GLEXT_PROTOTYPES 1

#include <GL/glcorearb.h>
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "geometry/matrix4.h"
#include "render/cubetexture.h"
#include "render/ddscube.h"
#include "render/devicetexture.h"
#include "render/gldevice.h"
#include "render/gleffect.h"
#include "render/rendercamera.h"
#include "render/renderkinds.h"
#include "render/renderstates.h"
#include "render/shader.h"
#include "render/swdevice.h"
#include "render/texture.h"
#include "support/glfixture.h"
#include "support/goldenimage.h"

namespace {

// ---- The table.

constexpr int kCellWidth = 64;
constexpr int kCellHeight = 48;
constexpr int kAtlasColumns = 8;
constexpr uint32_t kBackground = 0xFF405060u;
constexpr uint32_t kObjectId = 0x2A5Cu;

constexpr double kMaxMeanDifference = 6.0;
constexpr int kFarChannel = 48;
constexpr double kMaxFarShare = 0.08;

enum class Rule { kMatch, kWhite, kPlainDiffuse, kEnv, kBump, kId, kOpaque, kSane };

struct KindCase {
  int kind;
  const char* group;  // the atlas the kind's cell lies in
  Rule rule;
  // For "sane": whether the OpenGL effect draws colour (a depth, stencil
  // or post-processing pass need not).
  bool drawsColour;
  // Why the kind is only checked for sanity on the OpenGL device.
  const char* reason;
};

constexpr const char* kSwNone = "the software device draws no triangles for it";
constexpr const char* kWater = "the OpenGL water is lit through its waves and normal map";
constexpr const char* kShadowMap = "each device keeps the shadow map's ids in its own encoding";
constexpr const char* kDefaultEffect =
    "one default effect serves kinds 40, 50 and 59 (masked terrain on the software device)";
constexpr const char* kSoftPhoto =
    "the OpenGL photo object keeps soft edges (texels above alpha 0, times the diffuse colour) "
    "where the software one drops texels below alpha 128 and takes the vertex colour alone";
constexpr const char* kPhotoShadow =
    "the OpenGL shadow is the diffuse colour cut by the texel alpha, the software one the vertex "
    "(or diffuse) colour blended by the vertex alpha without alpha test";
constexpr const char* kScreenPass = "a pass over the screen's own pictures";

// Every kind with an effect file (51, 52 and 122 to 125 have none).
const KindCase kKinds[] = {
    // Plain models.
    {0, "model", Rule::kMatch, true, ""},
    {1, "model", Rule::kMatch, true, ""},
    {2, "model", Rule::kSane, true, kSwNone},
    {3, "model", Rule::kMatch, true, ""},  // per-pixel light; no highlight at strength 0
    {4, "model", Rule::kSane, true, kSwNone},
    {5, "model", Rule::kBump, true, ""},
    {6, "model", Rule::kSane, true, kSwNone},
    {7, "model", Rule::kEnv, true, ""},
    {8, "model", Rule::kSane, true, kSwNone},
    {9, "model", Rule::kEnv, true, ""},
    {10, "model", Rule::kSane, true, kSwNone},
    {11, "model", Rule::kEnv, true, ""},
    {12, "model", Rule::kSane, true, kSwNone},
    {15, "model", Rule::kMatch, true, ""},
    {22, "model", Rule::kSane, false, kSwNone},
    {23, "model", Rule::kMatch, true, ""},
    {24, "model", Rule::kMatch, true, ""},
    {25, "model", Rule::kMatch, false, ""},
    {36, "model", Rule::kMatch, true, ""},
    {37, "model", Rule::kMatch, true, ""},
    {40, "model", Rule::kSane, true, kSwNone},  // the default effect
    {60, "model", Rule::kMatch, true, ""},
    {61, "model", Rule::kWhite, true, ""},
    // Glass, alpha and blended models.
    {13, "alpha", Rule::kEnv, true, ""},
    {14, "alpha", Rule::kMatch, true, ""},
    {16, "alpha", Rule::kWhite, true, ""},
    {17, "alpha", Rule::kMatch, true, ""},
    {18, "alpha", Rule::kMatch, true, ""},
    {19, "alpha", Rule::kSane, true, kSwNone},
    {20, "alpha", Rule::kMatch, true, ""},
    {21, "alpha", Rule::kSane, true, kSwNone},
    {35, "alpha", Rule::kWhite, true, ""},
    {81, "alpha", Rule::kWhite, true, ""},
    // Accents: drawn where the stencil holds the reference (0 here).
    {27, "accent", Rule::kMatch, true, ""},
    {28, "accent", Rule::kSane, true, kSwNone},
    {29, "accent", Rule::kMatch, true, ""},
    {30, "accent", Rule::kBump, true, ""},
    {31, "accent", Rule::kSane, true, kSwNone},
    {32, "accent", Rule::kSane, true, kSwNone},
    {33, "accent", Rule::kSane, true, kSwNone},
    {34, "accent", Rule::kSane, true, kSwNone},
    // Plan and CAD kinds.
    {26, "cad", Rule::kWhite, true, ""},
    {82, "cad", Rule::kPlainDiffuse, true, ""},
    {83, "cad", Rule::kPlainDiffuse, true, ""},
    {84, "cad", Rule::kPlainDiffuse, true, ""},
    {85, "cad", Rule::kWhite, true, ""},
    {86, "cad", Rule::kWhite, true, ""},
    {87, "cad", Rule::kWhite, true, ""},
    {88, "cad", Rule::kPlainDiffuse, true, ""},
    {89, "cad", Rule::kPlainDiffuse, true, ""},
    {90, "cad", Rule::kPlainDiffuse, true, ""},
    {91, "cad", Rule::kWhite, true, ""},
    {92, "cad", Rule::kWhite, true, ""},
    {93, "cad", Rule::kSane, false, kSwNone},
    // Grey kinds.
    {103, "grey", Rule::kMatch, true, ""},
    {104, "grey", Rule::kWhite, true, ""},
    {105, "grey", Rule::kMatch, true, ""},
    {106, "grey", Rule::kMatch, true, ""},
    {107, "grey", Rule::kWhite, true, ""},
    {108, "grey", Rule::kMatch, true, ""},
    {109, "grey", Rule::kMatch, true, ""},
    {110, "grey", Rule::kMatch, true, ""},
    {111, "grey", Rule::kOpaque, true, ""},
    {112, "grey", Rule::kOpaque, true, ""},
    {113, "grey", Rule::kWhite, true, ""},
    {114, "grey", Rule::kWhite, true, ""},
    {115, "grey", Rule::kWhite, true, ""},
    {116, "grey", Rule::kMatch, true, ""},
    {117, "grey", Rule::kMatch, true, ""},
    {118, "grey", Rule::kMatch, true, ""},
    {119, "grey", Rule::kMatch, true, ""},
    {120, "grey", Rule::kMatch, true, ""},
    {121, "grey", Rule::kMatch, true, ""},
    {126, "grey", Rule::kSane, true, kSoftPhoto},
    {127, "grey", Rule::kMatch, true, ""},
    {128, "grey", Rule::kSane, true, kWater},
    // Terrain kinds (terrain vertices with packed normals).
    {38, "terrain", Rule::kMatch, true, ""},
    {39, "terrain", Rule::kSane, true, kSwNone},
    {41, "terrain", Rule::kMatch, true, ""},
    {42, "terrain", Rule::kMatch, false, ""},
    {43, "terrain", Rule::kSane, false, kSwNone},
    {44, "terrain", Rule::kBump, true, ""},
    {45, "terrain", Rule::kMatch, true, ""},
    {46, "terrain", Rule::kBump, true, ""},
    {47, "terrain", Rule::kSane, true, kSwNone},
    {48, "terrain", Rule::kSane, true, kSwNone},
    {49, "terrain", Rule::kSane, true, kSwNone},
    {50, "terrain", Rule::kSane, true, kDefaultEffect},
    {59, "terrain", Rule::kSane, true, kDefaultEffect},
    // Water and pool masks.
    {53, "water", Rule::kSane, true, kWater},
    {54, "water", Rule::kSane, true, kWater},
    {55, "water", Rule::kSane, true, kSwNone},
    {56, "water", Rule::kSane, true, kSwNone},
    {57, "water", Rule::kSane, true, kWater},
    {58, "water", Rule::kSane, true, kWater},
    {133, "water", Rule::kMatch, false, ""},
    {134, "water", Rule::kMatch, false, ""},
    {135, "water", Rule::kMatch, false, ""},
    // Coloured vertices in the scene: sprites, lines, wide lines, coronas,
    // billboards and the back picture.
    {63, "overlay", Rule::kWhite, true, ""},
    {64, "overlay", Rule::kSane, true, "lines: the two devices step along them by their own rules"},
    {65, "overlay", Rule::kSane, true, "lines: the two devices step along them by their own rules"},
    {66, "overlay", Rule::kSane, true, "lines: the two devices step along them by their own rules"},
    {68, "overlay", Rule::kMatch, true, ""},
    {69, "overlay", Rule::kMatch, true, ""},
    {70, "overlay", Rule::kMatch, true, ""},
    {71, "overlay", Rule::kMatch, true, ""},
    {72, "overlay", Rule::kPlainDiffuse, true, ""},
    {73, "overlay", Rule::kMatch, true, ""},
    {74, "overlay", Rule::kWhite, true, ""},
    {75, "overlay", Rule::kMatch, true, ""},
    // Screen quads and passes over the screen.
    {62, "screen", Rule::kMatch, true, ""},
    {67, "screen", Rule::kMatch, true, ""},
    {98, "screen", Rule::kMatch, true, ""},
    {99, "screen", Rule::kSane, false, kSwNone},
    {100, "screen", Rule::kSane, false, kSwNone},
    {101, "screen", Rule::kSane, false, kSwNone},
    {102, "screen", Rule::kMatch, true, ""},
    {129, "screen", Rule::kSane, false, kScreenPass},
    {130, "screen", Rule::kSane, false, kScreenPass},
    {131, "screen", Rule::kSane, false, kScreenPass},
    {132, "screen", Rule::kSane, false, kScreenPass},
    // Photo objects.
    {76, "photo", Rule::kMatch, true, ""},
    {77, "photo", Rule::kSane, true, kSoftPhoto},
    {78, "photo", Rule::kMatch, true, ""},
    {79, "photo", Rule::kSane, true, kPhotoShadow},
    {80, "photo", Rule::kSane, true, kPhotoShadow},
    // Object ids and shadow maps.
    {94, "idshadow", Rule::kId, true, ""},
    {95, "idshadow", Rule::kSane, true, kShadowMap},
    {96, "idshadow", Rule::kId, true, ""},
    {97, "idshadow", Rule::kSane, true, kShadowMap},
};

const char* const kGroups[] = {"model",   "alpha", "accent", "cad",    "grey",    "terrain",
                               "water",   "overlay", "screen", "photo", "idshadow"};

// Whether the software device draws colour for the kind: not for the kinds
// whose technique gives no span routine (lines are drawn all the same), nor
// for the depth and stencil passes.
bool SwDrawsColour(int kind) {
  static const std::set<int> none = {2,  4,  6,  8,  10, 12, 19, 21,  22,  25,  28,  31,  32,
                                     33, 34, 39, 40, 42, 43, 47, 48,  49,  55,  56,  93,  99,
                                     100, 101, 129, 130, 131, 132, 133, 134, 135};
  return none.count(kind) == 0;
}

// The kinds whose span routines read a mask on stage 2.
bool UsesMask(int kind) { return kind == 50 || kind == 53; }
// The shadow receivers read the shadow map on stage 1.
bool UsesShadowMap(int kind) { return kind == 95 || kind == 97; }

// ---- Textures.

std::unique_ptr<Texture> MakeTexture(const char* name, int side, bool alpha,
                                     uint32_t (*texel)(int x, int y)) {
  DeviceTexturePtr data = DeviceTexture::Create(side, side, 1, kFormatA8R8G8B8, kPoolManaged);
  auto* bits = reinterpret_cast<uint32_t*>(data->MutableBits(0));
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) bits[y * side + x] = texel(x, y);
  auto texture = std::make_unique<Texture>(QString::fromLatin1(name));
  texture->AttachD3DTexture(data);
  texture->SetHasAlpha(alpha);
  return texture;
}

// Four quadrants of 4 x 4 texels in four colours, a darker diagonal in
// each, so that a texture read mirrored or turned shows.
uint32_t QuadrantRgb(int x, int y) {
  static const uint32_t colours[4] = {0xC83C32u, 0x3CAA50u, 0x465AD2u, 0xDCC846u};
  uint32_t rgb = colours[(y / 4) * 2 + x / 4];
  if ((x & 3) == (y & 3)) rgb = (rgb >> 1) & 0x7F7F7Fu;
  return rgb;
}
uint32_t OpaqueTexel(int x, int y) { return 0xFF000000u | QuadrantRgb(x, y); }
// Alpha 255, 160, 96 and 4 by quadrant: every alpha test (128, 9, 17)
// passes some and drops others.
uint32_t AlphaTexel(int x, int y) {
  static const uint32_t alphas[4] = {255, 160, 96, 4};  // by quadrant
  return alphas[(y / 4) * 2 + x / 4] << 24 | QuadrantRgb(x, y);
}
// The mask on stage 2: full on the left, half at the bottom right, nothing
// at the top right.
uint32_t MaskTexel(int x, int y) {
  if (x < 4) return 0xFFFFFFFFu;
  return y < 4 ? 0x00FFFFFFu : 0x88FFFFFFu;
}
// The shadow map: the object id on the left half (no shadow there), another
// id on the right.
uint32_t ShadowTexel(int x, int) { return x < 4 ? kObjectId : 0x1111u; }
uint32_t FlatNormalTexel(int, int) { return 0xFF8080FFu; }
uint32_t BlackTexel(int, int) { return 0xFF000000u; }

// ---- The scene.

// The floor quads: corners far-left, far-right, near-left, near-right of
// the left (opaque) and the right (alpha) quad; y = 0, normal up.
struct Corner {
  float x, z, u, v;
};
// In inches, as the scene's objects; texture coordinates keep a little
// inside 0 .. 1, where wrapped and clamped reads agree.
constexpr float kNear = 90.0f, kFar = 330.0f;
constexpr float kUv0 = 0.02f, kUv1 = 0.98f;
const Corner kQuads[2][4] = {
    {{-135.0f, kFar, kUv0, kUv0}, {-10.0f, kFar, kUv1, kUv0}, {-135.0f, kNear, kUv0, kUv1},
     {-10.0f, kNear, kUv1, kUv1}},
    {{10.0f, kFar, kUv0, kUv0}, {135.0f, kFar, kUv1, kUv0}, {10.0f, kNear, kUv0, kUv1},
     {135.0f, kNear, kUv1, kUv1}},
};
// Clockwise on the screen: the front faces of the default culling.
const uint16_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};
// Per-vertex colours near each other: the software device interpolates
// colours linearly on the screen, the OpenGL one in perspective, and
// colours far apart would tell the two apart everywhere.
const uint32_t kCornerColours[4] = {0xE0D0C0B0u, 0xC8C0D0B8u, 0xF0B8C0D0u, 0xD0C8C8C8u};

// Screen quads (pixels from the top left): left and right.
const float kScreenQuads[2][4] = {{4, 6, 30, 42}, {34, 6, 60, 42}};

struct Streams {
  VertexBuffer mesh[2];
  StreamBuffer colours{4};
  TexCoordBuffer uv2{4};
  RawBuffer terrain[2];
  RawBuffer coloured[2];
  RawBuffer billboard[2];
  IndexBuffer indices{kQuadIndices, 6};
  std::vector<uint8_t> screen[2];
  std::vector<LineVertex> lines;
};

void BuildStreams(Streams& s, bool white) {
  uint32_t cornerColours[4];
  for (int i = 0; i < 4; ++i) cornerColours[i] = kCornerColours[i] | (white ? 0x00FFFFFFu : 0u);
  std::memcpy(s.colours.EditData(), cornerColours, sizeof(cornerColours));
  for (int i = 0; i < 4; ++i) {
    s.uv2.EditData()[i] = TexCoord2{kQuads[0][i].u * 0.5f, kQuads[0][i].v};
  }
  for (int q = 0; q < 2; ++q) {
    std::vector<Vertex>& mesh = s.mesh[q].Edit();
    std::vector<uint8_t>& terrain = s.terrain[q].Edit();
    std::vector<uint8_t>& coloured = s.coloured[q].Edit();
    std::vector<uint8_t>& billboard = s.billboard[q].Edit();
    for (int i = 0; i < 4; ++i) {
      const Corner& c = kQuads[q][i];
      mesh.push_back(Vertex{c.x, 0.0f, c.z, 0.0f, 1.0f, 0.0f, c.u, c.v});
      // Terrain: position and the packed normal (|x|, |y|, |z|, sign code).
      const float position[3] = {c.x, 0.0f, c.z};
      const uint8_t normal[4] = {0, 255, 0, 0};
      terrain.insert(terrain.end(), reinterpret_cast<const uint8_t*>(position),
                     reinterpret_cast<const uint8_t*>(position) + 12);
      terrain.insert(terrain.end(), normal, normal + 4);
      // Coloured: position, colour, texture coordinates.
      const uint32_t colour = cornerColours[i];
      const float uv[2] = {c.u, c.v};
      coloured.insert(coloured.end(), reinterpret_cast<const uint8_t*>(position),
                      reinterpret_cast<const uint8_t*>(position) + 12);
      coloured.insert(coloured.end(), reinterpret_cast<const uint8_t*>(&colour),
                      reinterpret_cast<const uint8_t*>(&colour) + 4);
      coloured.insert(coloured.end(), reinterpret_cast<const uint8_t*>(uv),
                      reinterpret_cast<const uint8_t*>(uv) + 8);
      // Billboard corners at their own places: a billboard of no size
      // (shape 0, 0, 0) stands at its reference point.
      const float shape[3] = {0.0f, 0.0f, 0.0f};
      billboard.insert(billboard.end(), reinterpret_cast<const uint8_t*>(position),
                       reinterpret_cast<const uint8_t*>(position) + 12);
      billboard.insert(billboard.end(), reinterpret_cast<const uint8_t*>(shape),
                       reinterpret_cast<const uint8_t*>(shape) + 12);
      billboard.insert(billboard.end(), reinterpret_cast<const uint8_t*>(uv),
                       reinterpret_cast<const uint8_t*>(uv) + 8);
    }
    // Screen quads as a fan: top-left, top-right, bottom-right, bottom-left.
    const float* r = kScreenQuads[q];
    const float xs[4] = {r[0], r[2], r[2], r[0]};
    const float ys[4] = {r[1], r[1], r[3], r[3]};
    const float us[4] = {kUv0, kUv1, kUv1, kUv0};
    const float vs[4] = {kUv0, kUv0, kUv1, kUv1};
    const int corner[4] = {0, 1, 3, 2};
    for (int i = 0; i < 4; ++i) {
      const float p[4] = {xs[i], ys[i], 0.5f, 1.0f};
      const uint32_t colour = cornerColours[corner[i]];
      const float uv[2] = {us[i], vs[i]};
      auto put = [&](const void* data, size_t size) {
        const auto* b = static_cast<const uint8_t*>(data);
        s.screen[q].insert(s.screen[q].end(), b, b + size);
      };
      put(p, 16);
      put(&colour, 4);
      put(uv, 8);
    }
    // The outline of each quad as lines.
    const int outline[5] = {0, 1, 3, 2, 0};
    for (int e = 0; e < 4; ++e) {
      for (int end = 0; end < 2; ++end) {
        const Corner& c = kQuads[q][outline[e + end]];
        s.lines.push_back(LineVertex{c.x, 0.0f, c.z, 0xFFE0C040u});
      }
    }
  }
}

struct Fixtures {
  std::unique_ptr<Texture> opaque, alpha, mask, shadow, flatNormal, black;
  Streams streams;
  Streams whiteStreams;
};

// The camera over the floor and the transforms of the scene.
struct Transforms {
  Matrix4 world, view, projection, worldView, worldViewProjection, planar;
  Point3 eye{0.0f, 140.0f, -30.0f};
  Point3 lightView;  // the light's direction in view space
};

Transforms MakeTransforms() {
  Transforms t;
  Camera camera;
  camera.LookAt(t.eye, Point3(0.0f, 0.0f, 200.0f), Point3(0.0f, 1.0f, 0.0f));
  t.view = camera.View();
  MakePerspectiveMatrix(t.projection, 0.9f, static_cast<float>(kCellWidth) / kCellHeight, 10.0f,
                        10000.0f);
  t.worldView = t.world * t.view;
  t.worldViewProjection = t.worldView * t.projection;
  // The planar projections map the floor's x and z onto u and v: both
  // quads together inside 0 .. 1, v from the far edge.
  const float depth = kFar - kNear + 10.0f;
  t.planar(0, 0) = 1.0f / 280.0f;
  t.planar(1, 1) = 0.0f;
  t.planar(3, 0) = 0.5f;
  t.planar(2, 1) = -1.0f / depth;
  t.planar(3, 1) = (kFar + 5.0f) / depth;
  // The sun from the viewer's left and above, in view space.
  Point3 sun(0.35f, -0.8f, 0.5f);
  sun.Normalize();
  Point3 v(sun.x * t.view(0, 0) + sun.y * t.view(1, 0) + sun.z * t.view(2, 0),
           sun.x * t.view(0, 1) + sun.y * t.view(1, 1) + sun.z * t.view(2, 1),
           sun.x * t.view(0, 2) + sun.y * t.view(1, 2) + sun.z * t.view(2, 2));
  v.Normalize();
  t.lightView = v;
  return t;
}

// Draws the kind's cell on the device and reads it back.
QImage DrawCell(Device& device, const KindCase& c, Fixtures& f, CubeTexture* blackCube) {
  SetDevice(&device);
  const int kind = c.kind;
  const int format = RenderKindVertexFormat(kind);
  device.SetClearColourFlag(true);
  device.SetViewport(ScreenRect(0, 0, kCellWidth, kCellHeight));
  device.SetDefaultStates();
  if (!device.BeginFrame(kBackground)) return {};
  const Transforms t = MakeTransforms();
  device.SetTransforms(t.world, t.view, t.projection, t.worldView, t.worldViewProjection);
  device.SetModelUV(Matrix4(), Matrix4());
  device.SetWorldToUV(t.planar);
  device.SetWorldToMaskUV(t.planar);
  device.SetWorldToDetailUV(t.planar);
  device.SetWorldToLMapUV(t.planar);
  device.SetEyePos(t.eye);
  device.SetLightDir(t.lightView);
  device.SetTerrainLightDir(t.lightView);
  device.SetLightAmbient(0.3f, 0.3f, 0.3f);
  device.SetLightDiffuse(0.7f, 0.7f, 0.7f);
  const bool white = c.rule == Rule::kWhite || c.rule == Rule::kOpaque;
  if (white) {
    device.SetLightAmbient(1.0f, 1.0f, 1.0f);
    device.SetLightDiffuse(0.0f, 0.0f, 0.0f);
  }
  if (white || c.rule == Rule::kPlainDiffuse) {
    device.SetDiffuseColor(1.0f, 1.0f, 1.0f, 1.0f);
  } else {
    device.SetDiffuseColor(0.95f, 0.9f, 0.85f, 0.85f);
  }
  device.SetObjectId(kObjectId);
  device.SetPhongSpecular(0.0f);
  device.SetWater2Alpha(0.8f);
  device.SetFlowRate(0.0f);
  device.SetWaterGlow(0.0f);
  // The pool masks' caller turns colour writes off around them.
  const bool colourOff = kind >= 133 && kind <= 135;
  if (colourOff) device.SetRenderState(kRsColorWriteEnable, 0);
  device.SetRenderKind(kind);
  device.SetTextureFiltering(0, true);
  device.SetTexture1(UsesShadowMap(kind) ? f.shadow.get() : nullptr);
  device.SetTexture2(UsesMask(kind) ? f.mask.get() : nullptr);
  device.SetTexture3(nullptr);
  device.SetTexture4(nullptr);
  if (c.rule == Rule::kBump) {
    device.SetTexture1(f.flatNormal.get());
    device.SetTexture2(f.flatNormal.get());
    device.SetTexture3(f.flatNormal.get());
    device.SetTexture4(f.flatNormal.get());
  }
  device.SetEnvironmentTexture(f.black.get());
  device.SetEnvironmentCube(blackCube);
  Streams& s = white ? f.whiteStreams : f.streams;
  for (int q = 0; q < 2; ++q) {
    device.SetTexture0(q == 0 || c.rule == Rule::kOpaque ? f.opaque.get() : f.alpha.get());
    switch (format) {
      case 6:
        device.SetStream16(&s.terrain[q], 0);
        break;
      case 7:
      case 9:
        device.DrawFan28(s.screen[q].data(), 4);
        continue;
      case 10:
        device.DrawLineList(s.lines.data() + q * 8, 8);
        continue;
      case 11:
        device.SetStream24(&s.coloured[q]);
        break;
      case 13:
      case 14:
        device.SetStream32(&s.billboard[q]);
        if (format == 14) device.SetColorStream(&s.colours, 1);
        break;
      default:
        device.SetStream32(&s.mesh[q]);
        if (format == 3 || format == 15) device.SetColorStream(&s.colours, 1);
        if (format == 4 || format == 5 || format == 16) device.SetTexCoordStream(&s.uv2);
        if (format == 4 || format == 16) device.SetColorStream(&s.colours, 2);
        break;
    }
    device.SetIndices(&s.indices);
    device.DrawIndexedList(0, 0, 4, 2);
  }
  if (colourOff) device.SetRenderState(kRsColorWriteEnable, 0xF);
  device.EndFrame(nullptr);
  if (auto* software = dynamic_cast<SwDevice*>(&device)) {
    return software->ReadBackBuffer().convertToFormat(QImage::Format_RGB32);
  }
  if (auto* hardware = dynamic_cast<HwDevice*>(&device)) {
    return hardware->ReadBackBuffer().convertToFormat(QImage::Format_RGB32);
  }
  return {};
}

// ---- Comparisons.

struct Closeness {
  double meanDifference = 255.0;
  double farShare = 1.0;
};

Closeness Compare(const QImage& a, const QImage& b) {
  Closeness close;
  if (a.isNull() || a.size() != b.size()) return close;
  double sum = 0.0;
  int far = 0;
  int drawn = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      // Only where either picture shows the geometry.
      if (((pa[x] ^ kBackground) & 0xFFFFFFu) == 0 && ((pb[x] ^ kBackground) & 0xFFFFFFu) == 0) {
        continue;
      }
      ++drawn;
      const int d[3] = {std::abs(qRed(pa[x]) - qRed(pb[x])),
                        std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                        std::abs(qBlue(pa[x]) - qBlue(pb[x]))};
      sum += d[0] + d[1] + d[2];
      if (std::max({d[0], d[1], d[2]}) > kFarChannel) ++far;
    }
  }
  if (drawn == 0) return Closeness{0.0, 0.0};
  close.meanDifference = sum / (3.0 * drawn);
  close.farShare = static_cast<double>(far) / drawn;
  return close;
}

bool Close(const Closeness& c) {
  return c.meanDifference <= kMaxMeanDifference && c.farShare <= kMaxFarShare;
}

bool IsBackground(QRgb pixel) { return (pixel & 0xFFFFFFu) == (kBackground & 0xFFFFFFu); }

int DrawnPixels(const QImage& picture) {
  int drawn = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) drawn += !IsBackground(picture.pixel(x, y));
  return drawn;
}

// The software picture's object-id pixels in the OpenGL device's
// encoding of the id as a colour.
QImage RecodeIds(const QImage& software) {
  const uint32_t red = (kObjectId & 31u) * 8u;
  const uint32_t green = (kObjectId >> 2) & 248u;
  const uint32_t blue = (kObjectId >> 7) & 120u;
  QImage out = software;
  for (int y = 0; y < out.height(); ++y) {
    auto* p = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      if ((p[x] & 0xFFFFFFu) == kObjectId) p[x] = 0xFF000000u | red << 16 | green << 8 | blue;
    }
  }
  return out;
}

// The pixels a kind of this vertex format may touch: where the geometry
// lies, grown by two pixels.
struct Footprint {
  std::vector<bool> inside;
  int Count() const { return static_cast<int>(std::count(inside.begin(), inside.end(), true)); }
};

// What is wrong with the vertex inputs of a linked program for vertex
// format `format`: attributes the format does not supply, and a screen
// position (x, y, z, rhw) read as fewer than four floats.
std::vector<std::string> VertexInputProblems(uint32_t program, int format) {
  bool supplied[16] = {};
  bool wide = false;
  for (const VertexElement& e : FindVertexFormat(format)->elements) {
    switch (e.usage) {
      case VertexElementUsage::kPosition:
      case VertexElementUsage::kPositionTransformed:
        supplied[kAttribPosition] = true;
        wide = e.type == VertexElementType::kFloat4;
        break;
      case VertexElementUsage::kNormal: supplied[kAttribNormal] = true; break;
      case VertexElementUsage::kColor: supplied[kAttribColor0 + e.usageIndex] = true; break;
      case VertexElementUsage::kTexCoord: supplied[kAttribTexCoord0 + e.usageIndex] = true; break;
    }
  }
  std::vector<std::string> problems;
  GLint count = 0;
  glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &count);
  for (GLint i = 0; i < count; ++i) {
    char name[64] = {};
    GLint size = 0;
    GLenum type = 0;
    glGetActiveAttrib(program, static_cast<GLuint>(i), sizeof(name), nullptr, &size, &type, name);
    if (std::strncmp(name, "gl_", 3) == 0) continue;
    const GLint location = glGetAttribLocation(program, name);
    if (location < 0 || location >= 16 || !supplied[location]) {
      problems.push_back(std::string("reads ") + name + ", which vertex format " +
                         std::to_string(format) + " does not supply");
    } else if (location == kAttribPosition && wide && type != GL_FLOAT_VEC4) {
      problems.push_back("reads the screen position (x, y, z, rhw) as fewer than four floats");
    }
  }
  return problems;
}

// ---- The fixture.

class RenderKindsGlTest : public GlDeviceFixture {
 protected:
  static void SetUpTestSuite() {
    MakeDevice(
        [] {
          DeviceTexturePtr cube =
              DeviceTexture::Create(4, 4, 1, kFormatA8R8G8B8, kPoolManaged, 0, 6);
          for (int face = 0; face < 6; ++face) {
            auto* texels = reinterpret_cast<uint32_t*>(cube->MutableBits(0, face));
            for (int i = 0; i < 16; ++i) texels[i] = 0xFF000000u;
          }
          WriteProgramFile(QStringLiteral("data/test/kinds_black_cube.dds"), WriteDdsCube(*cube));
        },
        kCellWidth, kCellHeight);
    sw_ = new SwDevice;
    if (!sw_->Init(nullptr, nullptr)) {
      delete sw_;
      sw_ = nullptr;
    } else {
      sw_->SetBackBufferSize(kCellWidth, kCellHeight);
    }
    fixtures_ = new Fixtures;
    fixtures_->opaque = MakeTexture("kinds-opaque", 8, false, OpaqueTexel);
    fixtures_->alpha = MakeTexture("kinds-alpha", 8, true, AlphaTexel);
    fixtures_->mask = MakeTexture("kinds-mask", 8, true, MaskTexel);
    fixtures_->shadow = MakeTexture("kinds-shadow", 8, false, ShadowTexel);
    fixtures_->flatNormal = MakeTexture("kinds-flat-normal", 4, false, FlatNormalTexel);
    fixtures_->black = MakeTexture("kinds-black", 4, false, BlackTexel);
    BuildStreams(fixtures_->streams, false);
    BuildStreams(fixtures_->whiteStreams, true);
    if (device_ != nullptr) {
      SetDevice(device_);
      blackCube_ = new CubeTexture(QStringLiteral("data\\test\\kinds_black_cube.dds"));
    }
  }
  static void TearDownTestSuite() {
    delete blackCube_;
    blackCube_ = nullptr;
    delete fixtures_;
    fixtures_ = nullptr;
    delete sw_;
    sw_ = nullptr;
    DropDevice();
  }

  // The software device is enough for the golden pictures; the OpenGL
  // device's tests skip by themselves.
  void SetUp() override {
    if (sw_ == nullptr) GTEST_SKIP() << "the software device could not be started";
  }
  void TearDown() override {
    for (::Device* device : {static_cast<::Device*>(sw_), static_cast<::Device*>(device_)}) {
      if (device != nullptr && device->InScene()) device->EndFrame(nullptr);
    }
  }

  static QImage Software(const KindCase& c) { return DrawCell(*sw_, c, *fixtures_, nullptr); }
  static QImage Hardware(const KindCase& c) {
    QImage picture = DrawCell(*device_, c, *fixtures_, blackCube_);
    SetDevice(sw_);
    return picture;
  }

  // The footprint of the geometry of a vertex format: a kind of the same
  // geometry that the software device draws everywhere, with the opaque
  // texture on both quads.
  static Footprint FootprintOf(int format) {
    Footprint footprint;
    int reference = -1;
    switch (format) {
      case 6: reference = 38; break;
      case 7:
      case 9: reference = 98; break;
      case 10: reference = 64; break;
      case 11: reference = 87; break;
      case 13:
      case 14: reference = 73; break;
      default: reference = 61; break;
    }
    KindCase c{reference, "", Rule::kMatch, true, ""};
    // Both quads opaque.
    std::unique_ptr<Texture> alpha = std::move(fixtures_->alpha);
    fixtures_->alpha = MakeTexture("kinds-footprint", 8, false, OpaqueTexel);
    const QImage drawn = Software(c);
    fixtures_->alpha = std::move(alpha);
    footprint.inside.assign(static_cast<size_t>(kCellWidth * kCellHeight), false);
    for (int y = 0; y < kCellHeight; ++y) {
      for (int x = 0; x < kCellWidth; ++x) {
        if (IsBackground(drawn.pixel(x, y))) continue;
        for (int dy = -2; dy <= 2; ++dy) {
          for (int dx = -2; dx <= 2; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < kCellWidth && ny < kCellHeight) {
              footprint.inside[static_cast<size_t>(ny * kCellWidth + nx)] = true;
            }
          }
        }
      }
    }
    return footprint;
  }

  // Whether the OpenGL device drew the kind from its own effect file.
  static bool OwnEffect(int kind) {
    Shader* shader = device_ != nullptr ? device_->KindShader(kind) : nullptr;
    return shader != nullptr && shader->IsLoadedFromOwnFile();
  }

  static inline SwDevice* sw_ = nullptr;
  static inline Fixtures* fixtures_ = nullptr;
  static inline CubeTexture* blackCube_ = nullptr;
};

// ---- 1. Files, compilation, techniques and vertex inputs.

TEST_F(RenderKindsGlTest, TheTableCoversEveryKindWithAnEffectFileOnce) {
  std::set<int> listed;
  for (const KindCase& c : kKinds) {
    EXPECT_TRUE(listed.insert(c.kind).second) << "kind " << c.kind << " listed twice";
    EXPECT_TRUE(std::find_if(std::begin(kGroups), std::end(kGroups), [&](const char* g) {
                  return std::strcmp(g, c.group) == 0;
                }) != std::end(kGroups))
        << c.kind;
  }
  for (int kind = 0; kind < kRenderKindCount; ++kind) {
    const bool hasFile = *FindRenderKind(kind)->effectFile != '\0';
    EXPECT_EQ(listed.count(kind) == 1, hasFile) << "kind " << kind;
  }
}

TEST_F(RenderKindsGlTest, EveryKindsEffectFileExistsCompilesAndReadsItsVertexFormat) {
  if (device_ == nullptr) GTEST_SKIP() << "no OpenGL device: " << skipReason_.toStdString();
  const QString folder = SourceRoot() + QStringLiteral("data/shader/");
  for (const KindCase& c : kKinds) {
    const RenderKindInfo* info = FindRenderKind(c.kind);
    const std::string file = info->effectFile;
    const std::string what = "kind " + std::to_string(c.kind) + " (" + file + ", vertex format " +
                             std::to_string(info->vertexFormat) + ")";
    if (!QFile::exists(folder + QString::fromLatin1(info->effectFile))) {
      ADD_FAILURE() << what << ": the effect file is missing from data/shader/";
      continue;
    }
    Shader* shader = device_->KindShader(c.kind);
    if (shader == nullptr || !shader->IsLoadedFromOwnFile()) {
      ADD_FAILURE() << what << ": the file does not compile; the default effect draws the kind";
      continue;
    }
    auto* effect = dynamic_cast<GlEffect*>(shader->GetEffect());
    if (effect == nullptr || effect->SelectedTechnique() < 0) {
      ADD_FAILURE() << what << ": no valid technique";
      continue;
    }
    EXPECT_FALSE(shader->TechniqueName().isEmpty()) << what;
    EXPECT_GE(shader->GetPassCount(), 1) << what;

    QFile source(folder + QString::fromLatin1(info->effectFile));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const bool lightByLight = source.readAll().contains("#include \"lmapextra.fxh\"");
    const GlEffect::Technique& technique =
        effect->Techniques()[static_cast<size_t>(effect->SelectedTechnique())];
    for (const GlEffect::Pass& pass : technique.passes) {
      // The light-by-light pass of the light-mapped effects draws the
      // 52-byte vertices of format 1.
      const bool extraPass = lightByLight && pass.name == QStringLiteral("P1");
      for (const std::string& problem :
           VertexInputProblems(pass.program, extraPass ? 1 : info->vertexFormat)) {
        ADD_FAILURE() << what << " pass " << pass.name.toStdString() << ": " << problem;
      }
    }
  }
  EXPECT_EQ(NewGlErrors(), 0u);
}

// ---- 2. Pictures.

// One atlas per group: the kinds' cells in table order, eight to a row.
QImage Atlas(const char* group, const std::function<QImage(const KindCase&)>& draw) {
  std::vector<const KindCase*> cases;
  for (const KindCase& c : kKinds)
    if (std::strcmp(c.group, group) == 0) cases.push_back(&c);
  const int columns = std::min<int>(kAtlasColumns, static_cast<int>(cases.size()));
  const int rows = (static_cast<int>(cases.size()) + kAtlasColumns - 1) / kAtlasColumns;
  QImage atlas(columns * kCellWidth, rows * kCellHeight, QImage::Format_RGB32);
  atlas.fill(0xFF000000u);
  QPainter painter(&atlas);
  for (size_t i = 0; i < cases.size(); ++i) {
    const int column = static_cast<int>(i) % kAtlasColumns;
    const int row = static_cast<int>(i) / kAtlasColumns;
    painter.drawImage(column * kCellWidth, row * kCellHeight, draw(*cases[i]));
  }
  return atlas;
}

TEST_F(RenderKindsGlTest, TheSoftwareDeviceDrawsEachGroupAsItsGoldenPicture) {
  GoldenTolerance exact;
  exact.channel = 0;
  exact.share = 0.0;
  for (const char* group : kGroups) {
    SCOPED_TRACE(group);
    const QImage atlas = Atlas(group, [](const KindCase& c) { return Software(c); });
    EXPECT_TRUE(MatchesGoldenImage(atlas, QStringLiteral("renderkinds_") + group, exact));
  }
}

TEST_F(RenderKindsGlTest, TheSoftwareDeviceDrawsTheSameCellsOnEveryRun) {
  // Every kind that the software device draws covers some of its cell; the
  // kinds it draws no triangles for leave the background.
  for (const KindCase& c : kKinds) {
    const QImage first = Software(c);
    EXPECT_EQ(CompareGoldenImages(Software(c), first, 0).differing, 0) << "kind " << c.kind;
    if (!SwDrawsColour(c.kind)) {
      EXPECT_EQ(DrawnPixels(first), 0) << "kind " << c.kind;
    } else {
      // Lines cover little.
      const bool lines = RenderKindVertexFormat(c.kind) == 10;
      EXPECT_GT(DrawnPixels(first), kCellWidth * kCellHeight / (lines ? 50 : 40))
          << "kind " << c.kind;
    }
  }
}

TEST_F(RenderKindsGlTest, TheOpenGlDeviceDrawsEachKindLikeTheSoftwareDevice) {
  if (device_ == nullptr) GTEST_SKIP() << "no OpenGL device: " << skipReason_.toStdString();
  std::string leftOut;
  std::map<int, Footprint> footprints;
  for (const KindCase& c : kKinds) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " " + FindRenderKind(c.kind)->effectFile);
    if (!OwnEffect(c.kind)) {
      leftOut += " " + std::to_string(c.kind);
      continue;
    }
    const QImage hardware = Hardware(c);
    ASSERT_FALSE(hardware.isNull());
    EXPECT_EQ(NewGlErrors(), 0u);
    errorsBefore_ = device_->GlErrorCount();
    if (c.rule != Rule::kSane) {
      QImage software = Software(c);
      if (c.rule == Rule::kId) software = RecodeIds(software);
      const Closeness close = Compare(software, hardware);
      if (!Close(close)) {
        const QString base = QStringLiteral("renderkind_%1").arg(c.kind);
        software.save(QDir::tempPath() + "/" + base + "_sw.png");
        hardware.save(QDir::tempPath() + "/" + base + "_gl.png");
        ADD_FAILURE() << "the OpenGL picture strays from the software one: mean channel "
                      << "difference " << close.meanDifference << " (at most "
                      << kMaxMeanDifference << "), share of pixels more than " << kFarChannel
                      << " apart " << close.farShare << " (at most " << kMaxFarShare
                      << "); pictures in " << QDir::tempPath().toStdString() << "/"
                      << base.toStdString() << "_{sw,gl}.png";
      }
      continue;
    }
    // Sane: nothing outside the geometry, something inside it.
    const int format = RenderKindVertexFormat(c.kind);
    if (c.kind >= 129 && c.kind <= 132) continue;  // passes over the whole screen
    auto found = footprints.find(format);
    if (found == footprints.end()) found = footprints.emplace(format, FootprintOf(format)).first;
    const Footprint& footprint = found->second;
    int outside = 0;
    int inside = 0;
    for (int y = 0; y < kCellHeight; ++y) {
      for (int x = 0; x < kCellWidth; ++x) {
        if (IsBackground(hardware.pixel(x, y))) continue;
        if (footprint.inside[static_cast<size_t>(y * kCellWidth + x)]) {
          ++inside;
        } else {
          ++outside;
        }
      }
    }
    EXPECT_EQ(outside, 0) << "pixels drawn outside the geometry (" << c.reason << ")";
    if (c.drawsColour) {
      EXPECT_GT(inside, footprint.Count() / 20) << "nothing drawn (" << c.reason << ")";
    }
  }
  if (!leftOut.empty()) {
    std::printf("Not compared, drawn by the default effect for want of their own:%s\n",
                leftOut.c_str());
  }
}

// The measure of closeness tells the right picture from wrong ones: with
// red and blue swapped, mirrored, without the texture, unlit, without the
// vertex colours, or without the alpha test.
TEST_F(RenderKindsGlTest, TheToleranceTellsWrongPicturesApart) {
  const auto software = [](int kind) {
    return Software(KindCase{kind, "", Rule::kMatch, true, ""});
  };
  const QImage lit = software(0);       // texel x light
  const QImage unlit = software(61);    // the texel alone
  const QImage coloured = software(24); // texel x vertex colour
  const QImage tested = software(23);   // texel x full light, alpha test at 128
  const QImage blended = software(15);  // texel x light, blended without alpha test
  std::unique_ptr<Texture> opaque = std::move(fixtures_->opaque);
  fixtures_->opaque = MakeTexture("kinds-white", 8, false, [](int, int) { return 0xFFFFFFFFu; });
  const QImage untextured = software(0);
  fixtures_->opaque = std::move(opaque);
  EXPECT_TRUE(Close(Compare(lit, lit)));
  struct Case {
    const char* what;
    QImage picture, right;
  } cases[] = {{"red and blue swapped", lit.rgbSwapped(), lit},
               {"mirrored", lit.mirrored(true, false), lit},
               {"untextured", untextured, lit},
               {"unlit", unlit, lit},
               {"without vertex colours", unlit, coloured},
               {"without alpha test", blended, tested}};
  for (const Case& c : cases) {
    const Closeness far = Compare(c.picture, c.right);
    EXPECT_FALSE(Close(far)) << c.what << ": mean " << far.meanDifference << ", share "
                             << far.farShare;
  }
}

// The vertex-input check finds an effect built for another vertex layout:
// the default effect (mesh vertices) as the effect of terrain or screen
// vertices, and the screen sprites' effect as that of mesh vertices.
TEST_F(RenderKindsGlTest, TheVertexInputCheckFindsAnEffectOfAnotherLayout) {
  if (device_ == nullptr) GTEST_SKIP() << "no OpenGL device: " << skipReason_.toStdString();
  const auto program = [](Shader* shader) -> uint32_t {
    auto* effect = shader ? dynamic_cast<GlEffect*>(shader->GetEffect()) : nullptr;
    return effect ? effect->PassProgram(0) : 0;
  };
  const uint32_t model = program(device_->MainShader());
  ASSERT_NE(model, 0u);
  EXPECT_TRUE(VertexInputProblems(model, 0).empty());
  EXPECT_FALSE(VertexInputProblems(model, 6).empty());  // terrain vertices: no normal
  EXPECT_FALSE(VertexInputProblems(model, 9).empty());  // screen vertices
  EXPECT_FALSE(VertexInputProblems(model, 11).empty());  // coloured vertices: no normal
  const uint32_t sprite = program(device_->KindShader(62));
  ASSERT_NE(sprite, 0u);
  EXPECT_TRUE(VertexInputProblems(sprite, 9).empty());
  EXPECT_FALSE(VertexInputProblems(sprite, 0).empty());  // no colour; a three-float position
}

}  // namespace
