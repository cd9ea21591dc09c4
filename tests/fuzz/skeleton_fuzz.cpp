// The straight skeleton on arbitrary outlines: any bytes make an outline of
// up to 96 corners (two 16-bit coordinates and a slope byte each; the first
// byte picks the grid step, from coarse down to steps near the comparison
// tolerance). The skeleton must come back without crashing or hanging,
// never make a vertex at infinity, and faces it hands out must read back.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "geometry/straightskeleton.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const double kSteps[] = {1.0, 0.125, 0.001, 0.00003};
  double step = kSteps[data[0] % 4];
  std::vector<SkeletonPoint> outline;
  for (size_t i = 1; i + 5 <= size && outline.size() < 96; i += 5) {
    int16_t x = static_cast<int16_t>(data[i] | (data[i + 1] << 8));
    int16_t z = static_cast<int16_t>(data[i + 2] | (data[i + 3] << 8));
    uint8_t s = data[i + 4];
    // 255 is a gable; 0 an invalid flat edge; the rest between.
    double slope = s == 255 ? 1.5707963267948966 : s * (1.5707963267948966 / 255.0);
    outline.push_back({x * step, 0.0, z * step, slope});
  }
  CStraightSkeleton skeleton;
  skeleton.Compute(outline);
  for (const SkeletonVertex& v : skeleton.Vertices()) {
    if (!std::isfinite(v.position.x) || !std::isfinite(v.position.z) ||
        std::fabs(v.position.x) > 1e12 || std::fabs(v.position.z) > 1e12) {
      std::abort();
    }
  }
  std::vector<SkeletonArc> arcs = skeleton.BuildFaces(outline);
  if (arcs.empty()) return 0;
  std::vector<Point3d> corners;
  for (size_t i = 0; i < outline.size(); ++i) {
    if (!skeleton.ReadFace(arcs, outline, static_cast<int>(i), corners)) std::abort();
  }
  return 0;
}
