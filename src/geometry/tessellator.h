#pragma once
// Outline tessellation through the GLU polygon tessellator.
//
// Two work objects wrap it. A Triangulator turns planar contours (an outline
// with holes, or a self-crossing outline) into independent triangles, as
// indices into its vertex list: the input points of all contours in order,
// then every intersection point the tessellator had to create. An
// OutlineTracer runs the tessellator in boundary mode: it merges contours
// lying in the ground plane into the closed outlines of the region whose
// winding number is positive.
//
// Winding in the ground plane is counted as seen from +y: a contour turning
// from +z towards +x counts +1, a reversed contour -1. So unions are formed by
// passing several contours in that sense and differences by reversing the
// contours to be removed. Traced outer outlines come back in that sense and
// holes in the opposite one.
//
// Both objects are reused per call and keep nothing between calls but their
// last results. A call that fails (the tessellator reports an error, an input
// coordinate is not a finite number, or too many intersection points would
// be needed) logs "Triangulation error (...)" and returns false; its results
// are then empty. Empty input, or input that encloses no area, returns false
// without a log line. Neither object may be used from two threads at once.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/point.h"

class GLUtesselator;

// A pre-transformed screen vertex: position in pixels, reciprocal w, packed
// colour and texture coordinates (28 bytes).
struct ScreenVertex {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float rhw = 1.0f;
  uint32_t colour = 0;
  float u = 0.0f;
  float v = 0.0f;
};
static_assert(sizeof(ScreenVertex) == 28, "screen vertices are 28 bytes");

// The most intersection points one call may create: kTessCombinedBase plus
// kTessCombinedPerPoint for every input point. Beyond it the call fails as
// out of memory, so that hostile outlines cannot grow the lists without
// bound; real outlines need a few per point at most.
inline constexpr size_t kTessCombinedBase = 4096;
inline constexpr size_t kTessCombinedPerPoint = 16;

// Merges contours lying in the ground plane into boundary outlines.
class OutlineTracer {
 public:
  OutlineTracer();
  ~OutlineTracer();
  OutlineTracer(const OutlineTracer&) = delete;
  OutlineTracer& operator=(const OutlineTracer&) = delete;

  // Traces the outline of the region of positive winding of `count`
  // contours (empty contours are skipped). True when at least one boundary
  // contour came out.
  bool Run(const std::vector<Point3d>* contours, int count);

  // Replaces out with the traced contours of at least three points, in the
  // order the tessellator gave them, in single precision.
  void GetContours(std::vector<std::vector<Point3>>& out) const;

  // The input points in order, then the intersection points; and each traced
  // contour as indices into that list (contours of fewer than three indices
  // included).
  const std::vector<Point3d>& GetVertices() const { return vertices_; }
  const std::vector<std::vector<uint32_t>>& GetIndexContours() const { return contours_; }

 private:
  friend struct TessCallbacks;
  friend class Triangulator;

  GLUtesselator* tess_ = nullptr;
  // The GLU error of the last Run (0 = none; also set, without a log line,
  // when no tessellator could be made).
  uint32_t error_ = 0;
  size_t combined_ = 0;
  size_t combineLimit_ = 0;
  std::vector<Point3d> vertices_;
  std::vector<std::vector<uint32_t>> contours_;
};

// Triangulates outlines; also gives the plan boundary of contours (Run and
// GetResult, through an OutlineTracer).
class Triangulator {
 public:
  Triangulator();
  ~Triangulator();
  Triangulator(const Triangulator&) = delete;
  Triangulator& operator=(const Triangulator&) = delete;

  // Triangulates `count` contours with the non-zero winding rule; the plane
  // of the outline is found from the points. True when the result holds at
  // least one triangle.
  bool Triangulate(const std::vector<Point3>* contours, int count);
  bool TriangulateContour(const std::vector<Point3>& contour);
  // One contour of screen vertices (x, y, z used). Intersection vertices take
  // the weighted reciprocal w and texture coordinates of their sources and
  // the colour of the first one. Fewer than two vertices: false.
  bool TriangulateVertices(const std::vector<ScreenVertex>& vertices);

  // Three indices per triangle, into GetVertices() after Triangulate and
  // TriangulateContour, into GetScreenVertices() after TriangulateVertices.
  const std::vector<uint32_t>& GetIndices() const { return indices_; }
  const std::vector<Point3>& GetVertices() const { return vertices_; }
  const std::vector<ScreenVertex>& GetScreenVertices() const { return screenVertices_; }

  // The plan boundary of `count` contours, traced as by OutlineTracer::Run.
  // False only when the tessellator cannot be made or fails; contours that
  // enclose nothing give true and an empty result.
  bool Run(const std::vector<Point3d>* contours, int count);
  // Sets out to the boundary loops of the last Run that have at least three
  // points, in output order.
  void GetResult(std::vector<std::vector<Point3>>& out) const;
  // Frees the tessellator, the stored contours and every result.
  void ReleaseContours();

 private:
  friend struct TessCallbacks;

  bool Tessellate(const std::vector<Point3>* contours, int count, bool screen);

  GLUtesselator* tess_ = nullptr;
  uint32_t error_ = 0;
  size_t combined_ = 0;
  size_t combineLimit_ = 0;
  bool screen_ = false;
  std::vector<uint32_t> indices_;
  std::vector<Point3> vertices_;
  std::vector<ScreenVertex> screenVertices_;
  std::unique_ptr<OutlineTracer> tracer_;
};
