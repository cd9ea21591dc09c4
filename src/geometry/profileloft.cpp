/*
 * Builds the strip's meshes ring by ring. For each rail point the profile is stretched, turned and
 * moved into place, and each segment keeps its part of that ring beside the ring before. From the
 * second ring on, the running lengths are advanced, u is assigned and the two rings are joined by
 * quads, welded in the segment's vertex map. Rings are swapped only after the quads are made,
 * since the next step reads them as its start. Once all rings are done, normals are averaged at
 * the recorded seams and the triangles are handed to one builder per segment.
 */
#include "geometry/profileloft.h"

#include <cmath>

#include "geometry/angles.h"
#include "geometry/meshstorage.h"

namespace {

Point3 PositionOf(const Vertex& v) { return {v.x, v.y, v.z}; }
Point3 NormalOf(const Vertex& v) { return {v.nx, v.ny, v.nz}; }

void SetNormal(Vertex& v, const Point3& n) {
  v.nx = n.x;
  v.ny = n.y;
  v.nz = n.z;
}

Point3 PerpendicularOf(const Point3& v) {
  Point3 out;
  v.PerpendicularXZ(out);
  return out;
}

// The normal turned by the rotation and made unit length.
void TurnNormal(Vertex& v, const Matrix4& rotation) {
  Point3 n = TransformNormal(NormalOf(v), rotation);
  n.Normalize();
  SetNormal(v, n);
}

// Compares axis by axis, so the tolerance describes a box and not a distance.
bool PositionsWithin(const Vertex& a, const Vertex& b, float tolerance) {
  return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance &&
         std::fabs(a.z - b.z) < tolerance;
}

bool NormalsDiffer(const Vertex& a, const Vertex& b, float tolerance) {
  return std::fabs(a.nx - b.nx) >= tolerance || std::fabs(a.ny - b.ny) >= tolerance ||
         std::fabs(a.nz - b.nz) >= tolerance;
}

// The length a texture mode measures u by.
float ModeLength(int32_t mode, const LoftRunningLengths& lengths) {
  switch (static_cast<LoftTextureMode>(mode)) {
    case LoftTextureMode::kInnerLength:
      return lengths.inner;
    case LoftTextureMode::kOuterLength:
      return lengths.outer;
    case LoftTextureMode::kMeanLength:
      return lengths.mean;
    default:
      return 0.0f;
  }
}

// Has to agree with the cases of ModeLength: these are the modes whose u can be shifted along the
// strip at corners.
bool MeasuresLength(int32_t mode) { return mode >= 0 && mode <= 2; }

// What one segment gathers: its welded quads and the positions of seams
// where a smooth surface meets itself with different normals.
struct SegmentWork {
  VertexMap map;
  std::vector<uint32_t> indices;
  std::vector<Point3> seams;
  std::vector<Vertex> previous;  // the previous ring's vertices of the range
  std::vector<Vertex> current;
};

}  // namespace

bool LoftProfileAlongPath(std::vector<std::unique_ptr<MeshBuilder>>& builders,
                          const std::vector<LoftSegment>& segments,
                          const std::vector<Vertex>& profile, const std::vector<Point3>& inner,
                          const std::vector<Point3>& outer,
                          const std::vector<uint8_t>& cornerFlags, bool closed,
                          float nominalWidth, LoftRunningLengths* runningLengths) {
  builders.clear();
  const size_t count = inner.size();
  if (count < 2 || outer.size() != count || profile.size() < 2) return false;

  float width = nominalWidth;
  if (width == 0.0f) width = std::fabs(profile.back().x - profile.front().x);
  // The width is a divisor in the ring's scale, so it is kept at 0.1 or more; a negative
  // nominalWidth ends up here as well.
  if (width <= 0.1f) width = 0.1f;

  std::vector<Point3> across(count);
  std::vector<float> distances(count);
  for (size_t i = 0; i < count; ++i) {
    across[i] = outer[i] - inner[i];
    // The length must be taken before across is normalised in the next step.
    distances[i] = across[i].Length();
    across[i].Normalize();
  }
  auto isCorner = [&](size_t i) { return i < cornerFlags.size() && cornerFlags[i] != 0; };

  // Works on a copy; the caller's lengths are written only at the end, so a failed call leaves
  // them alone.
  LoftRunningLengths lengths = runningLengths ? *runningLengths : LoftRunningLengths{};
  const int32_t profileCount = static_cast<int32_t>(profile.size());
  std::vector<SegmentWork> work(segments.size());
  auto inRange = [&](const LoftSegment& s) {
    return s.firstVertex >= 0 && s.lastVertex < profileCount && s.firstVertex <= s.lastVertex;
  };

  // A closed strip gets one more ring, which visits point 0 again and makes the joining quads.
  const size_t rings = closed ? count + 1 : count;
  std::vector<float> angles(rings);
  size_t previousPoint = 0;
  for (size_t n = 0; n < rings; ++n) {
    const size_t i = n == count ? 0 : n;
    angles[n] = AngleInGroundPlane(across[i].Negate());
    Matrix4 ring;
    // Only x is stretched. With a width of 2 and rails 3 apart the scale is 1.5, so a profile
    // vertex at x = -2 lands 3 from the inner rail, on the outer one.
    ring.Scale(distances[i] / width, 1.0f, 1.0f);
    ring.RotateY(angles[n]);
    ring.AddTranslation(inner[i]);

    for (size_t s = 0; s < segments.size(); ++s) {
      const LoftSegment& segment = segments[s];
      SegmentWork& w = work[s];
      if (!inRange(segment)) continue;
      w.current.clear();
      for (int32_t k = segment.firstVertex; k <= segment.lastVertex; ++k) {
        Vertex v = profile[static_cast<size_t>(k)];
        const Point3 p = Point3::Transform(PositionOf(v), ring);
        const Point3 nrm = TransformNormal(NormalOf(v), ring);
        v.x = p.x;
        v.y = p.y;
        v.z = p.z;
        SetNormal(v, nrm);
        w.current.push_back(v);
      }
    }

    if (n >= 1) {
      const Point3 p = inner[previousPoint];
      const Point3 q = inner[i];
      const float la = (q - p).Length();
      const float lb = (outer[i] - outer[previousPoint]).Length();
      // The lengths before this step: the starting ring measures u from these, the ending ring
      // from the updated ones.
      const LoftRunningLengths old = lengths;
      lengths.inner += la;
      lengths.outer += lb;
      lengths.mean += (la + lb) / 2.0f;
      Point3 along = (q - p) + (outer[i] - outer[previousPoint]);
      along.Normalize();
      const bool startCorner = isCorner(previousPoint);
      const bool endCorner = isCorner(i);
      Matrix4 turnStart, turnEnd;
      if (startCorner || endCorner) {
        const float mitre = AngleInGroundPlane(PerpendicularOf(along).Negate());
        // Turns normals from the ring's mitred angle to square with this stretch of strip, so the
        // faces on either side of a corner are each shaded by their own direction.
        turnStart = Matrix4::RotationY(mitre - angles[n - 1]);
        turnEnd = Matrix4::RotationY(mitre - angles[n]);
      }

      for (size_t s = 0; s < segments.size(); ++s) {
        const LoftSegment& segment = segments[s];
        SegmentWork& w = work[s];
        if (!inRange(segment)) continue;
        const float t = segment.textureScale;
        const int32_t mode = segment.textureMode;
        // The first ring was built before any step existed, so its u is set here; later rings keep
        // the u they got as the current ring.
        if (n == 1) {
          for (Vertex& v : w.previous) v.u = t * ModeLength(mode, old);
        }
        // The ring's u was measured along the stretch before the corner and is redone along this
        // one. With scale 1 and 10 run so far, a vertex 0.5 ahead of the rail point gets 10.5.
        if (startCorner) {
          for (Vertex& v : w.previous) {
            v.u = MeasuresLength(mode)
                      ? t * (ModeLength(mode, old) + PositionOf(v).Dot(along) - p.Dot(along))
                      : 0.0f;
          }
        }
        for (Vertex& v : w.current) {
          v.u = t * ModeLength(mode, lengths);
          if ((startCorner || endCorner) && MeasuresLength(mode)) {
            v.u += t * (PositionOf(v).Dot(along) - q.Dot(along));
          }
        }

        for (int32_t k = segment.firstVertex; k < segment.lastVertex; ++k) {
          const Vertex& p0 = profile[static_cast<size_t>(k)];
          const Vertex& p1 = profile[static_cast<size_t>(k) + 1];
          // A vertex doubled for a hard edge makes no face with its twin.
          if (PositionsWithin(p0, p1, 0.01f)) continue;
          const size_t local = static_cast<size_t>(k - segment.firstVertex);
          // Copies, so that turning normals or planar mapping for one quad does not affect the
          // neighbouring quads or the next step.
          Vertex a = w.previous[local];
          Vertex b = w.current[local];
          Vertex c = w.current[local + 1];
          Vertex e = w.previous[local + 1];
          if (startCorner) {
            TurnNormal(a, turnStart);
            TurnNormal(e, turnStart);
          }
          if (endCorner) {
            TurnNormal(b, turnEnd);
            TurnNormal(c, turnEnd);
          }
          if (mode == static_cast<int32_t>(LoftTextureMode::kPlanar)) {
            for (Vertex* v : {&a, &b, &c, &e}) {
              const Point3 uv = Point3::Transform(PositionOf(*v), segment.textureMatrix);
              v->u = uv.x;
              v->v = uv.y;
            }
          }
          // At a seam the strip has not moved between two rings, as when it pivots about one rail
          // point. Corners are left out because their normals are meant to differ.
          if (!startCorner && !endCorner) {
            if (PositionsWithin(a, b, 0.001f) && NormalsDiffer(a, b, 0.001f)) {
              w.seams.push_back(PositionOf(a));
            }
            if (PositionsWithin(c, e, 0.001f) && NormalsDiffer(c, e, 0.001f)) {
              w.seams.push_back(PositionOf(c));
            }
          }
          const uint32_t ia = w.map.AddVertex(a);
          const uint32_t ib = w.map.AddVertex(b);
          const uint32_t ic = w.map.AddVertex(c);
          const uint32_t ie = w.map.AddVertex(e);
          w.indices.insert(w.indices.end(), {ia, ib, ic, ia, ic, ie});
        }
      }
    }
    // The ring just built becomes the start of the next step; the other buffer is cleared when it
    // is refilled.
    for (SegmentWork& w : work) w.previous.swap(w.current);
    previousPoint = i;
  }

  for (SegmentWork& w : work) {
    // Only normals change in this copy, not its order or size, so the stored indices still fit.
    std::vector<Vertex> vertices = w.map.Vertices();
    // Where the strip meets itself the vertices share one smooth normal.
    for (const Point3& seam : w.seams) {
      Point3 sum;
      std::vector<Vertex*> matches;
      for (Vertex& v : vertices) {
        if (PositionOf(v).IsNear(seam, kSmallLength)) {
          sum = sum + NormalOf(v);
          matches.push_back(&v);
        }
      }
      sum.Normalize();
      // Written only after the sum is complete, so every match contributes its original normal.
      for (Vertex* v : matches) SetNormal(*v, sum);
    }
    // Made even for a segment without faces, so that builders and segments share their indices.
    auto builder = std::make_unique<MeshBuilder>(true);
    for (size_t t = 0; t + 2 < w.indices.size(); t += 3) {
      builder->AddTriangle(vertices[w.indices[t]], vertices[w.indices[t + 1]],
                           vertices[w.indices[t + 2]]);
    }
    builders.push_back(std::move(builder));
  }
  if (runningLengths) *runningLengths = lengths;
  return true;
}
