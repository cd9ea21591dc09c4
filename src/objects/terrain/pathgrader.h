#pragma once
// PathGrader: levels the ground along a path so that a walk or drive can be
// laid on an even grade. The user draws a centre line; the grader keeps the
// closed band around it (Outline, shape id 0) and the open centre line
// (CentrePath, shape id 1), whose point parameter 0 is each centre point's
// absolute height. The ground inside the outline is pulled onto a smooth
// surface through those heights and blended into the ground around it over
// a few terrain cells.
//
// The grade is kept as two grids over the grid rectangle of Bounds: the
// target height of each cell (Heights, kHeightGridEmpty where there is
// none) and how strongly the cell takes it (Weights, 0 .. 32767). They are
// built on first use and kept while the grader only moves.
//
// A grader has no geometry of its own: it is seen through the terrain it
// changes and, in the plan, through its outline (or, while its heights are
// edited, its centre line).

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/creator.h"
#include "geometry/box.h"
#include "geometry/point.h"
#include "geometry/shape.h"
#include "geometry/shapepair.h"
#include "objects/builders/shapepairedit.h"
#include "objects/terrain/pathgraderbase.h"

class PropRecordList;
template <class T>
class PropTable;

class PathGrader : public ShapePairEditing<PathGraderBase> {
 public:
  static constexpr int kClassId = kClassPathGrader;
  // 400 added the centre path; files below it get a default one.
  static constexpr int32_t kVersion = 400;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropOptionsGroup = 3;
  static constexpr int kPropLineStyle = 4;
  static constexpr int kPropWidth = 5;  // the add tool's band width (class list only)
  static constexpr int kPropEditPoints = 6;
  static constexpr int kPropShapeOptions = 7;
  static constexpr int kPropCurveType = 8;         // the outline's point kind
  static constexpr int kPropEditHeights = 9;
  static constexpr int kPropCentreCurveType = 10;  // the centre line's point kind
  static constexpr int kPropHeight = 11;           // the centre points' heights

  // Edit modes, set by the panel.
  static constexpr int kEditNone = 0;
  static constexpr int kEditPoints = 1;
  static constexpr int kEditHeights = 2;

  // Centre heights (inches).
  static constexpr float kHeightMin = -1800.0f;
  static constexpr float kHeightMax = 1800.0f;
  // The full weight of a cell.
  static constexpr int16_t kFullWeight = 0x7FFF;

  PathGrader(int id, uint32_t serial);
  ~PathGrader() override;

  // ---- Control and Object.

  int GetClassId() const override { return kClassId; }
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // Over a photograph: queues the outline (the closed area, not the centre
  // path) in the grader's line style; nothing in the full edition.
  void Draw(RenderContext* context) override;
  // While heights are edited, the centre line with its points; otherwise
  // the outline.
  void DrawPlanOutline(RenderContext& context) override;
  void InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override {
    return PanelRequest::ForSelection(kClassId, selection);
  }
  int IsTerrainModifier() const override { return 1; }
  // A pure move keeps the grade's buffers; any other change rebuilds them.
  void SetMatrix(const Matrix4& matrix) override;
  void BakeTransform(const Matrix4& matrix) override;
  // The centre line while heights are edited, else the outline.
  Shape* GetShape() const override;
  // Only while heights are edited do the point move tools move points up
  // and down (which changes the centre heights).
  bool HasSubObjectHeights() const override { return editMode_ == kEditHeights; }
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;

  // ---- TerrainModifier.

  // Every cell with a target: h := (1 - w) h + w t, w = weight / 32767.
  void ApplyHeights(TerrainHeights& heights, const std::vector<Object*>& modifiers) override;

  // ---- The grader's own.

  // The add tool's entry: the closed band outline, the open centre line,
  // every centre height from the defaults' "Height" (record 11).
  void InitFromPoints(const std::vector<Point3>& outlinePoints,
                      const std::vector<int32_t>& outlineKinds,
                      const std::vector<Point3>& centrePoints,
                      const std::vector<int32_t>& centreKinds, const PropRecordList* defaults);
  void Rebuild(int kind) override;
  // The outline's box widened by kBoundsMargin on x and z, extended by the
  // centre line's box.
  void UpdateBounds();
  // A straight centre line across the middle of the outline's box, both
  // points at the given height.
  void BuildDefaultCentrePath(float height);
  // The target heights over the grid rectangle; null when the grader covers
  // no cells or its lines give no samples. They are built when missing, and
  // again when the rectangle changed size or no longer moved with the
  // grader (held at the terrain's edge, or shifted by another amount than
  // the grader), so that a kept grade always lies where the grader is.
  const int16_t* GetBuffers(const TerrainGridLayout& layout);
  void BuildBuffers(const TerrainGridLayout& layout);
  void FreeBuffers();

  Shape& CentrePath() const { return *centre_; }
  int GetEditMode() const { return editMode_; }
  void SetEditMode(int mode) { editMode_ = mode; }
  const std::vector<int16_t>& Heights() const { return heights_; }
  const std::vector<int16_t>& Weights() const { return weights_; }

  // The class's default-property list, built on first use.
  static PropRecordList& ClassPropList();
  // The grader's own properties.
  static const PropTable<PathGrader>& Props();

 private:
  // The outline and the line along it, edited as one set of sub-objects.
  ShapePair Shapes() const override;
  void InitCentreOptions();
  PointProp PointPropOf(int propertyId) const override;

  std::unique_ptr<Shape> centre_;
  std::vector<int16_t> heights_;
  std::vector<int16_t> weights_;
  int editMode_ = kEditNone;
};

using CreatorPathGrader = ListedClassCreator<PathGrader>;

ControlCreator* GetCreatorPathGrader();
