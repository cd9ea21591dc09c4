/*
 * Gathers landing places for birds and lends them out one bird at a time. Points come in directly
 * or as the centre of a part's first mesh, and are kept only if a surface lies near and some
 * heading has a clear flight line. Reserve hands out pointers into the vector, so all adding must
 * come first: a later push_back may move the perches.
 */
#include "render/environment/placementlist.h"

#include <cmath>

#include "core/object.h"
#include "core/scenequeries.h"
#include "geometry/angles.h"
#include "geometry/random.h"
#include "render/mesh.h"
#include "render/part.h"

namespace {

constexpr float kTwoPiF = 6.2831855f;
// The climb angles tried for each heading: 30, 45 and 60 degrees.
constexpr float kClimbs[3] = {0.5235988f, 0.7853982f, 1.0471976f};
// The perch tests pick the objects themselves (pick flags 1).
constexpr uint32_t kPerchPickFlags = PickContext::kFirstHit;

}  // namespace

float PerchHeading(const Perch& perch, int k) {
  return perch.baseHeading + static_cast<float>(k) * kHalfPi;
}

void PlacementList::AddNearGround(Object*, const Point3& point) {
  bool hit = false;
  const float h = GetSurfaceHeight(point, &hit, nullptr, nullptr, nullptr, kSurfaceAny, nullptr,
                                   PickContext::kWater);
  if (!hit || std::fabs(h - point.y) > kMaxSurfaceGap) return;
  Perch perch;
  perch.baseHeading = Random(0.0f, kTwoPiF);
  for (int k = 0; k < 4; ++k) {
    const float heading = perch.baseHeading + static_cast<float>(k) * kHalfPi;
    bool open = true;
    // A heading counts as open only if all three climbs are clear; one blocked climb closes it.
    // Headings 0 and 2 open give the bits 1 + 4 = 5.
    for (float climb : kClimbs) {
      Matrix4 turn;
      turn.SetIdentity();
      turn.RotateX(-climb);
      turn.RotateY(heading);
      const Point3 d = TransformNormal(Point3(0.0f, 0.0f, 1.0f), turn);
      if (PickScene(point + d * kClearDistance, point + d * kClearStart, nullptr, nullptr,
                    nullptr, nullptr, nullptr, kPerchPickFlags)) {
        open = false;
        break;
      }
    }
    if (open) perch.openDirections |= 1u << k;
  }
  if (perch.openDirections == 0) return;
  perch.position = Point3(point.x, h, point.z);
  perches_.push_back(perch);
}

void PlacementList::AddFromPartMeshes(Object* owner, Part& part, const Matrix4& world) {
  std::vector<Mesh*> meshes;
  part.CollectMeshes(meshes, true);
  if (meshes.empty() || !meshes.front()) return;
  const Matrix4 placement = part.GetMatrix() * world;
  BoundingBox box;
  meshes.front()->AddTransformedBounds(placement, box, false);
  if (!box.IsValid()) return;
  AddNearGround(owner, box.Center());
}

Perch* PlacementList::Reserve(Bird* bird) {
  const int n = Count();
  if (n == 0) return nullptr;
  const float spacing2 = kMinSpacing * kMinSpacing;
  for (int attempt = 0; attempt < kReserveTries; ++attempt) {
    // Draws are random and may repeat, so null can come back while a free perch still exists.
    // Perches the same bird already holds don't count as crowding.
    Perch& candidate = perches_[static_cast<size_t>(RandomInt(0, n - 1))];
    if (candidate.occupant) continue;
    bool crowded = false;
    for (const Perch& other : perches_) {
      if (&other == &candidate || !other.occupant || other.occupant == bird) continue;
      const Point3 d = other.position - candidate.position;
      if (d.x * d.x + d.y * d.y + d.z * d.z < spacing2) {
        crowded = true;
        break;
      }
    }
    if (crowded) continue;
    candidate.occupant = bird;
    return &candidate;
  }
  return nullptr;
}

void PlacementList::Release(Bird* bird, Perch* perch) {
  // A null bird clears the perch whoever holds it; otherwise only the holder can.
  if (perch && (perch->occupant == bird || bird == nullptr)) perch->occupant = nullptr;
}
