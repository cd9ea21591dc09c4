/*
 * Models a patch of ground as a lattice of points whose heights are offsets from the ground, and
 * turns it into curves, markers, pick hits and height deltas. Rebuild has to run after a change of
 * size, placement or heights: it sets transform_ and fills the curves that Draw and
 * RasterizeToGrid read. The plain curves carry the offsets into the terrain, their draped copies
 * are for display. Border points count as offset 0 there, so the patch meets the ground at its
 * rim. Points are numbered row by row as i * numU_ + j, while the saved copy uses the fixed row
 * length kMaxPoints.
 */
#include "objects/terrain/gridsurface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/object.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/scenequeries.h"
#include "geometry/clipflags.h"
#include "geometry/drawsink.h"
#include "geometry/pickcontext.h"
#include "geometry/queries.h"
#include "objects/terrain/heightgrid.h"
#include "objects/terrain/terrain.h"
#include "util/units.h"

namespace {

// Samples per curve segment, both ends included.
constexpr int kMinSamples = 2;
constexpr int kMaxSamples = 32;
// Smoothing passes of the burnt surface.
constexpr int kSmoothPasses = 8;
// The lattice curves are drawn half transparent, blended.
constexpr uint32_t kCurveAlpha = 0x80000000u;
// Point markers: 8 x 8 pixels.
constexpr float kMarkerHalf = 4.0f;
// A point pick must fall within 20 pixels of the marker (squared).
constexpr int64_t kPickPixelsSquared = 400;
// Starting value of the nearest-point search; a point has to come closer than this to be picked.
constexpr float kPickStart = 9.999998e13f;
// The shadow copy of a white height label.
constexpr uint32_t kLabelShadow = 0xFF202020u;

// NaN and infinities become 0, not the limit. The test comes first because clamp would let a NaN
// through.
float ClampHeight(float h) {
  if (!std::isfinite(h)) return 0.0f;
  return std::clamp(h, -GridSurface::kMaxHeight, GridSurface::kMaxHeight);
}

int ClampCount(int n) { return std::clamp(n, GridSurface::kMinPoints, GridSurface::kMaxPoints); }

float GroundHeight(const Point3& p) { return GetSurfaceHeight(p, kSurfaceTerrain); }

// Eases out of a and into b: the Hermite curve with both tangents 0.
Point3 Ease(const Point3& a, const Point3& b, float t) {
  // t = 0.25 gives s = 0.0625 * 2.5 = 0.15625, and t = 0.5 gives 0.5. One factor serves x, y and
  // z, so the samples lie on the straight line from a to b and crowd towards its ends.
  const float s = t * t * (3.0f - 2.0f * t);
  return a + (b - a) * s;
}

}  // namespace

GridSurface::GridSurface() = default;
GridSurface::~GridSurface() = default;

// ---- The lattice.

void GridSurface::Layout(int numU, int numV) {
  // Sets up a flat, unselected lattice of unit steps centred on the origin: 4 points across stand
  // at -1.5, -0.5, 0.5 and 1.5. Heights are wiped and the curves left empty until Rebuild; the
  // saved copy is not touched, which is what lets SetGridSize bring heights back.
  numU_ = ClampCount(numU);
  numV_ = ClampCount(numV);
  const int n = NumPoints();
  positions_.assign(n, Point3());
  for (int i = 0; i < numV_; ++i) {
    for (int j = 0; j < numU_; ++j) {
      positions_[i * numU_ + j] = Point3(static_cast<float>(j) - (numU_ - 1) * 0.5f, 0.0f,
                                         static_cast<float>(i) - (numV_ - 1) * 0.5f);
    }
  }
  heights_.assign(n, 0.0f);
  baseHeights_.assign(n, 0.0f);
  selected_.assign(n, 0);
  rowCurves_.assign(numV_, {});
  rowDraped_.assign(numV_, {});
  rowOffsets_.assign(numV_, {});
  columnCurves_.assign(numU_, {});
  columnDraped_.assign(numU_, {});
  columnOffsets_.assign(numU_, {});
}

// Unlike Resize, also wipes the saved copy, so heights of an earlier lattice cannot return in a
// later resize.
void GridSurface::Reset(int numU, int numV) {
  Layout(numU, numV);
  savedHeights_.fill(0.0f);
  savedSelected_.fill(0);
}

void GridSurface::Resize(int numU, int numV) { Layout(numU, numV); }

// The fixed row length gives a point the same slot whatever the lattice size. Slots outside the
// current lattice keep their values, so going from 6 columns to 4 and back to 6 brings columns 4
// and 5 back.
void GridSurface::StoreHeights() {
  for (int i = 0; i < numV_; ++i) {
    for (int j = 0; j < numU_; ++j) {
      savedHeights_[i * kMaxPoints + j] = heights_[i * numU_ + j];
      savedSelected_[i * kMaxPoints + j] = selected_[i * numU_ + j];
    }
  }
}

void GridSurface::RestoreHeights() {
  for (int i = 0; i < numV_; ++i) {
    for (int j = 0; j < numU_; ++j) {
      heights_[i * numU_ + j] = savedHeights_[i * kMaxPoints + j];
      selected_[i * numU_ + j] = savedSelected_[i * kMaxPoints + j];
    }
  }
}

void GridSurface::SetGridSize(int numU, int numV, const std::vector<uint8_t>* stateBlock) {
  // The block holds both counts in 4 bytes each, then 4 bytes of height and 1 byte of selection
  // per point. A 4 by 4 lattice takes 8 + 5 * 16 = 88 bytes. Counts are clamped before the size
  // test, so a block with counts out of range normally fails it and the plain resize below runs.
  if (stateBlock && stateBlock->size() >= 8) {
    int32_t u = 0;
    int32_t v = 0;
    std::memcpy(&u, stateBlock->data(), 4);
    std::memcpy(&v, stateBlock->data() + 4, 4);
    u = ClampCount(u);
    v = ClampCount(v);
    const size_t n = static_cast<size_t>(u) * static_cast<size_t>(v);
    // A block of another size is not an undo copy of this lattice.
    if (stateBlock->size() == 8 + 5 * n) {
      Resize(u, v);
      std::memcpy(heights_.data(), stateBlock->data() + 8, 4 * n);
      // The bytes are copied raw and may hold NaN or values out of range.
      for (float& h : heights_) h = ClampHeight(h);
      std::memcpy(selected_.data(), stateBlock->data() + 8 + 4 * n, n);
      StoreHeights();
      return;
    }
  }
  // The order matters: Resize zeroes the heights, so they must be stored before it and fetched
  // after it.
  StoreHeights();
  Resize(numU, numV);
  RestoreHeights();
}

// Writes the layout that SetGridSize reads back, as undo data for a change of either count.
void GridSurface::GetStateBlock(std::vector<uint8_t>& out) const {
  const int32_t n = NumPoints();
  out.resize(8 + 5 * static_cast<size_t>(n));
  std::memcpy(out.data(), &numU_, 4);
  std::memcpy(out.data() + 4, &numV_, 4);
  std::memcpy(out.data() + 8, heights_.data(), 4 * static_cast<size_t>(n));
  std::memcpy(out.data() + 8 + 4 * static_cast<size_t>(n), selected_.data(), n);
}

// Leaves out the first and last rows and columns: a 4 by 4 lattice has the interior points 5, 6, 9
// and 10. An index outside the lattice fails the first two tests, so callers can use this as their
// range check.
bool GridSurface::IsInterior(int index) const {
  const int n = NumPoints();
  return index >= numU_ && index < n - numU_ && index % numU_ != 0 &&
         index % numU_ != numU_ - 1;
}

bool GridSurface::SubObjectMode() {
  ObjectScene* scene = GetObjectScene();
  return scene && scene->IsSubObjectMode();
}

// Edits reach every interior point normally, but just the selected ones in sub-object mode.
bool GridSurface::InScope(int index) const {
  if (!IsInterior(index)) return false;
  return !SubObjectMode() || selected_[index] != 0;
}

// ---- Heights.

float GridSurface::GetCommonHeight(bool allPoints) const {
  const bool selectedOnly = !allPoints && SubObjectMode();
  bool any = false;
  float common = 0.0f;
  for (int k = 0; k < NumPoints(); ++k) {
    if (!IsInterior(k) || (selectedOnly && selected_[k] == 0)) continue;
    if (!any) {
      common = heights_[k];
      any = true;
    } else if (std::fabs(heights_[k] - common) >= kHeightTolerance) {
      return kMixed;
    }
  }
  return any ? common : kNone;
}

// A height out of range is refused here, not clamped as in SetPointHeight. True means that at
// least one point moved, so setting the height already there reports no change.
bool GridSurface::SetHeight(float height) {
  if (!std::isfinite(height) || height > kMaxHeight || height < -kMaxHeight) return false;
  bool changed = false;
  for (int k = 0; k < NumPoints(); ++k) {
    if (!InScope(k) || std::fabs(heights_[k] - height) < kHeightTolerance) continue;
    heights_[k] = height;
    changed = true;
  }
  return changed;
}

void GridSurface::GetHeightProp(QString& text, std::vector<uint8_t>* undo) const {
  const float common = GetCommonHeight(false);
  // An exact comparison works because GetCommonHeight returns the constant itself. Just the mixed
  // case fills the undo bytes, as one text cannot stand for several heights; otherwise the block
  // is left as it was.
  if (common == kMixed) {
    text.clear();
    if (undo) {
      undo->resize(4 * heights_.size());
      std::memcpy(undo->data(), heights_.data(), undo->size());
    }
    return;
  }
  text = common == kNone ? kPropNoSelectionText.toString() : PropFloatText(common);
}

bool GridSurface::SetHeightProp(const QString& text, const std::vector<uint8_t>* undo) {
  // Undo bytes win over the text and cover the whole lattice, whatever the selection. A shorter
  // block restores the leading points and leaves the rest. The result is true even if the heights
  // were the same.
  if (undo && !undo->empty()) {
    const size_t count = std::min(undo->size() / 4, heights_.size());
    std::memcpy(heights_.data(), undo->data(), 4 * count);
    for (float& h : heights_) h = ClampHeight(h);
    return true;
  }
  return SetHeight(ParsePropFloat(text));
}

void GridSurface::GetNumUProp(QString& text, std::vector<uint8_t>* undo) const {
  text = PropIntText(numU_);
  // Setting a count lays the lattice out anew, so undo needs heights and selection along with the
  // two counts.
  if (undo) GetStateBlock(*undo);
}

void GridSurface::GetNumVProp(QString& text, std::vector<uint8_t>* undo) const {
  text = PropIntText(numV_);
  if (undo) GetStateBlock(*undo);
}

float GridSurface::GetPointHeight(int index) const {
  return index >= 0 && index < NumPoints() ? heights_[index] : 0.0f;
}

void GridSurface::SetPointHeight(int index, float height) {
  if (index >= 0 && index < NumPoints()) heights_[index] = ClampHeight(height);
}

// ---- Sub-objects.

void GridSurface::SelectPoint(int index, bool on) {
  // Border points cannot be selected, since IsInterior turns them away.
  if (IsInterior(index)) selected_[index] = on ? 1 : 0;
}

bool GridSurface::IsPointSelected(int index) const {
  return index >= 0 && index < NumPoints() && selected_[index] != 0;
}

void GridSurface::ClearSelection() { std::fill(selected_.begin(), selected_.end(), 0); }

// Appends to the list without clearing it first.
void GridSurface::ListPoints(std::vector<int32_t>& out) const {
  for (int k = 0; k < NumPoints(); ++k) {
    if (IsInterior(k)) out.push_back(k);
  }
}

std::unique_ptr<SubObjectInfo> GridSurface::GetPointInfo(int index) const {
  return std::make_unique<GridSurfaceSubObjectInfo>(index, GetPointHeight(index));
}

// Takes any point of the lattice, border ones included. The height is clamped before it is
// compared, so a value past the limit reports no change on a point already there.
bool GridSurface::SetPointInfo(const SubObjectInfo& info) {
  const auto* point = dynamic_cast<const GridSurfaceSubObjectInfo*>(&info);
  if (!point || point->id < 0 || point->id >= NumPoints()) return false;
  const float h = ClampHeight(point->height);
  if (std::fabs(heights_[point->id] - h) < kHeightTolerance) return false;
  heights_[point->id] = h;
  return true;
}

void GridSurface::TransformPoint(const Matrix4& transform, const SubObjectInfo& in,
                                 SubObjectInfo& out) {
  const auto* start = dynamic_cast<const GridSurfaceSubObjectInfo*>(&in);
  auto* result = dynamic_cast<GridSurfaceSubObjectInfo*>(&out);
  if (!start || !result) return;
  result->id = start->id;
  // Just the vertical part of the move counts. It is added to the height in the start info, not to
  // the current one, so repeated calls do not pile up: start 10 with a move of 3 gives 13 each
  // time.
  result->height = ClampHeight(start->height + transform.GetTranslation().y);
  SetPointHeight(start->id, result->height);
}

void GridSurface::GetPointPosition(Point3& out, int index) const {
  if (index < 0 || index >= NumPoints()) {
    out = Point3();
    return;
  }
  Point3 p = positions_[index];
  p.y = 0.0f;
  // Plan position comes from the transform, but y is the point's own offset, not the displayed
  // ground height that Rebuild puts into positions_.
  out = TransformCoord(p, transform_);
  out.y = heights_[index];
}

bool GridSurface::GetPointScreenRect(int index, ScreenRect& out,
                                     const ProjectionContext* view) const {
  if (!IsInterior(index)) return false;
  const Point3 world = TransformCoord(positions_[index], transform_);
  return ProjectPointsRect(kIdentityMatrix, &world, 1, 0, out, view);
}

// Finds the one interior point nearest to the ray in world space, then tests it in pixels. If that
// point is 20 pixels away or more, there is no hit, and no other point is tried.
void GridSurface::PickPoints(PickContext& context, Object* owner) const {
  int best = -1;
  float bestSquared = kPickStart;
  Point3 bestOnRay;
  Point3 bestPoint;
  for (int k = 0; k < NumPoints(); ++k) {
    if (!IsInterior(k)) continue;
    const Point3 world = TransformCoord(positions_[k], transform_);
    Point3 onRay;
    ClosestPointOnSegment(onRay, world, context.origin, context.end);
    const Point3 d = onRay - world;
    const float squared = d.Dot(d);
    if (squared < bestSquared) {
      bestSquared = squared;
      best = k;
      bestOnRay = onRay;
      bestPoint = world;
    }
  }
  if (best < 0) return;
  ScreenPoint rayPixel;
  ScreenPoint pointPixel;
  if (!ProjectToMainView(bestOnRay, rayPixel) || !ProjectToMainView(bestPoint, pointPixel)) return;
  if (PixelDistanceSquared(rayPixel, pointPixel) >= kPickPixelsSquared) return;
  const float distance = Point3::Distance(context.origin, bestOnRay);
  // Written with a negation so that a NaN distance is turned away too.
  if (!(distance < context.bestDistance)) return;
  context.ReportHit(owner, bestOnRay, Point3(0.0f, 1.0f, 0.0f), distance, best, 0);
}

void GridSurface::FlipRows() {
  // Positions and heights move together, so each point keeps its place and height while its row
  // number is mirrored. With 5 rows, 0 and 4 swap, 1 and 3 swap, and 2 stays. The curves keep the
  // old order until the next Rebuild.
  for (int i = 0; i < numV_ / 2; ++i) {
    const int other = numV_ - 1 - i;
    for (int j = 0; j < numU_; ++j) {
      std::swap(positions_[i * numU_ + j], positions_[other * numU_ + j]);
      std::swap(heights_[i * numU_ + j], heights_[other * numU_ + j]);
    }
  }
}

// ---- Geometry.

int GridSurface::SamplesPerSegment(float extent, int points, float cellMin) {
  // Aims at samples about half a cell apart. An extent of 240 with cells of 10 and 4 points gives
  // 240 / 5 / 4 = 12 per segment.
  const float half = 0.5f * cellMin;
  // The negated test also catches a NaN cell size.
  if (!(half > 0.0f) || points <= 0 || !std::isfinite(extent)) return kMinSamples;
  const float samples = std::trunc(extent / half / static_cast<float>(points));
  // Clamping before the cast keeps a huge quotient out of the int range problem. The lower limit
  // of 2 matters because callers divide by the count minus 1.
  return static_cast<int>(std::clamp(samples, static_cast<float>(kMinSamples),
                                     static_cast<float>(kMaxSamples)));
}

void GridSurface::BuildCurve(const std::vector<int>& indices, int samples, bool isUpdating,
                             std::vector<Point3>& curve, std::vector<Point3>& draped,
                             std::vector<float>& offsets) {
  std::vector<Point3> control(indices.size());
  for (size_t n = 0; n < indices.size(); ++n) {
    const int k = indices[n];
    Point3 p = positions_[k];
    p.y = 0.0f;
    control[n] = TransformCoord(p, transform_);
    // The border is held at 0 whatever its stored height, so the surface joins the ground there.
    control[n].y = IsInterior(k) ? heights_[k] : 0.0f;
  }
  curve.clear();
  // Each segment keeps both of its ends, so inner points appear twice: 4 points at 12 samples give
  // 36. RasterizeToGrid counts on this fixed length per segment.
  if (control.size() >= 2) curve.reserve((control.size() - 1) * samples);
  for (size_t n = 0; n + 1 < control.size(); ++n) {
    for (int s = 0; s < samples; ++s) {
      const float t = static_cast<float>(s) / static_cast<float>(samples - 1);
      curve.push_back(Ease(control[n], control[n + 1], t));
    }
  }
  // Outside an edit the ground is sampled and its distance from the curve stored. During an edit
  // that distance is reused, so the display follows the new heights without asking the terrain:
  // ground 12 at height 5 stores 7, and height 8 then shows 15. If the sample count has changed,
  // the old distances no longer match and the ground is sampled again.
  if (!isUpdating || offsets.size() != curve.size()) {
    draped = curve;
    offsets.resize(curve.size());
    for (size_t s = 0; s < curve.size(); ++s) {
      draped[s].y = GroundHeight(curve[s]);
      offsets[s] = draped[s].y - curve[s].y;
    }
  } else {
    draped = curve;
    for (size_t s = 0; s < curve.size(); ++s) draped[s].y += offsets[s];
  }
}

void GridSurface::Rebuild(const Matrix4& worldMatrix, float width, float length,
                          bool isUpdating) {
  if (NumPoints() == 0) return;
  const float cellMin = std::min(TerrainCellSizeX(), TerrainCellSizeZ());
  // Stretches the unit lattice to the full size before the owner's matrix places it: 4 points over
  // a width of 30 get a step of 10 and run from -15 to 15. The height scale stays 1. This has to
  // be set first, as the loops and BuildCurve below use transform_.
  transform_ = Matrix4::Scaling(width / static_cast<float>(numU_ - 1), 1.0f,
                                length / static_cast<float>(numV_ - 1)) *
               worldMatrix;
  const int samplesU = SamplesPerSegment(width, numU_, cellMin);
  const int samplesV = SamplesPerSegment(length, numV_, cellMin);

  // The displayed heights: the ground under each point, or while the owner
  // is edited, its height over the ground as it was.
  for (int k = 0; k < NumPoints(); ++k) {
    if (isUpdating) {
      positions_[k].y = heights_[k] + baseHeights_[k];
    } else {
      Point3 p = positions_[k];
      p.y = 0.0f;
      positions_[k].y = GroundHeight(TransformCoord(p, transform_));
      // Stored outside an edit for use during one, as BuildCurve does with its offsets.
      baseHeights_[k] = positions_[k].y - heights_[k];
    }
  }

  std::vector<int> indices(numU_);
  for (int i = 0; i < numV_; ++i) {
    for (int j = 0; j < numU_; ++j) indices[j] = i * numU_ + j;
    BuildCurve(indices, samplesU, isUpdating, rowCurves_[i], rowDraped_[i], rowOffsets_[i]);
  }
  // The same buffer now lists a column, whose length is the number of rows.
  indices.resize(numV_);
  for (int j = 0; j < numU_; ++j) {
    for (int i = 0; i < numV_; ++i) indices[i] = i * numU_ + j;
    BuildCurve(indices, samplesV, isUpdating, columnCurves_[j], columnDraped_[j],
               columnOffsets_[j]);
  }
}

void GridSurface::RasterizeToGrid(int16_t* cells, int width, int height, const Point3& origin,
                                  bool smooth) const {
  if (!cells || width < 1 || height < 1 || rowCurves_.empty() || columnCurves_.empty()) return;
  const int w = static_cast<int>(rowCurves_[0].size());
  const int h = static_cast<int>(columnCurves_[0].size());
  // Curves are empty between Layout and the first Rebuild, so a call in that state leaves the
  // cells alone.
  if (w < 2 || h < 2) return;
  // Undoes BuildCurve's layout of samples times segments: 36 samples over 4 points give 12 per
  // segment.
  const int samplesU = w / (numU_ - 1);
  const int samplesV = h / (numV_ - 1);
  const float cellX = TerrainCellSizeX();
  const float cellZ = TerrainCellSizeZ();

  std::vector<Point3> raster(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int r = 0; r + 1 < numV_; ++r) {
    for (int c = 0; c + 1 < numU_; ++c) {
      // The patch is bounded by a and b, segments of rows r and r + 1, and by cc and d, segments
      // of columns c and c + 1.
      const Point3* a = rowCurves_[r].data() + c * samplesU;
      const Point3* b = rowCurves_[r + 1].data() + c * samplesU;
      const Point3* cc = columnCurves_[c].data() + r * samplesV;
      const Point3* d = columnCurves_[c + 1].data() + r * samplesV;
      // Each corner is reached by a row curve and a column curve; the mean of the two is used.
      const Point3 k00 = (a[0] + cc[0]) * 0.5f;
      const Point3 k10 = (a[samplesU - 1] + d[0]) * 0.5f;
      const Point3 k01 = (b[0] + cc[samplesV - 1]) * 0.5f;
      const Point3 k11 = (b[samplesU - 1] + d[samplesV - 1]) * 0.5f;
      for (int bi = 0; bi < samplesV; ++bi) {
        const float v = static_cast<float>(bi) / static_cast<float>(samplesV - 1);
        for (int ai = 0; ai < samplesU; ++ai) {
          const float u = static_cast<float>(ai) / static_cast<float>(samplesU - 1);
          // A Coons patch: the blend between the two rows plus the blend between the two columns,
          // less the corners, which both blends contain. At u = v = 0 the blends give a[0] +
          // cc[0], twice k00, and taking k00 off leaves the corner itself. On an edge the result
          // is that edge's curve, so neighbouring patches meet.
          Point3 p = a[ai] * (1.0f - v) + b[ai] * v + cc[bi] * (1.0f - u) + d[bi] * u -
                     (k00 * ((1.0f - u) * (1.0f - v)) + k10 * (u * (1.0f - v)) +
                      k01 * ((1.0f - u) * v) + k11 * (u * v));
          // Grid space; half a cell back so the rasteriser's cell centre
          // falls on the cell's own vertex.
          p.x = p.x / cellX - (origin.x - 0.5f);
          // With z = 50, cellZ 10 and origin.z 3 this gives 5 - 2.5 = 2.5, the middle of cell 2,
          // which stands for vertex 5 - 3 = 2.
          p.z = p.z / cellZ - (origin.z - 0.5f);
          raster[static_cast<size_t>(r * samplesV + bi) * w + (c * samplesU + ai)] = p;
        }
      }
    }
  }
  // Two triangles, so six indices, for each square between samples. The doubled samples where
  // patches meet give triangles without area.
  std::vector<uint32_t> indices(6 * static_cast<size_t>(w - 1) * static_cast<size_t>(h - 1));
  BuildGridIndices32(indices.data(), w, h);
  const HeightGridSize size{width, height};
  RasterizeTrianglesToGrid(cells, size, raster, indices);
  // One pass still runs when smoothing is off.
  SmoothHeightDeltas(cells, size, smooth ? kSmoothPasses : 1);
}

void GridSurface::Draw(RenderContext& context, bool subObjectMode, bool showLabels,
                       uint32_t colour) const {
  DrawTarget* target = GetDrawTarget(context);
  if (!target) return;
  // The caller's alpha is replaced, its colour kept.
  const uint32_t lineColour = (colour & 0x00FFFFFFu) | kCurveAlpha;
  for (const auto* curves : {&rowDraped_, &columnDraped_}) {
    for (const std::vector<Point3>& curve : *curves) {
      target->DrawLines(curve.data(), static_cast<int>(curve.size()), lineColour,
                        kRenderKindBlendedLines);
    }
  }
  if (subObjectMode) {
    for (int k = 0; k < NumPoints(); ++k) {
      if (!IsInterior(k)) continue;
      const Point3 world = TransformCoord(positions_[k], transform_);
      target->DrawBillboard(world, selected_[k] ? UiMarker::kSelCtrlPoint : UiMarker::kCtrlPoint,
                            kMarkerHalf, kMarkerHalf, kRenderKindScreenQuad, 0xFFFFFFFFu, 0.0f,
                            true);
    }
  }
  const DrawSettings& settings = GetDrawSettings();
  // Labels do not depend on sub-object mode, just on showLabels and the draw settings.
  if (!showLabels || !settings.AutoDim()) return;
  const uint32_t labelColour = settings.AutoDimColor();
  const int face = settings.DimensionFontFace();
  const float size = settings.DimensionFontSize();
  const int style = settings.DimensionFontStyle();
  for (int k = 0; k < NumPoints(); ++k) {
    if (!IsInterior(k) || !selected_[k]) continue;
    Point2 screen;
    // A result other than 0 leaves no usable screen position, so the label is skipped.
    if (target->ProjectPointToScreen(TransformCoord(positions_[k], transform_), screen) != 0) {
      continue;
    }
    // Shows the offset from the ground, not the displayed elevation.
    const QString text = FormatValue(ValueKind::Length, heights_[k], 0);
    float x = screen.x - target->TextWidth(text, face, size, style) / 2.0f;
    float y = screen.y - 1.5f * size;
    // The shadow goes first at the computed place, then the white text one pixel up and to the
    // left, so the shadow shows at its lower right.
    if (labelColour == 0xFFFFFFFFu) {
      target->DrawText3D(x, y, text, face, size, style, 1, kLabelShadow, 0.0f);
      x -= 1.0f;
      y -= 1.0f;
    }
    target->DrawText3D(x, y, text, face, size, style, 1, labelColour, 0.0f);
  }
}

// ---- Keys.

void GridSurface::Save(PersistStream& stream) const {
  stream.WriteInt("NumU", numU_);
  stream.WriteInt("NumV", numV_);
  stream.WriteInt("NumPoints", NumPoints());
  for (int k = 0; k < NumPoints(); ++k) {
    stream.WriteString(QStringLiteral("P%1").arg(k), QString::asprintf("%.6f", heights_[k]));
  }
}

void GridSurface::Load(PersistStream& stream) {
  int32_t u = kMinPoints;
  int32_t v = kMinPoints;
  int32_t stored = 0;
  stream.ReadInt("NumU", u, kMinPoints);
  stream.ReadInt("NumV", v, kMinPoints);
  stream.ReadInt("NumPoints", stored, 0);
  // Clamps the counts and zeroes the lattice, so it must come before the heights are read and
  // before NumPoints limits their count.
  Reset(u, v);
  // Values past the lattice are dropped; a damaged count reads no further.
  const int count = std::clamp(stored, 0, NumPoints());
  for (int k = 0; k < count; ++k) {
    QString text;
    stream.ReadString(QStringLiteral("P%1").arg(k), text, QStringLiteral("0"));
    heights_[k] = ClampHeight(ParsePropFloat(text));
  }
  // Reset emptied the saved copy; this brings it in line with the loaded heights.
  StoreHeights();
}
