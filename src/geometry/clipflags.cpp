/*
 * Classifies points and boxes against the view volume, projects points to pixel rectangles, and
 * generates index and vertex data for grids and for bands stretched between two polylines. Two
 * process-wide pointers, a main view and a mesh maker, are installed through setters and read when
 * needed. Without a main view, the projection functions that fall back on it return false and the
 * box test uses its small margin; without a mesh maker, no band meshes are made. Band building
 * runs in stages: paired points are thinned, normals are computed on what is left, then one quad
 * per unskipped segment goes to the builder.
 */
#include "geometry/clipflags.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "geometry/meshstorage.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"
#include "geometry/vertex.h"
#include "util/appservices.h"
#include "util/dxerror.h"

namespace {

// Both pointers are borrowed: nothing here deletes them, so the installer must clear or replace
// them before the object dies. Access is not synchronised between threads.
MainViewSource* gMainView = nullptr;
MeshMaker* gMeshMaker = nullptr;

// Box margins of IsBoxInFrustum: the plan camera keeps objects well outside
// the view (their labels and handles may reach in).
constexpr float kPlanCameraBoxMargin = 72.0f;
constexpr float kBoxMargin = 0.5f;
// Bounds the pixel coordinates of points outside the view, which can project to huge values, so
// that the later conversion to integers stays in range.
constexpr float kScreenClamp = 8000.0f;

// A face normal shorter than this (squared) is taken from the quad's other
// triangle.
constexpr float kDegenerateNormalSquared = 9.9999994e-11f;
// Normals of the wall mapping that stray further than this (cosine) from
// the face give way to the face normal.
constexpr float kWallNormalAgreement = 0.9f;

// App::FatalError with a message text: the text goes to the log, and the
// program ends through the application's fatal path.
[[noreturn]] void FatalErrorText(const char* text) {
  GetAppServices()->FatalError(QString::fromUtf8(text));
  std::abort();  // not reached: the fatal path does not return
}

// Writes two triangles per grid cell and returns the position just past the last index. The buffer
// needs room for 6 * (perRow - 1) * (rows - 1) entries; fewer than two points per row or fewer
// than two rows write nothing. With perRow 3 the first cell gives 0, 3, 1 and 1, 3, 4.
template <typename Index>
Index* BuildGridIndices(Index* out, int perRow, int rows) {
  for (int row = 0; row + 1 < rows; ++row) {
    for (int column = 0; column + 1 < perRow; ++column) {
      // The arithmetic is done in 64 bits so that large grids do not overflow int before the cast;
      // the caller must still choose an index type that can hold perRow * rows - 1.
      const int64_t k = static_cast<int64_t>(row) * perRow + column;
      const int64_t below = k + perRow;
      *out++ = static_cast<Index>(k);
      *out++ = static_cast<Index>(below);
      *out++ = static_cast<Index>(k + 1);
      *out++ = static_cast<Index>(k + 1);
      *out++ = static_cast<Index>(below);
      *out++ = static_cast<Index>(below + 1);
    }
  }
  return out;
}

// The original indices removed from a list, given its removed-index list
// (positions at the moment of each removal), marked in `removed`.
void MarkRemoved(const std::vector<int32_t>& positions, std::vector<uint8_t>& removed) {
  // Replays the removals on a list of original indices, because each erase shifts the later
  // positions. With five points, the positions 1, 1 mark the originals 1 and 2, not 1 twice.
  std::vector<int32_t> alive(removed.size());
  for (size_t i = 0; i < alive.size(); ++i) alive[i] = static_cast<int32_t>(i);
  for (int32_t position : positions) {
    if (position < 0 || static_cast<size_t>(position) >= alive.size()) continue;
    removed[static_cast<size_t>(alive[static_cast<size_t>(position)])] = 1;
    alive.erase(alive.begin() + position);
  }
}

// N turned to the face's side; the face normal itself when N strays too far.
Point3 WallNormal(Point3 n, const Point3& face) {
  float dot = n.Dot(face);
  // The flip must come before the threshold test, or a normal that merely points the opposite way
  // would be rejected. A dot of -0.95 becomes 0.95 and keeps the turned normal; 0.5 gives the face
  // normal.
  if (dot < 0.0f) {
    n = n.Negate();
    dot = -dot;
  }
  return dot < kWallNormalAgreement ? face : n;
}

// Height is ignored, so a sloping edge advances the wall texture only by its horizontal run.
float PlanLength(const Point3& a, const Point3& b) {
  float dx = b.x - a.x;
  float dz = b.z - a.z;
  return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

MainViewSource* GetMainView() { return gMainView; }

// Returns the previous view so that a caller can install one temporarily and put the old one back
// afterwards; null uninstalls.
MainViewSource* SetMainView(MainViewSource* view) {
  MainViewSource* previous = gMainView;
  gMainView = view;
  return previous;
}

MeshMaker* GetMeshMaker() { return gMeshMaker; }

MeshMaker* SetMeshMaker(MeshMaker* maker) {
  MeshMaker* previous = gMeshMaker;
  gMeshMaker = maker;
  return previous;
}

// Grows the rectangle to include the point as a bound. To gather points from nothing, start with
// kEmptyGrowRect, as ProjectPointsRect does, so that the first point sets all four sides.
void ExtendRect(ScreenRect& rectangle, const ScreenPoint& point) {
  rectangle.left = std::min(rectangle.left, point.x);
  rectangle.top = std::min(rectangle.top, point.y);
  rectangle.right = std::max(rectangle.right, point.x);
  rectangle.bottom = std::max(rectangle.bottom, point.y);
}

// Accumulates over a series of points: start orFlags at 0 and andFlags at all ones. Afterwards
// orFlags 0 means that no point violates a plane, while a nonzero andFlags means that all points
// lie outside one common plane. Comparisons are strict, so a point exactly on a plane counts as
// inside.
uint32_t ComputeClipFlags(const Point4& point, uint32_t& orFlags, uint32_t& andFlags) {
  uint32_t flags = 0;
  if (point.x < -point.w) flags |= kClipLeft;
  if (point.x > point.w) flags |= kClipRight;
  if (point.y < -point.w) flags |= kClipBottom;
  if (point.y > point.w) flags |= kClipTop;
  if (point.z < 0.0f) flags |= kClipNear;
  if (point.z > point.w) flags |= kClipFar;
  orFlags |= flags;
  andFlags &= flags;
  return flags;
}

// Rejects the box only when all eight corners lie outside the same plane. The test is
// conservative: a box near a corner of the view can pass although none of it is visible. The
// margin widens x and z but not y, and the corners handed back are those of the widened box.
bool IsBoxInFrustum(const BoundingBox& box, const Matrix4& matrix, Point3* corners) {
  const MainViewSource* view = GetMainView();
  const float margin =
      view && view->ActiveCameraSlot() == 0 ? kPlanCameraBoxMargin : kBoxMargin;
  BoundingBox wide = box;
  wide.min.x -= margin;
  wide.min.z -= margin;
  wide.max.x += margin;
  wide.max.z += margin;
  Point3 points[8];
  wide.GetCorners(points);
  if (corners) std::copy(points, points + 8, corners);
  uint32_t orFlags = 0;
  uint32_t andFlags = 0xFFFFFFFFu;
  for (const Point3& p : points) {
    ComputeClipFlags(TransformHomogeneous(p, matrix), orFlags, andFlags);
    // Further corners can only clear bits of andFlags, so once it reaches zero the answer is
    // settled.
    if (andFlags == 0) break;
  }
  return andFlags == 0;
}

// Returns true when the pixel bounds of the projected points overlap the viewport with a nonzero
// area. The rectangle is not cut to the viewport and is filled even when it lies wholly outside;
// it stays at kEmptyGrowRect when no point could be used.
bool ProjectPointsRect(const Matrix4& world, const Point3* first, int count, int stride,
                       ScreenRect& rectangle, const ProjectionContext* view) {
  rectangle = kEmptyGrowRect;
  if (!view) {
    const MainViewSource* mainView = GetMainView();
    if (!mainView) return false;
    view = &mainView->Projection();
  }
  const Matrix4 combined = world * view->viewProjection;
  // A stride of zero or less means tightly packed points; otherwise it is the byte distance
  // between records that begin with a position, such as mesh vertices.
  const size_t step = stride > 0 ? static_cast<size_t>(stride) : sizeof(Point3);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(first);
  for (int i = 0; first && i < count; ++i) {
    Point3 p;
    std::memcpy(&p, bytes + static_cast<size_t>(i) * step, sizeof(Point3));
    Point2 screen;
    uint32_t flags = ProjectPointToScreen(world, view->view, view->projection, combined, p,
                                          screen, view->viewport);
    // Points in front of the near plane are left out, as their perspective division gives no
    // usable screen position. The bounds therefore cover only the remaining points.
    if (flags & kClipNear) continue;
    if (flags != 0) {
      screen.x = std::clamp(screen.x, -kScreenClamp, kScreenClamp);
      screen.y = std::clamp(screen.y, -kScreenClamp, kScreenClamp);
    }
    // This test follows the clamp because clamping makes infinities finite but lets NaN through,
    // and neither may reach the integer conversion.
    if (!std::isfinite(screen.x) || !std::isfinite(screen.y)) continue;
    ScreenPoint pixel(static_cast<int32_t>(screen.x), static_cast<int32_t>(screen.y));
    ExtendRect(rectangle, pixel);
    // Right and bottom are exclusive, so each point covers one whole pixel. A single point at (10,
    // 20) gives 10, 20, 11, 21 instead of an empty rectangle that would fail the overlap test.
    ExtendRect(rectangle, ScreenPoint(pixel.x + 1, pixel.y + 1));
  }
  if (rectangle.left > rectangle.right) return false;
  const ScreenRect& port = view->viewport;
  return std::max(rectangle.left, port.left) < std::min(rectangle.right, port.right) &&
         std::max(rectangle.top, port.top) < std::min(rectangle.bottom, port.bottom);
}

// Keeps the larger of the x and z offsets and either zeroes the smaller or makes it equal in size,
// keeping its sign; y is untouched. The switch is at a ratio of two: offset (2, 5) becomes (0, 5),
// while (3, 5) becomes (5, 5).
void SnapToEightDirections(const Point3& origin, Point3& point) {
  float dx = point.x - origin.x;
  float dz = point.z - origin.z;
  const float ax = std::fabs(dx);
  const float az = std::fabs(dz);
  if (az >= ax) {
    dx = (az >= 2.0f * ax || ax <= kSmallLength) ? 0.0f : std::copysign(az, dx);
  } else {
    dz = (ax >= 2.0f * az || az <= kSmallLength) ? 0.0f : std::copysign(ax, dz);
  }
  point.x = origin.x + dx;
  point.z = origin.z + dz;
}

void BuildTriStrip(IndexBuffer16& buffer, uint32_t count, const ScreenRect& grid,
                   const ScreenRect& block) {
  const int64_t stride = static_cast<int64_t>(grid.right) - grid.left;
  const int64_t columns = static_cast<int64_t>(block.right) - block.left;
  const int64_t rows = static_cast<int64_t>(block.bottom) - block.top;
  // Each of the rows - 1 strips takes 2 * columns indices and each of the rows - 2 joins takes two
  // more. With 3 columns and 3 rows of vertices that is 12 + 2 = 14, and the formula gives 2 * (12
  // - 3) - 4 = 14.
  const int64_t expected = 2 * (rows * (columns + 1) - columns) - 4;
  if (static_cast<int64_t>(count) != expected) {
    FatalErrorText("Invalid # of indices passed to BuildTriStrip");
  }
  void* data = nullptr;
  long hr = buffer.Lock(0, static_cast<size_t>(count) * 2, &data, 0);
  if (hr < 0) ReportDirectXError(hr);
  uint16_t* out = static_cast<uint16_t*>(data);
  // With a valid count there are at least two rows, and exactly `count`
  // indices are written.
  int64_t g = static_cast<int64_t>(block.top) * stride + block.left;
  for (int64_t row = 0; row + 1 < rows; ++row) {
    for (int64_t j = 0; j < columns; ++j) {
      *out++ = static_cast<uint16_t>(g + j);
      *out++ = static_cast<uint16_t>(g + stride + j);
    }
    // Repeating the last index of this strip and the first of the next yields zero-area triangles,
    // which join the rows into one strip without drawing anything between them.
    if (row + 2 < rows) {
      *out++ = static_cast<uint16_t>(g + stride + columns - 1);
      *out++ = static_cast<uint16_t>(g + stride);
    }
    g += stride;
  }
  buffer.Unlock();
}

uint16_t* BuildGridIndices16(uint16_t* out, int perRow, int rows) {
  return BuildGridIndices(out, perRow, rows);
}

uint32_t* BuildGridIndices32(uint32_t* out, int perRow, int rows) {
  return BuildGridIndices(out, perRow, rows);
}

// Appends one quad per segment between points of equal index on both lines. Lines of unequal size,
// or empty ones, add nothing. A nonzero skip flag leaves out the segment starting at that point;
// flags missing at the end count as zero.
void BuildBandBetweenPolylines(MeshBuilder& builder, const std::vector<Point3>& lineA,
                               const std::vector<Point3>& lineB, float textureScale, bool closed,
                               bool wallMapping, const std::vector<uint8_t>* skipFlags,
                               bool perPointNormals, float baseHeight, bool swapUV) {
  if (lineA.size() != lineB.size() || lineA.empty()) return;
  std::vector<Point3> a = lineA;
  std::vector<Point3> b = lineB;
  std::vector<uint8_t> skip(a.size(), 0);
  if (skipFlags) {
    std::copy_n(skipFlags->begin(), std::min(skipFlags->size(), skip.size()), skip.begin());
  }

  // Drop the points that the near-neighbour pass removes from both lines
  // (skipped points are locked, so a skipped segment keeps its start).
  {
    std::vector<Point3> copyA = a;
    std::vector<Point3> copyB = b;
    std::vector<int32_t> removedA;
    std::vector<int32_t> removedB;
    SimplifyPolylineKeepLocked(copyA, closed, &removedA, &skip, 0.1f);
    SimplifyPolylineKeepLocked(copyB, closed, &removedB, &skip, 0.1f);
    // A point goes only when both lines lose it, since dropping it from one would break the
    // pairing by index. If either list is empty, no point can qualify.
    if (!removedA.empty() && !removedB.empty()) {
      std::vector<uint8_t> goneA(a.size(), 0);
      std::vector<uint8_t> goneB(a.size(), 0);
      MarkRemoved(removedA, goneA);
      MarkRemoved(removedB, goneB);
      size_t kept = 0;
      for (size_t i = 0; i < a.size(); ++i) {
        if (goneA[i] && goneB[i]) continue;
        a[kept] = a[i];
        b[kept] = b[i];
        skip[kept] = skip[i];
        ++kept;
      }
      a.resize(kept);
      b.resize(kept);
      skip.resize(kept);
    }
  }

  const size_t n = a.size();
  std::vector<Point3> normals;
  // Must follow the thinning, so that normals and points share the same indices.
  if (wallMapping) ComputePolylineNormals(a, nullptr, normals, nullptr, nullptr, closed);

  float lengthA = 0.0f;
  float lengthB = 0.0f;
  const size_t segments = closed ? n : n - 1;
  // The n >= 2 test also covers an empty list, for which n - 1 would wrap round to a huge count.
  for (size_t s = 0; s < segments && n >= 2; ++s) {
    const size_t i0 = s;                        // j - 1
    const size_t i1 = s + 1 < n ? s + 1 : 0;    // j
    // Skipping here also leaves the running lengths alone, so the wall texture resumes after a gap
    // where it stopped.
    if (skip[i0]) continue;
    const Point3& a0 = a[i0];
    const Point3& a1 = a[i1];
    const Point3& b1 = b[i1];
    const Point3& b0 = b[i0];
    Point3 face;
    TriangleNormal(face, a0, a1, b1);
    // When a0 and a1 coincide the first triangle has no area, and the quad's other half supplies
    // the normal.
    if (face.Dot(face) < kDegenerateNormalSquared) TriangleNormal(face, a0, b1, b0);

    Vertex quad[4];
    const Point3* corners[4] = {&a0, &a1, &b1, &b0};
    if (wallMapping) {
      const Point3 n0 = WallNormal(normals[i0], face);
      const Point3 n1 = WallNormal(perPointNormals ? normals[i1] : normals[i0], face);
      const float segmentA = PlanLength(a0, a1);
      const float segmentB = PlanLength(b0, b1);
      // Each line keeps its own running length. From zero, with segments of 2 on line A and 3 on
      // line B and a scale of 0.5, the corners a0, a1, b1, b0 get u = 0, 1, 1.5, 0.
      const float u[4] = {lengthA, lengthA + segmentA, lengthB + segmentB, lengthB};
      const Point3* vertexNormals[4] = {&n0, &n1, &n1, &n0};
      for (int k = 0; k < 4; ++k) {
        const Point3& p = *corners[k];
        const Point3& nk = *vertexNormals[k];
        quad[k] = Vertex{p.x,  p.y,  p.z, nk.x, nk.y, nk.z, u[k] * textureScale,
                         (p.y - baseHeight) * textureScale};
      }
      lengthA += segmentA;
      lengthB += segmentB;
    } else {
      for (int k = 0; k < 4; ++k) {
        const Point3& p = *corners[k];
        // Taking the texture position straight from plan x and z keeps the pattern continuous
        // across neighbouring quads, whatever the segment lengths.
        quad[k] = Vertex{p.x, p.y, p.z, face.x, face.y, face.z, p.x * textureScale,
                         p.z * textureScale};
      }
    }
    uint32_t index[4];
    for (int k = 0; k < 4; ++k) {
      if (swapUV) std::swap(quad[k].u, quad[k].v);
      index[k] = builder.AddVertex(quad[k]);
    }
    builder.AddQuadIndices(index[0], index[1], index[2], index[3]);
  }
}

// Builds the band into a temporary builder and has the installed maker turn it into meshes, by
// material when triangleMaterials is given. Without a maker it returns early and leaves the list
// as it was.
void BuildBandMeshes(std::vector<Mesh*>& meshes, const std::vector<Point3>& lineA,
                     const std::vector<Point3>& lineB, float textureScale,
                     const RenderMaterial& material, bool closed, bool wallMapping,
                     const std::vector<uint8_t>* skipFlags, bool perPointNormals,
                     const std::vector<int32_t>* triangleMaterials, float baseHeight,
                     bool swapUV) {
  MeshMaker* maker = GetMeshMaker();
  if (!maker) return;
  MeshBuilder builder(true);
  BuildBandBetweenPolylines(builder, lineA, lineB, textureScale, closed, wallMapping, skipFlags,
                            perPointNormals, baseHeight, swapUV);
  if (triangleMaterials) {
    maker->MakeMeshesByMaterial(builder, meshes, material, *triangleMaterials, 1, -1);
  } else {
    maker->MakeMeshes(builder, meshes, material, true);
  }
}

// True means only that a finite position exists, not that the point is in view, since the clip
// flags are ignored. On false, out is unchanged.
bool ProjectToMainView(const Point3& p, ScreenPoint& out) {
  constexpr float kScreenLimit = 1.0e9f;
  const MainViewSource* view = GetMainView();
  if (!view) return false;
  const ProjectionContext& projection = view->Projection();
  Point2 screen;
  ProjectPointToScreen(kIdentityMatrix, projection.view, projection.projection,
                       projection.viewProjection, p, screen, projection.viewport);
  if (!std::isfinite(screen.x) || !std::isfinite(screen.y)) return false;
  // Clamping to a limit that fits in 32 bits comes first because converting an out-of-range float
  // to an integer is undefined.
  out = ScreenPoint(static_cast<int32_t>(std::clamp(screen.x, -kScreenLimit, kScreenLimit)),
                    static_cast<int32_t>(std::clamp(screen.y, -kScreenLimit, kScreenLimit)));
  return true;
}
