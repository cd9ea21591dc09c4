#include "geometry/tessellator.h"

#include <GL/glu.h>

#include <cmath>
#include <cstdint>
#include <new>

#include "util/appservices.h"

namespace {

// GLU keeps one opaque pointer per vertex and hands it back in the vertex
// and combine callbacks. We pass the vertex's index in our own list, plus
// one: GLU treats a null pointer from the combine callback as "no vertex
// made", and passes null for the unused sources of a combined vertex, so
// index 0 must not be null. Because GLU copies the coordinates when a vertex
// is passed and we never hand it addresses of our own, the vertex lists may
// grow (and move) freely while the tessellator runs.
void* EncodeVertex(uint32_t index) {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(index) + 1u);
}

// The index of an encoded vertex; false for null.
bool DecodeVertex(const void* data, uint32_t& index) {
  if (data == nullptr) return false;
  index = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data) - 1u);
  return true;
}

_GLUfuncptr AsGluCallback(auto function) { return reinterpret_cast<_GLUfuncptr>(function); }

void LogTessError(uint32_t code) {
  const GLubyte* text = gluErrorString(code);
  if (text != nullptr) {
    AppLog("Triangulation error (%XH): %s", code, reinterpret_cast<const char*>(text));
  }
}

void DeleteTess(GLUtesselator*& tess) {
  if (tess != nullptr) {
    gluDeleteTess(tess);
    tess = nullptr;
  }
}

bool IsFinite(double x, double y, double z) {
  return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

// Every point of the contours has finite coordinates, and the points are
// few enough to be numbered in 32 bits with all the combined points they
// may bring.
template <typename Point>
bool CheckInput(const std::vector<Point>* contours, int count, size_t& total) {
  total = 0;
  for (int c = 0; c < count; ++c) {
    for (const Point& p : contours[c]) {
      if (!IsFinite(p.x, p.y, p.z)) return false;
    }
    total += contours[c].size();
  }
  return total < (0x7FFFFFFFu - kTessCombinedBase) / (kTessCombinedPerPoint + 1);
}

// Records the first error of a call.
void NoteError(uint32_t& error, uint32_t code) {
  if (error == 0) error = code;
}

// Hands the contours to the tessellator as one polygon, numbering the
// points across all contours; empty contours are passed over.
template <typename PointList>
void FeedContours(GLUtesselator* tess, void* data, const PointList* contours, int count) {
  gluTessBeginPolygon(tess, data);
  uint32_t index = 0;
  for (int c = 0; c < count; ++c) {
    if (contours[c].empty()) continue;
    gluTessBeginContour(tess);
    for (const auto& p : contours[c]) {
      GLdouble coords[3] = {p.x, p.y, p.z};
      gluTessVertex(tess, coords, EncodeVertex(index++));
    }
    gluTessEndContour(tess);
  }
  gluTessEndPolygon(tess);
}

}  // namespace

// The C callbacks GLU calls; each receives the work object as its polygon
// data. None lets an exception escape into GLU: a failed allocation becomes
// an out-of-memory error of the call.
struct TessCallbacks {
  static void GLAPIENTRY TessBegin(GLenum, void*) {}
  static void GLAPIENTRY TessEdgeFlag(GLboolean, void*) {}

  static void GLAPIENTRY TessVertex(void* data, void* polygon) {
    auto* self = static_cast<Triangulator*>(polygon);
    uint32_t index = 0;
    const size_t count = self->screen_ ? self->screenVertices_.size() : self->vertices_.size();
    if (!DecodeVertex(data, index) || index >= count) {
      NoteError(self->error_, GLU_TESS_NEED_COMBINE_CALLBACK);
      return;
    }
    try {
      self->indices_.push_back(index);
    } catch (const std::bad_alloc&) {
      NoteError(self->error_, GLU_OUT_OF_MEMORY);
    }
  }

  // A new point where edges cross or vertices coincide: appended to the
  // point list, its index handed back to GLU.
  static void GLAPIENTRY TessCombine(GLdouble coords[3], void* sources[4], GLfloat weights[4],
                                     void** out, void* polygon) {
    auto* self = static_cast<Triangulator*>(polygon);
    *out = sources[0] != nullptr ? sources[0] : EncodeVertex(0);
    if (self->combined_ >= self->combineLimit_) {
      NoteError(self->error_, GLU_OUT_OF_MEMORY);
      return;
    }
    try {
      const auto index = static_cast<uint32_t>(self->vertices_.size());
      self->vertices_.push_back(Point3(static_cast<float>(coords[0]),
                                       static_cast<float>(coords[1]),
                                       static_cast<float>(coords[2])));
      ++self->combined_;
      *out = EncodeVertex(index);
    } catch (const std::bad_alloc&) {
      NoteError(self->error_, GLU_OUT_OF_MEMORY);
    }
  }

  // The screen-vertex form: reciprocal w and texture coordinates weighted
  // from the sources, the colour of the first source.
  static void GLAPIENTRY TessCombineVertex(GLdouble coords[3], void* sources[4],
                                           GLfloat weights[4], void** out, void* polygon) {
    auto* self = static_cast<Triangulator*>(polygon);
    *out = sources[0] != nullptr ? sources[0] : EncodeVertex(0);
    if (self->combined_ >= self->combineLimit_) {
      NoteError(self->error_, GLU_OUT_OF_MEMORY);
      return;
    }
    ScreenVertex v;
    v.x = static_cast<float>(coords[0]);
    v.y = static_cast<float>(coords[1]);
    v.z = static_cast<float>(coords[2]);
    v.rhw = 0.0f;
    bool first = true;
    for (int k = 0; k < 4; ++k) {
      uint32_t index = 0;
      if (!DecodeVertex(sources[k], index) || index >= self->screenVertices_.size()) continue;
      const ScreenVertex& s = self->screenVertices_[index];
      if (first) {
        v.colour = s.colour;
        first = false;
      }
      v.rhw += weights[k] * s.rhw;
      v.u += weights[k] * s.u;
      v.v += weights[k] * s.v;
    }
    try {
      const auto index = static_cast<uint32_t>(self->screenVertices_.size());
      self->screenVertices_.push_back(v);
      ++self->combined_;
      *out = EncodeVertex(index);
    } catch (const std::bad_alloc&) {
      NoteError(self->error_, GLU_OUT_OF_MEMORY);
    }
  }

  static void GLAPIENTRY TessError(GLenum code, void* polygon) {
    NoteError(static_cast<Triangulator*>(polygon)->error_, code);
  }

  // ---- The outline tracer.

  static void GLAPIENTRY TracerBegin(GLenum, void* polygon) {
    auto* self = static_cast<OutlineTracer*>(polygon);
    try {
      self->contours_.emplace_back();
    } catch (const std::bad_alloc&) {
      NoteError(self->error_, GLU_OUT_OF_MEMORY);
    }
  }

  static void GLAPIENTRY TracerVertex(void* data, void* polygon) {
    auto* self = static_cast<OutlineTracer*>(polygon);
    uint32_t index = 0;
    if (!DecodeVertex(data, index) || index >= self->vertices_.size() ||
        self->contours_.empty()) {
      NoteError(self->error_, GLU_TESS_NEED_COMBINE_CALLBACK);
      return;
    }
    try {
      self->contours_.back().push_back(index);
    } catch (const std::bad_alloc&) {
      NoteError(self->error_, GLU_OUT_OF_MEMORY);
    }
  }

  static void GLAPIENTRY TracerCombine(GLdouble coords[3], void* sources[4], GLfloat weights[4],
                                       void** out, void* polygon) {
    auto* self = static_cast<OutlineTracer*>(polygon);
    *out = sources[0] != nullptr ? sources[0] : EncodeVertex(0);
    if (self->combined_ >= self->combineLimit_) {
      NoteError(self->error_, GLU_OUT_OF_MEMORY);
      return;
    }
    try {
      const auto index = static_cast<uint32_t>(self->vertices_.size());
      self->vertices_.push_back(Point3d(coords[0], coords[1], coords[2]));
      ++self->combined_;
      *out = EncodeVertex(index);
    } catch (const std::bad_alloc&) {
      NoteError(self->error_, GLU_OUT_OF_MEMORY);
    }
  }

  static void GLAPIENTRY TracerError(GLenum code, void* polygon) {
    NoteError(static_cast<OutlineTracer*>(polygon)->error_, code);
  }
};

// ---- OutlineTracer.

OutlineTracer::OutlineTracer() = default;

OutlineTracer::~OutlineTracer() { DeleteTess(tess_); }

bool OutlineTracer::Run(const std::vector<Point3d>* contours, int count) {
  error_ = 0;
  combined_ = 0;
  vertices_.clear();
  contours_.clear();
  DeleteTess(tess_);
  if (contours == nullptr || count < 0) count = 0;

  size_t total = 0;
  if (!CheckInput(contours, count, total)) {
    error_ = GLU_TESS_COORD_TOO_LARGE;
    LogTessError(error_);
    return false;
  }

  combineLimit_ = kTessCombinedBase + kTessCombinedPerPoint * total;
  tess_ = gluNewTess();
  if (tess_ == nullptr) {
    error_ = GLU_OUT_OF_MEMORY;
    return false;
  }
  gluTessCallback(tess_, GLU_TESS_BEGIN_DATA, AsGluCallback(&TessCallbacks::TracerBegin));
  gluTessCallback(tess_, GLU_TESS_VERTEX_DATA, AsGluCallback(&TessCallbacks::TracerVertex));
  gluTessCallback(tess_, GLU_TESS_COMBINE_DATA, AsGluCallback(&TessCallbacks::TracerCombine));
  gluTessCallback(tess_, GLU_TESS_ERROR_DATA, AsGluCallback(&TessCallbacks::TracerError));
  // Contours are read in the ground plane.
  gluTessNormal(tess_, 0.0, 1.0, 0.0);
  gluTessProperty(tess_, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_POSITIVE);
  gluTessProperty(tess_, GLU_TESS_BOUNDARY_ONLY, 1.0);

  vertices_.reserve(total);
  for (int c = 0; c < count; ++c) {
    vertices_.insert(vertices_.end(), contours[c].begin(), contours[c].end());
  }

  FeedContours(tess_, this, contours, count);
  DeleteTess(tess_);

  if (error_ != 0) {
    LogTessError(error_);
    vertices_.clear();
    contours_.clear();
    return false;
  }
  return !vertices_.empty() && !contours_.empty();
}

void OutlineTracer::GetContours(std::vector<std::vector<Point3>>& out) const {
  size_t kept = 0;
  for (const auto& contour : contours_) {
    if (contour.size() >= 3) ++kept;
  }
  out.resize(kept);
  size_t k = 0;
  for (const auto& contour : contours_) {
    if (contour.size() < 3) continue;
    std::vector<Point3>& points = out[k++];
    points.clear();
    points.reserve(contour.size());
    for (uint32_t index : contour) points.push_back(vertices_[index].ToPoint3());
  }
}

// ---- Triangulator.

Triangulator::Triangulator() = default;

Triangulator::~Triangulator() { DeleteTess(tess_); }

bool Triangulator::Triangulate(const std::vector<Point3>* contours, int count) {
  screenVertices_.clear();
  return Tessellate(contours, count, false);
}

bool Triangulator::TriangulateContour(const std::vector<Point3>& contour) {
  return Triangulate(&contour, 1);
}

bool Triangulator::TriangulateVertices(const std::vector<ScreenVertex>& vertices) {
  indices_.clear();
  vertices_.clear();
  screenVertices_.clear();
  if (vertices.size() < 2) return false;
  // The positions go through the same path as a contour of points; the
  // vertex list is the copy of the screen vertices.
  std::vector<Point3> positions;
  positions.reserve(vertices.size());
  for (const ScreenVertex& v : vertices) positions.emplace_back(v.x, v.y, v.z);
  screenVertices_ = vertices;
  return Tessellate(&positions, 1, true);
}

bool Triangulator::Tessellate(const std::vector<Point3>* contours, int count, bool screen) {
  indices_.clear();
  vertices_.clear();
  error_ = 0;
  combined_ = 0;
  screen_ = screen;
  DeleteTess(tess_);
  if (contours == nullptr || count < 0) count = 0;

  size_t total = 0;
  if (!CheckInput(contours, count, total)) {
    error_ = GLU_TESS_COORD_TOO_LARGE;
    LogTessError(error_);
    screenVertices_.clear();
    return false;
  }

  combineLimit_ = kTessCombinedBase + kTessCombinedPerPoint * total;
  tess_ = gluNewTess();
  if (tess_ == nullptr) return false;
  gluTessCallback(tess_, GLU_TESS_BEGIN_DATA, AsGluCallback(&TessCallbacks::TessBegin));
  gluTessCallback(tess_, GLU_TESS_VERTEX_DATA, AsGluCallback(&TessCallbacks::TessVertex));
  gluTessCallback(tess_, GLU_TESS_COMBINE_DATA,
                  screen ? AsGluCallback(&TessCallbacks::TessCombineVertex)
                         : AsGluCallback(&TessCallbacks::TessCombine));
  gluTessCallback(tess_, GLU_TESS_ERROR_DATA, AsGluCallback(&TessCallbacks::TessError));
  // With an edge-flag callback GLU emits independent triangles only.
  gluTessCallback(tess_, GLU_TESS_EDGE_FLAG_DATA, AsGluCallback(&TessCallbacks::TessEdgeFlag));
  gluTessProperty(tess_, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
  gluTessProperty(tess_, GLU_TESS_BOUNDARY_ONLY, 0.0);

  if (!screen) {
    vertices_.reserve(total);
    for (int c = 0; c < count; ++c) {
      vertices_.insert(vertices_.end(), contours[c].begin(), contours[c].end());
    }
  }

  FeedContours(tess_, this, contours, count);
  DeleteTess(tess_);

  if (error_ != 0) {
    LogTessError(error_);
    indices_.clear();
    vertices_.clear();
    screenVertices_.clear();
    return false;
  }
  const bool haveVertices = screen ? !screenVertices_.empty() : !vertices_.empty();
  return haveVertices && indices_.size() >= 3;
}

bool Triangulator::Run(const std::vector<Point3d>* contours, int count) {
  if (!tracer_) tracer_ = std::make_unique<OutlineTracer>();
  return tracer_->Run(contours, count) || tracer_->error_ == 0;
}

void Triangulator::GetResult(std::vector<std::vector<Point3>>& out) const {
  if (tracer_) {
    tracer_->GetContours(out);
  } else {
    out.clear();
  }
}

void Triangulator::ReleaseContours() {
  DeleteTess(tess_);
  tracer_.reset();
  std::vector<uint32_t>().swap(indices_);
  std::vector<Point3>().swap(vertices_);
  std::vector<ScreenVertex>().swap(screenVertices_);
}
