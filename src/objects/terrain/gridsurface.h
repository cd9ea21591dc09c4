#pragma once
// GridSurface: the control-point lattice of a height grid. NumU x NumV
// points spread evenly over the grid's rectangle; every interior point
// carries a height above the bare ground (inches, -1800 to 1800) and the
// outer ring stays at 0, so the surface fades out to the rectangle's edge.
// Curves run through every row and every column of the lattice; they are
// blended patch by patch into a surface that is burnt into a grid of
// terrain height deltas (1/16 inch).
//
// The surface is a plain member of its owner: the owner forwards its
// sub-object operations (ids are point indices, row by row: i * NumU + j),
// its point-count and height properties, its keys and its rasterisation.
//
// Grid space: column j lies at x = j - (NumU - 1) / 2 and row i at
// z = i - (NumV - 1) / 2; Transform scales that to the rectangle and places
// it in the world.

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "geometry/shape.h"

class Object;
class PersistStream;
class RenderContext;
struct PickContext;
struct ProjectionContext;
struct ScreenRect;

// A point of the lattice as a sub-object: its index (the id) and height.
struct GridSurfaceSubObjectInfo : SubObjectInfo {
  float height = 0.0f;
  GridSurfaceSubObjectInfo() = default;
  GridSurfaceSubObjectInfo(int32_t index, float h) : SubObjectInfo(index), height(h) {}
};

class GridSurface {
 public:
  static constexpr int kMinPoints = 5;
  static constexpr int kMaxPoints = 17;
  static constexpr float kMaxHeight = 1800.0f;
  // GetCommonHeight's answers when the heights differ or no point counts.
  static constexpr float kMixed = 9999999.0f;
  static constexpr float kNone = -9999999.0f;
  // Heights closer than this count as equal.
  static constexpr float kHeightTolerance = 0.00001f;

  GridSurface();
  virtual ~GridSurface();

  // ---- The lattice.

  // New counts (each kept to 5..17), every height 0, nothing selected,
  // the curves and base heights emptied, the saved rasters zeroed.
  void Reset(int numU, int numV);
  // As Reset, but the saved rasters stay.
  void Resize(int numU, int numV);
  // Heights and selection into / out of the 17-column rasters.
  void StoreHeights();
  void RestoreHeights();
  // A count change that keeps the heights of the points whose row and
  // column remain; points dropped by an earlier shrink come back with their
  // values when the lattice grows again. With a state block (an undo copy)
  // the lattice becomes the block's.
  void SetGridSize(int numU, int numV, const std::vector<uint8_t>* stateBlock);
  // The undo copy: NumU, NumV (32-bit ints), the heights (32-bit floats),
  // the selection bytes.
  void GetStateBlock(std::vector<uint8_t>& out) const;

  int NumU() const { return numU_; }
  int NumV() const { return numV_; }
  int NumPoints() const { return numU_ * numV_; }
  bool IsInterior(int index) const;

  // ---- Heights.

  // The common height of the interior points (only the selected ones when
  // allPoints is false and the scene edits sub-objects): kNone when no
  // point counts, kMixed when they differ.
  float GetCommonHeight(bool allPoints) const;
  // Sets the height of every interior point in scope. A height beyond
  // +-1800 is refused (false, nothing changes); true when any changed.
  bool SetHeight(float height);
  // "Height": the common height as text; when mixed, the empty text and
  // the whole height array as the undo block.
  void GetHeightProp(QString& text, std::vector<uint8_t>* undo) const;
  // With an undo block the heights are put back from it; else the text is
  // parsed and SetHeight runs. True when the heights changed.
  bool SetHeightProp(const QString& text, const std::vector<uint8_t>* undo);
  void GetNumUProp(QString& text, std::vector<uint8_t>* undo) const;
  void GetNumVProp(QString& text, std::vector<uint8_t>* undo) const;

  float GetPointHeight(int index) const;
  const std::vector<float>& Heights() const { return heights_; }
  void SetPointHeight(int index, float height);

  // ---- Sub-objects.

  void SelectPoint(int index, bool on);
  bool IsPointSelected(int index) const;
  void ClearSelection();
  void ListPoints(std::vector<int32_t>& out) const;
  std::unique_ptr<SubObjectInfo> GetPointInfo(int index) const;
  // Writes the record's height (kept to +-1800); true when it changed.
  bool SetPointInfo(const SubObjectInfo& info);
  // A sub-object move: only the height changes, by the matrix's vertical
  // offset (kept to +-1800).
  void TransformPoint(const Matrix4& transform, const SubObjectInfo& in, SubObjectInfo& out);
  // The point in the world with its height as y.
  void GetPointPosition(Point3& out, int index) const;
  bool GetPointScreenRect(int index, ScreenRect& out, const ProjectionContext* view) const;
  void PickPoints(PickContext& context, Object* owner) const;
  // Swaps row i with row NumV - 1 - i (the owner was mirrored).
  void FlipRows();

  // ---- Geometry, terrain and drawing.

  // Recomputes Transform and every curve. While updating the ground is not
  // asked: the displayed heights come from the stored base heights and the
  // draped curves from the last draping.
  void Rebuild(const Matrix4& worldMatrix, float width, float length, bool isUpdating);
  // Burns the surface into a zeroed grid of 16-bit deltas of `width` x
  // `height` cells whose cell (0, 0) is the terrain vertex `origin`
  // (column in x, row in z); smoothed 8 times when `smooth`, else once.
  void RasterizeToGrid(int16_t* cells, int width, int height, const Point3& origin,
                       bool smooth) const;
  void Draw(RenderContext& context, bool subObjectMode, bool showLabels, uint32_t colour) const;

  void Save(PersistStream& stream) const;
  void Load(PersistStream& stream);

  const Matrix4& Transform() const { return transform_; }
  const std::vector<std::vector<Point3>>& RowCurves() const { return rowCurves_; }
  const std::vector<std::vector<Point3>>& ColumnCurves() const { return columnCurves_; }
  const std::vector<std::vector<Point3>>& RowDrapedCurves() const { return rowDraped_; }
  const std::vector<std::vector<Point3>>& ColumnDrapedCurves() const { return columnDraped_; }

  // Samples per curve segment for a side of `extent` inches over `points`
  // points with terrain cells of `cellMin`: trunc(extent / (cellMin / 2) /
  // points), kept to 2..32.
  static int SamplesPerSegment(float extent, int points, float cellMin);

 private:
  static constexpr int kRaster = kMaxPoints * kMaxPoints;

  void Layout(int numU, int numV);
  bool InScope(int index) const;
  static bool SubObjectMode();
  void BuildCurve(const std::vector<int>& indices, int samples, bool isUpdating,
                  std::vector<Point3>& curve, std::vector<Point3>& draped,
                  std::vector<float>& offsets);

  Matrix4 transform_;
  int numU_ = 0;
  int numV_ = 0;
  std::vector<uint8_t> selected_;
  std::vector<Point3> positions_;
  std::vector<float> heights_;
  std::vector<float> baseHeights_;
  std::array<float, kRaster> savedHeights_{};
  std::array<uint8_t, kRaster> savedSelected_{};
  std::vector<std::vector<Point3>> rowCurves_;
  std::vector<std::vector<Point3>> columnCurves_;
  std::vector<std::vector<Point3>> rowDraped_;
  std::vector<std::vector<Point3>> columnDraped_;
  std::vector<std::vector<float>> rowOffsets_;
  std::vector<std::vector<float>> columnOffsets_;
};
