#pragma once
// LotBoundary: the edge of the property as a drawn line, open or closed, in
// a line style of its own. A closed boundary reports the area it encloses
// (in square measure and in acres) and puts the area and the perimeter on
// the materials list. It shapes nothing: it is drawn as a line in the views
// (not during a walkthrough) and picked on its line, never inside.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/creator.h"
#include "core/object.h"
#include "core/viewmaterial.h"
#include "geometry/box.h"
#include "geometry/point.h"
#include "geometry/shape.h"

class PropRecordList;
template <class T>
class PropTable;

// Square inches to acres: divided by 144 (square feet), then by 43,560.
float SquareInchesToAcres(float squareInches);

class LotBoundary : public Object {
 public:
  static constexpr int kClassId = kClassLotBoundary;
  static constexpr uint32_t kFlagsCleared = 0x40006;
  static constexpr int32_t kVersion = 100;
  static constexpr uint32_t kLineColour = 0xFF804000u;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropOptionsGroup = 3;
  static constexpr int kPropClosed = 4;
  static constexpr int kPropLineStyle = 5;
  static constexpr int kPropEditPoints = 6;
  static constexpr int kPropShapeOptions = 7;
  static constexpr int kPropCurveType = 8;
  static constexpr int kPropArea = 9;
  static constexpr int kPropAcres = 10;
  static constexpr int kPropPerimeter = 11;

  LotBoundary(int id, uint32_t serial);
  ~LotBoundary() override;

  // ---- Control and Object.

  int GetClassId() const override { return kClassId; }
  // The line in its style; nothing during a walkthrough or out of view.
  void Draw(RenderContext* context) override;
  void Update() override;
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // Picked on its line in a ray pick; the enclosed area is never picked.
  void HitTest(PickContext& context) override;
  bool GetScreenRect(ScreenRect& out, int flag) override;
  void InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) override;
  BoundingBox GetBounds() const override { return bounds_; }
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override {
    return PanelRequest::ForSelection(kClassId, selection);
  }
  int EndUpdate() override;
  bool ShowsSelectionOutline() const override;
  Matrix4 GetMatrix() const override { return outline_->xform; }
  void SetMatrix(const Matrix4& matrix) override;
  Shape* GetShape() const override { return outline_.get(); }
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;
  // The area (closed boundaries only) and the perimeter, under "Terrain".
  void AddToMaterialsList() override;

  // ---- The boundary's own.

  // The add tool's set-up: the style of the class's default list, one curve
  // through the points; a closed curve is turned to face up, so that its
  // area counts positive.
  void InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                      bool closed);
  // Evaluates the outline, the area and the bounds.
  void Rebuild();

  bool IsClosed() const;
  // Square inches; 0 for an open boundary.
  float GetArea() const { return area_; }
  float GetPerimeter() const { return outline_->outline.planLength; }
  const ViewMaterial::LineStyle& GetLineStyle() const { return lineStyle_; }

  // The class's default-property list, built on first use.
  static PropRecordList& ClassPropList();
  // The boundary's own properties.
  static const PropTable<LotBoundary>& Props();

 private:
  std::unique_ptr<Shape> outline_;
  BoundingBox bounds_;
  float area_ = 0.0f;
  ViewMaterial::LineStyle lineStyle_;
};

using CreatorLotBoundary = ListedClassCreator<LotBoundary>;

ControlCreator* GetCreatorLotBoundary();
