#include "render/environment/chartraster.h"

#include <algorithm>
#include <cmath>

#include "geometry/vertex.h"

namespace {

constexpr float kSide = static_cast<float>(kLightmapSheetSide);
constexpr float kTiny = 0.00001f;
// Every chart keeps this many texels of border on each side.
constexpr int kBorder = 2;
constexpr int kMinChartSide = 2;
constexpr int kMaxChartSide = 256;
// Charts shrink by up to this many halvings before they share a texel.
constexpr int kLastLevel = 3;
// Texel positions beyond this are not from a placed chart: skipped.
constexpr float kFarTexel = 100000.0f;

// A difference this small divides as 1.
float Divisor(float d) { return std::fabs(d) < kTiny ? 1.0f : d; }

// The value clamped to 2 .. 256 (a value that is not a number gives 2).
int ClampSide(float value) {
  if (!(value >= kMinChartSide)) return kMinChartSide;
  if (value >= kMaxChartSide) return kMaxChartSide;
  return static_cast<int>(value);
}

// Position, normal and texel x interpolated along an edge at a texel row
// or column centre.
struct Attributes {
  Point3 position;
  Point3 normal;
  float x = 0.0f;
};

Attributes Lerp(const Attributes& a, const Attributes& b, float t) {
  return {a.position + (b.position - a.position) * t, a.normal + (b.normal - a.normal) * t,
          a.x + (b.x - a.x) * t};
}

Attributes EdgeAt(const RasterVertex& a, const RasterVertex& b, float y) {
  const Attributes from{a.position, a.normal, a.texel.x};
  const Attributes to{b.position, b.normal, b.texel.x};
  return Lerp(from, to, (y - a.texel.y) / Divisor(b.texel.y - a.texel.y));
}

void WriteLitTexel(LightmapSheet& sheet, const ChartLightSource& source, int x, int y,
                   const Point3& position, const Color4& light) {
  const float depth = Point3::Transform(position, source.SunView()).z;
  sheet.WriteTexel(x, y, ColorToArgb(light), depth);
}

bool Usable(const Point2& texel) {
  return std::fabs(texel.x) < kFarTexel && std::fabs(texel.y) < kFarTexel;
}

// Rows and columns whose texel centres lie inside the triangle or on its
// edges are covered. The top corner starts two chains of edges, towards the
// previous and the next corner; each chain steps to its second edge when
// the rows pass its first. `texel` receives every covered texel in order
// (column, row, interpolated position, unit normal).
template <typename TexelFn>
void ScanTriangle(const RasterClip& clip, const RasterVertex corners[3], TexelFn&& texel) {
  for (int k = 0; k < 3; ++k) {
    if (!Usable(corners[k].texel)) return;
  }
  int top = 0;
  for (int k = 1; k < 3; ++k) {
    if (corners[k].texel.y < corners[top].texel.y) top = k;
  }
  const int previous = (top + 2) % 3;
  const int next = (top + 1) % 3;
  struct Chain {
    int from;
    int to;
    bool second;
  };
  Chain left{top, previous, false};
  Chain right{top, next, false};
  const Chain leftSecond{previous, (previous + 2) % 3, true};
  const Chain rightSecond{next, (next + 1) % 3, true};
  auto endRow = [&](const Chain& chain) {
    return static_cast<int>(std::floor(corners[chain.to].texel.y + 0.5f));
  };
  // Advances a chain past the edges that end at or above the row; false
  // when the chain has run out.
  auto stepTo = [&](Chain& chain, const Chain& second, int row) {
    while (row >= endRow(chain)) {
      if (chain.second) return false;
      chain = second;
    }
    return true;
  };

  bool spanned = false;
  const int firstRow = static_cast<int>(std::ceil(corners[top].texel.y - 0.5f));
  for (int row = std::max(firstRow, clip.top); row <= clip.bottom; ++row) {
    if (!stepTo(left, leftSecond, row) || !stepTo(right, rightSecond, row)) break;
    const float centre = static_cast<float>(row) + 0.5f;
    Attributes a = EdgeAt(corners[left.from], corners[left.to], centre);
    Attributes b = EdgeAt(corners[right.from], corners[right.to], centre);
    if (b.x < a.x) std::swap(a, b);
    const int first = std::max(static_cast<int>(std::ceil(a.x - 0.5f)), clip.left);
    const int last = std::min(static_cast<int>(std::floor(b.x - 0.5f)), clip.right);
    for (int column = first; column <= last; ++column) {
      const float t = (static_cast<float>(column) + 0.5f - a.x) / Divisor(b.x - a.x);
      const Attributes at = Lerp(a, b, t);
      Point3 normal = at.normal;
      normal.Normalize();
      texel(column, row, at.position, normal);
      spanned = true;
    }
  }
  if (spanned) return;
  // Smaller than a texel: the first corner lights the texel it lies in.
  const RasterVertex& corner = corners[0];
  const int x = std::clamp(static_cast<int>(corner.texel.x), clip.left, clip.right);
  const int y = std::clamp(static_cast<int>(corner.texel.y), clip.top, clip.bottom);
  Point3 normal = corner.normal;
  normal.Normalize();
  texel(x, y, corner.position, normal);
}

// The covered texels of a run of charts, lit together and then written in
// the order they were covered: the depth test and the brighter-colour rule
// of overlapping texels see them as if lit one by one.
class TexelBatch {
 public:
  // Texels gathered before they are lit and written (bounds the memory of
  // a mesh with many large charts).
  static constexpr size_t kMaxTexels = 1 << 16;

  void Add(int x, int y, const Point3& position, const Point3& normal) {
    cells_.push_back({x, y});
    points_.push_back(LitPoint{position, normal, true, false});
  }
  bool Full() const { return points_.size() >= kMaxTexels; }

  void Flush(LightmapSheet& sheet, ChartLightSource& source) {
    if (points_.empty()) return;
    light_.resize(points_.size());
    source.SampleTexels(points_.data(), points_.size(), light_.data());
    for (size_t i = 0; i < points_.size(); ++i) {
      WriteLitTexel(sheet, source, cells_[i].x, cells_[i].y, points_[i].point, light_[i]);
    }
    cells_.clear();
    points_.clear();
  }

 private:
  struct Cell {
    int x;
    int y;
  };
  std::vector<Cell> cells_;
  std::vector<LitPoint> points_;
  std::vector<Color4> light_;
};

}  // namespace

ChartLightSource::~ChartLightSource() = default;

void ChartLightSource::SampleTexels(const LitPoint* points, size_t count, Color4* out) {
  for (size_t i = 0; i < count; ++i) out[i] = SampleTexel(points[i].point, points[i].normal);
}

void RasterTriangle(LightmapSheet& sheet, ChartLightSource& source, const RasterClip& clip,
                    const RasterVertex corners[3]) {
  if (!source.CountTriangle()) return;
  ScanTriangle(clip, corners, [&](int x, int y, const Point3& position, const Point3& normal) {
    WriteLitTexel(sheet, source, x, y, position, source.SampleTexel(position, normal));
  });
}


// ---- Sizes and places.

void SizeChart(ChartPlacement& p, float texelSize) {
  for (const Point2& c : p.chart->coordinates) {
    p.minU = std::min(p.minU, c.x);
    p.minV = std::min(p.minV, c.y);
    p.maxU = std::max(p.maxU, c.x);
    p.maxV = std::max(p.maxV, c.y);
  }
  const float extentU = std::max(p.maxU - p.minU, kTiny);
  const float extentV = std::max(p.maxV - p.minV, kTiny);
  p.w = ClampSide(std::floor(extentU / texelSize + 0.5f));
  p.h = ClampSide(std::floor(extentV / texelSize + 0.5f));
}

// Each level places every chart again from the first, after halving the
// sides of 8 texels or more `level` times more. A chart that does not fit
// ends the current sheet (which already holds the blank colour's cell, so
// it is never empty) and the next level starts in a new one. When the
// levels run out, or the build already made its most sheets, all charts
// share the centre texel of one 5 x 5 block.
void PlaceCharts(LightmapSheet& sheet, std::vector<ChartPlacement>& placements) {
  if (sheet.SheetCount() < kLightmapMaxSheets) {
    for (int level = sheet.SheetCount() / 4; level <= kLastLevel; ++level) {
      const bool emptyAtStart = sheet.IsEmpty();
      bool placedAll = true;
      for (ChartPlacement& p : placements) {
        if (p.w >= 8) p.w >>= level;
        if (p.h >= 8) p.h >>= level;
        p.w = std::clamp(p.w, kMinChartSide, kMaxChartSide);
        p.h = std::clamp(p.h, kMinChartSide, kMaxChartSide);
        SheetRect placed;
        if (!sheet.Root().Insert(p.w + 2 * kBorder, p.h + 2 * kBorder, &placed)) {
          placedAll = false;
          break;
        }
        p.x = placed.left + kBorder;
        p.y = placed.top + kBorder;
      }
      if (placedAll) return;
      if (!emptyAtStart) {
        sheet.Finish();
        sheet.Begin();
      }
    }
  }
  SheetRect block(0, 0, 1 + 2 * kBorder, 1 + 2 * kBorder);
  sheet.Root().Insert(1 + 2 * kBorder, 1 + 2 * kBorder, &block);
  for (ChartPlacement& p : placements) {
    p.x = block.left + kBorder;
    p.y = block.top + kBorder;
    p.w = 1;
    p.h = 1;
  }
}

void MapChart(ChartPlacement& p, std::vector<Point2>& byVertex) {
  std::fill(byVertex.begin(), byVertex.end(), Point2());
  LightmapChart& chart = *p.chart;
  const float extentU = std::max(p.maxU - p.minU, kTiny);
  const float extentV = std::max(p.maxV - p.minV, kTiny);
  const float scaleU = static_cast<float>(p.w) / (extentU * kSide);
  const float scaleV = static_cast<float>(p.h) / (extentV * kSide);
  const Point2 origin(static_cast<float>(p.x) / kSide, static_cast<float>(p.y) / kSide);
  for (size_t k = 0; k < chart.coordinates.size(); ++k) {
    Point2& c = chart.coordinates[k];
    c = Point2((c.x - p.minU) * scaleU, (c.y - p.minV) * scaleV) + origin;
    const size_t vertex = chart.vertices[k];
    if (vertex < byVertex.size()) byVertex[vertex] = c;
  }
}

// ---- Rasterizing.

void CollapseUniformChart(LightmapSheet& sheet, ChartPlacement& p) {
  const uint32_t colour = sheet.UniformColour(SheetRect(p.x, p.y, p.x + p.w, p.y + p.h));
  if (colour == 0) return;
  const SheetRect bordered(p.x - kBorder, p.y - kBorder, p.x + p.w + kBorder,
                           p.y + p.h + kBorder);
  sheet.Root().Release(bordered);
  sheet.FillRect(bordered, 0);
  const SheetRect cell = sheet.UniformCell(colour);
  p.x = cell.left;
  p.y = cell.top;
  p.w = 1;
  p.h = 1;
  const Point2 centre((static_cast<float>(cell.left) + 0.5f) / kSide,
                      (static_cast<float>(cell.top) + 0.5f) / kSide);
  std::fill(p.chart->coordinates.begin(), p.chart->coordinates.end(), centre);
}

// ---- One mesh.

bool LightMeshCharts(LightmapSheet& sheet, ChartLightSource& source, const Matrix4& world,
                     const Vertex* vertices, int vertexCount, const uint16_t* indices,
                     int indexCount, std::vector<LightmapChart>& charts) {
  if (source.IsCancelled()) return false;
  if (charts.empty() || vertices == nullptr || indices == nullptr || vertexCount <= 0 ||
      indexCount <= 0) {
    return true;
  }

  // World positions, and normals through the inverse transpose.
  Matrix4 normalMatrix;
  if (!InvertMatrix(world, &normalMatrix)) normalMatrix = world;
  normalMatrix.Transpose();
  std::vector<Point3> positions(static_cast<size_t>(vertexCount));
  std::vector<Point3> normals(static_cast<size_t>(vertexCount));
  for (int i = 0; i < vertexCount; ++i) {
    const Vertex& v = vertices[i];
    positions[static_cast<size_t>(i)] = Point3::Transform(Point3(v.x, v.y, v.z), world);
    Point3 n = TransformNormal(Point3(v.nx, v.ny, v.nz), normalMatrix);
    n.Normalize();
    normals[static_cast<size_t>(i)] = n;
  }

  std::vector<ChartPlacement> placements(charts.size());
  for (size_t c = 0; c < charts.size(); ++c) {
    LightmapChart& chart = charts[c];
    // One coordinate per chart vertex, whatever the chart was handed with.
    chart.coordinates.resize(chart.vertices.size());
    placements[c].chart = &chart;
    SizeChart(placements[c], source.TexelSize());
  }
  PlaceCharts(sheet, placements);

  // Charts lit by the same light share batches; the batch is lit and
  // written before the light changes.
  std::vector<Point2> byVertex(static_cast<size_t>(vertexCount));
  TexelBatch batch;
  LightEffect* batchLight = nullptr;
  for (ChartPlacement& p : placements) {
    MapChart(p, byVertex);
    if (p.chart->light != batchLight) {
      batch.Flush(sheet, source);
      batchLight = p.chart->light;
    }
    source.SetChartLight(batchLight);
    const RasterClip clip{p.x, p.y, p.x + p.w - 1, p.y + p.h - 1};
    for (int triangle : p.chart->triangles) {
      if (triangle < 0 || triangle >= indexCount / 3) continue;
      RasterVertex corners[3];
      bool valid = true;
      for (int k = 0; k < 3 && valid; ++k) {
        const int vertex = indices[3 * triangle + k];
        valid = vertex < vertexCount;
        if (!valid) break;
        const auto v = static_cast<size_t>(vertex);
        corners[k] = {positions[v], normals[v], byVertex[v] * kSide};
      }
      if (!valid || !source.CountTriangle()) continue;
      ScanTriangle(clip, corners, [&](int x, int y, const Point3& position, const Point3& normal) {
        batch.Add(x, y, position, normal);
      });
      if (batch.Full()) batch.Flush(sheet, source);
    }
  }
  batch.Flush(sheet, source);
  source.SetChartLight(nullptr);
  for (ChartPlacement& p : placements) CollapseUniformChart(sheet, p);
  return true;
}
