#include "render/swclip.h"

namespace swclip_detail {

// Each drawing thread has its own: the rasterizer's workers set the planes
// a draw was filed with before they clip it.
thread_local UserClipPlanes gUserPlanes;

// The signed distance inside user plane i.
inline float UserDistance(const ClipVertex& v, int i) {
  const float* p = gUserPlanes.planes[i];
  return p[0] * v.x + p[1] * v.y + p[2] * v.z + p[3] * v.w;
}

// The index of the user plane of an outcode bit.
inline int UserPlaneOf(uint32_t bit) {
  int i = 0;
  while (i + 1 < kMaxUserClipPlanes && (kOutUser << i) != bit) ++i;
  return i;
}

// The vertex as its fourteen floats: 0-3 position, 4-5 the first
// coordinates, 6-7 stage 1, 8-9 stage 2, 10-13 colour.
inline float* Floats(ClipVertex& v) { return &v.x; }
inline const float* Floats(const ClipVertex& v) { return &v.x; }

// Signed distance inside the plane w - sign * coordinate[axis] >= 0.
inline float PlaneDistance(const ClipVertex& v, int axis, float sign) {
  return v.w - sign * Floats(v)[axis];
}

// One Sutherland-Hodgman pass; `distance` gives d(v), inside when d >= 0.
// A vertex on the plane counts as inside and creates no new vertex. The
// pool and the output array hold ClipWorkspace::kPool entries: a pass that
// would need more (only a polygon bent by rounding, never a clipped
// triangle) drops the polygon instead of writing past them.
template <typename Distance>
int ClipPass(ClipWorkspace& work, const ClipVertex* const* in, int count, const ClipVertex** out,
             Distance distance) {
  constexpr int kRoom = ClipWorkspace::kPool;
  int written = 0;
  for (int i = 0; i < count; ++i) {
    const ClipVertex* p = in[i];
    const ClipVertex* q = in[i + 1 < count ? i + 1 : 0];
    const float dp = distance(*p);
    const float dq = distance(*q);
    if (dp >= 0.0f) {
      if (written == kRoom) return 0;
      out[written++] = p;
      if (dq < 0.0f) {
        if (written == kRoom || work.used == kRoom) return 0;
        ClipVertex& created = work.pool[work.used++];
        LerpClipVertex(created, *p, *q, dp / (dp - dq), work.attributes);
        out[written++] = &created;
      }
    } else if (dq > 0.0f) {
      if (written == kRoom || work.used == kRoom) return 0;
      ClipVertex& created = work.pool[work.used++];
      LerpClipVertex(created, *q, *p, dq / (dq - dp), work.attributes);
      out[written++] = &created;
    }
  }
  return written;
}

// Where the segment from the moving end point p to the other end q meets
// the plane of the outcode bit.
inline float LineParameter(const ClipVertex& p, const ClipVertex& q, uint32_t bit) {
  switch (bit) {
    case kOutLeft:
      return (-p.w - p.x) / ((q.x - p.x) + (q.w - p.w));
    case kOutRight:
      return (p.w - p.x) / ((q.x - p.x) - (q.w - p.w));
    case kOutTop:
      return (p.w - p.y) / ((q.y - p.y) - (q.w - p.w));
    case kOutBottom:
      return (-p.y - p.w) / ((q.y - p.y) + (q.w - p.w));
    case kOutNear:
      return -p.z / (q.z - p.z);
    case kOutFar:
      return (p.w - p.z) / ((q.z - p.z) - (q.w - p.w));
    default: {  // a user plane
      const int i = UserPlaneOf(bit);
      const float dp = UserDistance(p, i);
      return dp / (dp - UserDistance(q, i));
    }
  }
}

// Moves p onto the plane of the lowest bit of its outcode, which leaves its
// mask of planes still to clip against; returns its new outcode.
inline uint32_t ClipLineEnd(ClipVertex& p, const ClipVertex& q, uint32_t code, uint32_t& mask,
                            uint32_t attributes) {
  const uint32_t bit = code & (~code + 1u);
  const float t = LineParameter(p, q, bit);
  mask &= ~bit;
  LerpClipVertex(p, p, q, t, attributes);
  return ComputeOutcode(p) & mask;
}

}  // namespace swclip_detail

void SetUserClipPlanes(const UserClipPlanes& planes) {
  swclip_detail::gUserPlanes = planes;
  swclip_detail::gUserPlanes.mask &= (1u << kMaxUserClipPlanes) - 1u;
}

const UserClipPlanes& GetUserClipPlanes() { return swclip_detail::gUserPlanes; }

uint32_t ComputeOutcode(const ClipVertex& v) {
  uint32_t code = 0;
  if (v.x < -v.w) code |= kOutLeft;
  if (v.x > v.w) code |= kOutRight;
  if (v.y > v.w) code |= kOutTop;
  if (v.y < -v.w) code |= kOutBottom;
  if (v.z < 0.0f) code |= kOutNear;
  if (v.z > v.w) code |= kOutFar;
  const uint32_t user = swclip_detail::gUserPlanes.mask;
  if (user != 0) {
    for (int i = 0; i < kMaxUserClipPlanes; ++i) {
      if ((user & (1u << i)) && swclip_detail::UserDistance(v, i) < 0.0f) code |= kOutUser << i;
    }
  }
  return code;
}

void LerpClipVertex(ClipVertex& out, const ClipVertex& a, const ClipVertex& b, float t,
                    uint32_t attributes) {
  // Component by component, so that out may be a (or b).
  float* o = swclip_detail::Floats(out);
  const float* pa = swclip_detail::Floats(a);
  const float* pb = swclip_detail::Floats(b);
  for (int i = 0; i < 6; ++i) o[i] = pa[i] + t * (pb[i] - pa[i]);
  if (attributes & kSwInterpUv1) {
    for (int i = 6; i < 8; ++i) o[i] = pa[i] + t * (pb[i] - pa[i]);
  }
  if (attributes & kSwInterpUv2) {
    for (int i = 8; i < 10; ++i) o[i] = pa[i] + t * (pb[i] - pa[i]);
  }
  if (attributes & kSwInterpColour) {
    for (int i = 10; i < 14; ++i) o[i] = pa[i] + t * (pb[i] - pa[i]);
  }
}

int ClipPolygonNear(ClipWorkspace& work, const ClipVertex* const* in, int count,
                    const ClipVertex** out) {
  return swclip_detail::ClipPass(work, in, count, out, [](const ClipVertex& v) { return v.z; });
}

int ClipPolygonPlane(ClipWorkspace& work, const ClipVertex* const* in, int count,
                     const ClipVertex** out, int axis, float sign) {
  return swclip_detail::ClipPass(work, in, count, out, [axis, sign](const ClipVertex& v) {
    return swclip_detail::PlaneDistance(v, axis, sign);
  });
}

int ClipPolygonToFrustum(ClipWorkspace& work, ClipTriangle& triangle, uint32_t flags) {
  work.used = 0;
  const ClipVertex** current = triangle.vertices;
  const ClipVertex** other = work.spare;
  int count = 3;

  // The planes in their order: outcode bit, axis, sign.
  struct Plane {
    uint32_t bit;
    int axis;
    float sign;
  };
  static constexpr Plane kPlanes[] = {
      {kOutLeft, 0, -1.0f},   {kOutRight, 0, 1.0f}, {kOutTop, 1, 1.0f},
      {kOutBottom, 1, -1.0f}, {kOutFar, 2, 1.0f},
  };

  const auto swap = [&] {
    const ClipVertex** held = current;
    current = other;
    other = held;
  };
  if (flags & kOutNear) {
    count = ClipPolygonNear(work, current, count, other);
    swap();
    if (count < 3) return 0;
  }
  for (const Plane& plane : kPlanes) {
    if (!(flags & plane.bit)) continue;
    count = ClipPolygonPlane(work, current, count, other, plane.axis, plane.sign);
    swap();
    if (count < 3) return 0;
  }
  for (int i = 0; i < kMaxUserClipPlanes; ++i) {
    if (!(flags & (kOutUser << i))) continue;
    count = swclip_detail::ClipPass(work, current, count, other, [i](const ClipVertex& v) {
      return swclip_detail::UserDistance(v, i);
    });
    swap();
    if (count < 3) return 0;
  }
  triangle.vertices = current;
  return count;
}

bool ClipLineToFrustum(ClipVertex& a, ClipVertex& b, uint32_t attributes) {
  uint32_t ca = ComputeOutcode(a);
  uint32_t cb = ComputeOutcode(b);
  constexpr uint32_t kAllPlanes = (kOutUser << kMaxUserClipPlanes) - 1u;
  uint32_t maskA = kAllPlanes;
  uint32_t maskB = kAllPlanes;
  // Each pass clears a bit of one end point's mask: at most 24 passes.
  while (ca | cb) {
    if (ca & cb) return false;
    if (ca)
      ca = swclip_detail::ClipLineEnd(a, b, ca, maskA, attributes);
    else
      cb = swclip_detail::ClipLineEnd(b, a, cb, maskB, attributes);
  }
  return true;
}
