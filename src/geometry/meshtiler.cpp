#include "geometry/meshtiler.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "geometry/box.h"

namespace {

bool IsFinite(const Vertex& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool IsFinite(const Point3& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Tolerance classes of one coordinate: the values in increasing order, a new
// class starting at the first value more than the tolerance above the
// current class's smallest value. Values within the tolerance of each other
// so share a class (barring a chain longer than the tolerance, which is then
// cut at a fixed place), and classes are ordered like their values: an exact
// key that a sort can use, unlike a comparison with a tolerance.
std::vector<uint32_t> ToleranceClasses(const std::vector<Vertex>& vertices, float Vertex::*axis,
                                       float tolerance) {
  const size_t n = vertices.size();
  std::vector<uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return vertices[a].*axis < vertices[b].*axis;
  });
  std::vector<uint32_t> classes(n);
  uint32_t current = 0;
  float start = n ? vertices[order[0]].*axis : 0.0f;
  for (uint32_t i : order) {
    const float value = vertices[i].*axis;
    if (value > start + tolerance) {
      ++current;
      start = value;
    }
    classes[i] = current;
  }
  return classes;
}

// True for a vertex on the ground at the far end of the piece.
bool IsFarGround(const Vertex& v, float farZ) {
  return v.y < MeshTile::kWeldTolerance && v.z >= farZ - MeshTile::kWeldTolerance;
}

}  // namespace

void MeshTile::Clear() {
  slices.clear();
  faceRuns.clear();
  pointRuns.clear();
}

MeshTileError MeshTile::BuildFromVertices(const Vertex* vertices, size_t count) {
  if (count == 0 || !vertices) return MeshTileError::kEmpty;
  Clear();

  // Weld by position; every vertex extends the bounds.
  BoundingBox bounds;
  MeshTilerVertexMap map;
  for (size_t i = 0; i < count; ++i) {
    const Vertex& v = vertices[i];
    if (!IsFinite(v)) {
      size = Point3();
      return MeshTileError::kNonFinite;
    }
    map.AddVertex(v);
    bounds.Extend(Point3(v.x, v.y, v.z));
  }
  size = bounds.Size();
  // Scaling a tile divides by its extent: a piece without extent in an axis
  // would give infinite or NaN positions and texture coordinates.
  if (!(size.x > kWeldTolerance && size.y > kWeldTolerance && size.z > kWeldTolerance))
    return MeshTileError::kFlat;

  // Slice order: x, then z, then y, each within the welding tolerance. The
  // far-end ground vertices are pushed past the far end for the sort so that
  // each slice's profile ends with them.
  std::vector<Vertex> welded = map.Vertices();
  const size_t m = welded.size();
  const float farZ = bounds.max.z;
  std::vector<bool> raised(m, false);
  for (size_t i = 0; i < m; ++i) {
    if (IsFarGround(welded[i], farZ)) {
      raised[i] = true;
      welded[i].z += 1.0f;
    }
  }
  const std::vector<uint32_t> classX = ToleranceClasses(welded, &Vertex::x, kWeldTolerance);
  const std::vector<uint32_t> classY = ToleranceClasses(welded, &Vertex::y, kWeldTolerance);
  const std::vector<uint32_t> classZ = ToleranceClasses(welded, &Vertex::z, kWeldTolerance);
  std::vector<uint32_t> order(m);
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    if (classX[a] != classX[b]) return classX[a] < classX[b];
    if (classZ[a] != classZ[b]) return classZ[a] < classZ[b];
    if (classY[a] != classY[b]) return classY[a] < classY[b];
    return a < b;
  });
  std::vector<Vertex> sorted(m);
  for (size_t i = 0; i < m; ++i) {
    sorted[i] = welded[order[i]];
    if (raised[order[i]]) sorted[i].z -= 1.0f;
  }

  // The slice size: the leading vertices within the slice tolerance of the
  // first one's x.
  size_t k = 0;
  while (k < m && sorted[k].x - sorted[0].x <= kSliceTolerance) ++k;
  if (m % k != 0) return MeshTileError::kUnevenSlices;
  const size_t sliceCount = m / k;

  if (bounds.min.y < kGroundLift) {
    for (Vertex& v : sorted)
      if (v.y <= kGroundLift) v.y = kGroundLift;
  }

  slices.resize(sliceCount);
  for (size_t i = 0; i < sliceCount; ++i)
    slices[i].assign(sorted.begin() + static_cast<std::ptrdiff_t>(i * k),
                     sorted.begin() + static_cast<std::ptrdiff_t>(i * k + k));

  // Tiles placed end to end meet exactly: the last slice takes the profile
  // (y, z and normal) of the first.
  if (sliceCount > 1) {
    const std::vector<Vertex>& first = slices.front();
    for (size_t j = 0; j < k; ++j) {
      Vertex& v = slices.back()[j];
      v.y = first[j].y;
      v.z = first[j].z;
      v.nx = first[j].nx;
      v.ny = first[j].ny;
      v.nz = first[j].nz;
    }
  }

  // Runs of up-facing and other profile edges along the first slice. An
  // edge's normal is its direction turned a quarter about x, (d.x, d.z,
  // -d.y); it faces up when that normal's y is above kUpFacing.
  pointRuns.assign(k, -1);
  int32_t run = -1;
  bool previousUp = false;
  const std::vector<Vertex>& profile = slices.front();
  for (size_t j = 0; j + 1 < k; ++j) {
    Point3 d(profile[j + 1].x - profile[j].x, profile[j + 1].y - profile[j].y,
             profile[j + 1].z - profile[j].z);
    const float length = d.Length();
    if (length > 0.00001f) d = d * (1.0f / length);
    const bool up = d.z > kUpFacing;
    if (j == 0 || up != previousUp) {
      faceRuns.push_back(up ? 1 : 0);
      ++run;
    }
    previousUp = up;
    pointRuns[j] = run;
  }
  pointRuns[k - 1] = run;
  return MeshTileError::kNone;
}

bool MeshTile::Instantiate(std::vector<MeshTileInstance>& instances, const Point3& targetSize,
                           const Point3& offset, int32_t value) const {
  if (slices.empty()) return false;
  if (!(size.x > 0.0f && size.y > 0.0f && size.z > 0.0f) || !IsFinite(size)) return false;
  if (!IsFinite(targetSize) || !IsFinite(offset)) return false;
  const Point3 factor = targetSize.ComponentDivide(size);
  const float vScale = size.z / kTextureDepth;
  for (const std::vector<Vertex>& slice : slices) {
    MeshTileInstance instance;
    instance.value = value;
    instance.vertices = slice;
    for (Vertex& v : instance.vertices) {
      const float depth = v.z;
      const Point3 p = Point3(v.x, v.y, v.z).MultiplyComponents(factor) + offset;
      v.x = p.x;
      v.y = p.y;
      v.z = p.z;
      v.u = p.x / kTextureLength;
      v.v = depth / size.z * vScale;
    }
    instances.push_back(std::move(instance));
  }
  return true;
}
