#include "geometry/outlinebetween.h"

#include "geometry/tessellator.h"

namespace {

std::vector<Point3d> ToDouble(const std::vector<Point3>& points, bool reversed) {
  std::vector<Point3d> out;
  out.reserve(points.size());
  for (const Point3& p : points) out.emplace_back(p.x, p.y, p.z);
  if (reversed) std::vector<Point3d>(out.rbegin(), out.rend()).swap(out);
  return out;
}

}  // namespace

void OutlineBetweenLines(const std::vector<Point3>& first, const std::vector<Point3>& second,
                         std::vector<std::vector<Point3>>& out, bool closed) {
  out.clear();
  if (!closed) {
    if (first.size() < 2 || second.size() < 2) return;
    std::vector<Point3> loop = first;
    loop.insert(loop.end(), second.begin(), second.end());
    out.push_back(std::move(loop));
    return;
  }
  if (first.size() < 3 || second.size() < 3) return;
  // The ring has the winding of its outer line and the hole none, so the
  // region of positive winding is the ring only when the outer line runs
  // in the tracer's positive sense; otherwise both lines are turned round.
  OutlineTracer tracer;
  for (bool reversed : {false, true}) {
    const std::vector<Point3d> contours[2] = {ToDouble(first, reversed),
                                              ToDouble(second, reversed)};
    if (tracer.Run(contours, 2)) {
      tracer.GetContours(out);
      if (!out.empty()) return;
    }
  }
  out.clear();
}
