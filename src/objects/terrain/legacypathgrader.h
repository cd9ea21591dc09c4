#pragma once
// LegacyPathGrader: the path grader of older designs, kept working. Its
// closed outline's own points carry the heights (point parameter 0, -600
// to 600); the area inside is triangulated through those heights and the
// ground is pulled onto that surface: exactly inside a core three cells in
// from the outline's raster, faded out smoothly around it to nothing at the
// edge of its grid rectangle (the outline's box widened by 120, plus a
// cell). No tool makes these graders; they are read from designs, edited
// and saved.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/creator.h"
#include "geometry/box.h"
#include "geometry/point.h"
#include "geometry/shape.h"
#include "objects/terrain/pathgraderbase.h"

class PropRecordList;
template <class T>
class PropTable;

class LegacyPathGrader : public PathGraderBase {
 public:
  static constexpr int kClassId = kClassLegacyPathGrader;
  // 300 added the line style; before it the points kept their heights in y.
  static constexpr int32_t kVersion = 300;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropOptionsGroup = 3;
  static constexpr int kPropLineStyle = 4;
  static constexpr int kPropEditPoints = 5;
  static constexpr int kPropShapeOptions = 6;
  static constexpr int kPropCurveType = 7;
  static constexpr int kPropWidth = 8;  // class list only
  static constexpr int kPropHeight = 9;

  static constexpr float kHeightMin = -600.0f;
  static constexpr float kHeightMax = 600.0f;
  // An outline taken from another object starts at this height.
  static constexpr float kConvertedHeight = 72.0f;

  LegacyPathGrader(int id, uint32_t serial);
  ~LegacyPathGrader() override;

  // ---- Control and Object.

  int GetClassId() const override { return kClassId; }
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  void InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override {
    return PanelRequest::ForSelection(kClassId, selection);
  }
  int IsTerrainModifier() const override { return 2; }
  // Over a photograph: queues the outline in the grader's line style;
  // nothing in the full edition.
  void Draw(RenderContext* context) override;
  void SetMatrix(const Matrix4& matrix) override;
  Shape* GetShape() const override { return outline_.get(); }
  // The point move tools may move the outline's points up and down.
  bool HasSubObjectHeights() const override { return true; }
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;

  // ---- TerrainModifier.

  // Adds the faded differences between the surface and the ground.
  void ApplyHeights(TerrainHeights& heights, const std::vector<Object*>& modifiers) override;

  // ---- The grader's own.

  void Rebuild(int kind) override;
  // The target heights over the grid rectangle of the bounds: built when
  // missing, and again when the rectangle changed size or no longer moved
  // with the grader. Null when the grader covers no cells or its outline
  // encloses nothing.
  const int16_t* GetHeights(const TerrainGridLayout& layout);
  void BuildHeights(const TerrainGridLayout& layout);
  void FreeHeights();

  const std::vector<int16_t>& Heights() const { return heights_; }
  // The triangles of the area inside the outline, through the point
  // heights (three indices each into FillPoints).
  const std::vector<Point3>& FillPoints() const { return fillPoints_; }
  const std::vector<uint32_t>& FillIndices() const { return fillIndices_; }

  static PropRecordList& ClassPropList();
  // The grader's own properties.
  static const PropTable<LegacyPathGrader>& Props();

 private:
  void InitOutlineOptions();
  void BuildFill();
  PointProp PointPropOf(int propertyId) const override;

  std::vector<Point3> fillPoints_;
  std::vector<uint32_t> fillIndices_;
  std::vector<int16_t> heights_;
};

using CreatorLegacyPathGrader = ListedClassCreator<LegacyPathGrader>;

ControlCreator* GetCreatorLegacyPathGrader();
