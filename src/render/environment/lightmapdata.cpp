/*
 * Works out lightmap coordinates for one mesh, has the lightmap manager light it, and draws it
 * with the result. Build moves the vertices into the world, groups the triangles into charts,
 * flattens each chart to 2D and hands them to the manager, which returns the texture. With several
 * lights, pieces that have a usable common normal are charted once without a light; the rest are
 * charted again for each light and stored as extra geometry, which Draw adds in a second pass. The
 * run without a light must come first, because it leaves in the shared pool what the others work
 * on.
 */
#include "render/environment/lightmapdata.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "geometry/clipflags.h"
#include "geometry/queries.h"
#include "render/environment/lighteffect.h"
#include "render/environment/lightbake.h"
#include "render/gldevice.h"
#include "render/rendercontext.h"
#include "render/texture.h"

namespace {

constexpr float kSmall = 0.00001f;
constexpr float kPositionTolerance = 0.01f;
constexpr float kNormalTolerance = 0.00001f;
constexpr float kConeMargin = 0.08726646f;  // 5 degrees
constexpr float kFarMargin = 36.0f;

// Welding key: position within 0.01, then normal within 0.00001.
struct WeldKey {
  float p[3];
  float n[3];
};
struct WeldLess {
  bool operator()(const WeldKey& a, const WeldKey& b) const {
    for (int i = 0; i < 3; ++i) {
      if (std::fabs(a.p[i] - b.p[i]) >= kPositionTolerance) return a.p[i] < b.p[i];
    }
    for (int i = 0; i < 3; ++i) {
      if (std::fabs(a.n[i] - b.n[i]) >= kNormalTolerance) return a.n[i] < b.n[i];
    }
    return false;
  }
};

Point3 PositionOf(const Vertex& v) { return Point3(v.x, v.y, v.z); }
Point3 NormalOf(const Vertex& v) { return Point3(v.nx, v.ny, v.nz); }

Point3 Normalised(Point3 p) {
  // A vector of almost no length is returned as it is, so the result is not always a unit vector.
  if (p.Length() > kSmall) p.Normalize();
  return p;
}

// The matrix that carries normals: the inverse transpose of the matrix
// without its translation.
Matrix4 NormalMatrixOf(const Matrix4& world) {
  Matrix4 m = world;
  m.SetTranslation(Point3());
  Matrix4 inverse;
  // A matrix that cannot be inverted, such as one with a zero scale, is used directly.
  if (!InvertMatrix(m, &inverse)) return m;
  // Keeps normals at right angles to a stretched surface: doubling x turns the normal (1, 1, 0)
  // into (0.5, 1, 0), while the surface direction (1, -1, 0) becomes (2, -1, 0), and their product
  // is still 0.
  inverse.Transpose();
  return inverse;
}

// A point of a polygon clipped against the light's frustum.
struct ClipPoint {
  Point4 clip;
  Point3 position;
  Point3 normal;
};

// Zero or more means inside. The test is made before the division by w, so it also holds for
// points behind the light, and it is linear, so ClipPolygon can interpolate it.
float PlaneDistance(const Point4& c, int plane) {
  switch (plane) {
    case 0: return c.x + c.w;  // left
    case 1: return c.w - c.x;  // right
    case 2: return c.y + c.w;  // bottom
    case 3: return c.w - c.y;  // top
    case 4: return c.z;        // near (clip z from 0 to w)
    default: return c.w - c.z; // far
  }
}

// Cuts the polygon by one plane after another, each working on what the last one left. It stops as
// soon as nothing remains.
std::vector<ClipPoint> ClipPolygon(std::vector<ClipPoint> polygon) {
  for (int plane = 0; plane < 6 && !polygon.empty(); ++plane) {
    std::vector<ClipPoint> out;
    for (size_t i = 0; i < polygon.size(); ++i) {
      const ClipPoint& a = polygon[i];
      const ClipPoint& b = polygon[(i + 1) % polygon.size()];
      const float da = PlaneDistance(a.clip, plane);
      const float db = PlaneDistance(b.clip, plane);
      if (da >= 0.0f) out.push_back(a);
      if ((da >= 0.0f) != (db >= 0.0f)) {
        // The signs differ here, so the divisor is not zero: distances of 3 and -1 put the
        // crossing at 0.75 of the way from a to b.
        const float t = da / (da - db);
        ClipPoint c;
        c.clip = Point4{a.clip.x + (b.clip.x - a.clip.x) * t, a.clip.y + (b.clip.y - a.clip.y) * t,
                        a.clip.z + (b.clip.z - a.clip.z) * t, a.clip.w + (b.clip.w - a.clip.w) * t};
        c.position = a.position + (b.position - a.position) * t;
        // An interpolated normal is shorter than 1, so the caller normalises it before use.
        c.normal = a.normal + (b.normal - a.normal) * t;
        out.push_back(c);
      }
    }
    polygon.swap(out);
  }
  return polygon;
}

std::unique_ptr<LightmapData> MakeMeshLightmap(Mesh& mesh) {
  return std::make_unique<MeshLightmap>(mesh);
}

}  // namespace

void RegisterLightmapData() { SetLightmapDataFactory(&MakeMeshLightmap); }

MeshLightmap::MeshLightmap(Mesh& mesh) : mesh_(mesh) {}

MeshLightmap::~MeshLightmap() = default;

bool MeshLightmap::IsCompatible(const LightmapData& other) const {
  const auto* lightmap = dynamic_cast<const MeshLightmap*>(&other);
  // The extra pass draws from buffers that belong to one mesh, so both sides must be without one.
  // Data of another class fails the cast and is not compatible.
  return lightmap && HasNoExtraPass() && lightmap->HasNoExtraPass();
}

void MeshLightmap::SetCoordinates(const std::vector<TexCoord2>& coordinates) {
  // One entry per vertex: a short list from a damaged file is padded, so
  // that drawing never reads past the stream.
  std::vector<TexCoord2>& items = coordinates_.Edit();
  items = coordinates;
  // Also cuts a list that is too long. A negative count is taken as 0, as the cast would otherwise
  // turn it into a huge size.
  items.resize(static_cast<size_t>(std::max(mesh_.VertexCount(), 0)));
  ready_ = true;
}

void MeshLightmap::Draw(RenderContext& context, ShaderState& state, bool beginPass) {
  const Device* device = GetDevice();
  if (!device || device->IsLowEnd()) return;
  // A stream shorter than the vertex list is not passed on at all.
  const TexCoordBuffer* coordinates =
      coordinates_.Count() >= static_cast<size_t>(std::max(mesh_.VertexCount(), 0)) ? &coordinates_
                                                                                     : nullptr;
  context.DrawMeshBuffers(state, mesh_.Material(), mesh_.Vertices(), mesh_.Indices(),
                          mesh_.VertexCount(), mesh_.TriangleCount(), mesh_.ColourStream(),
                          nullptr, coordinates, beginPass, -1);
  DrawExtraPass();
}

void MeshLightmap::DrawExtraPass() {
  if (extraVertices_.Count() == 0 || extraIndices_.Count() < 3) return;
  // The light-by-light pass is the second pass of the lightmapped effects.
  auto* device = dynamic_cast<HwDevice*>(GetDevice());
  if (!device || device->GetPassCount() < 2) return;
  // Remembered so that the normal vertex format can be put back after the pass.
  const int format = device->GetVertexDeclaration();
  device->SetStream52(&extraVertices_);
  device->SetIndices(&extraIndices_);
  // Colours are used when there is one for each extra vertex; the vertex format is chosen to
  // match.
  const bool colours = extraColours_.Count() >= extraVertices_.Count();
  if (colours) device->SetColorStream(&extraColours_, 1);
  device->SetVertexDeclaration(colours ? kExtraColouredFormat : kExtraFormat);
  // A pass left open by the mesh's own drawing has to end before the second pass can begin.
  if (device->InPass()) device->EndPass();
  device->BeginPass(1);
  device->DrawIndexedList(0, 0, static_cast<int>(extraVertices_.Count()), ExtraTriangleCount());
  device->EndPass();
  device->SetVertexDeclaration(format);
}

// ---- The build.

bool MeshLightmap::Build(LMapMgr& base, const Matrix4& world) {
  // The stored coordinates, the extra buffers and the material change only after LightMesh has
  // delivered a texture, so a false result leaves them as they were.
  auto* manager = dynamic_cast<LightmapManager*>(&base);
  if (!manager) return false;
  const int kind = Device::LightmappedKind(mesh_.Material().RenderKind());
  if (kind == -1) return false;
  const VertexBuffer* vertexBuffer = mesh_.Vertices();
  const IndexBuffer* indexBuffer = mesh_.Indices();
  if (!vertexBuffer || !indexBuffer || mesh_.VertexCount() <= 0 || mesh_.IndexCount() <= 0) {
    return false;
  }
  // The smaller of the buffer's real size and the mesh's own count, so that neither is overrun.
  const int vertexCount =
      static_cast<int>(std::min<size_t>(vertexBuffer->Count(), size_t(mesh_.VertexCount())));
  // Rounded down to whole triangles: 10 indices count as 9.
  const int indexCount =
      static_cast<int>(std::min<size_t>(indexBuffer->Count(), size_t(mesh_.IndexCount())) / 3 * 3);
  const uint16_t* indices = indexBuffer->Data();
  for (int i = 0; i < indexCount; ++i) {
    if (indices[i] >= vertexCount) return false;  // a damaged mesh is left unlit
  }
  if (vertexCount == 0 || indexCount == 0) return false;

  BoundingBox box = mesh_.Bounds();
  box.Transform(world);
  manager->AddBounds(box);
  const std::vector<LightEffect*> lights = manager->GetActiveLights();
  if (lights.empty()) return false;

  const Matrix4 normalMatrix = NormalMatrixOf(world);
  std::vector<Vertex> worldVertices(static_cast<size_t>(vertexCount));
  for (int i = 0; i < vertexCount; ++i) {
    const Vertex& v = vertexBuffer->Data()[i];
    const Point3 p = Point3::Transform(PositionOf(v), world);
    const Point3 n = Normalised(TransformNormal(NormalOf(v), normalMatrix));
    worldVertices[i] = Vertex{p.x, p.y, p.z, n.x, n.y, n.z, v.u, v.v};
  }

  // The triangles still waiting for a chart, by number.
  std::vector<int> pool(static_cast<size_t>(indexCount / 3));
  for (size_t t = 0; t < pool.size(); ++t) pool[t] = static_cast<int>(t);
  std::vector<LightmapChart> charts;
  if (lights.size() == 1) {
    // A single light takes the whole pool without a test of what it reaches.
    BuildCharts(worldVertices, indices, pool, lights[0], true, charts);
  } else {
    // Charts all triangles without a light and leaves in the pool the pieces that have no common
    // normal. The runs per light do not empty the pool, so a triangle reached by two lights gets a
    // chart for each.
    BuildCharts(worldVertices, indices, pool, nullptr, false, charts);
    if (!pool.empty()) {
      for (LightEffect* light : lights) {
        BuildCharts(worldVertices, indices, pool, light, false, charts);
      }
    }
  }
  for (LightmapChart& chart : charts) ChartCoordinates(worldVertices, chart.light, chart);

  Texture* texture = manager->LightMesh(world, vertexBuffer->Data(), vertexCount, indices,
                                        indexCount, charts);
  if (!texture) return false;

  std::vector<TexCoord2>& coordinates = coordinates_.Edit();
  // Vertices that end up in no main chart keep the default coordinate.
  coordinates.assign(static_cast<size_t>(std::max(mesh_.VertexCount(), 0)), TexCoord2{});
  std::vector<const LightmapChart*> extra;
  for (const LightmapChart& chart : charts) {
    // With a single light the charts carry that light too, but they belong in the main
    // coordinates.
    if (lights.size() > 1 && chart.light) {
      extra.push_back(&chart);
      continue;
    }
    const size_t n = std::min(chart.vertices.size(), chart.coordinates.size());
    for (size_t i = 0; i < n; ++i) {
      coordinates[chart.vertices[i]] = TexCoord2{chart.coordinates[i].x, chart.coordinates[i].y};
    }
  }
  // Cleared even when nothing is added, or the extra pass of an earlier build would go on being
  // drawn.
  extraVertices_.Edit().clear();
  extraColours_.Edit().clear();
  extraIndices_.Edit().clear();
  if (!extra.empty()) BuildExtra(extra, worldVertices);

  mesh_.Material().SetShaderKind(kind, false);
  mesh_.Material().SetSecondTexture(texture);
  ready_ = true;
  return true;
}

void MeshLightmap::BuildExtra(const std::vector<const LightmapChart*>& charts,
                              const std::vector<Vertex>& world) {
  const VertexBuffer* vertexBuffer = mesh_.Vertices();
  const IndexBuffer* indexBuffer = mesh_.Indices();
  const StreamBuffer* colours = mesh_.ColourStream();
  const uint16_t* indices = indexBuffer->Data();
  std::vector<LightmapExtraVertex>& extraVertices = extraVertices_.Edit();
  std::vector<uint32_t>& extraColours = extraColours_.Edit();
  std::vector<uint16_t>& extraIndices = extraIndices_.Edit();
  for (const LightmapChart* chart : charts) {
    // Started afresh for each chart: a vertex used by two charts needs two copies, as its
    // direction to the light and its lightmap coordinates differ.
    std::map<int, uint16_t> assigned;
    std::map<int, size_t> chartSlot;
    for (size_t i = 0; i < chart->vertices.size(); ++i) chartSlot[chart->vertices[i]] = i;
    const LightEffect& light = *chart->light;
    for (int t : chart->triangles) {
      // Tested between triangles, so the last one is stored whole and the count can pass the limit
      // by two. The limit must leave room for that in the 16-bit indices.
      if (static_cast<int>(extraVertices.size()) >= kMaxExtraVertices) return;
      for (int k = 0; k < 3; ++k) {
        const int index = indices[3 * t + k];
        auto found = assigned.find(index);
        if (found == assigned.end()) {
          // The position is stored in the mesh's own space, but the normal and the direction to
          // the light in the world's.
          const Vertex& own = vertexBuffer->Data()[index];
          const Vertex& w = world[static_cast<size_t>(index)];
          const Point3 toLight =
              Normalised(light.GetType() == LightEffect::kDirectional
                             ? light.GetDirection() * -1.0f
                             : light.GetPosition() - PositionOf(w));
          const Point3 normal = Normalised(NormalOf(w));
          Point2 lm;
          auto slot = chartSlot.find(index);
          if (slot != chartSlot.end() && slot->second < chart->coordinates.size()) {
            lm = chart->coordinates[slot->second];
          }
          extraVertices.push_back(LightmapExtraVertex{own.x, own.y, own.z, normal.x, normal.y,
                                                       normal.z, toLight.x, toLight.y, toLight.z,
                                                       own.u, own.v, lm.x, lm.y});
          // Pads a short colour stream, so that DrawExtraPass finds as many colours as vertices.
          if (colours) {
            extraColours.push_back(size_t(index) < colours->Count() ? colours->Data()[index]
                                                                     : 0xFFFFFFFFu);
          }
          found = assigned.emplace(index, uint16_t(extraVertices.size() - 1)).first;
        }
        extraIndices.push_back(found->second);
      }
    }
  }
}

// ---- Charts.

void MeshLightmap::BuildCharts(const std::vector<Vertex>& world, const uint16_t* indices,
                               std::vector<int>& pool, LightEffect* light, bool wholePool,
                               std::vector<LightmapChart>& charts) {
  const std::vector<int> selected =
      (!light || wholePool) ? pool : SelectLitTriangles(world, indices, pool, *light);
  if (selected.empty()) return;

  // Welding: corners at one place with one normal are one vertex, so
  // charts run across seams that only the texture needs.
  std::vector<int> cache(world.size(), -1);
  std::map<WeldKey, int, WeldLess> weld;
  std::vector<int> corners(selected.size() * 3);
  for (size_t s = 0; s < selected.size(); ++s) {
    for (int k = 0; k < 3; ++k) {
      const int index = indices[3 * selected[s] + k];
      if (cache[index] < 0) {
        const Vertex& v = world[index];
        const WeldKey key{{v.x, v.y, v.z}, {v.nx, v.ny, v.nz}};
        // A key already present keeps its number and a new one gets the next, so the numbers run
        // without gaps and can index the list below.
        const auto inserted = weld.emplace(key, static_cast<int>(weld.size()));
        cache[index] = inserted.first->second;
      }
      corners[s * 3 + k] = cache[index];
    }
  }
  std::vector<std::vector<int>> users(weld.size());
  for (size_t s = 0; s < selected.size(); ++s) {
    for (int k = 0; k < 3; ++k) {
      std::vector<int>& list = users[static_cast<size_t>(corners[s * 3 + k])];
      // A triangle with two welded corners would be entered twice in a row; comparing with the
      // last entry is enough because s only rises.
      if (list.empty() || list.back() != static_cast<int>(s)) list.push_back(static_cast<int>(s));
    }
  }

  // Charts before this one come from earlier runs and are left alone below.
  const size_t first = charts.size();
  std::vector<char> taken(selected.size(), 0);
  for (size_t s = 0; s < selected.size(); ++s) {
    if (taken[s]) continue;
    LightmapChart chart;
    chart.light = light;
    // Gathers a connected piece with a stack. One shared corner is enough to connect two
    // triangles, and marking them when pushed keeps them from entering twice.
    std::vector<int> stack{static_cast<int>(s)};
    taken[s] = 1;
    while (!stack.empty()) {
      const int current = stack.back();
      stack.pop_back();
      chart.triangles.push_back(selected[static_cast<size_t>(current)]);
      for (int k = 0; k < 3; ++k) {
        for (int next : users[static_cast<size_t>(corners[size_t(current) * 3 + k])]) {
          if (taken[static_cast<size_t>(next)]) continue;
          taken[static_cast<size_t>(next)] = 1;
          stack.push_back(next);
        }
      }
    }
    // Lists the original vertices, not the welded ones, once each in order of first use, since
    // coordinates are stored per original vertex.
    std::vector<char> seen(world.size(), 0);
    for (int t : chart.triangles) {
      for (int k = 0; k < 3; ++k) {
        const uint16_t index = indices[3 * t + k];
        if (!seen[index]) {
          seen[index] = 1;
          chart.vertices.push_back(index);
        }
      }
    }
    charts.push_back(std::move(chart));
  }
  // Emptied before the loop below, which puts the unusable pieces back.
  if (!light) pool.clear();

  for (size_t c = first; c < charts.size();) {
    LightmapChart& chart = charts[c];
    if (light && light->GetType() == LightEffect::kDirectional) {
      chart.direction = light->GetDirection() * -1.0f;
    } else if (light) {
      ChartLightDirection(world, *light, chart);
    } else {
      chart.direction = ChartNormal(world, chart);
      // The zero vector is how ChartNormal reports failure, so an exact comparison works.
      if (chart.direction == Point3()) {
        // No normal serves the whole piece: it goes back to the pool for
        // the lights one by one.
        pool.insert(pool.end(), chart.triangles.begin(), chart.triangles.end());
        charts.erase(charts.begin() + static_cast<std::ptrdiff_t>(c));
        // The next chart has moved into this place, so c must not advance.
        continue;
      }
    }
    ++c;
  }
}

std::vector<int> MeshLightmap::SelectLitTriangles(const std::vector<Vertex>& world,
                                                  const uint16_t* indices,
                                                  const std::vector<int>& pool,
                                                  const LightEffect& light) {
  std::vector<int> selected;
  if (light.GetType() == LightEffect::kDirectional) {
    const Point3 direction = light.GetDirection();
    std::vector<char> lit(world.size(), 0);
    bool any = false;
    for (size_t i = 0; i < world.size(); ++i) {
      // Facing the light or edge-on to it counts as lit. One such corner is enough to select a
      // triangle.
      lit[i] = NormalOf(world[i]).Dot(direction) < kSmall;
      any = any || lit[i];
    }
    if (!any) return selected;
    for (int t : pool) {
      if (lit[indices[3 * t]] || lit[indices[3 * t + 1]] || lit[indices[3 * t + 2]]) {
        selected.push_back(t);
      }
    }
    return selected;
  }
  Matrix4 view;
  const Point3 position = light.GetPosition();
  MakeLookAtMatrix(view, position, position + light.GetDirection(), Point3(0.0f, 1.0f, 0.0f));
  Matrix4 projection;
  // The frustum is a little larger than the light, so that triangles at its rim are not lost: an
  // outer angle of 90 degrees is widened to 95, and a far distance of 48 to 84.
  PerspectiveFovMatrixLH(projection, light.GetOuterAngle() + kConeMargin, 1.0f, 1.0f,
                         light.GetFarDistance() + kFarMargin);
  const Matrix4 viewProjection = view * projection;
  std::vector<Point4> clip(world.size());
  std::vector<uint32_t> flags(world.size());
  uint32_t orFlags = 0;
  uint32_t andFlags = 0xFFFFFFFFu;
  for (size_t i = 0; i < world.size(); ++i) {
    clip[i] = TransformHomogeneous(PositionOf(world[i]), viewProjection);
    flags[i] = ComputeClipFlags(clip[i], orFlags, andFlags);
  }
  // A flag common to all vertices means the whole mesh lies outside one plane of the frustum.
  if (andFlags != 0) return selected;
  for (int t : pool) {
    const int a = indices[3 * t];
    const int b = indices[3 * t + 1];
    const int c = indices[3 * t + 2];
    if (flags[a] & flags[b] & flags[c]) continue;
    bool reached = false;
    if ((flags[a] | flags[b] | flags[c]) == 0) {
      for (int i : {a, b, c}) {
        reached = reached || light.MayLight(PositionOf(world[i]), NormalOf(world[i]));
      }
    } else {
      // A large triangle can cross the cone while its own corners lie far outside, so the corners
      // of the part within the frustum are tested instead.
      std::vector<ClipPoint> polygon;
      for (int i : {a, b, c}) {
        polygon.push_back(ClipPoint{clip[i], PositionOf(world[i]), NormalOf(world[i])});
      }
      for (const ClipPoint& p : ClipPolygon(std::move(polygon))) {
        reached = reached || light.MayLight(p.position, Normalised(p.normal));
      }
    }
    if (reached) selected.push_back(t);
  }
  return selected;
}

Point3 MeshLightmap::ChartNormal(const std::vector<Vertex>& world, const LightmapChart& chart) {
  if (chart.vertices.empty()) return Point3();
  Point3 sum;
  const Point3 first = NormalOf(world[chart.vertices[0]]);
  float smallest = 1.0f;
  for (uint16_t index : chart.vertices) {
    const Point3 n = NormalOf(world[index]);
    sum = sum + n;
    smallest = std::min(smallest, n.Dot(first));
  }
  const float length = sum.Length();
  // Fails when the normals cancel out, as around a closed box, or when one of them is more than
  // 120 degrees from the first.
  if (length < kSmall || smallest < -0.5f) return Point3();
  return sum * (1.0f / length);
}

void MeshLightmap::ChartLightDirection(const std::vector<Vertex>& world, const LightEffect& light,
                                       LightmapChart& chart) {
  const Point3 position = light.GetPosition();
  const Point3 direction = light.GetDirection();
  Point3 sum;
  float smallest = 1.0f;
  for (uint16_t index : chart.vertices) {
    const Point3 d = Normalised(PositionOf(world[index]) - position);
    // Negative once a vertex is more than 90 degrees off the light's direction.
    smallest = std::min(smallest, d.Dot(direction));
    sum = sum + d;
  }
  if (smallest < 0.0f) {
    // Some of the piece lies behind the light: mapped around it.
    chart.cylindrical = true;
    Point3 centre;
    // Averages the midpoints between each vertex and the light. With the light at the origin and
    // the vertices around (10, 0, 0), the centre is (5, 0, 0).
    for (uint16_t index : chart.vertices) centre = centre + (PositionOf(world[index]) + position) * 0.5f;
    if (!chart.vertices.empty()) centre = centre * (1.0f / static_cast<float>(chart.vertices.size()));
    chart.centre = centre;
    chart.direction = Point3();
    return;
  }
  const float length = sum.Length();
  chart.direction = length < kSmall ? direction : sum * (1.0f / length);
}

void MeshLightmap::ChartCoordinates(const std::vector<Vertex>& world, const LightEffect* light,
                                    LightmapChart& chart) {
  chart.coordinates.clear();
  if (chart.cylindrical && light) {
    const Point3 position = light->GetPosition();
    Point3 a = position - chart.centre;
    // Height is left out, so angles are measured around the vertical line through the centre,
    // starting from the side of the light.
    a.y = 0.0f;
    a = Normalised(a);
    const float radius = Point3::Distance(chart.centre, position);
    for (uint16_t index : chart.vertices) {
      const Point3 p = PositionOf(world[index]);
      Point3 b = p - chart.centre;
      b.y = 0.0f;
      b = Normalised(b);
      // Rounding can push the product of two unit vectors just past 1, where acos returns NaN.
      float angle = std::acos(std::clamp(a.Dot(b), -1.0f, 1.0f));
      // acos covers half a turn; the sign of the cross product tells the sides apart, so 90
      // degrees on the negative side becomes 270.
      if (b.Cross(a).y < 0.0f) angle = 6.2831855f - angle;
      // Arc length keeps the map in world units like the height: a quarter turn at radius 10 is
      // about 15.7 wide.
      chart.coordinates.push_back(Point2{angle * radius, p.y});
    }
  } else {
    Matrix4 view;
    // Looks along the chart's direction, so x and y of the result are the piece flattened across
    // it; the depth is dropped.
    MakeLookAtMatrix(view, Point3(), chart.direction, Point3(0.0f, 1.0f, 0.0f));
    for (uint16_t index : chart.vertices) {
      const Point3 p = Point3::Transform(PositionOf(world[index]), view);
      chart.coordinates.push_back(Point2{p.x, p.y});
    }
  }
  // Turning the chart to suit its smallest enclosing rectangle wastes less of the texture. A
  // negligible angle is skipped.
  const float angle = MinimumAreaRectangle(chart.coordinates.data(),
                                           static_cast<int>(chart.coordinates.size()));
  if (std::fabs(angle) > kSmall) {
    const Matrix4 turn = Matrix4::RotationZ(angle);
    for (Point2& c : chart.coordinates) {
      const Point3 p = Point3::Transform(Point3(c.x, c.y, 0.0f), turn);
      c = Point2{p.x, p.y};
    }
  }
}
