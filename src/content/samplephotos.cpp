// The sample photographs of the background-picture library: houses seen
// from their front and back yards by a person standing in the yard, by day
// and at dusk. Each is a scene made here from simple meshes (walls, gable
// roofs, windows, doors, a garage, lawn, paving, fences, trees, shrubs, a
// sky) and drawn with the software device in memory at twice the size,
// then averaged down, so the edges are smooth as in a photograph.
//
// Everything comes from fixed numbers and seeds: the same bytes on every
// run. The scenes use textures of their own, served by a small set of
// render services for the time of the drawing, so nothing is read from a
// data folder and the program's other content does not change them.
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "content/contentgen.h"
#include "core/resource.h"
#include "geometry/box.h"
#include "geometry/color.h"
#include "geometry/drawsink.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "geometry/vertex.h"
#include "render/device.h"
#include "render/devicetexture.h"
#include "render/meshbuilder.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendercamera.h"
#include "render/rendercontext.h"
#include "render/rendermaterial.h"
#include "render/renderservices.h"
#include "render/swdevice.h"
#include "render/texture.h"

namespace samplephotos_detail {

constexpr float kPi = 3.14159265f;
// Render kinds: lit model, lit model at full light whatever its facing
// (windows lit from inside), alpha-blended model (shadows).
constexpr int kKindLit = 0;
constexpr int kKindGlow = 23;
constexpr int kKindBlend = 16;
// The pictures are drawn at this many times their size and averaged down.
constexpr int kOversample = 2;
constexpr float kEyeHeight = 62.0f;  // inches, a person holding a camera

// ---- Noise for the textures.

uint32_t Hash(uint32_t a, uint32_t b, uint32_t seed) {
  uint32_t h = a * 0x8DA6B343u ^ b * 0xD8163841u ^ (seed + 1u) * 0xCB1AB31Fu;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

float Unit(uint32_t h) { return static_cast<float>(h & 0xFFFFFFu) / 16777216.0f; }

// Smooth value noise over a lattice that repeats every `period` cells, so
// textures made from it tile.
float Noise(float x, float y, int period, uint32_t seed) {
  const float fx = std::floor(x), fy = std::floor(y);
  const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  auto at = [&](int i, int j) {
    const int pi = ((i % period) + period) % period;
    const int pj = ((j % period) + period) % period;
    return Unit(Hash(static_cast<uint32_t>(pi), static_cast<uint32_t>(pj), seed));
  };
  float tx = x - fx, ty = y - fy;
  tx = tx * tx * (3.0f - 2.0f * tx);
  ty = ty * ty * (3.0f - 2.0f * ty);
  const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
  const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
  return top + (bottom - top) * ty;
}

// Octaves of noise at (u, v) in 0..1 of a tile, `cells` lattice cells across
// at the first octave; 0..1.
float Fbm(float u, float v, int cells, int octaves, uint32_t seed) {
  float sum = 0.0f, weight = 0.0f, amplitude = 1.0f;
  int period = cells;
  for (int o = 0; o < octaves; ++o) {
    sum += amplitude * Noise(u * static_cast<float>(period), v * static_cast<float>(period), period,
                             seed + static_cast<uint32_t>(o) * 7919u);
    weight += amplitude;
    amplitude *= 0.5f;
    period *= 2;
  }
  return sum / weight;
}

int Clamp255(float v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); }

QRgb Scaled(const QColor& c, float k, int alpha = 255) {
  return qRgba(Clamp255(c.red() * k), Clamp255(c.green() * k), Clamp255(c.blue() * k), alpha);
}

QRgb Mix(const QColor& a, const QColor& b, float t, float k = 1.0f) {
  t = std::clamp(t, 0.0f, 1.0f);
  return qRgb(Clamp255((a.red() + (b.red() - a.red()) * t) * k),
              Clamp255((a.green() + (b.green() - a.green()) * t) * k),
              Clamp255((a.blue() + (b.blue() - a.blue()) * t) * k));
}

template <typename Texel>
QImage Paint(int width, int height, Texel texel) {
  QImage picture(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < width; ++x) {
      row[x] = texel(x, y, (static_cast<float>(x) + 0.5f) / static_cast<float>(width),
                     (static_cast<float>(y) + 0.5f) / static_cast<float>(height));
    }
  }
  return picture;
}

// ---- The textures.

QImage Grass() {
  return Paint(256, 256, [](int x, int y, float u, float v) {
    const float patches = Fbm(u, v, 4, 3, 11);
    const float blades = Unit(Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y / 2), 12));
    const float dry = std::max(0.0f, Fbm(u, v, 8, 2, 13) - 0.62f) * 2.5f;
    const QColor dark(62, 98, 40), light(112, 146, 62), straw(150, 150, 86);
    const QRgb green = Mix(dark, light, patches * 1.3f - 0.15f, 0.82f + 0.36f * blades);
    return Mix(QColor(green), straw, dry * 0.6f);
  });
}

// Lap siding: eight boards from top to bottom, each lighter towards its
// lower edge, under which the next board's shadow line runs.
QImage Siding(const QColor& paint) {
  return Paint(128, 128, [paint](int, int, float u, float v) {
    const float board = std::fmod(v * 8.0f, 1.0f);
    float k = 0.9f + 0.1f * board;
    if (board > 0.9f) k = 0.62f;
    k *= 0.97f + 0.06f * Fbm(u, v, 16, 2, 21);
    return Scaled(paint, k);
  });
}

// Shingles in courses of tabs, every course offset by half a tab.
QImage Shingles(const QColor& colour) {
  return Paint(256, 256, [colour](int x, int y, float u, float v) {
    const int course = static_cast<int>(v * 12.0f);
    const float along = u * 5.0f + ((course & 1) ? 0.5f : 0.0f);
    const int tab = static_cast<int>(std::floor(along));
    const float inTab = along - std::floor(along);
    const float inCourse = v * 12.0f - static_cast<float>(course);
    const float tone = 0.85f + 0.3f * Unit(Hash(static_cast<uint32_t>(tab + 50),
                                                static_cast<uint32_t>(course), 31));
    const float grain =
        0.9f + 0.2f * Unit(Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 32));
    float k = tone * grain;
    if (inTab < 0.025f || inCourse > 0.88f)
      k *= 0.55f;
    else if (inCourse < 0.12f)
      k *= 0.8f;
    return Scaled(colour, k);
  });
}

// A double-hung window: a white frame, two sashes of four panes each. By
// day the glass shows a dim reflection of the sky; lit, warm light from the
// room with curtains at the sides.
QImage Window(bool lit) {
  return Paint(128, 256, [lit](int, int, float u, float v) {
    const float frame = 0.07f;
    const bool outer = u < frame || u > 1.0f - frame || v < frame * 0.7f || v > 1.0f - frame * 0.7f;
    const bool meeting = std::fabs(v - 0.5f) < 0.03f;
    const float su = (u - frame) / (1.0f - 2.0f * frame);
    const float sv = std::fmod((v - 0.05f) / 0.45f, 1.0f);
    const bool muntin = std::fabs(su - 0.5f) < 0.018f || std::fabs(sv - 0.5f) < 0.025f;
    if (outer || meeting || muntin) {
      const QColor paint(236, 234, 226);
      return Scaled(paint, lit ? 0.55f : 1.0f);
    }
    if (lit) {
      const float curtain = std::max(0.0f, std::fabs(su - 0.5f) - 0.3f) * 4.0f;
      return Mix(QColor(255, 216, 150), QColor(190, 120, 70), v * 0.6f + curtain);
    }
    const float streak = std::fabs(u + v * 0.6f - 0.7f) < 0.08f ? 0.18f : 0.0f;
    return Mix(QColor(150, 168, 182), QColor(52, 60, 70), v * 1.3f - 0.1f + streak * -1.0f);
  });
}

// A six-panel door with a brass knob.
QImage Door(const QColor& paint) {
  return Paint(128, 256, [paint](int, int, float u, float v) {
    const float knobU = u - 0.84f, knobV = (v - 0.52f) * 0.5f;
    if (knobU * knobU + knobV * knobV < 0.0012f) return qRgb(196, 160, 70);
    auto panel = [](float t, const float* edges, int count) {
      for (int i = 0; i < count; i += 2) {
        if (t > edges[i] && t < edges[i + 1]) {
          const float in = std::min(t - edges[i], edges[i + 1] - t);
          return in < 0.02f ? (t - edges[i] < edges[i + 1] - t ? 1 : 2) : 3;
        }
      }
      return 0;
    };
    static const float kColumns[] = {0.14f, 0.46f, 0.54f, 0.86f};
    static const float kRows[] = {0.06f, 0.24f, 0.3f, 0.6f, 0.66f, 0.94f};
    const int pu = panel(u, kColumns, 4), pv = panel(v, kRows, 6);
    float k = 1.0f;
    if (pu && pv) {
      if (pu == 1 || pv == 1)
        k = 0.72f;
      else if (pu == 2 || pv == 2)
        k = 1.15f;
      else
        k = 0.96f;
    }
    return Scaled(paint, k);
  });
}

// A sectional garage door: four sections of eight recessed panels.
QImage GarageDoor() {
  return Paint(256, 128, [](int, int, float u, float v) {
    const float section = v * 4.0f;
    const float inSection = section - std::floor(section);
    const float panel = u * 8.0f;
    const float inPanel = panel - std::floor(panel);
    float k = 1.0f;
    if (inSection < 0.04f)
      k = 0.7f;
    else if (inSection > 0.18f && inSection < 0.82f && inPanel > 0.1f && inPanel < 0.9f) {
      k = (inSection < 0.22f || inPanel < 0.14f) ? 0.82f : (inSection > 0.78f ? 1.04f : 0.95f);
    }
    return Scaled(QColor(238, 236, 228), k);
  });
}

// Concrete slabs with a joint at the tile's edges.
QImage Concrete() {
  return Paint(128, 128, [](int x, int y, float u, float v) {
    const float n = Fbm(u, v, 8, 3, 41);
    const float speck = Unit(Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 42));
    float k = 0.88f + 0.14f * n + 0.05f * speck;
    if (x < 1 || y < 1) k = 0.6f;
    return Scaled(QColor(196, 192, 184), k);
  });
}

QImage Asphalt() {
  return Paint(128, 128, [](int x, int y, float u, float v) {
    const float n = Fbm(u, v, 4, 3, 51);
    const float speck = Unit(Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 52));
    return Scaled(QColor(84, 84, 86), 0.8f + 0.25f * n + 0.25f * speck * speck);
  });
}

// Clay pavers in running bond, eight inches by four, 48 inches a tile.
QImage Pavers() {
  return Paint(256, 256, [](int x, int y, float u, float v) {
    const int row = static_cast<int>(v * 12.0f);
    const float along = u * 6.0f + ((row & 1) ? 0.5f : 0.0f);
    const int brick = static_cast<int>(std::floor(along));
    const float inBrick = along - std::floor(along);
    const float inRow = v * 12.0f - static_cast<float>(row);
    if (inBrick < 0.04f || inRow < 0.08f) return qRgb(170, 160, 140);
    const float tone =
        Unit(Hash(static_cast<uint32_t>(brick + 20), static_cast<uint32_t>(row), 61));
    const float grain = Unit(Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 62));
    return Mix(QColor(150, 82, 60), QColor(188, 132, 92), tone, 0.9f + 0.15f * grain);
  });
}

QImage Mulch() {
  return Paint(128, 128, [](int x, int y, float u, float v) {
    const float n = Fbm(u, v, 16, 2, 71);
    const float chip = Unit(Hash(static_cast<uint32_t>(x / 2), static_cast<uint32_t>(y), 72));
    return Scaled(QColor(98, 64, 42), 0.6f + 0.5f * n + 0.3f * chip);
  });
}

// Foliage: clumps of leaves with dark gaps, grey-green so that a plant's
// colour can tint it.
QImage Leaves(uint32_t seed) {
  return Paint(256, 256, [seed](int x, int y, float u, float v) {
    const float clumps = Fbm(u, v, 16, 3, seed);
    const float leaf = Unit(Hash(static_cast<uint32_t>(x / 2), static_cast<uint32_t>(y), seed + 1));
    const float gap = std::clamp((0.36f - clumps) * 6.0f, 0.0f, 1.0f);
    const float k = (0.72f + 0.4f * clumps + 0.22f * leaf) * (1.0f - 0.3f * gap);
    return Scaled(QColor(150, 190, 130), k);
  });
}

QImage Bark() {
  return Paint(64, 64, [](int x, int, float u, float v) {
    const float streak = Noise(u * 16.0f, v * 2.0f, 16, 81);
    const float grain = Unit(Hash(static_cast<uint32_t>(x), 0, 82));
    return Scaled(QColor(104, 86, 70), 0.6f + 0.5f * streak + 0.1f * grain);
  });
}

// Weathered fence boards, grain running up the board.
QImage Boards(const QColor& wood) {
  return Paint(64, 128, [wood](int x, int, float u, float v) {
    const float grain = Noise(u * 32.0f, v * 3.0f, 32, 91);
    const float tone = Unit(Hash(static_cast<uint32_t>(x / 8), 0, 92));
    return Scaled(wood, 0.82f + 0.18f * grain + 0.08f * tone);
  });
}

QImage Paint(const QColor& colour) {
  return Paint(16, 16, [colour](int x, int y, float, float) {
    return Scaled(
        colour, 0.97f + 0.05f * Unit(Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 95)));
  });
}

QImage Bricks() {
  return Paint(128, 128, [](int x, int y, float u, float v) {
    const int row = static_cast<int>(v * 12.0f);
    const float along = u * 4.0f + ((row & 1) ? 0.5f : 0.0f);
    const float inBrick = along - std::floor(along);
    const float inRow = v * 12.0f - static_cast<float>(row);
    if (inBrick < 0.05f || inRow < 0.12f) return qRgb(180, 172, 160);
    const float tone =
        Unit(Hash(static_cast<uint32_t>(std::floor(along) + 9), static_cast<uint32_t>(row), 97));
    const float grain = Unit(Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 98));
    return Mix(QColor(130, 58, 44), QColor(170, 84, 60), tone, 0.9f + 0.15f * grain);
  });
}

// A soft round shadow (black, see-through towards the rim) and an even one.
QImage RoundShadow() {
  return Paint(64, 64, [](int, int, float u, float v) {
    const float r = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 2.0f;
    const float t = std::clamp((1.0f - r) * 2.2f, 0.0f, 1.0f);
    return qRgba(0, 0, 0, Clamp255(120.0f * t * t * (3.0f - 2.0f * t)));
  });
}

QImage EvenShadow() {
  return Paint(4, 4, [](int, int, float, float) { return qRgba(0, 0, 0, 96); });
}

// The light of a picture: the sun (the direction its light travels), the
// light colours and the sky.
struct Lighting {
  Point3 sun;
  Point3 ambient;
  Point3 diffuse;
  QColor zenith, horizon, ground;
  QColor cloud;
  float cloudCover = 0.5f;
  bool windowsLit = false;
};

// ---- Render services that serve the scene's own textures.

// Halves a picture by averaging 2 x 2 texels (a side of 1 stays).
QImage Halve(const QImage& picture) {
  const int w = std::max(1, picture.width() / 2), h = std::max(1, picture.height() / 2);
  QImage half(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y) {
    const int y0 = std::min(2 * y, picture.height() - 1),
              y1 = std::min(2 * y + 1, picture.height() - 1);
    const auto* a = reinterpret_cast<const QRgb*>(picture.constScanLine(y0));
    const auto* b = reinterpret_cast<const QRgb*>(picture.constScanLine(y1));
    auto* out = reinterpret_cast<QRgb*>(half.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const int x0 = std::min(2 * x, picture.width() - 1),
                x1 = std::min(2 * x + 1, picture.width() - 1);
      const QRgb p[4] = {a[x0], a[x1], b[x0], b[x1]};
      int r = 0, g = 0, bl = 0, al = 0;
      for (QRgb q : p) {
        r += qRed(q);
        g += qGreen(q);
        bl += qBlue(q);
        al += qAlpha(q);
      }
      out[x] = qRgba((r + 2) / 4, (g + 2) / 4, (bl + 2) / 4, (al + 2) / 4);
    }
  }
  return half;
}

class SceneTextures : public RenderServices {
 public:
  SceneTextures() : previous_(SetRenderServices(this)) {
    white_ = Add(QStringLiteral("white"), Paint(QColor(255, 255, 255)), false);
  }
  ~SceneTextures() override { SetRenderServices(previous_); }
  SceneTextures(const SceneTextures&) = delete;
  SceneTextures& operator=(const SceneTextures&) = delete;

  // Registers the picture as a texture with its whole mip chain.
  Texture* Add(const QString& name, const QImage& picture, bool alpha) {
    const QString key = QStringLiteral("samplephoto-") + name;
    if (auto* found = static_cast<Texture*>(textures_.Find(key))) return found;
    DeviceTexturePtr data =
        DeviceTexture::Create(picture.width(), picture.height(), 0, kFormatA8R8G8B8, kPoolManaged);
    if (!data) return white_;
    QImage level = picture;
    for (int i = 0; i < data->LevelCount(); ++i) {
      if (i > 0) level = Halve(level);
      data->SetLevelImage(level, i);
    }
    auto* texture = new Texture(key);
    texture->AttachD3DTexture(data);
    texture->SetHasAlpha(alpha);
    textures_.Add(texture);
    return texture;
  }

  // Anything else a draw asks for (light maps, companions) is plain white:
  // the software device reads the first texture only.
  Texture* GetTexture(const QString& key, bool, bool, bool) override {
    if (auto* found = static_cast<Texture*>(textures_.Find(key))) return found;
    return white_;
  }
  Texture* GetDefaultTexture() override { return white_; }
  Texture* GetMaterialTexture(Texture*, MaterialTextureKind) override { return white_; }
  CubeTexture* GetCubeTexture(const QString&) override { return nullptr; }
  CubeTexture* CurrentEnvironmentCube() override { return nullptr; }
  Shader* GetShader(const QString&) override { return nullptr; }
  QString CompanionName(const QString&, MaterialTextureKind) override { return {}; }

 private:
  RenderServices* previous_;
  ResMgr textures_;
  Texture* white_ = nullptr;
};

// ---- Geometry.

Point3 Cross(const Point3& a, const Point3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Point3 Unit(Point3 p) {
  p.Normalize();
  return p;
}

Vertex MakeVertex(const Point3& p, const Point3& n, float u, float v) {
  return Vertex{p.x, p.y, p.z, n.x, n.y, n.z, u, v};
}

// The scene's meshes, one builder per material, so that everything of one
// material is drawn in one go. Faces are given with the side they face and
// wound here so that side is the front.
class SceneMeshes {
 public:
  explicit SceneMeshes(SceneTextures& textures) : textures_(textures) {}

  // The material of the texture, tint and kind, made on first use.
  int Material(Texture* texture, const Color4& tint = Color4(1, 1, 1, 1), int kind = kKindLit) {
    for (size_t i = 0; i < materials_.size(); ++i) {
      const Entry& e = materials_[i];
      if (e.texture == texture && e.tint == tint && e.kind == kind) return static_cast<int>(i);
    }
    materials_.push_back(Entry{texture, tint, kind, std::make_unique<MeshBuilder>(false)});
    return static_cast<int>(materials_.size() - 1);
  }

  // One triangle facing `facing` (its normal for flat shading when the
  // vertices carry none of their own).
  void Triangle(int material, Vertex a, Vertex b, Vertex c, const Point3& facing) {
    const Point3 pa(a.x, a.y, a.z), pb(b.x, b.y, b.z), pc(c.x, c.y, c.z);
    if (Cross(pb - pa, pc - pa).Dot(facing) < 0.0f) std::swap(b, c);
    materials_[static_cast<size_t>(material)].builder->AddTriangle(a, b, c);
  }

  // A flat quad of four corners in order round its edge, facing `normal`,
  // with a texture coordinate per corner.
  void Quad(int material, const std::array<Point3, 4>& p, const Point3& normal,
            const std::array<float, 8>& uv) {
    const Point3 n = Unit(normal);
    Vertex v[4];
    for (int i = 0; i < 4; ++i)
      v[i] = MakeVertex(p[static_cast<size_t>(i)], n, uv[static_cast<size_t>(2 * i)],
                        uv[static_cast<size_t>(2 * i + 1)]);
    Triangle(material, v[0], v[1], v[2], n);
    Triangle(material, v[0], v[2], v[3], n);
  }

  // A quad textured by its position: u along `across`, v down the world's y
  // (or along `down` for a level face), each per the tile's size in inches.
  void WorldQuad(int material, const std::array<Point3, 4>& p, const Point3& normal, float tileU,
                 float tileV) {
    const Point3 n = Unit(normal);
    std::array<float, 8> uv{};
    for (size_t i = 0; i < 4; ++i) {
      if (std::fabs(n.y) > 0.7f) {
        uv[2 * i] = p[i].x / tileU;
        uv[2 * i + 1] = p[i].z / tileV;
      } else if (std::fabs(n.x) > std::fabs(n.z)) {
        uv[2 * i] = p[i].z / tileU;
        uv[2 * i + 1] = -p[i].y / tileV;
      } else {
        uv[2 * i] = p[i].x / tileU;
        uv[2 * i + 1] = -p[i].y / tileV;
      }
    }
    Quad(material, p, n, uv);
  }

  // An upright box between two corners, its faces textured by position.
  void Box(int material, const Point3& a, const Point3& b, float tileU, float tileV,
           bool top = true) {
    const float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    const float y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    const float z0 = std::min(a.z, b.z), z1 = std::max(a.z, b.z);
    WorldQuad(material,
              {Point3(x0, y0, z0), Point3(x1, y0, z0), Point3(x1, y1, z0), Point3(x0, y1, z0)},
              Point3(0, 0, -1), tileU, tileV);
    WorldQuad(material,
              {Point3(x0, y0, z1), Point3(x1, y0, z1), Point3(x1, y1, z1), Point3(x0, y1, z1)},
              Point3(0, 0, 1), tileU, tileV);
    WorldQuad(material,
              {Point3(x0, y0, z0), Point3(x0, y0, z1), Point3(x0, y1, z1), Point3(x0, y1, z0)},
              Point3(-1, 0, 0), tileU, tileV);
    WorldQuad(material,
              {Point3(x1, y0, z0), Point3(x1, y0, z1), Point3(x1, y1, z1), Point3(x1, y1, z0)},
              Point3(1, 0, 0), tileU, tileV);
    if (top) {
      WorldQuad(material,
                {Point3(x0, y1, z0), Point3(x1, y1, z0), Point3(x1, y1, z1), Point3(x0, y1, z1)},
                Point3(0, 1, 0), tileU, tileV);
    }
  }

  // A flat piece of ground (paving, a bed) lying at the height.
  void Patch(int material, float x0, float z0, float x1, float z1, float y, float tile) {
    WorldQuad(material,
              {Point3(x0, y, z0), Point3(x1, y, z0), Point3(x1, y, z1), Point3(x0, y, z1)},
              Point3(0, 1, 0), tile, tile);
  }

  // A flat ellipse at the height: a bed round a tree, a soft shadow (the
  // texture then spans the ellipse once).
  void Disc(int material, const Point3& centre, float rx, float rz, bool spanTexture,
            float tile = 48.0f) {
    constexpr int kSides = 24;
    const Point3 up(0, 1, 0);
    auto uvOf = [&](const Point3& p, float& u, float& v) {
      if (spanTexture) {
        u = 0.5f + (p.x - centre.x) / (2.0f * rx);
        v = 0.5f + (p.z - centre.z) / (2.0f * rz);
      } else {
        u = p.x / tile;
        v = p.z / tile;
      }
    };
    float cu, cv;
    uvOf(centre, cu, cv);
    const Vertex middle = MakeVertex(centre, up, cu, cv);
    for (int i = 0; i < kSides; ++i) {
      const float a0 = 2.0f * kPi * static_cast<float>(i) / kSides;
      const float a1 = 2.0f * kPi * static_cast<float>(i + 1) / kSides;
      const Point3 p0(centre.x + rx * std::cos(a0), centre.y, centre.z + rz * std::sin(a0));
      const Point3 p1(centre.x + rx * std::cos(a1), centre.y, centre.z + rz * std::sin(a1));
      float u0, v0, u1, v1;
      uvOf(p0, u0, v0);
      uvOf(p1, u1, v1);
      Triangle(material, middle, MakeVertex(p0, up, u0, v0), MakeVertex(p1, up, u1, v1), up);
    }
  }

  // A cylinder or cone standing on the base point, smooth-shaded.
  void Cylinder(int material, const Point3& base, float height, float r0, float r1, int sides,
                float tileV) {
    const float slope = (r0 - r1) / height;
    for (int i = 0; i < sides; ++i) {
      const float a0 = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(sides);
      const float a1 = 2.0f * kPi * static_cast<float>(i + 1) / static_cast<float>(sides);
      const Point3 d0(std::cos(a0), 0, std::sin(a0)), d1(std::cos(a1), 0, std::sin(a1));
      const Point3 n0 = Unit(Point3(d0.x, slope, d0.z)), n1 = Unit(Point3(d1.x, slope, d1.z));
      const float u0 = static_cast<float>(i) / static_cast<float>(sides) * 2.0f;
      const float u1 = static_cast<float>(i + 1) / static_cast<float>(sides) * 2.0f;
      const Vertex b0 = MakeVertex(base + d0 * r0, n0, u0, 0.0f);
      const Vertex b1 = MakeVertex(base + d1 * r0, n1, u1, 0.0f);
      const Vertex t0 = MakeVertex(base + Point3(0, height, 0) + d0 * r1, n0, u0, -height / tileV);
      const Vertex t1 = MakeVertex(base + Point3(0, height, 0) + d1 * r1, n1, u1, -height / tileV);
      const Point3 facing = Unit(d0 + d1);
      Triangle(material, b0, b1, t1, facing);
      if (r1 > 0.0f) Triangle(material, b0, t1, t0, facing);
    }
  }

  // A lumpy ellipsoid (a tree's crown, a shrub): a sphere of bands and
  // segments whose radius the seed's noise pushes in and out.
  void Blob(int material, const Point3& centre, const Point3& radii, float lumpiness, uint32_t seed,
            int bands = 9, int segments = 14) {
    auto radiusAt = [&](int band, int segment) {
      if (band == 0 || band == bands) {
        return 1.0f + lumpiness * (Unit(Hash(static_cast<uint32_t>(band), 999u, seed)) - 0.5f);
      }
      const int s = segment % segments;
      return 1.0f +
             lumpiness *
                 (Unit(Hash(static_cast<uint32_t>(band), static_cast<uint32_t>(s), seed)) - 0.5f);
    };
    auto vertexAt = [&](int band, int segment) {
      const float polar = kPi * static_cast<float>(band) / static_cast<float>(bands);
      const float around = 2.0f * kPi * static_cast<float>(segment) / static_cast<float>(segments);
      const Point3 d(std::sin(polar) * std::cos(around), std::cos(polar),
                     std::sin(polar) * std::sin(around));
      const float k = radiusAt(band, segment);
      const Point3 p(centre.x + d.x * radii.x * k, centre.y + d.y * radii.y * k,
                     centre.z + d.z * radii.z * k);
      const Point3 n = Unit(Point3(d.x / radii.x, d.y / radii.y, d.z / radii.z));
      return MakeVertex(p, n, static_cast<float>(segment) / static_cast<float>(segments) * 6.0f,
                        static_cast<float>(band) / static_cast<float>(bands) * 4.0f);
    };
    for (int band = 0; band < bands; ++band) {
      for (int segment = 0; segment < segments; ++segment) {
        const Vertex a = vertexAt(band, segment), b = vertexAt(band, segment + 1);
        const Vertex c = vertexAt(band + 1, segment + 1), d = vertexAt(band + 1, segment);
        const Point3 facing = Unit(
            Point3(a.x + b.x + c.x + d.x, a.y + b.y + c.y + d.y, a.z + b.z + c.z + d.z) * 0.25f -
            centre);
        if (band > 0) Triangle(material, a, b, c, facing);
        if (band < bands - 1) Triangle(material, a, c, d, facing);
      }
    }
  }

  // The meshes as one model.
  std::unique_ptr<Model> MakeModel(const QString& name) {
    auto model = std::make_unique<Model>(name);
    model->MakeEmpty();
    auto* root = new Part(QString(), model.get());
    model->SetRootPart(root);
    for (Entry& e : materials_) {
      if (e.builder->TriangleCount() == 0) continue;
      root->AddBuiltMesh(*e.builder, RenderMaterial(e.tint, e.texture, e.kind, 0, 0, false), true);
    }
    return model;
  }

  SceneTextures& Textures() { return textures_; }

 private:
  struct Entry {
    Texture* texture;
    Color4 tint;
    int kind;
    std::unique_ptr<MeshBuilder> builder;
  };
  SceneTextures& textures_;
  std::vector<Entry> materials_;
};

// ---- The scene.

// The materials every part of a yard draws with.
struct Materials {
  int grass, concrete, asphalt, pavers, mulch, trim, bark, boards, pickets, bricks;
  int garageDoor, window, shadow, evenShadow;
  int leaves[5];      // tints of deciduous foliage
  int needles[2];     // conifers
  int flowers[3];     // flowering perennials
  int distant[2];     // the far tree line
  int metal, canvas;  // patio table and umbrella
};

Materials MakeMaterials(SceneMeshes& meshes, const Lighting& light) {
  SceneTextures& t = meshes.Textures();
  Materials m{};
  m.grass = meshes.Material(t.Add(QStringLiteral("grass"), Grass(), false));
  m.concrete = meshes.Material(t.Add(QStringLiteral("concrete"), Concrete(), false));
  m.asphalt = meshes.Material(t.Add(QStringLiteral("asphalt"), Asphalt(), false));
  m.pavers = meshes.Material(t.Add(QStringLiteral("pavers"), Pavers(), false));
  m.mulch = meshes.Material(t.Add(QStringLiteral("mulch"), Mulch(), false));
  m.trim = meshes.Material(t.Add(QStringLiteral("trim"), Paint(QColor(240, 238, 232)), false));
  m.bark = meshes.Material(t.Add(QStringLiteral("bark"), Bark(), false));
  m.boards = meshes.Material(t.Add(QStringLiteral("boards"), Boards(QColor(160, 124, 92)), false));
  m.pickets = m.trim;
  m.bricks = meshes.Material(t.Add(QStringLiteral("bricks"), Bricks(), false));
  m.garageDoor = meshes.Material(t.Add(QStringLiteral("garagedoor"), GarageDoor(), false));
  m.window = light.windowsLit
                 ? meshes.Material(t.Add(QStringLiteral("windowlit"), Window(true), false),
                                   Color4(1.35f, 1.35f, 1.35f, 1), kKindGlow)
                 : meshes.Material(t.Add(QStringLiteral("window"), Window(false), false));
  m.shadow = meshes.Material(t.Add(QStringLiteral("shadow"), RoundShadow(), true),
                             Color4(1, 1, 1, 1), kKindBlend);
  m.evenShadow = meshes.Material(t.Add(QStringLiteral("evenshadow"), EvenShadow(), true),
                                 Color4(1, 1, 1, 1), kKindBlend);
  Texture* leaves = t.Add(QStringLiteral("leaves"), Leaves(111), false);
  Texture* needles = t.Add(QStringLiteral("needles"), Leaves(131), false);
  const Color4 leafTints[5] = {Color4(0.62f, 0.78f, 0.5f, 1), Color4(0.5f, 0.7f, 0.42f, 1),
                               Color4(0.72f, 0.82f, 0.46f, 1), Color4(0.56f, 0.66f, 0.5f, 1),
                               Color4(0.64f, 0.74f, 0.42f, 1)};
  for (int i = 0; i < 5; ++i) m.leaves[i] = meshes.Material(leaves, leafTints[i]);
  m.needles[0] = meshes.Material(needles, Color4(0.34f, 0.5f, 0.38f, 1));
  m.needles[1] = meshes.Material(needles, Color4(0.4f, 0.56f, 0.5f, 1));
  const Color4 flowerTints[3] = {Color4(1.2f, 0.62f, 0.9f, 1), Color4(1.3f, 1.2f, 0.5f, 1),
                                 Color4(1.3f, 1.25f, 1.25f, 1)};
  for (int i = 0; i < 3; ++i) m.flowers[i] = meshes.Material(leaves, flowerTints[i]);
  m.distant[0] = meshes.Material(leaves, Color4(0.42f, 0.56f, 0.46f, 1));
  m.distant[1] = meshes.Material(needles, Color4(0.36f, 0.48f, 0.44f, 1));
  m.metal = meshes.Material(t.Add(QStringLiteral("metal"), Paint(QColor(60, 62, 64)), false));
  m.canvas = meshes.Material(t.Add(QStringLiteral("canvas"), Paint(QColor(40, 104, 96)), false));
  return m;
}

// The ground: a grid over the whole view, fine near the house and coarser
// towards the horizon (the software device picks one texture level per
// triangle, so near and far ground need triangles of their own).
void BuildGround(SceneMeshes& meshes, int grass) {
  std::vector<float> lines;
  for (float x = -1920.0f; x <= 1920.0f; x += 96.0f) lines.push_back(x);
  float step = 96.0f, reach = 1920.0f;
  while (reach < 9000.0f) {
    step *= 1.4f;
    reach += step;
    lines.push_back(reach);
    lines.insert(lines.begin(), -reach);
  }
  const Point3 up(0, 1, 0);
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    for (size_t j = 0; j + 1 < lines.size(); ++j) {
      const float x0 = lines[i], x1 = lines[i + 1], z0 = lines[j], z1 = lines[j + 1];
      meshes.WorldQuad(grass,
                       {Point3(x0, 0, z0), Point3(x1, 0, z0), Point3(x1, 0, z1), Point3(x0, 0, z1)},
                       up, 96.0f, 96.0f);
    }
  }
}

// Where the sun puts the shadow of a point at the height: its offset along
// the ground, no longer than `cap`.
Point3 ShadowOffset(const Lighting& light, float height, float cap) {
  const float down = std::max(0.15f, -light.sun.y);
  Point3 offset(light.sun.x / down * height, 0, light.sun.z / down * height);
  const float length = offset.Length();
  if (length > cap) offset = offset * (cap / length);
  return offset;
}

class YardBuilder {
 public:
  YardBuilder(SceneMeshes& meshes, const Materials& m, const Lighting& light, uint32_t seed)
      : meshes_(meshes), m_(m), light_(light), seed_(seed) {}

  float Random() { return Unit(Hash(counter_++, 0x51u, seed_)); }
  float Between(float a, float b) { return a + (b - a) * Random(); }

  // ---- Plants.

  void Tree(float x, float z, float crown, float height, int foliage) {
    const float trunk = std::max(4.0f, crown * 0.065f);
    meshes_.Cylinder(m_.bark, Point3(x, 0, z), height * 0.62f, trunk, trunk * 0.6f, 8, 48.0f);
    const float cy = height - crown * 0.85f;
    const uint32_t s =
        Hash(static_cast<uint32_t>(x + 5000), static_cast<uint32_t>(z + 5000), seed_);
    meshes_.Blob(foliage, Point3(x, cy, z), Point3(crown, crown * 0.85f, crown), 0.16f, s, 12, 20);
    for (int i = 0; i < 3; ++i) {
      const float a = Between(0.0f, 2.0f * kPi);
      const float r = crown * Between(0.45f, 0.6f);
      meshes_.Blob(foliage,
                   Point3(x + std::cos(a) * crown * 0.55f, cy + Between(-0.2f, 0.35f) * crown,
                          z + std::sin(a) * crown * 0.55f),
                   Point3(r, r * 0.85f, r), 0.24f, s + 17u * static_cast<uint32_t>(i + 1), 9, 14);
    }
    Shadow(x, z, crown * 1.05f, cy);
  }

  void Conifer(float x, float z, float radius, float height, int foliage) {
    meshes_.Cylinder(m_.bark, Point3(x, 0, z), height * 0.2f, radius * 0.08f, radius * 0.06f, 6,
                     48.0f);
    const float tiers[3][3] = {{0.12f, 0.6f, 1.0f}, {0.38f, 0.5f, 0.74f}, {0.62f, 0.38f, 0.46f}};
    for (const auto& tier : tiers) {
      meshes_.Cylinder(foliage, Point3(x, height * tier[0], z), height * tier[1], radius * tier[2],
                       0.0f, 12, 36.0f);
    }
    Shadow(x, z, radius * 0.9f, height * 0.4f);
  }

  void Shrub(float x, float z, float radius, int foliage) {
    const uint32_t s =
        Hash(static_cast<uint32_t>(x + 7000), static_cast<uint32_t>(z + 7000), seed_);
    meshes_.Blob(foliage, Point3(x, radius * 0.62f, z), Point3(radius, radius * 0.75f, radius),
                 0.28f, s, 7, 12);
    Shadow(x, z, radius * 1.1f, radius * 0.5f);
  }

  void Shadow(float x, float z, float radius, float height) {
    const Point3 offset = ShadowOffset(light_, height, radius * 2.5f);
    meshes_.Disc(m_.shadow, Point3(x + offset.x, 1.0f, z + offset.z), radius * 1.1f, radius * 1.1f,
                 true);
  }

  // The soft shadow of a box-shaped mass on the ground: the outline of its
  // footprint and of its top cast along the sun.
  void MassShadow(float x0, float z0, float x1, float z1, float height) {
    const Point3 offset = ShadowOffset(light_, height, height * 3.0f);
    std::vector<Point3> points;
    for (const Point3& p :
         {Point3(x0, 0, z0), Point3(x1, 0, z0), Point3(x1, 0, z1), Point3(x0, 0, z1)}) {
      points.push_back(p);
      points.push_back(p + offset);
    }
    // The convex hull (gift wrapping; a handful of points).
    std::vector<Point3> hull;
    size_t start = 0;
    for (size_t i = 1; i < points.size(); ++i) {
      if (points[i].x < points[start].x ||
          (points[i].x == points[start].x && points[i].z < points[start].z)) {
        start = i;
      }
    }
    size_t current = start;
    do {
      hull.push_back(points[current]);
      size_t next = (current + 1) % points.size();
      for (size_t i = 0; i < points.size(); ++i) {
        const Point3 a = points[next] - points[current], b = points[i] - points[current];
        const float turn = a.x * b.z - a.z * b.x;
        if (turn < 0.0f || (turn == 0.0f && b.Length() > a.Length())) next = i;
      }
      current = next;
    } while (current != start && hull.size() <= points.size());
    const Point3 up(0, 1, 0);
    for (size_t i = 1; i + 1 < hull.size(); ++i) {
      auto vertexOf = [&](const Point3& p) {
        return MakeVertex(Point3(p.x, 1.2f, p.z), up, 0.5f, 0.5f);
      };
      meshes_.Triangle(m_.evenShadow, vertexOf(hull[0]), vertexOf(hull[i]), vertexOf(hull[i + 1]),
                       up);
    }
  }

  // A bed of shrubs along a line, with perennials in front.
  void ShrubRow(float x0, float x1, float z, float depth, bool flowers) {
    meshes_.Patch(m_.mulch, x0, z - depth, x1, z, 0.6f, 48.0f);
    const int count = std::max(1, static_cast<int>((x1 - x0) / 54.0f));
    for (int i = 0; i < count; ++i) {
      const float x = x0 + (x1 - x0) * (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
      Shrub(x + Between(-6.0f, 6.0f), z - depth * 0.45f, Between(18.0f, 27.0f),
            m_.leaves[static_cast<int>(Between(0.0f, 3.99f))]);
      if (flowers && i + 1 < count) {
        Shrub(x + 27.0f, z - depth * 0.85f, Between(8.0f, 11.0f),
              m_.flowers[static_cast<int>(Between(0.0f, 2.99f))]);
      }
    }
  }

  // ---- Fences.

  // A privacy fence of vertical boards from a to b (along x or z).
  void BoardFence(const Point3& a, const Point3& b, float height) {
    const bool alongX = std::fabs(b.x - a.x) > std::fabs(b.z - a.z);
    const float s0 = alongX ? std::min(a.x, b.x) : std::min(a.z, b.z);
    const float s1 = alongX ? std::max(a.x, b.x) : std::max(a.z, b.z);
    const float fixed = alongX ? a.z : a.x;
    auto at = [&](float s, float y, float d) {
      return alongX ? Point3(s, y, fixed + d) : Point3(fixed + d, y, s);
    };
    for (float s = s0; s <= s1 + 0.1f; s += 96.0f) {
      meshes_.Box(m_.boards, at(s - 1.75f, 0, -1.75f), at(s + 1.75f, height + 4.0f, 1.75f), 24.0f,
                  96.0f);
    }
    for (const float y : {14.0f, height - 12.0f}) {
      meshes_.Box(m_.boards, at(s0, y, 1.75f), at(s1, y + 3.5f, 3.25f), 96.0f, 24.0f);
    }
    // The boards: their two faces (their edges are too thin to see).
    for (float s = s0; s + 5.5f <= s1; s += 6.0f) {
      for (const float d : {-2.5f, -1.75f}) {
        meshes_.WorldQuad(
            m_.boards,
            {at(s, 2.0f, d), at(s + 5.5f, 2.0f, d), at(s + 5.5f, height, d), at(s, height, d)},
            alongX ? Point3(0, 0, d < -2.0f ? -1.0f : 1.0f)
                   : Point3(d < -2.0f ? -1.0f : 1.0f, 0, 0),
            5.5f, 96.0f);
      }
    }
  }

  // A white picket fence.
  void PicketFence(const Point3& a, const Point3& b, float height) {
    const bool alongX = std::fabs(b.x - a.x) > std::fabs(b.z - a.z);
    const float s0 = alongX ? std::min(a.x, b.x) : std::min(a.z, b.z);
    const float s1 = alongX ? std::max(a.x, b.x) : std::max(a.z, b.z);
    const float fixed = alongX ? a.z : a.x;
    auto at = [&](float s, float y, float d) {
      return alongX ? Point3(s, y, fixed + d) : Point3(fixed + d, y, s);
    };
    for (float s = s0; s <= s1 + 0.1f; s += 72.0f) {
      meshes_.Box(m_.pickets, at(s - 1.75f, 0, -1.75f), at(s + 1.75f, height + 3.0f, 1.75f), 16.0f,
                  16.0f);
    }
    for (const float y : {8.0f, height - 10.0f}) {
      meshes_.Box(m_.pickets, at(s0, y, 1.75f), at(s1, y + 3.0f, 3.0f), 16.0f, 16.0f);
    }
    for (float s = s0 + 2.0f; s + 3.0f <= s1; s += 6.0f) {
      meshes_.Box(m_.pickets, at(s, 2.0f, -0.75f), at(s + 3.0f, height, 0.0f), 16.0f, 16.0f);
    }
  }

  const Materials& M() const { return m_; }
  SceneMeshes& Meshes() { return meshes_; }

 private:
  SceneMeshes& meshes_;
  const Materials& m_;
  const Lighting& light_;
  uint32_t seed_;
  uint32_t counter_ = 0;
};

// A house: a box of walls with a gable roof along x, its front wall at
// z0 facing -z.
struct HouseBlock {
  float x0, x1, z0, z1;
  float wallTop, rise, overhang;
  bool leftGable = true;  // false where the block leans on a taller one
};

struct Opening {
  float s0, s1, y0, y1;
};

class HouseBuilder {
 public:
  HouseBuilder(YardBuilder& yard, int siding, int roof, int door, int shutters)
      : yard_(yard),
        meshes_(yard.Meshes()),
        m_(yard.M()),
        siding_(siding),
        roof_(roof),
        door_(door),
        shutters_(shutters) {}

  void Block(const HouseBlock& b) {
    meshes_.Box(siding_, Point3(b.x0, 0, b.z0), Point3(b.x1, b.wallTop, b.z1), 96.0f, 48.0f, false);
    meshes_.Box(m_.concrete, Point3(b.x0 - 1.0f, 0, b.z0 - 1.0f),
                Point3(b.x1 + 1.0f, 9.0f, b.z1 + 1.0f), 48.0f, 48.0f);
    const float zr = (b.z0 + b.z1) * 0.5f, half = (b.z1 - b.z0) * 0.5f;
    const float ridge = b.wallTop + b.rise;
    const float drop = b.overhang * b.rise / half;
    const float ex0 = b.x0 - b.overhang, ex1 = b.x1 + b.overhang;
    const float eaveY = b.wallTop - drop;
    const float roofTile = 60.0f;
    for (const float side : {-1.0f, 1.0f}) {
      const float ze = side < 0 ? b.z0 - b.overhang : b.z1 + b.overhang;
      const Point3 normal = Unit(Point3(0, half, side * b.rise));
      const float slope =
          std::sqrt((half + b.overhang) * (half + b.overhang) + (b.rise + drop) * (b.rise + drop));
      const std::array<Point3, 4> corners = {Point3(ex0, eaveY, ze), Point3(ex1, eaveY, ze),
                                             Point3(ex1, ridge, zr), Point3(ex0, ridge, zr)};
      const std::array<float, 8> uv = {ex0 / roofTile, slope / roofTile,
                                       ex1 / roofTile, slope / roofTile,
                                       ex1 / roofTile, 0.0f,
                                       ex0 / roofTile, 0.0f};
      meshes_.Quad(roof_, corners, normal, uv);
      meshes_.Quad(m_.trim, corners, normal * -1.0f, uv);
      // The fascia board along the eave.
      meshes_.Box(m_.trim, Point3(ex0, eaveY - 6.0f, ze),
                  Point3(ex1, eaveY + 0.5f, ze - side * 1.5f), 16.0f, 16.0f);
    }
    for (const float x : {b.x0, b.x1}) {
      if (x == b.x0 && !b.leftGable) continue;
      const Point3 facing(x == b.x0 ? -1.0f : 1.0f, 0, 0);
      const Point3 p0(x, b.wallTop, b.z0), p1(x, b.wallTop, b.z1), p2(x, ridge, zr);
      meshes_.Triangle(siding_, MakeVertex(p0, facing, p0.z / 96.0f, -p0.y / 48.0f),
                       MakeVertex(p1, facing, p1.z / 96.0f, -p1.y / 48.0f),
                       MakeVertex(p2, facing, p2.z / 96.0f, -p2.y / 48.0f), facing);
    }
    yard_.MassShadow(b.x0, b.z0, b.x1, b.z1, b.wallTop + b.rise * 0.5f);
  }

  // A window or door in a wall along x (at z, facing `outward`, -1 the
  // front) or along z (at x): the picture, a trim frame round it and, for
  // front windows, shutters.
  void Window(bool alongX, float plane, float outward, const Opening& o, bool shutters) {
    Framed(alongX, plane, outward, o, m_.window, true);
    if (shutters && shutters_ >= 0) {
      const float w = (o.s1 - o.s0) * 0.42f;
      for (const float s : {o.s0 - 4.0f - w, o.s1 + 4.0f}) {
        meshes_.Box(shutters_, At(alongX, plane, outward, s, o.y0, 0.2f),
                    At(alongX, plane, outward, s + w, o.y1, 1.6f), 16.0f, 16.0f);
      }
    }
  }

  void Door(bool alongX, float plane, float outward, const Opening& o) {
    Framed(alongX, plane, outward, o, door_, false);
    // The step before it.
    meshes_.Box(m_.concrete, At(alongX, plane, outward, o.s0 - 14.0f, 0, 0),
                At(alongX, plane, outward, o.s1 + 14.0f, 7.0f, 30.0f), 48.0f, 48.0f);
  }

  void GarageDoor(float plane, const Opening& o) {
    Framed(true, plane, -1.0f, o, m_.garageDoor, false);
  }

  void Chimney(float x0, float x1, float z0, float z1, float top) {
    meshes_.Box(m_.bricks, Point3(x0, 60.0f, z0), Point3(x1, top, z1), 32.0f, 32.0f);
    meshes_.Box(m_.concrete, Point3(x0 - 2.0f, top, z0 - 2.0f),
                Point3(x1 + 2.0f, top + 3.0f, z1 + 2.0f), 48.0f, 48.0f);
  }

 private:
  static Point3 At(bool alongX, float plane, float outward, float s, float y, float d) {
    return alongX ? Point3(s, y, plane + outward * d) : Point3(plane + outward * d, y, s);
  }

  void Framed(bool alongX, float plane, float outward, const Opening& o, int material, bool sill) {
    const Point3 normal = alongX ? Point3(0, 0, outward) : Point3(outward, 0, 0);
    meshes_.Quad(
        material,
        {At(alongX, plane, outward, o.s0, o.y1, 0.6f), At(alongX, plane, outward, o.s1, o.y1, 0.6f),
         At(alongX, plane, outward, o.s1, o.y0, 0.6f),
         At(alongX, plane, outward, o.s0, o.y0, 0.6f)},
        normal, {0, 0, 1, 0, 1, 1, 0, 1});
    const float t = 3.5f, d = 1.4f;
    meshes_.Box(m_.trim, At(alongX, plane, outward, o.s0 - t, o.y0, 0),
                At(alongX, plane, outward, o.s0, o.y1, d), 16, 16);
    meshes_.Box(m_.trim, At(alongX, plane, outward, o.s1, o.y0, 0),
                At(alongX, plane, outward, o.s1 + t, o.y1, d), 16, 16);
    meshes_.Box(m_.trim, At(alongX, plane, outward, o.s0 - t - 1.0f, o.y1, 0),
                At(alongX, plane, outward, o.s1 + t + 1.0f, o.y1 + 5.0f, d + 0.6f), 16, 16);
    if (sill) {
      meshes_.Box(m_.trim, At(alongX, plane, outward, o.s0 - t - 1.5f, o.y0 - 2.5f, 0),
                  At(alongX, plane, outward, o.s1 + t + 1.5f, o.y0, d + 1.2f), 16, 16);
    }
  }

  YardBuilder& yard_;
  SceneMeshes& meshes_;
  const Materials& m_;
  int siding_, roof_, door_, shutters_;
};

// The two houses of the samples and their neighbours.
struct HouseStyle {
  QColor siding, roof, door, shutters;
  bool hasShutters;
  bool twoStorey;
};

const HouseStyle kStyles[] = {
    {QColor(228, 220, 198), QColor(82, 82, 86), QColor(128, 34, 30), QColor(40, 60, 48), true,
     false},
    {QColor(170, 184, 192), QColor(100, 76, 60), QColor(38, 50, 82), QColor(0, 0, 0), false, true},
    {QColor(214, 200, 170), QColor(70, 64, 60), QColor(60, 80, 60), QColor(90, 60, 40), true,
     false},
};

// Where the main house of a style stands; the garage is on its right.
struct HouseLayout {
  HouseBlock house, garage;
  float doorX;
};

HouseLayout LayoutOf(const HouseStyle& style, float shift) {
  HouseLayout l;
  if (style.twoStorey) {
    l.house = {-300 + shift, 160 + shift, 0, 360, 204, 90, 16, true};
    l.garage = {160 + shift, 392 + shift, -36, 264, 104, 54, 14, false};
    l.doorX = -40 + shift;
  } else {
    l.house = {-340 + shift, 160 + shift, 0, 380, 108, 84, 18, true};
    l.garage = {160 + shift, 400 + shift, -24, 276, 100, 62, 16, false};
    l.doorX = -40 + shift;
  }
  return l;
}

void BuildHouse(YardBuilder& yard, SceneMeshes& meshes, const HouseStyle& style, float shift,
                bool detailed) {
  SceneTextures& t = meshes.Textures();
  const QString tag = QStringLiteral("%1-%2-%3")
                          .arg(style.siding.rgb(), 0, 16)
                          .arg(style.roof.rgb(), 0, 16)
                          .arg(style.door.rgb(), 0, 16);
  const int siding =
      meshes.Material(t.Add(QStringLiteral("siding-") + tag, Siding(style.siding), false));
  const int roof =
      meshes.Material(t.Add(QStringLiteral("roof-") + tag, Shingles(style.roof), false));
  const int door = meshes.Material(t.Add(QStringLiteral("door-") + tag, Door(style.door), false));
  const int shutters =
      style.hasShutters
          ? meshes.Material(t.Add(QStringLiteral("shutters-") + tag, Paint(style.shutters), false))
          : -1;
  HouseBuilder house(yard, siding, roof, door, shutters);
  const HouseLayout l = LayoutOf(style, shift);
  house.Block(l.house);
  house.Block(l.garage);
  const HouseBlock& h = l.house;
  const HouseBlock& g = l.garage;
  // The front: door, windows either side, the garage door.
  house.Door(true, h.z0, -1.0f, {l.doorX - 18, l.doorX + 18, 9, 89});
  const float x0 = h.x0;
  const float windowsFront[] = {x0 + 60, x0 + 170 - (style.twoStorey ? 20.0f : 0.0f),
                                l.doorX + 110};
  for (float cx : windowsFront) {
    const float w = cx > l.doorX ? 30.0f : 18.0f;
    house.Window(true, h.z0, -1.0f, {cx - w, cx + w, 36, 90}, true);
    if (style.twoStorey) house.Window(true, h.z0, -1.0f, {cx - 18, cx + 18, 132, 186}, true);
  }
  if (style.twoStorey)
    house.Window(true, h.z0, -1.0f, {l.doorX - 16, l.doorX + 16, 132, 180}, true);
  const float gx = (g.x0 + g.x1) * 0.5f;
  house.GarageDoor(g.z0, {gx - 96, gx + 96, 9, 90});
  if (!detailed) return;
  // The back: a sliding door onto the patio and windows.
  house.Window(true, h.z1, 1.0f, {h.x0 + 100, h.x0 + 172, 9, 89}, false);
  house.Window(true, h.z1, 1.0f, {h.x0 + 230, h.x0 + 266, 40, 90}, false);
  house.Window(true, h.z1, 1.0f, {h.x1 - 70, h.x1 - 40, 44, 86}, false);
  house.Window(true, g.z1, 1.0f, {g.x0 + 100, g.x0 + 130, 44, 86}, false);
  if (style.twoStorey) {
    for (const float cx : {h.x0 + 80, h.x0 + 220, h.x1 - 60}) {
      house.Window(true, h.z1, 1.0f, {cx - 18, cx + 18, 132, 186}, false);
    }
  }
  // The sides.
  house.Window(false, h.x0, -1.0f, {h.z0 + 90, h.z0 + 126, 40, 90}, false);
  house.Window(false, h.x0, -1.0f, {h.z1 - 130, h.z1 - 94, 40, 90}, false);
  house.Window(false, g.x1, 1.0f, {g.z0 + 120, g.z0 + 150, 44, 86}, false);
  if (!style.twoStorey) house.Chimney(h.x0 + 70, h.x0 + 104, 170, 206, h.wallTop + h.rise + 30);
}

// The far trees round the neighbourhood, so the lawn does not run to a bare
// horizon.
void BuildTreeLine(YardBuilder& yard, SceneMeshes& meshes, const Materials& m) {
  for (int i = 0; i < 56; ++i) {
    const float a = 2.0f * kPi * (static_cast<float>(i) + yard.Between(0.0f, 0.6f)) / 56.0f;
    const float r = yard.Between(2800.0f, 4200.0f);
    const float x = std::cos(a) * r, z = 300.0f + std::sin(a) * r;
    const float crown = yard.Between(180.0f, 300.0f);
    const float height = yard.Between(330.0f, 520.0f);
    if (yard.Random() < 0.3f) {
      meshes.Cylinder(m.distant[1], Point3(x, 0, z), height * 1.1f, crown * 0.7f, 0.0f, 10, 96.0f);
    } else {
      meshes.Cylinder(m.bark, Point3(x, 0, z), height * 0.5f, 14.0f, 10.0f, 6, 96.0f);
      meshes.Blob(m.distant[0], Point3(x, height - crown * 0.8f, z),
                  Point3(crown, crown * 0.8f, crown), 0.25f, static_cast<uint32_t>(i) * 31u + 7u, 7,
                  10);
    }
  }
}

// One yard: the house of the style with its garage and drive, the front
// walk and beds, the street, a back yard with a patio, a fence, trees and a
// shed, the neighbours and the far trees.
std::unique_ptr<Model> BuildYard(SceneTextures& textures, const Lighting& light, int styleIndex,
                                 uint32_t seed) {
  SceneMeshes meshes(textures);
  const Materials m = MakeMaterials(meshes, light);
  YardBuilder yard(meshes, m, light, seed);
  const HouseStyle& style = kStyles[styleIndex];
  const HouseLayout l = LayoutOf(style, 0.0f);

  BuildGround(meshes, m.grass);
  // Street, curb and sidewalk across the front.
  meshes.Patch(m.asphalt, -9000, -1040, 9000, -712, 0.3f, 64.0f);
  meshes.Box(m.concrete, Point3(-9000, 0, -712), Point3(9000, 5.0f, -706), 48.0f, 48.0f);
  meshes.Patch(m.concrete, -9000, -680, 9000, -632, 0.4f, 48.0f);
  meshes.Patch(m.concrete, -9000, -1120, 9000, -1072, 0.4f, 48.0f);
  // The drive to the garage and the walk to the door.
  const float gx = (l.garage.x0 + l.garage.x1) * 0.5f;
  meshes.Patch(m.concrete, gx - 108, -706, gx + 108, l.garage.z0, 0.5f, 48.0f);
  if (style.twoStorey) {
    meshes.Patch(m.concrete, l.doorX - 22, -110, l.doorX + 22, -30, 0.6f, 36.0f);
    meshes.Patch(m.concrete, l.doorX - 22, -150, gx - 108, -110, 0.6f, 36.0f);
  } else {
    meshes.Patch(m.concrete, l.doorX - 22, -632, l.doorX + 22, -30, 0.6f, 36.0f);
  }
  BuildHouse(yard, meshes, style, 0.0f, true);

  // Beds along the front of the house, shrubs and perennials in them.
  yard.ShrubRow(l.house.x0 - 12, l.doorX - 36, 0.0f, 60.0f, true);
  yard.ShrubRow(l.doorX + 36, l.house.x1, 0.0f, 60.0f, true);
  // Front trees.
  meshes.Disc(m.mulch, Point3(-440, 0.7f, -330), 54, 54, false);
  yard.Tree(-440, -330, style.twoStorey ? 140.0f : 120.0f, style.twoStorey ? 380.0f : 330.0f,
            m.leaves[styleIndex == 1 ? 4 : 0]);
  if (style.twoStorey) {
    yard.Conifer(-600, -60, 70, 320, m.needles[0]);
  } else {
    meshes.Disc(m.mulch, Point3(560, 0.7f, -330), 40, 40, false);
    yard.Tree(560, -330, 80, 220, m.leaves[2]);
  }
  yard.Shrub(l.garage.x1 + 40, -20, 30, m.leaves[1]);
  yard.Shrub(l.garage.x1 + 90, 30, 26, m.leaves[3]);
  // Street trees on the far side, seen behind the back-yard pictures' fence
  // no more than the neighbours'.
  for (const float x : {-900.0f, 300.0f, 1400.0f}) yard.Tree(x, -1300, 150, 420, m.leaves[1]);

  // Fences: a picket fence along the left of the front yard, a board fence
  // round the back yard.
  yard.PicketFence(Point3(-760, 0, -600), Point3(-760, 0, 150), 40.0f);
  yard.BoardFence(Point3(-760, 0, 150), Point3(l.house.x0, 0, 150), 72.0f);
  yard.BoardFence(Point3(l.garage.x1, 0, 150), Point3(760, 0, 150), 72.0f);
  yard.BoardFence(Point3(-760, 0, 150), Point3(-760, 0, 1320), 72.0f);
  yard.BoardFence(Point3(760, 0, 150), Point3(760, 0, 1320), 72.0f);
  yard.BoardFence(Point3(-760, 0, 1320), Point3(760, 0, 1320), 72.0f);

  // The back yard: a patio with a table and umbrella, beds and trees along
  // the fence, a shed in the corner.
  const float patioZ = l.house.z1;
  meshes.Patch(m.pavers, l.house.x0 + 60, patioZ, l.house.x0 + 340, patioZ + 192, 0.5f, 48.0f);
  const Point3 table(l.house.x0 + 230, 0, patioZ + 110);
  meshes.Cylinder(m.metal, table, 28.0f, 2.0f, 2.0f, 8, 48.0f);
  meshes.Cylinder(m.metal, table + Point3(0, 28, 0), 1.5f, 22.0f, 22.0f, 20, 48.0f);
  meshes.Disc(m.metal, table + Point3(0, 29.5f, 0), 22.0f, 22.0f, false);
  meshes.Cylinder(m.metal, table + Point3(0, 29, 0), 60.0f, 1.0f, 1.0f, 6, 48.0f);
  meshes.Cylinder(m.canvas, table + Point3(0, 72, 0), 16.0f, 52.0f, 2.0f, 16, 48.0f);
  for (const float dx : {-38.0f, 38.0f}) {
    meshes.Box(m.metal, table + Point3(dx - 9, 16, -9), table + Point3(dx + 9, 18, 9), 16, 16);
    meshes.Box(m.metal, table + Point3(dx + (dx < 0 ? -9.0f : 7.0f), 0, -9),
               table + Point3(dx + (dx < 0 ? -7.0f : 9.0f), 36, 9), 16, 16);
  }
  yard.Shadow(table.x, table.z, 40.0f, 70.0f);
  meshes.Patch(m.mulch, -700, 1230, 300, 1310, 0.6f, 48.0f);
  for (float x = -660; x < 280; x += 70) {
    yard.Shrub(x + yard.Between(-10, 10), 1268, yard.Between(20, 30),
               m.leaves[static_cast<int>(yard.Between(0, 3.99f))]);
  }
  yard.Tree(-520, 1150, 160, 420, m.leaves[0]);
  yard.Tree(120, 1180, 120, 340, m.leaves[styleIndex == 1 ? 4 : 2]);
  yard.Conifer(660, 760, 80, 360, m.needles[1]);
  yard.Conifer(-680, 640, 64, 300, m.needles[0]);
  // The shed.
  HouseBuilder shed(
      yard,
      meshes.Material(textures.Add(QStringLiteral("shed"), Boards(QColor(150, 160, 150)), false)),
      meshes.Material(
          textures.Add(QStringLiteral("shedroof"), Shingles(QColor(90, 70, 60)), false)),
      meshes.Material(
          textures.Add(QStringLiteral("sheddoor"), Boards(QColor(140, 150, 140)), false)),
      -1);
  shed.Block({440, 700, 1130, 1290, 84, 40, 8, true});
  shed.Door(true, 1130, -1.0f, {520, 580, 2, 74});

  // Neighbours beyond the side fences.
  for (const float shift : {-1500.0f, 1560.0f}) {
    BuildHouse(yard, meshes, kStyles[2 - (styleIndex & 1)], shift, false);
  }
  BuildTreeLine(yard, meshes, m);
  return meshes.MakeModel(QStringLiteral("SamplePhotoYard"));
}

// ---- The pictures.

const Lighting kMorning = {Unit(Point3(0.55f, -0.6f, 0.58f)),
                           Point3(0.4f, 0.42f, 0.47f),
                           Point3(0.72f, 0.7f, 0.64f),
                           QColor(92, 142, 208),
                           QColor(204, 222, 236),
                           QColor(150, 160, 150),
                           QColor(250, 250, 250),
                           0.55f,
                           false};
const Lighting kAfternoon = {Unit(Point3(-0.6f, -0.55f, 0.5f)),
                             Point3(0.42f, 0.42f, 0.45f),
                             Point3(0.74f, 0.7f, 0.6f),
                             QColor(80, 130, 204),
                             QColor(210, 222, 232),
                             QColor(150, 158, 148),
                             QColor(246, 244, 240),
                             0.7f,
                             false};
const Lighting kDusk = {Unit(Point3(-0.8f, -0.22f, 0.35f)),
                        Point3(0.26f, 0.25f, 0.33f),
                        Point3(0.62f, 0.42f, 0.3f),
                        QColor(52, 70, 124),
                        QColor(244, 164, 110),
                        QColor(90, 80, 86),
                        QColor(220, 130, 120),
                        0.6f,
                        true};

struct Shot {
  const char* name;
  int style;
  const Lighting* light;
  Point3 eye;
  Point3 target;
};

const Shot kShots[] = {
    {"Front Yard 1", 0, &kMorning, Point3(-330, kEyeHeight, -860), Point3(10, 84, 150)},
    {"Front Yard 2", 1, &kAfternoon, Point3(330, kEyeHeight, -900), Point3(-40, 110, 150)},
    {"Front Yard at Dusk", 0, &kDusk, Point3(140, kEyeHeight, -840), Point3(-60, 84, 150)},
    {"Back Yard 1", 0, &kMorning, Point3(330, kEyeHeight, 1070), Point3(-80, 84, 380)},
    {"Back Yard 2", 1, &kAfternoon, Point3(-180, kEyeHeight, 470), Point3(200, 72, 1320)},
    {"Back Yard at Dusk", 1, &kDusk, Point3(-300, kEyeHeight, 1080), Point3(20, 100, 360)},
};
constexpr int kShotCount = static_cast<int>(std::size(kShots));

// Averages blocks of `factor` x `factor` pixels.
QImage Shrink(const QImage& picture, int factor) {
  const QImage in = picture.convertToFormat(QImage::Format_RGB32);
  const int w = in.width() / factor, h = in.height() / factor;
  QImage out(w, h, QImage::Format_RGB32);
  const int n = factor * factor;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < w; ++x) {
      int r = 0, g = 0, b = 0;
      for (int dy = 0; dy < factor; ++dy) {
        const auto* src = reinterpret_cast<const QRgb*>(in.constScanLine(y * factor + dy));
        for (int dx = 0; dx < factor; ++dx) {
          const QRgb p = src[x * factor + dx];
          r += qRed(p);
          g += qGreen(p);
          b += qBlue(p);
        }
      }
      row[x] = qRgb((r + n / 2) / n, (g + n / 2) / n, (b + n / 2) / n);
    }
  }
  return out;
}

// The sky in a direction: the horizon's colour rising to the zenith's,
// with clouds on a layer high above, so they crowd together towards the
// horizon as real ones do; below the horizon a haze.
constexpr float kCloudHeight = 60000.0f;
constexpr float kCloudCell = 36000.0f;  // inches per lattice cell of the clouds

QRgb SkyColour(const Lighting& light, const Point3& direction) {
  const float elevation = direction.y;
  if (elevation <= 0.0f) return Mix(light.horizon, light.ground, -elevation * 20.0f);
  const QColor base(Mix(light.horizon, light.zenith, std::pow(elevation, 0.6f) * 1.15f));
  const float t = kCloudHeight / std::max(elevation, 0.02f);
  const float cx = direction.x * t / kCloudCell, cz = direction.z * t / kCloudCell;
  const float n = Fbm(cx / 64.0f + 0.5f, cz / 64.0f + 0.5f, 64, 5, 101);
  const float threshold = 1.0f - light.cloudCover * 0.6f;
  const float cover =
      std::clamp((n - threshold) * 5.0f, 0.0f, 1.0f) * std::clamp(elevation * 12.0f, 0.0f, 1.0f);
  return Mix(base, light.cloud, cover * 0.9f);
}

// The colour the frame is cleared to: where it is left, the sky shows.
constexpr QRgb kSkyKey = 0xFFFF00FFu;
// The sky is worked out every this many pixels and blended between: it
// changes slowly across the frame.
constexpr int kSkyStep = 4;

// Puts the sky into every pixel the scene left at the key colour, by the
// direction of the pixel's ray.
void FillSky(QImage& frame, const Lighting& light, const Point3& eye, const Point3& target,
             float fovY) {
  const Point3 forward = Unit(target - eye);
  const Point3 right = Unit(Cross(Point3(0, 1, 0), forward));
  const Point3 up = Cross(forward, right);
  const float h = std::tan(fovY * 0.5f);
  const int width = frame.width(), height = frame.height();
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  auto rayAt = [&](float x, float y) {
    const float sx = 2.0f * (x + 0.5f) / static_cast<float>(width) - 1.0f;
    const float sy = 1.0f - 2.0f * (y + 0.5f) / static_cast<float>(height);
    return Unit(forward + right * (sx * h * aspect) + up * (sy * h));
  };
  const int columns = width / kSkyStep + 2, rows = height / kSkyStep + 2;
  std::vector<QRgb> grid(static_cast<size_t>(columns) * static_cast<size_t>(rows));
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < columns; ++i) {
      grid[static_cast<size_t>(j * columns + i)] = SkyColour(
          light, rayAt(static_cast<float>(i * kSkyStep), static_cast<float>(j * kSkyStep)));
    }
  }
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(frame.scanLine(y));
    const int j = y / kSkyStep, fy = y % kSkyStep;
    for (int x = 0; x < width; ++x) {
      if ((row[x] & 0xFFFFFFu) != (kSkyKey & 0xFFFFFFu)) continue;
      const int i = x / kSkyStep, fx = x % kSkyStep;
      const QRgb* g = grid.data() + static_cast<size_t>(j * columns + i);
      const int w00 = (kSkyStep - fx) * (kSkyStep - fy), w10 = fx * (kSkyStep - fy);
      const int w01 = (kSkyStep - fx) * fy, w11 = fx * fy;
      auto blend = [&](int (*channel)(QRgb)) {
        const int sum = channel(g[0]) * w00 + channel(g[1]) * w10 + channel(g[columns]) * w01 +
                        channel(g[columns + 1]) * w11;
        return (sum + kSkyStep * kSkyStep / 2) / (kSkyStep * kSkyStep);
      };
      row[x] = qRgb(blend(qRed), blend(qGreen), blend(qBlue));
    }
  }
}

// Puts the device that was current back when the pictures are done.
class CurrentDeviceScope {
 public:
  CurrentDeviceScope() : previous_(GetDevice()) {}
  ~CurrentDeviceScope() { SetDevice(previous_); }
  CurrentDeviceScope(const CurrentDeviceScope&) = delete;
  CurrentDeviceScope& operator=(const CurrentDeviceScope&) = delete;

 private:
  Device* previous_;
};

constexpr float kFieldOfView = 48.0f * kPi / 180.0f;  // vertical

// Draws pictures of one size: one software device and one set of textures
// serve them all (making a frame's buffers again for every picture costs
// more than drawing it).
class PhotoRenderer {
 public:
  PhotoRenderer(int width, int height) : width_(width), height_(height) {
    device_.SetBackBufferSize(width * kOversample, height * kOversample);
    ready_ = device_.Init(nullptr, nullptr);
  }
  PhotoRenderer(const PhotoRenderer&) = delete;
  PhotoRenderer& operator=(const PhotoRenderer&) = delete;

  QImage Render(const Shot& shot) {
    if (!ready_) return {};
    const int w = width_ * kOversample, h = height_ * kOversample;
    const Lighting& light = *shot.light;
    std::unique_ptr<Model> yard =
        BuildYard(textures_, light, shot.style, 0x5A3Du + static_cast<uint32_t>(shot.style) * 977u);
    device_.Settings().cameraMode = kViewModePerspective;
    device_.SetClearColourFlag(true);
    const ScreenRect viewport(0, 0, w, h);
    device_.SetViewport(viewport);
    device_.SetDefaultStates();
    if (!device_.BeginFrame(kSkyKey)) return {};
    Camera camera;
    camera.LookAt(shot.eye, shot.target, Point3(0, 1, 0));
    const float aspect = static_cast<float>(w) / static_cast<float>(h);
    Matrix4 projection;
    MakePerspectiveMatrix(projection, kFieldOfView, aspect, 12.0f, 40000.0f);
    {
      RenderContext context(camera, projection, viewport, aspect, RenderContext::kPassView,
                            nullptr);
      context.SetLights(light.sun, light.ambient, light.diffuse, light.sun);
      yard->Draw(context);
      context.FlushDeferred();
      device_.EndFrame(&context);
    }
    QImage frame = device_.ReadBackBuffer();
    if (frame.isNull()) return {};
    frame = frame.convertToFormat(QImage::Format_RGB32);
    FillSky(frame, light, shot.eye, shot.target, kFieldOfView);
    return Shrink(frame, kOversample);
  }

 private:
  // Destroyed in reverse: the device, the textures, and then the device
  // that was current comes back.
  CurrentDeviceScope deviceScope_;
  SceneTextures textures_;
  SwDevice device_;
  int width_, height_;
  bool ready_ = false;
};

}  // namespace samplephotos_detail

QStringList SamplePhotoNames() {
  QStringList names;
  for (const auto& shot : samplephotos_detail::kShots) names.append(QString::fromLatin1(shot.name));
  return names;
}

QImage RenderSamplePhoto(int index, int width, int height) {
  namespace detail = samplephotos_detail;
  if (index < 0 || index >= detail::kShotCount || width <= 0 || height <= 0) return {};
  detail::PhotoRenderer renderer(width, height);
  return renderer.Render(detail::kShots[index]);
}

void GenerateSamplePhotos(ContentWriter& out) {
  namespace detail = samplephotos_detail;
  detail::PhotoRenderer renderer(kSamplePhotoWidth, kSamplePhotoHeight);
  for (const detail::Shot& shot : detail::kShots) {
    const QString path = QStringLiteral("picture2/background/") + QString::fromLatin1(shot.name) +
                         QStringLiteral(".jpg");
    const QImage picture = renderer.Render(shot);
    if (picture.isNull()) {
      out.Fail(path);
      continue;
    }
    out.WriteImage(path, picture);
  }
}
