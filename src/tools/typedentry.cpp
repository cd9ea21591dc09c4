/*
 * Turns what the user typed into an entry dialog into a point or an offset in the plan. Results
 * are worked out in a local value, checked for finite numbers and only then stored, so the
 * caller's variables keep their old values whenever the answer is false.
 */
#include "tools/typedentry.h"

#include <cmath>

#include "geometry/angles.h"
#include "geometry/point.h"
#include "tools/tooldialogs.h"
#include "tools/transformtool.h"

namespace {

bool IsFinite(const Point3& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

}  // namespace

bool PointAtAngleDistance(const Point3& from, float distance, float degrees, Point3& out) {
  // (0, 0, distance) turned about the vertical axis: a turn by a maps
  // (0, 0, 1) to (sin a, 0, cos a).
  const float radians = degrees * kDegreesToRadians;
  // At distance 10, an angle of 90 adds (10, 0, 0) and an angle of 0 adds (0, 0, 10), apart from
  // rounding; the height stays that of `from`.
  const Point3 point =
      from + Point3(distance * std::sin(radians), 0.0f, distance * std::cos(radians));
  if (!std::isfinite(distance) || !std::isfinite(degrees) || !IsFinite(point)) return false;
  out = point;
  return true;
}

bool AskPointAtAngleDistance(const Point3& from, Point3& out) {
  ToolEntryDialogs* dialogs = GetToolEntryDialogs();
  float distance = 0.0f;
  float degrees = 0.0f;
  if (dialogs == nullptr || !dialogs->AskAngleDistance(distance, degrees)) return false;
  return PointAtAngleDistance(from, distance, degrees, out);
}

bool AskMoveOffset(bool allowVertical, Point3& offset, bool& vertical) {
  TransformEntryDialogs* dialogs = GetTransformEntryDialogs();
  if (dialogs == nullptr) return false;
  TransformEntryDialogs::MoveEntry entry;
  if (!dialogs->AskMove(allowVertical, entry)) return false;
  // A vertical answer counts only where the caller allows it; otherwise x and y are used.
  const bool up = entry.vertical && allowVertical;
  const Point3 typed = up ? Point3(0.0f, entry.z, 0.0f) : Point3(entry.x, 0.0f, entry.y);
  if (!IsFinite(typed)) return false;
  offset = typed;
  vertical = up;
  return true;
}
