#include "geometry/profilesweeper.h"

#include <algorithm>
#include <cmath>

#include "geometry/angles.h"
#include "geometry/offsetter.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"

namespace {

constexpr Point3 kUp{0.0f, 1.0f, 0.0f};

Point3 Perpendicular(const Point3& v) {
  Point3 out;
  v.PerpendicularXZ(out);
  return out;
}

Point3 PositionOf(const Vertex& v) { return {v.x, v.y, v.z}; }

float PlanLength(const Point3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// The byte at i, 0 past the end of a short list.
uint8_t ByteAt(const std::vector<uint8_t>& bytes, size_t i) {
  return i < bytes.size() ? bytes[i] : 0;
}

// A probe of twice the band width from the origin along the direction hits
// the target segment where the two closest points lie within 0.01 of each
// other inside both segments; the hit is the point on the probe.
bool ProbeHits(const Point3& origin, const Point3& direction, float width, const Point3& a,
               const Point3& b, Point3& hit) {
  Point3 onProbe, onTarget;
  float ta = 0.0f, tb = 0.0f;
  if (!ClosestPointsOfSegments(origin, origin + direction * (2.0f * width), a, b, onProbe,
                               onTarget, &ta, &tb, false)) {
    return false;
  }
  if (onProbe.Distance(onTarget) >= 0.01f) return false;
  if (ta < 0.0f || ta > 1.0f || tb < 0.0f || tb > 1.0f) return false;
  hit = onProbe;
  return true;
}

}  // namespace

ProfileSweeper::ProfileSweeper() = default;

int ProfileSweeper::ProfileCodeFor(uint32_t kind, bool variant, bool quarterRound, float height) {
  int code = 0;
  switch (kind) {
    case 1:
      code = variant ? 2 : 1;
      break;
    case 2:
    case 3:
      code = variant ? 4 : 3;
      break;
    case 4:
      code = variant ? 8 : 7;
      break;
    default:
      break;
  }
  if (quarterRound) code = 5;
  if (height < 0.01f) code = 6;
  return code;
}

void ProfileSweeper::Sweep(const std::vector<Point3>& path,
                           const std::vector<uint8_t>& segmentFlags,
                           const std::vector<uint8_t>& cornerFlags,
                           const ProfileSweepOptions& options) {
  width_ = options.width;
  height_ = options.height;
  depth_ = options.depth;
  closed_ = options.closed;
  kind_ = options.kind;
  variant_ = options.variant;
  side_ = options.side;
  squareRunEnds_ = options.squareRunEnds;
  moveFrontCorner_ = options.moveFrontCorner;
  imageWidth_ = options.texture.imageWidth;
  fillerLength_ = kFillerLength;
  if (path.size() < 2 || kind_ > 4) return;

  const int code = kind_ == 0 ? 0 : ProfileCodeFor(kind_, variant_, options.quarterRound, height_);
  BuildSweepProfile(code, profile_, width_, options.exactHeight ? height_ : height_ + 0.1f,
                    depth_);

  // With a fitted texture the whole profile spans max(height, 1) / width of
  // the texture across; otherwise it repeats every 36 inches.
  fitTexture_ = options.texture.scale > 1.01f;
  profileTextureScale_ = 1.0f;
  if (fitTexture_ && profile_.length > kSmallLength && options.texture.realWidth > 0.0f) {
    profileTextureScale_ = 36.0f / profile_.length *
                           std::max(options.texture.realHeight, 1.0f) /
                           options.texture.realWidth;
  }

  const float lift = options.exactHeight ? options.heightOffset : options.heightOffset + 0.1f;
  if (lift != 0.0f) {
    for (Vertex& v : profile_.vertices) v.y += lift;
  }

  planarTexture_.SetIdentity();
  planarTexture_.RotateX(-kHalfPi);
  planarTexture_.Scale(kTileScale, kTileScale, 1.0f);

  PreparePath(path, segmentFlags, cornerFlags);
  if (kind_ != 0) BuildMeshes();
}

void ProfileSweeper::PreparePath(const std::vector<Point3>& path,
                                 const std::vector<uint8_t>& segmentFlags,
                                 const std::vector<uint8_t>& cornerFlags) {
  const size_t count = path.size();
  front_ = path;
  segmentFlags_.assign(count, 0);
  cornerFlags_.assign(count, 0);
  for (size_t i = 0; i < count; ++i) {
    segmentFlags_[i] = ByteAt(segmentFlags, i);
    cornerFlags_[i] = ByteAt(cornerFlags, i);
  }

  // Points where a swept stretch begins or ends survive simplification.
  // The runs are taken round the line as if closed, open lines included.
  std::vector<uint8_t> locks = cornerFlags_;
  MarkFlagTransitions(segmentFlags_, locks, true);
  std::vector<int32_t> removed;
  SimplifyPolyline(front_, closed_, &removed, 0.05f, kFarValue, &locks);
  for (int32_t index : removed) {
    if (index < 0 || static_cast<size_t>(index) >= segmentFlags_.size()) continue;
    segmentFlags_.erase(segmentFlags_.begin() + index);
    cornerFlags_.erase(cornerFlags_.begin() + index);
  }

  PolylineOffsetter offsetter(32.0);
  offsetter.Compute(front_, side_ * width_, closed_, 1.0f);
  std::vector<Point3> source;
  std::vector<int32_t> inserted;
  offsetter.GetPointsWithInfo(source, back_, cornerFlags_, removed, inserted);
  front_ = std::move(source);

  // The open ends of the back line lie square to the caller's path.
  if (!closed_ && back_.size() >= 2) {
    auto squareEnd = [&](const Point3& at, const Point3& direction) {
      Point3 u = Perpendicular(direction);
      u.y = 0.0f;
      u.Normalize();
      return at + u * (side_ * width_);
    };
    back_.front() = squareEnd(path[0], path[1] - path[0]);
    back_.back() = squareEnd(path[count - 1], path[count - 1] - path[count - 2]);
  }

  for (int32_t index : removed) {
    if (index < 0 || static_cast<size_t>(index) >= segmentFlags_.size()) continue;
    segmentFlags_.erase(segmentFlags_.begin() + index);
  }
  for (int32_t index : inserted) {
    if (index < 0 || static_cast<size_t>(index) > segmentFlags_.size()) continue;
    const uint8_t copy = segmentFlags_.empty()
                             ? 0
                             : (index == 0 ? segmentFlags_.back() : segmentFlags_[index - 1]);
    segmentFlags_.insert(segmentFlags_.begin() + index, copy);
  }
  segmentFlags_.resize(front_.size(), 0);
  cornerFlags_.resize(front_.size(), 0);

  // The profile's back always faces the back line. The segment flags move
  // with their segments.
  if (side_ < 0.0f) {
    ReversePolylineWithFlags(front_, back_, segmentFlags_, true);
    std::reverse(cornerFlags_.begin(), cornerFlags_.end());
  }

  backCopy_ = back_;
  joinMarks_.assign(front_.size(), 0);
}

size_t ProfileSweeper::Previous(size_t i) const { return i > 0 ? i - 1 : front_.size() - 1; }
size_t ProfileSweeper::Next(size_t j) const { return j + 1 < front_.size() ? j + 1 : 0; }
bool ProfileSweeper::HasPrevious(size_t i) const { return i > 0 || closed_; }
bool ProfileSweeper::HasNext(size_t j) const { return j + 1 < front_.size() || closed_; }
uint8_t ProfileSweeper::CornerByte(size_t i) const { return ByteAt(cornerFlags_, i); }

void ProfileSweeper::BuildMeshes() {
  const size_t n = front_.size();
  if (n < 2 || back_.size() != n) return;
  float u = 0.0f;
  const size_t segments = closed_ ? n : n - 1;
  for (size_t i = 0; i < segments; ++i) {
    if (segmentFlags_[i] != 1) continue;
    const size_t j = (i + 1) % n;
    const bool startOfRun = !(segmentFlags_[Previous(i)] == 1 && HasPrevious(i));
    const bool endOfRun = segmentFlags_[j] != 1 || (!closed_ && j == n - 1);
    u = SweepSegment(i, j, u, startOfRun, endOfRun);
  }
}

bool ProfileSweeper::CornerGeometry(size_t c, size_t o, size_t e, Point3& n, Point3& r,
                                    float& s) const {
  const float y = front_[c].y;
  for (float h : {front_[o].y, front_[e].y, back_[c].y, back_[o].y, back_[e].y}) {
    if (!IsNear(h, y, 0.01f)) return false;
  }
  n = front_[o] - front_[c];
  r = front_[e] - front_[c];
  if (n.Normalize() <= 0.01f || r.Normalize() <= 0.01f) return false;
  s = n.Cross(r).y;
  return true;
}

bool ProfileSweeper::SquareCorner(size_t i, size_t j, bool atStart) {
  const size_t c = atStart ? i : j;
  const size_t o = atStart ? Previous(i) : Next(j);
  Point3 n, r, hit;
  float s = 0.0f;
  if (!CornerGeometry(c, o, atStart ? j : i, n, r, s)) return false;
  if (atStart) {
    if (s < 0.0f && moveFrontCorner_) {
      if (!ProbeHits(front_[i], r.Negate(), width_, back_[i], back_[o], hit)) return false;
      front_[i] = hit;
    } else if (s < 0.0f) {
      if (!ProbeHits(front_[i], Perpendicular(r), width_, back_[i], back_[j], hit)) return false;
      back_[i] = backCopy_[i] = hit;
      joinMarks_[i] = 255;
    } else {
      if (!ProbeHits(back_[i], r.Negate(), width_, front_[i], front_[o], hit)) return false;
      back_[i] = backCopy_[i] = hit;
      joinMarks_[i] = 1;
    }
  } else {
    if (s < 0.0f) {
      if (!ProbeHits(back_[j], r.Negate(), width_, front_[j], front_[o], hit)) return false;
      back_[j] = backCopy_[j] = hit;
      joinMarks_[j] = 1;
    } else if (moveFrontCorner_) {
      if (!ProbeHits(front_[j], r.Negate(), width_, back_[j], back_[o], hit)) return false;
      front_[j] = hit;
    } else {
      if (!ProbeHits(front_[j], Perpendicular(r).Negate(), width_, back_[i], back_[j], hit)) {
        return false;
      }
      back_[j] = backCopy_[j] = hit;
      joinMarks_[j] = 255;
    }
  }
  return true;
}

bool ProfileSweeper::ButtCorner(size_t i, size_t j, bool atStart, bool& runEnd) {
  const size_t c = atStart ? i : j;
  const size_t o = atStart ? Previous(i) : Next(j);
  Point3 n, r, hit;
  float s = 0.0f;
  if (!CornerGeometry(c, o, atStart ? j : i, n, r, s)) return false;
  // The butting run runs square across the other one, which stops square
  // at its side. Byte 3 makes the run that arrives at the corner the
  // butting one, the other bytes the run that leaves it.
  const bool butt = atStart ? CornerByte(c) != 3 : CornerByte(c) == 3;
  // The turn as the leaving run sees it: n and r swap roles between the two
  // runs at one corner, so the arriving run sees the opposite sign. Below
  // zero the back line lies on the outside of the turn.
  const float turn = atStart ? s : -s;
  const bool outside = turn < 0.0f;
  // The butting run reaches across the other run, onto its far line; the
  // other run stops square on the near side of the butting one. The probe
  // starts from the corner on the inner line of the turn.
  const std::vector<Point3>& lines = outside ? back_ : front_;
  const Point3 origin = outside ? front_[c] : back_[c];
  const Point3 direction = butt ? r.Negate() : n.Negate();
  const Point3& a = lines[c];
  const Point3& b = butt ? lines[o] : lines[atStart ? j : i];
  const bool moveFront = outside ? butt : !butt;
  if (!ProbeHits(origin, direction, width_, a, b, hit)) return false;
  (moveFront ? front_[c] : back_[c]) = hit;

  if (butt) runEnd = !(outside && !variant_);
  // Set the corner back along the run, measured square to the neighbouring
  // run: a butting run reaches past the corner, a through run stops short.
  const float m = std::min(profile_.noseRadius, depth_);
  float t = 0.0f;
  if (variant_) {
    t = butt ? depth_ - m + 0.025f : -depth_ + m + profile_.cornerRadius;
  } else if (butt && !outside) {
    t = depth_ - m;
  } else if (!butt && outside) {
    t = -depth_ + m + profile_.cornerRadius;
  }
  const float k = std::fabs(r.Negate().Dot(Perpendicular(n.Negate())));
  if (std::fabs(t) >= kSmallLength && k > kSmallLength) {
    const Point3 shift = r.Negate() * (t / k);
    front_[c] = front_[c] + shift;
    back_[c] = back_[c] + shift;
  }
  return true;
}

float ProfileSweeper::SweepSegment(size_t i, size_t j, float u, bool startOfRun, bool endOfRun) {
  const Point3 saved[4] = {front_[i], front_[j], back_[i], back_[j]};
  const size_t last = front_.size() - 1;

  // Open ends of the path reach the overhang beyond the last points.
  const float extension = std::max(depth_ - profile_.noseRadius, 0.0f);
  if (i == 0 && !closed_ && startOfRun) {
    Point3 d = front_[0] - front_[j];
    d.Normalize();
    front_[0] = front_[0] + d * extension;
    back_[0] = back_[0] + d * extension;
  }
  if (j == last && !closed_ && endOfRun) {
    Point3 d = front_[j] - front_[i];
    d.Normalize();
    front_[j] = front_[j] + d * extension;
    back_[j] = back_[j] + d * extension;
  }

  if (squareRunEnds_) {
    if (startOfRun && HasPrevious(i)) SquareCorner(i, j, true);
    if (endOfRun && HasNext(j)) SquareCorner(i, j, false);
  }

  bool buttAtStart = false, buttAtEnd = false;
  if (CornerByte(i) >= 2 && HasPrevious(i) && segmentFlags_[Previous(i)] == 1) {
    buttAtStart = ButtCorner(i, j, true, startOfRun);
    if (buttAtStart) u = 0.0f;
  }
  if (CornerByte(j) >= 2 && HasNext(j) && segmentFlags_[j] == 1) {
    buttAtEnd = ButtCorner(i, j, false, endOfRun);
  }

  const float widthI = (back_[i] - front_[i]).Length();
  const float widthJ = (back_[j] - front_[j]).Length();
  const float length = (PlanLength(front_[j] - front_[i]) + PlanLength(back_[j] - back_[i])) / 2.0f;
  const float uEnd = u + length * kTileScale;

  Frame start, end;
  MakeFacingMatrix(start.matrix, back_[i], back_[i] + Perpendicular(front_[i] - back_[i]), kUp);
  MakeFacingMatrix(end.matrix, back_[j], back_[j] + Perpendicular(front_[j] - back_[j]), kUp);
  start.width = widthI;
  end.width = widthJ;
  Point3 along = ((front_[j] - front_[i]) + (back_[j] - back_[i])) * 0.5f;
  along.Normalize();
  Matrix4 normalFrame;
  MakeFacingMatrix(normalFrame, Point3(), along, kUp);
  if (startOfRun && profile_.cornerRadius > 0.0f) {
    start.matrix.AddTranslation(along * profile_.cornerRadius);
  }
  if (endOfRun && profile_.cornerRadius > 0.0f) {
    end.matrix.AddTranslation(along * -profile_.cornerRadius);
  }

  // With a fitted texture the texture restarts at marked corners, after a
  // short filler piece.
  const bool restartAtEnd = fitTexture_ && CornerByte(j) != 0 && HasNext(j) &&
                            segmentFlags_[j] == 1 && !buttAtEnd;
  const bool restartAtStart = fitTexture_ && CornerByte(i) != 0 && HasPrevious(i) &&
                              segmentFlags_[Previous(i)] == 1 && !buttAtStart;
  Emission emission;
  float result = 0.0f;
  if (restartAtEnd) {
    Frame shortened = end;
    shortened.matrix.AddTranslation(along * -fillerLength_);
    emission = Emission{start, shortened, u, uEnd, startOfRun, false, true};
    EmitSegment(i, j, normalFrame, along, emission);
    emission = Emission{shortened, end, 0.0f, 0.0f, false, false, false};
    EmitSegment(i, j, normalFrame, along, emission);
    result = 0.0f;
  } else if (restartAtStart) {
    Frame moved = start;
    moved.matrix.AddTranslation(along * fillerLength_);
    emission = Emission{start, moved, 0.0f, 0.0f, false, false, false};
    EmitSegment(i, j, normalFrame, along, emission);
    emission = Emission{moved, end, 0.0f, length * kTileScale, false, endOfRun, true};
    result = EmitSegment(i, j, normalFrame, along, emission);
  } else {
    emission = Emission{start, end, u, uEnd, startOfRun, endOfRun, true};
    result = EmitSegment(i, j, normalFrame, along, emission);
  }

  front_[i] = saved[0];
  front_[j] = saved[1];
  back_[i] = saved[2];
  back_[j] = saved[3];
  return result;
}

float ProfileSweeper::EmitSegment(size_t i, size_t j, const Matrix4& normalFrame,
                                  const Point3& along, const Emission& emission) {
  std::vector<Vertex> startCopy = profile_.vertices;
  float cumulative = 0.0f;
  for (size_t k = 0; k < startCopy.size(); ++k) {
    if (k > 0) cumulative += PositionOf(startCopy[k - 1]).Distance(PositionOf(startCopy[k]));
    startCopy[k].v = cumulative * kTileScale;
  }
  std::vector<Vertex> endCopy = startCopy;

  // The band is fitted to the local width; points within an inch of the
  // back line keep their place, so the back lip keeps its size.
  if (width_ > kSmallLength) {
    for (Vertex& v : startCopy) {
      if (std::fabs(v.x) > 1.0f) v.x *= emission.start.width / width_;
    }
    for (Vertex& v : endCopy) {
      if (std::fabs(v.x) > 1.0f) v.x *= emission.end.width / width_;
    }
  }

  for (Vertex& v : startCopy) v.u = emission.u0;
  for (Vertex& v : endCopy) v.u = emission.u1;
  float result = kind_ == 3 ? 0.0f : emission.u1;
  if (kind_ != 3 && emission.perVertexU) {
    const bool startCorner = CornerByte(i) != 0;
    if (startCorner) {
      const float origin = front_[i].Dot(along);
      for (Vertex& v : startCopy) {
        const Point3 p = Point3::Transform(PositionOf(v), emission.start.matrix);
        v.u = (p.Dot(along) - origin) * kTileScale;
      }
    }
    if (startCorner || CornerByte(j) != 0) {
      float sum = 0.0f;
      for (size_t k = 0; k < endCopy.size(); ++k) {
        const Point3 a = Point3::Transform(PositionOf(startCopy[k]), emission.start.matrix);
        const Point3 b = Point3::Transform(PositionOf(endCopy[k]), emission.end.matrix);
        endCopy[k].u = startCopy[k].u + a.Distance(b) * kTileScale;
        sum += endCopy[k].u;
      }
      if (!endCopy.empty()) result = sum / static_cast<float>(endCopy.size());
    }
  }

  if (emission.capStart) {
    BuildEndCap(startCopy, emission.start.matrix, NoseOrMain(), normalFrame, i, j, false);
  }
  if (emission.capEnd) {
    BuildEndCap(endCopy, emission.end.matrix, NoseOrMain(), normalFrame, i, j, true);
  }

  auto place = [&](std::vector<Vertex>& copy, const Matrix4& frame) {
    for (Vertex& v : copy) {
      const Point3 p = Point3::Transform(PositionOf(v), frame);
      const Point3 n = TransformNormal(Point3(v.nx, v.ny, v.nz), normalFrame);
      v = Vertex{p.x, p.y, p.z, n.x, n.y, n.z, v.u, v.v * profileTextureScale_};
    }
  };
  place(startCopy, emission.start.matrix);
  place(endCopy, emission.end.matrix);

  const int32_t count = static_cast<int32_t>(startCopy.size());
  for (int32_t k = 0; k + 1 < count; ++k) {
    const Vertex& s0 = startCopy[static_cast<size_t>(k)];
    const Vertex& s1 = startCopy[static_cast<size_t>(k) + 1];
    if (PositionOf(s0).DistanceSquared(PositionOf(s1)) <= 0.0001f) continue;
    const Vertex& e0 = endCopy[static_cast<size_t>(k)];
    const Vertex& e1 = endCopy[static_cast<size_t>(k) + 1];
    if (kind_ == 3) {
      const Vertex quad[4] = {s0, e0, e1, s1};
      main_.AddQuadProjected(quad, planarTexture_);
      continue;
    }
    // Sweep kind 4 draws the nose, all but its last edge, in the second
    // material, and the back edge all but its first and last edges.
    const bool inFront = profile_.frontStart <= k && k + 1 < profile_.frontEnd;
    const bool inBack = profile_.backStart < k && k + 1 < profile_.backEnd;
    MeshBuilder& builder = kind_ == 4 && (inFront || inBack) ? nose_ : main_;
    builder.AddQuadVertices(s0, e0, e1, s1);
  }
  return result;
}
