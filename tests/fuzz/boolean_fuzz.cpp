// The plan boolean on arbitrary outlines: every operation on two operands
// of up to eight curves each, built from the bytes. No crash, no hang, and
// every result curve closed with its points finite.
//
// Byte 0 picks the operation. Then each curve: a header byte (bit 0 the
// operand, bits 1-5 the point count, bit 6 an open curve) and per point
// seven bytes: x and z (signed 16 bits, in eighths), the point kind and two
// signed handle offsets (in quarters).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/curve.h"
#include "geometry/matrix4.h"
#include "geometry/polygonboolean.h"

namespace {

constexpr int kMaxCurves = 8;

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Left(size_t n) const { return size_ - pos_ >= n; }
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  int16_t Short() {
    const uint8_t lo = Byte();
    return static_cast<int16_t>(lo | (Byte() << 8));
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  Reader in(data, size);
  const int operation = in.Byte() % 3;
  CurveList operands[2];
  while (in.Left(1)) {
    const uint8_t header = in.Byte();
    CurveList& list = operands[header & 1];
    if (static_cast<int>(list.size()) >= kMaxCurves) break;
    const int count = (header >> 1) & 31;
    auto curve = std::make_unique<Curve>();
    for (int i = 0; i < count && in.Left(7); ++i) {
      const float x = in.Short() / 8.0f;
      const float z = in.Short() / 8.0f;
      const int kind = in.Byte() % 4;
      const float a = static_cast<int8_t>(in.Byte()) / 4.0f;
      const float b = static_cast<int8_t>(in.Byte()) / 4.0f;
      CurvePoint p(Point3(x, 0.0f, z), Point3(x - a, 0.0f, z - b), Point3(x + a, 0.0f, z + b),
                   kind);
      p.id = 1000 + i;
      p.params[0] = static_cast<float>(i);
      curve->points.push_back(p);
    }
    curve->closed = (header & 64) == 0;
    curve->UpdateHandles();
    list.push_back(std::move(curve));
  }
  std::vector<CurveGroup> groups;
  PolygonBoolean engine;
  if (engine.Run(groups, operands[0], operands[1], operation, kIdentityMatrix,
                 Matrix4::Translation(0.5f, 0.0f, 0.25f))) {
    for (const CurveGroup& group : groups) {
      if (group.curves.size() != group.rings.size()) __builtin_trap();
      for (const auto& curve : group.curves) {
        if (!curve || !curve->closed || curve->Count() < 2) __builtin_trap();
        for (const CurvePoint& p : curve->points) {
          if (!std::isfinite(p.position.x) || !std::isfinite(p.position.z)) __builtin_trap();
        }
      }
    }
  }
  return 0;
}
