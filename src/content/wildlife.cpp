// The wildlife area: the animation file writer and posing helpers shared by
// the birds, butterflies and fish, and the fallback animation.
#include "content/wildlife.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "content/contentgen.h"
#include "content/nameonlytextures.h"
#include "content/wildlife_parts.h"
#include "geometry/vertex.h"
#include "render/rendermaterial.h"

namespace wildlife {

namespace {

constexpr uint32_t kFileMagic = 0xAAAAAAAAu;
constexpr uint32_t kTrackMagic = 0xBBBBBBBBu;
constexpr uint32_t kFileVersion = 101;
constexpr int kNameBytes = 256;

// Writes the low byte first whatever the host's byte order, so 101 becomes 65 00 00 00 in hex.
void PutU32(QByteArray& bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Copies the bit pattern rather than converting the value; memcpy does this without breaking the
// aliasing rules.
void PutFloat(QByteArray& bytes, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  PutU32(bytes, bits);
}

}  // namespace

// Divides by the largest component it can pick, so s stays well away from zero. A half turn about
// x has diagonal 1, -1, -1: the trace is -1, the second branch gives s = 4, x = 1 and w = 0. The
// matrix should be a pure rotation, as scale would distort the ratios and the final normalising
// cannot undo that.
Quat QuatFromMatrix(const Matrix4& m) {
  // Row vectors: element (r, c) of the matrix is the transpose of the
  // column-vector rotation's, so the off-diagonal differences swap sides.
  const double m00 = m(0, 0), m11 = m(1, 1), m22 = m(2, 2);
  const double trace = m00 + m11 + m22;
  double x, y, z, w;
  if (trace > 0) {
    const double s = std::sqrt(trace + 1.0) * 2;  // 4w
    w = s / 4;
    x = (m(1, 2) - m(2, 1)) / s;
    y = (m(2, 0) - m(0, 2)) / s;
    z = (m(0, 1) - m(1, 0)) / s;
  } else if (m00 > m11 && m00 > m22) {
    const double s = std::sqrt(1.0 + m00 - m11 - m22) * 2;  // 4x
    x = s / 4;
    w = (m(1, 2) - m(2, 1)) / s;
    y = (m(0, 1) + m(1, 0)) / s;
    z = (m(0, 2) + m(2, 0)) / s;
  } else if (m11 > m22) {
    const double s = std::sqrt(1.0 + m11 - m00 - m22) * 2;  // 4y
    y = s / 4;
    w = (m(2, 0) - m(0, 2)) / s;
    x = (m(0, 1) + m(1, 0)) / s;
    z = (m(1, 2) + m(2, 1)) / s;
  } else {
    const double s = std::sqrt(1.0 + m22 - m00 - m11) * 2;  // 4z
    z = s / 4;
    w = (m(0, 1) - m(1, 0)) / s;
    x = (m(0, 2) + m(2, 0)) / s;
    y = (m(1, 2) + m(2, 1)) / s;
  }
  const double length = std::sqrt(x * x + y * y + z * z + w * w);
  if (length < 1e-12) return {};
  return {static_cast<float>(x / length), static_cast<float>(y / length),
          static_cast<float>(z / length), static_cast<float>(w / length)};
}

// The header is five 32-bit values, 20 bytes. Each track adds 265 bytes (marker, 256-byte name,
// key count, one mirror byte) and 32 bytes per key. Nothing is padded, so the keys follow the
// single mirror byte unaligned.
QByteArray AnimFileBytes(const AnimClip& clip) {
  QByteArray bytes;
  PutU32(bytes, kFileMagic);
  PutU32(bytes, kFileVersion);
  PutU32(bytes, clip.durationMs);
  PutU32(bytes, clip.secondMs);
  PutU32(bytes, static_cast<uint32_t>(clip.tracks.size()));
  for (const AnimTrack& track : clip.tracks) {
    PutU32(bytes, kTrackMagic);
    // Cutting at 255 bytes leaves room for at least one zero, so the fixed field always holds a
    // terminated string. Names that differ only after that point become the same.
    QByteArray name = track.part.toLatin1().left(kNameBytes - 1);
    name.append(QByteArray(kNameBytes - name.size(), '\0'));
    bytes.append(name);
    PutU32(bytes, static_cast<uint32_t>(track.keys.size()));
    bytes.append(static_cast<char>(track.mirror ? 1 : 0));
    Quat previous;
    for (const AnimKey& key : track.keys) {
      Quat q = key.rotation;
      // q and -q are the same rotation, but blending between opposite signs would take the long
      // way round. After (0, 0, 0, 1), a key of (0, 0, 0, -1) is written as (0, 0, 0, 1).
      if (q.x * previous.x + q.y * previous.y + q.z * previous.z + q.w * previous.w < 0)
        q = {-q.x, -q.y, -q.z, -q.w};
      // Keeps the quaternion as written, after any flip, so the next key is matched to what a
      // reader will see before it.
      previous = q;
      PutU32(bytes, key.timeMs);
      PutFloat(bytes, key.position.x);
      PutFloat(bytes, key.position.y);
      PutFloat(bytes, key.position.z);
      PutFloat(bytes, q.x);
      PutFloat(bytes, q.y);
      PutFloat(bytes, q.z);
      PutFloat(bytes, q.w);
    }
  }
  return bytes;
}

void WriteAnim(ContentWriter& out, const QString& relative, const AnimClip& clip) {
  out.WriteFile(relative, AnimFileBytes(clip));
}

// Gives one track per joint, in rig order, all with the same key times. The last key falls exactly
// on durationMs even when the step does not divide it: 1000 with a step of 300 gives 0, 300, 600,
// 900, 1000.
AnimClip SampleClip(const std::vector<Joint>& rig, uint32_t durationMs, uint32_t stepMs,
                    const PoseAt& pose) {
  AnimClip clip;
  clip.durationMs = durationMs;
  clip.tracks.resize(rig.size());
  for (size_t j = 0; j < rig.size(); ++j) clip.tracks[j].part = rig[j].part;
  // A step of zero would never advance t, and the loop below would not end.
  stepMs = std::max<uint32_t>(stepMs, 1);
  for (uint32_t t = 0;; t = std::min(t + stepMs, durationMs)) {
    // A new pose for each sample keeps one moment's offsets and rotations from leaking into the
    // next.
    Pose at(rig.size());
    pose(t / 1000.0, at);
    for (size_t j = 0; j < rig.size(); ++j)
      clip.tracks[j].keys.push_back(
          {t, rig[j].rest + at.offset[j], QuatFromMatrix(at.rotation[j])});
    // Tested after sampling, so the end time gets its key and a zero duration still yields one key
    // at 0.
    if (t >= durationMs) break;
  }
  return clip;
}

// Rises from 0 to 1 with no slope at either end, so movements start and stop softly; a quarter of
// the way gives 0.0625 * 2.5 = 0.15625. An empty or reversed range becomes a sudden step at to,
// which also avoids dividing by zero.
double Ease(double t, double from, double to) {
  if (to <= from) return t >= to ? 1.0 : 0.0;
  const double k = std::clamp((t - from) / (to - from), 0.0, 1.0);
  return k * k * (3 - 2 * k);
}

namespace {

Point3 Unit(const Point3& p) {
  const float length = p.Length();
  return length > 1e-9f ? p * (1.0f / length) : Point3(0, 1, 0);
}

Vertex MakeVertex(const Point3& p, const Point3& n, float u, float v) {
  return {p.x, p.y, p.z, n.x, n.y, n.z, u, v};
}

// A triangle goes whole to the sketch chosen for its centre, so colour borders follow triangle
// edges. An index past the last sketch drops the triangle, and without a paint everything goes to
// sketch 0.
void AddTriangle(std::vector<objectmodels::Sketch>& sketches, const Paint& paint, const Vertex& a,
                 const Vertex& b, const Vertex& c) {
  const Point3 centre((a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3);
  const size_t index = paint ? paint(centre) : 0;
  if (index < sketches.size()) sketches[index].Triangle(a, b, c);
}

}  // namespace

// Joins neighbouring rings, each an ellipse in the xy plane, with a band of quads. No caps are
// added: an end is closed only when its ring has zero radii.
void Loft(std::vector<objectmodels::Sketch>& sketches, const std::vector<Ring>& rings, int sides,
          const Paint& paint, float uFirst, float uLast) {
  if (rings.size() < 2 || sides < 3) return;
  const size_t rows = rings.size();
  const size_t columns = static_cast<size_t>(sides);
  std::vector<std::vector<Point3>> at(rows, std::vector<Point3>(columns));
  for (size_t r = 0; r < rows; ++r)
    for (size_t c = 0; c < columns; ++c) {
      // Angle 0 on top, turning towards +x.
      const double a = 2 * M_PI * static_cast<double>(c) / sides;
      at[r][c] = rings[r].centre + Point3(static_cast<float>(rings[r].rx * std::sin(a)),
                                          static_cast<float>(rings[r].ry * std::cos(a)), 0);
    }
  // Smooth normals: each face's outward normal summed into its corners; a
  // closed end shares the sum of all its faces.
  std::vector<std::vector<Point3>> normals(rows, std::vector<Point3>(columns, Point3(0, 0, 0)));
  for (size_t r = 0; r + 1 < rows; ++r)
    for (size_t c = 0; c < columns; ++c) {
      const size_t c1 = (c + 1) % columns;
      const Point3 a = at[r][c], b = at[r][c1], d = at[r + 1][c], e = at[r + 1][c1];
      // The cross product of the diagonals grows with the quad's area, so larger faces weigh more
      // in the smooth normal. It also still works where one edge has shrunk to a point at a closed
      // end.
      Point3 n = (e - a).Cross(d - b);
      const Point3 middle = (rings[r].centre + rings[r + 1].centre) * 0.5f;
      // Compares with the direction away from the centre line, so the normals point outward
      // whether the rings run up or down z.
      if (n.Dot((a + b + d + e) * 0.25f - middle) < 0) n = n * -1.0f;
      const std::pair<size_t, size_t> corners[] = {{r, c}, {r, c1}, {r + 1, c}, {r + 1, c1}};
      for (const auto& [rr, cc] : corners) normals[rr][cc] = normals[rr][cc] + n;
    }
  for (size_t r : {size_t{0}, rows - 1}) {
    // With both radii zero all columns share one point; separate normals there would show as
    // facets around the tip.
    if (rings[r].rx > 0 || rings[r].ry > 0) continue;
    Point3 sum(0, 0, 0);
    for (const Point3& n : normals[r]) sum = sum + n;
    for (Point3& n : normals[r]) n = sum;
  }
  // Texture u runs along z from the first ring to the last.
  const float zFirst = rings.front().centre.z, zLast = rings.back().centre.z;
  auto along = [&](size_t r) {
    // Following z keeps the texture even over unevenly spaced rings: z of 0, 1 and 4 gives
    // fractions 0, 0.25 and 1. When both ends share a z, the ring number is used instead.
    const float k = zLast != zFirst ? (rings[r].centre.z - zFirst) / (zLast - zFirst)
                                    : static_cast<float>(r) / (rows - 1);
    return uFirst + (uLast - uFirst) * k;
  };
  for (size_t r = 0; r + 1 < rows; ++r) {
    const float u0 = along(r), u1 = along(r + 1);
    for (size_t c = 0; c < columns; ++c) {
      const size_t c1 = (c + 1) % columns;
      // Uses c + 1, not the wrapped c1, so the last column runs up to 1 instead of back to 0; with
      // 8 sides it spans 0.875 to 1.
      const float v0 = static_cast<float>(c) / columns, v1 = static_cast<float>(c + 1) / columns;
      const Vertex a = MakeVertex(at[r][c], Unit(normals[r][c]), u0, v0);
      const Vertex b = MakeVertex(at[r][c1], Unit(normals[r][c1]), u0, v1);
      const Vertex d = MakeVertex(at[r + 1][c], Unit(normals[r + 1][c]), u1, v0);
      const Vertex e = MakeVertex(at[r + 1][c1], Unit(normals[r + 1][c1]), u1, v1);
      AddTriangle(sketches, paint, a, b, e);
      AddTriangle(sketches, paint, a, e, d);
    }
  }
}

// Stacks rings from the -z pole to the +z pole, at equal angles. With 8 sides there are 4 steps,
// so 5 rings at -90, -45, 0, 45 and 90 degrees.
void Ball(std::vector<objectmodels::Sketch>& sketches, const Point3& centre, const Point3& radii,
          int sides, const Paint& paint) {
  std::vector<Ring> rings;
  const int steps = std::max(sides / 2, 2);
  for (int k = 0; k <= steps; ++k) {
    const double t = -M_PI / 2 + M_PI * k / steps;
    // The poles need an exact zero: the computed cosine is a tiny non-zero number, and Loft would
    // then not treat the end as closed.
    const float across = (k == 0 || k == steps) ? 0.0f : static_cast<float>(std::cos(t));
    rings.push_back({centre + Point3(0, 0, static_cast<float>(radii.z * std::sin(t))),
                     radii.x * across, radii.y * across});
  }
  Loft(sketches, rings, sides, paint);
}

// Builds two parallel sheets, half the thickness either side of the outline's plane, with no wall
// around the rim. Each is a fan from hub, which must see the whole outline or the triangles
// overlap.
void Plate(std::vector<objectmodels::Sketch>& sketches,
           const std::vector<objectmodels::Flat>& outline, objectmodels::Flat hub, float thickness,
           const Matrix4& placement, const PlateMapping& mapping, const Paint& paint) {
  if (outline.size() < 3) return;
  auto corner = [&](const objectmodels::Flat& f, float y, float ny) {
    const Point3 p = TransformCoord(Point3(f.a, y, f.b), placement);
    const Point3 n = Unit(TransformNormal(Point3(0, ny, 0), placement));
    // Texture coordinates come from the flat outline before placement, so moving or turning the
    // plate leaves its picture in place. Both spans must be non-zero.
    return MakeVertex(p, n, (f.a - mapping.u0) / mapping.uSpan, (f.b - mapping.v0) / mapping.vSpan);
  };
  for (float side : {1.0f, -1.0f}) {
    const float y = side * thickness / 2;
    for (size_t i = 0; i < outline.size(); ++i) {
      const objectmodels::Flat& a = outline[i];
      // The modulo joins the last point to the first, closing the outline.
      const objectmodels::Flat& b = outline[(i + 1) % outline.size()];
      AddTriangle(sketches, paint, corner(hub, y, side), corner(a, y, side), corner(b, y, side));
    }
  }
}

// Sketches and materials are paired by index; whichever list is longer has its surplus ignored.
void AddSketches(Part* part, const std::vector<objectmodels::Sketch>& sketches,
                 const std::vector<RenderMaterial>& materials) {
  for (size_t i = 0; i < sketches.size() && i < materials.size(); ++i)
    objectmodels::AddSketch(part, sketches[i], materials[i]);
}

}  // namespace wildlife

void GenerateWildlife(ContentWriter& out) {
  // Materials name their textures only: nothing is loaded while building.
  NameOnlyRenderServices services;
  GenerateBirds(out);
  GenerateButterflies(out);
  GenerateFish(out);
  // The animation that stands in for a missing or unreadable one: a second
  // long, without tracks, so it names no part and moves nothing of any
  // model it is given to.
  wildlife::AnimClip fallback;
  // With no tracks the file is just the 20-byte header, its track count zero.
  fallback.durationMs = 1000;
  wildlife::WriteAnim(out, QStringLiteral("default/default.qva"), fallback);
}
