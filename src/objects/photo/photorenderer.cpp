/*
 * Keeps the registered renderer and clips screen polygons against a set of half-planes. The
 * clipper feeds the result of one plane into the next and stops as soon as fewer than three
 * vertices are left.
 */
#include "objects/photo/photorenderer.h"

namespace {

PhotoRenderer* gRenderer = nullptr;

float Evaluate(const float (&plane)[4], const PhotoScreenVertex& v) {
  return plane[0] * v.x + plane[1] * v.y + plane[2] * v.z + plane[3];
}

// from + (to - from) t on position, rhw and texture coordinates; the colour
// stays the first end's.
PhotoScreenVertex Between(const PhotoScreenVertex& from, const PhotoScreenVertex& to, float t) {
  PhotoScreenVertex out = from;
  out.x = from.x + (to.x - from.x) * t;
  out.y = from.y + (to.y - from.y) * t;
  out.z = from.z + (to.z - from.z) * t;
  out.rhw = from.rhw + (to.rhw - from.rhw) * t;
  out.u = from.u + (to.u - from.u) * t;
  out.v = from.v + (to.v - from.v) * t;
  return out;
}

}  // namespace

PhotoRenderer::~PhotoRenderer() = default;

PhotoRenderer* GetPhotoRenderer() { return gRenderer; }

// Stores the bare pointer without taking ownership, so the renderer must outlive its registration;
// the returned one lets a caller restore it.
PhotoRenderer* SetPhotoRenderer(PhotoRenderer* renderer) {
  PhotoRenderer* previous = gRenderer;
  gRenderer = renderer;
  return previous;
}

bool ClipScreenPolygonByPlanes(std::vector<PhotoScreenVertex>& vertices, const float (*planes)[4],
                               int planeCount) {
  if (vertices.size() < 3) {
    vertices.clear();
    return false;
  }
  std::vector<PhotoScreenVertex> output;
  for (int k = 0; k < planeCount; ++k) {
    const float(&plane)[4] = planes[k];
    output.clear();
    output.reserve(vertices.size() * 2);
    const size_t count = vertices.size();
    for (size_t i = 0; i < count; ++i) {
      const PhotoScreenVertex& p = vertices[i];
      // The modulo joins the last vertex to the first, closing the polygon.
      const PhotoScreenVertex& r = vertices[(i + 1) % count];
      const float e = Evaluate(plane, p);
      const float f = Evaluate(plane, r);
      if (e >= 0.0f) {
        output.push_back(p);
        // Both crossings start from the inside vertex, so the new one takes the inside colour.
        // With e = 3 and f = -1 it lies at t = 0.75.
        if (f < 0.0f) output.push_back(Between(p, r, e / (e - f)));
      } else if (f > 0.0f) {
        output.push_back(Between(r, p, f / (f - e)));
      }
    }
    if (output.size() < 3) {
      vertices.clear();
      return false;
    }
    vertices.swap(output);
  }
  return true;
}
