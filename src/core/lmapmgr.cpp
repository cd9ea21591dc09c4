/*
 * Fallback batch lighting: one virtual single-point call per entry.
 */
#include "core/lmapmgr.h"

LMapMgr::~LMapMgr() = default;

void LMapMgr::LightAtBatch(const Point3* points, const Point3* normals, size_t count,
                           Point3* out) {
  // out may equal points: each entry is read before it is overwritten.
  for (size_t i = 0; i < count; ++i) out[i] = LightAt(points[i], normals[i]);
}

void LMapMgr::LightPointBatch(const Point3* points, const Point3* normals, size_t count,
                              bool shadowTest, int flags, Color4* out) {
  // Unless LightPoint is overridden, shadowTest and flags have no effect here.
  for (size_t i = 0; i < count; ++i) out[i] = LightPoint(points[i], normals[i], shadowTest, flags);
}
