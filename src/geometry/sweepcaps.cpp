// The end caps of swept runs and the border outline a sweep leaves free:
// the companions of the profile sweeper.

#include <algorithm>
#include <cmath>

#include "geometry/profilesweeper.h"

namespace {

// Closes the ends of a swept run with mesh and traces the border that the sweep leaves free. A cap
// starts from the local profile and a copy placed in the scene, turns matching points into rings
// of vertices that wrap from the front edge around the end, and joins the rings in pairs. The
// outline code reads parallel per-point lists and switches between the front and back lines where
// the swept flag changes.
constexpr Point3 kUp{0.0f, 1.0f, 0.0f};

Point3 PositionOf(const Vertex& v) { return {v.x, v.y, v.z}; }
Point3 NormalOf(const Vertex& v) { return {v.nx, v.ny, v.nz}; }

Vertex MakeVertex(const Point3& p, const Point3& n, float u, float v) {
  return Vertex{p.x, p.y, p.z, n.x, n.y, n.z, u, v};
}

float Gap(const Vertex& a, const Vertex& b) { return PositionOf(a).Distance(PositionOf(b)); }

// At least two of the quad's four edges longer than 0.01.
bool WorthAdding(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d) {
  int longEdges = 0;
  const Vertex* corners[4] = {&a, &b, &c, &d};
  for (int e = 0; e < 4; ++e) {
    // The bound is 0.01 squared, which spares a square root; the modulo brings in the closing edge
    // from d to a.
    if (PositionOf(*corners[e]).DistanceSquared(PositionOf(*corners[(e + 1) % 4])) > 0.0001f) {
      ++longEdges;
    }
  }
  return longEdges >= 2;
}

}  // namespace

void ProfileSweeper::BuildEndCap(const std::vector<Vertex>& local, const Matrix4& frame,
                                 MeshBuilder& builder, const Matrix4& normalFrame, size_t i,
                                 size_t j, bool atEnd) {
  // Flat strips and quarter rounds set both front indices to -1 and so get no cap.
  if (!profile_.HasFrontRange()) return;
  const int32_t count = static_cast<int32_t>(local.size());
  const int32_t frontStart = profile_.frontStart;
  const int32_t frontEnd = profile_.frontEnd;
  if (frontStart > frontEnd || frontEnd >= count || profile_.topStart >= count) return;
  const float h = atEnd ? -1.0f : 1.0f;

  // The profile copy placed in the scene.
  std::vector<Vertex> w = local;
  // Only the copy is moved, because the offsets dx and dy and the normals nx and ny below are
  // still read from the local profile.
  for (Vertex& v : w) {
    Point3 p(v.x, v.y, atEnd ? -v.z : v.z);
    p = Point3::Transform(p, frame);
    Point3 n = TransformNormal(NormalOf(v), normalFrame);
    n.Normalize();
    v = MakeVertex(p, n, v.u, v.v);
    // A fitted texture shows the middle of its picture on the cap.
    if (fitTexture_ && imageWidth_ > 0) v.u = 0.5f - 4.0f / static_cast<float>(imageWidth_);
  }

  // l: the run's outward direction at this end; a: across the band,
  // outward; E: the mitre between them.
  Point3 l = (front_[i] - front_[j]) + (back_[i] - back_[j]);
  l.Normalize();
  if (atEnd) l = l.Negate();
  Point3 a = PositionOf(w[static_cast<size_t>(frontStart)]) -
             PositionOf(w[static_cast<size_t>(profile_.topStart)]);
  a.Normalize();
  // With a and l perpendicular the sum is 1.414 long, so a nose point dx beyond the front lies
  // 1.414 * dx along the unit mitre, which is dx in both directions.
  Point3 mitre = a + l;
  const float g = mitre.Normalize();
  // Finds the top corner on the back line for one-sided profiles: an eased edge has frontStart 3
  // and gives 1, a bullnose has 4 and gives 2, both at x = 0.
  const size_t pIndex = frontStart >= 3 ? static_cast<size_t>(frontStart - 2) : 0;
  const Vertex& p = w[pIndex];
  const Point3 origin = PositionOf(w[static_cast<size_t>(frontStart)]);
  const Vertex& frontLocal = local[static_cast<size_t>(frontStart)];

  Point3 backMitre = a.Negate() + l;
  const float backGap = backMitre.Normalize();
  const bool twoSided = variant_ && profile_.backEnd >= 0 && profile_.backEnd < count;
  const int ringCount = twoSided ? 6 : 4;
  const int32_t noseCount = frontEnd - frontStart + 1;
  std::vector<std::vector<Vertex>> rings(static_cast<size_t>(ringCount));
  float lambda = 0.0f;
  for (int32_t jj = 0; jj < noseCount; ++jj) {
    const size_t k = static_cast<size_t>(frontStart + jj);
    // Length travelled down the nose so far, in texture units; it becomes u on the end face, where
    // the texture is turned and v runs across the band.
    if (jj > 0) lambda += Gap(w[k - 1], w[k]) * kTileScale;
    const float dx = local[k].x - frontLocal.x;
    const float dy = local[k].y - frontLocal.y;
    const float nx = local[k].nx, ny = local[k].ny;

    const Vertex& r0 = w[k];
    const Point3 p1 = origin + mitre * (dx * g) + kUp * dy;
    Vertex r1 = MakeVertex(p1, NormalOf(r0), 0.0f, r0.v);
    r1.u = r0.u - h * Gap(r0, r1) * kTileScale;

    // Swings the profile normal from across the band to along the run: (1, 0) becomes l and (0, 1)
    // stays up.
    Point3 turned = l * nx + kUp * ny;
    if (turned.Length() > kSmallLength) turned.Normalize();
    const Point3 alongEnd = PositionOf(p) + l * dx + kUp * dy;
    // Shares its position with r1 but has its own normal and texture coordinates, which keeps the
    // mitre a sharp crease.
    Vertex r2 = MakeVertex(p1, turned, r0.u - h * lambda, 0.0f);
    r2.v = p1.Distance(alongEnd) * kTileScale + p.v;

    rings[0].push_back(r0);
    rings[1].push_back(r1);
    rings[2].push_back(r2);
    if (!twoSided) {
      rings[3].push_back(MakeVertex(alongEnd, turned, r2.u, p.v));
      continue;
    }
    // The nose runs along the end to the back mitre and down the back edge.
    const Point3 p3 = PositionOf(w[static_cast<size_t>(profile_.backEnd)]) +
                      backMitre * (dx * backGap) + kUp * dy;
    Vertex r3 = MakeVertex(p3, turned, r2.u, 0.0f);
    r3.v = r2.v - p3.Distance(p1) * kTileScale;
    // The back edge is stored from bottom to top and the front from top to bottom, so it is walked
    // backwards. In a double bullnose the front is 15 to 26 and backEnd is 12, so jj = 11 reaches
    // 1, its backStart.
    const size_t b = static_cast<size_t>(std::max(profile_.backEnd - jj, 0));
    Vertex r4 = MakeVertex(p3, NormalOf(w[b]), 0.0f, w[b].v);
    r4.u = w[b].u - h * Gap(w[b], r4) * kTileScale;
    rings[3].push_back(r3);
    rings[4].push_back(r4);
    rings[5].push_back(w[b]);
  }
  // Scaling waits until the rings are complete, since r3.v is derived from the unscaled r2.v.
  if (profileTextureScale_ != 1.0f) {
    for (std::vector<Vertex>& ring : rings) {
      for (Vertex& v : ring) v.v *= profileTextureScale_;
    }
  }

  // Quads between the rings of each pair, wound so that the start and end
  // caps both face outwards.
  for (int pair = 0; pair + 1 < ringCount; pair += 2) {
    const bool reversed = atEnd;
    const std::vector<Vertex>& inner = rings[static_cast<size_t>(pair)];
    const std::vector<Vertex>& outer = rings[static_cast<size_t>(pair) + 1];
    // Pairs are (0,1), (2,3) and, when two-sided, (4,5). Rings 1 and 2 coincide in position, as do
    // 3 and 4, so nothing is drawn between them.
    for (size_t jj = 0; jj + 1 < inner.size(); ++jj) {
      Vertex quad[4] = {outer[jj], inner[jj], inner[jj + 1], outer[jj + 1]};
      if (!WorthAdding(quad[0], quad[1], quad[2], quad[3])) continue;
      if (reversed) std::reverse(quad, quad + 4);
      if (kind_ == 3) {
        builder.AddQuadProjected(quad, planarTexture_);
      } else {
        builder.AddQuadVertices(quad[0], quad[1], quad[2], quad[3]);
      }
    }
  }

  // One-sided profiles: a flat face closes the return at the back line.
  if (twoSided) return;
  std::vector<Vertex> face;
  const Point3 faceNormal = a.Negate();
  for (int32_t jj = 0; jj < noseCount; ++jj) {
    const size_t k = static_cast<size_t>(frontStart + jj);
    const float u = w[0].u - h * (local[k].x - local[pIndex].x) * kTileScale;
    const float v = (local[k].y - local[pIndex].y) * kTileScale + w[0].v;
    face.push_back(MakeVertex(PositionOf(rings[3][static_cast<size_t>(jj)]), faceNormal, u, v));
  }
  // The two ends mirror each other, so the order is reversed to keep the face turned outwards.
  if (atEnd) std::reverse(face.begin(), face.end());
  if (kind_ == 3) {
    builder.AddTriangleFanProjected(face, planarTexture_);
  } else {
    builder.AddTriangleFan(face);
  }
}

void ProfileSweeper::AppendOutlinePoint(std::vector<Point3>& points,
                                        std::vector<uint8_t>& pointFlags, size_t index,
                                        bool inSwept) const {
  // Such a join yields two points, ordered by whether the segment arriving here is swept; both
  // lists grow together so that their indices keep matching.
  if (joinMarks_[index] == 1) {
    if (inSwept) {
      points.push_back(front_[index]);
      pointFlags.push_back(1);
      points.push_back(backCopy_[index]);
      pointFlags.push_back(0);
    } else {
      points.push_back(backCopy_[index]);
      pointFlags.push_back(1);
      points.push_back(front_[index]);
      pointFlags.push_back(1);
    }
    return;
  }
  points.push_back(front_[index]);
  pointFlags.push_back(segmentFlags_[index] == 1 ? 1 : 0);
}

void ProfileSweeper::GetBorderOutline(std::vector<Point3>& outline, std::vector<Point3>& points,
                                      std::vector<uint8_t>& pointFlags) const {
  outline.clear();
  points.clear();
  pointFlags.clear();
  const size_t n = front_.size();
  if (kind_ == 0) {
    outline = front_;
    points = front_;
    pointFlags.assign(n, 0);
    return;
  }
  // Lists of unequal length leave all three outputs empty.
  if (n == 0 || back_.size() != n || backCopy_.size() != n || segmentFlags_.size() != n ||
      joinMarks_.size() != n) {
    return;
  }
  // The border is closed, so the state before point 0 is that of the last segment.
  bool inSwept = segmentFlags_[n - 1] == 1;
  outline.push_back(inSwept ? backCopy_[n - 1] : front_[n - 1]);
  for (size_t i = 0; i < n; ++i) {
    AppendOutlinePoint(points, pointFlags, i, inSwept);
    const bool swept = segmentFlags_[i] == 1;
    if (swept != inSwept) {
      inSwept = swept;
      if (!back_[i].IsNear(backCopy_[i], kSmallLength)) {
        // The corner was squared: the outline steps across the band.
        if (joinMarks_[i] == 255) {
          outline.push_back(inSwept ? front_[i] : backCopy_[i]);
          outline.push_back(inSwept ? backCopy_[i] : front_[i]);
        } else {
          outline.push_back(inSwept ? backCopy_[i] : back_[i]);
          outline.push_back(inSwept ? back_[i] : backCopy_[i]);
        }
        // Both points of the step are already in the outline, so the usual point for the next
        // segment is skipped.
        continue;
      }
      outline.push_back(inSwept ? front_[i] : back_[i]);
    }
    // inSwept already describes the segment leaving point i. With n = 4, only segment 1 swept and
    // no squared corners, the outline is front 3, front 0, front 1, backCopy 1, back 2, front 2.
    // Point n - 1 is left out here because it opened the list.
    if (i + 1 < n) outline.push_back(inSwept ? backCopy_[i] : front_[i]);
  }
}
