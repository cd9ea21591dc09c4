// Solid booleans of meshes: two 10,000-triangle spheres, and a pool body
// (a rounded box of about 5,000 triangles) against a stair body of about
// 2,000 triangles. Each run builds both operands, cuts, classifies and
// welds the result, as a pool object does when it rebuilds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/meshcsg.h"
#include "geometry/point.h"

namespace {

struct PlainMesh {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;

  CsgMeshInput Input(int material) const {
    CsgMeshInput input;
    input.vertices = vertices.data();
    input.vertexCount = vertices.size();
    input.indices32 = indices.data();
    input.indexCount = indices.size();
    input.material = material;
    return input;
  }
  size_t Triangles() const { return indices.size() / 3; }
};

Vertex MakeVertex(const Point3d& p, const Point3d& n) {
  return Vertex{float(p.x), float(p.y), float(p.z), float(n.x), float(n.y), float(n.z),
                float(p.x / 36), float(p.y / 36)};
}

// Adds the triangle with its winding turned, when needed, so that its face
// normal points along `outward`.
void AddOriented(PlainMesh& mesh, uint32_t a, uint32_t b, uint32_t c, const Point3d& outward) {
  const Vertex& va = mesh.vertices[a];
  const Vertex& vb = mesh.vertices[b];
  const Vertex& vc = mesh.vertices[c];
  const Point3d pa(va.x, va.y, va.z), pb(vb.x, vb.y, vb.z), pc(vc.x, vc.y, vc.z);
  if ((pb - pa).Cross(pc - pa).Dot(outward) < 0) std::swap(b, c);
  mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

// A sphere of `slices` x `stacks` with fans at the poles:
// 2 x slices x (stacks - 1) triangles.
PlainMesh Sphere(const Point3d& centre, double radius, int slices, int stacks) {
  PlainMesh mesh;
  const double pi = 3.14159265358979323846;
  for (int i = 0; i <= stacks; ++i) {
    const double theta = pi * i / stacks;
    for (int j = 0; j < slices; ++j) {
      const double phi = 2 * pi * j / slices;
      const Point3d n(std::sin(theta) * std::cos(phi), std::cos(theta),
                      std::sin(theta) * std::sin(phi));
      mesh.vertices.push_back(MakeVertex(centre + n * radius, n));
    }
  }
  auto at = [slices](int i, int j) { return static_cast<uint32_t>(i * slices + (j % slices)); };
  for (int i = 0; i < stacks; ++i) {
    for (int j = 0; j < slices; ++j) {
      const Vertex& v = mesh.vertices[at(i, j)];
      const Point3d outward(v.nx, v.ny, v.nz);
      if (i > 0) AddOriented(mesh, at(i, j), at(i + 1, j), at(i, j + 1), outward);
      if (i < stacks - 1) AddOriented(mesh, at(i, j + 1), at(i + 1, j), at(i + 1, j + 1), outward);
    }
  }
  return mesh;
}

// A box with rounded edges and corners: a cube's faces gridded `counts`
// cells along x, y and z, each grid point pushed onto the rounded box.
PlainMesh RoundedBox(const Point3d& centre, const Point3d& half, double radius,
                     const int counts[3]) {
  PlainMesh mesh;
  const double h[3] = {half.x, half.y, half.z};
  for (int axis = 0; axis < 3; ++axis) {
    for (int sign = -1; sign <= 1; sign += 2) {
      const int b = (axis + 1) % 3;
      const int c = (axis + 2) % 3;
      const uint32_t base = static_cast<uint32_t>(mesh.vertices.size());
      for (int i = 0; i <= counts[b]; ++i) {
        for (int j = 0; j <= counts[c]; ++j) {
          double p[3];
          p[axis] = sign * h[axis];
          p[b] = h[b] * (-1.0 + 2.0 * i / counts[b]);
          p[c] = h[c] * (-1.0 + 2.0 * j / counts[c]);
          double inner[3];
          for (int k = 0; k < 3; ++k) inner[k] = std::clamp(p[k], -(h[k] - radius), h[k] - radius);
          Point3d n(p[0] - inner[0], p[1] - inner[1], p[2] - inner[2]);
          n.Normalize();
          const Point3d position = centre + Point3d(inner[0], inner[1], inner[2]) + n * radius;
          mesh.vertices.push_back(MakeVertex(position, n));
        }
      }
      Point3d outward;
      (axis == 0 ? outward.x : axis == 1 ? outward.y : outward.z) = sign;
      auto at = [&](int i, int j) { return base + static_cast<uint32_t>(i * (counts[c] + 1) + j); };
      for (int i = 0; i < counts[b]; ++i) {
        for (int j = 0; j < counts[c]; ++j) {
          AddOriented(mesh, at(i, j), at(i + 1, j), at(i + 1, j + 1), outward);
          AddOriented(mesh, at(i, j), at(i + 1, j + 1), at(i, j + 1), outward);
        }
      }
    }
  }
  return mesh;
}

// A flight of `steps` steps (rise and run each) extruded `depth` along z in
// `segments` segments: (2 steps + 2) x 2 x segments side triangles and two
// fanned end caps.
PlainMesh Stairs(const Point3d& origin, int steps, double rise, double run, double depth,
                 int segments) {
  std::vector<Point3d> outline;
  const double width = steps * run;
  outline.push_back({0, 0, 0});
  outline.push_back({width, 0, 0});
  for (int i = 1; i <= steps; ++i) {
    outline.push_back({width - (i - 1) * run, i * rise, 0});
    outline.push_back({width - i * run, i * rise, 0});
  }
  PlainMesh mesh;
  const size_t n = outline.size();
  // The winding of the outline in the xy plane decides which side is out.
  double area = 0;
  for (size_t i = 0; i < n; ++i) {
    const Point3d& p = outline[i];
    const Point3d& q = outline[(i + 1) % n];
    area += p.x * q.y - q.x * p.y;
  }
  const double turn = area > 0 ? 1.0 : -1.0;
  for (size_t e = 0; e < n; ++e) {
    const Point3d p = outline[e];
    const Point3d q = outline[(e + 1) % n];
    const Point3d edge = q - p;
    Point3d outward(edge.y * turn, -edge.x * turn, 0);
    outward.Normalize();
    const uint32_t base = static_cast<uint32_t>(mesh.vertices.size());
    for (int s = 0; s <= segments; ++s) {
      const Point3d z(0, 0, depth * s / segments);
      mesh.vertices.push_back(MakeVertex(origin + p + z, outward));
      mesh.vertices.push_back(MakeVertex(origin + q + z, outward));
    }
    for (int s = 0; s < segments; ++s) {
      const uint32_t a = base + 2 * s;
      AddOriented(mesh, a, a + 1, a + 3, outward);
      AddOriented(mesh, a, a + 3, a + 2, outward);
    }
  }
  for (int cap = 0; cap < 2; ++cap) {
    const Point3d outward(0, 0, cap == 0 ? -1 : 1);
    const Point3d z(0, 0, cap == 0 ? 0 : depth);
    const uint32_t base = static_cast<uint32_t>(mesh.vertices.size());
    for (const Point3d& p : outline) mesh.vertices.push_back(MakeVertex(origin + p + z, outward));
    for (size_t k = 2; k < n; ++k) {
      AddOriented(mesh, base, base + static_cast<uint32_t>(k - 1), base + static_cast<uint32_t>(k),
                  outward);
    }
  }
  return mesh;
}

double Volume(const std::vector<CsgMeshPiece>& pieces, size_t* triangles) {
  double volume = 0;
  *triangles = 0;
  for (const CsgMeshPiece& piece : pieces) {
    for (size_t t = 0; t + 2 < piece.indices.size(); t += 3) {
      const Vertex& a = piece.vertices[piece.indices[t]];
      const Vertex& b = piece.vertices[piece.indices[t + 1]];
      const Vertex& c = piece.vertices[piece.indices[t + 2]];
      volume += Point3d(a.x, a.y, a.z).Dot(Point3d(b.x, b.y, b.z).Cross(Point3d(c.x, c.y, c.z)));
      ++*triangles;
    }
  }
  return volume / 6.0;
}

double OperandVolume(const PlainMesh& mesh) {
  double volume = 0;
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const Vertex& a = mesh.vertices[mesh.indices[t]];
    const Vertex& b = mesh.vertices[mesh.indices[t + 1]];
    const Vertex& c = mesh.vertices[mesh.indices[t + 2]];
    volume += Point3d(a.x, a.y, a.z).Dot(Point3d(b.x, b.y, b.z).Cross(Point3d(c.x, c.y, c.z)));
  }
  return volume / 6.0;
}

void RunCsg(benchmark::State& state, const PlainMesh& a, const PlainMesh& b) {
  const unsigned operation = static_cast<unsigned>(state.range(0));
  std::vector<CsgMeshPiece> out;
  for (auto _ : state) {
    MeshCsg csg;
    csg.SetB({b.Input(1)});
    csg.SetA({a.Input(0)});
    out.clear();
    csg.Apply(out, operation);
    benchmark::DoNotOptimize(out.data());
  }
  size_t triangles = 0;
  state.counters["volume"] = Volume(out, &triangles);
  state.counters["result_tris"] = static_cast<double>(triangles);
  // The operands' own volumes, to check union + intersection = A + B and
  // difference = A - intersection.
  state.counters["volume_a"] = OperandVolume(a);
  state.counters["volume_b"] = OperandVolume(b);
  state.counters["tris_a"] = static_cast<double>(a.Triangles());
  state.counters["tris_b"] = static_cast<double>(b.Triangles());
}

void BM_SpheresCsg(benchmark::State& state) {
  static const PlainMesh a = Sphere({0, 0, 0}, 50, 100, 51);
  static const PlainMesh b = Sphere({30.3, 10.7, 5.1}, 50, 100, 51);
  RunCsg(state, a, b);
}
// Operations: 0 union, 1 difference, 2 intersection.
BENCHMARK(BM_SpheresCsg)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_PoolStairsCsg(benchmark::State& state) {
  static const int counts[3] = {32, 10, 22};
  static const PlainMesh pool = RoundedBox({0.37, 0.21, -0.13}, {200, 40, 100}, 12, counts);
  static const PlainMesh stairs = Stairs({100.37, -50.3, -60.2}, 10, 8, 12, 90, 45);
  RunCsg(state, pool, stairs);
}
// Operations: 3 cut the pool body away inside the stairs (what the pool
// does), 1 difference, 0 union.
BENCHMARK(BM_PoolStairsCsg)->Arg(3)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
