#pragma once
// Sprinkler lines: an irrigation pipe run drawn on the plan between the
// sprinkler heads, an open outline of lines, splines or Bezier curves shown
// with a line style, whose length goes into the materials list. A line has
// no model and no 3-D body and holds no reference to the heads; it is not
// drawn in the walkthrough.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/creator.h"
#include "core/object.h"
#include "core/viewmaterial.h"
#include "geometry/box.h"
#include "geometry/point.h"

class Shape;
template <class T>
class PropTable;

class SprinklerLine : public Object {
 public:
  static constexpr int kClassId = kClassSprinklerLine;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropOptionsGroup = 3;
  static constexpr int kPropLength = 4;
  static constexpr int kPropLineStyle = 5;
  static constexpr int kPropEditPoints = 6;
  static constexpr int kPropShapeOptions = 7;
  static constexpr int kPropCurveType = 8;

  // "Version" of the line's keys; older files stored only "Color".
  static constexpr int32_t kVersion = 100;
  // The pipe colour of the tool and of older files (opaque blue).
  static constexpr uint32_t kPipeColour = 4278803638u;
  static constexpr float kPipeWidth = 2.0f;
  // The depth key of the deferred pipe drawing.
  static constexpr float kDepthKey = 1.0f;
  // Flags cleared from the object defaults: no shadows either way, no type
  // capability.
  static constexpr uint32_t kFlagsCleared = 0x2 | 0x4 | 0x40000;

  // An empty open outline, the black style of width 0.1.
  SprinklerLine(int id, uint32_t serial);
  ~SprinklerLine() override;

  int GetClassId() const override { return kClassId; }

  // ---- Object operations.

  // Outside the walkthrough, when in view, the pipe after the scene.
  void Draw(RenderContext* context) override;
  // Rebuilds when the scene's index re-filed the line.
  void Update() override;
  int EndUpdate() override;
  // The drawn outline's first curve, open; the line style of record 5 of
  // the defaults when given.
  void InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) override;
  void SetMatrix(const Matrix4& matrix) override;
  Matrix4 GetMatrix() const override;
  Shape* GetShape() const override { return shape_.get(); }
  BoundingBox GetBounds() const override { return bounds_; }
  bool GetScreenRect(ScreenRect& out, int flag) override;
  // The outline within 8 pixels of the pick ray.
  void HitTest(PickContext& context) override;
  // Not while linked to a group or symbol; not while being updated unless
  // in point editing.
  bool ShowsSelectionOutline() const override;
  // One "Sprinkler Line" under "Water Features", its length.
  void AddToMaterialsList() override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override;
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;
  // The object's keys, "Version" 100, "LineStyle", then the outline.
  void Save(PersistStream& stream) override;
  void Load(PersistStream& stream) override;

  // ---- The line's own.

  // A new line through the points (one open curve, the given curve kinds),
  // styled from the class's defaults.
  void InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds);
  // The flattened outline, its length and bounds, then re-filing.
  void Rebuild();
  // The pipe: the flattened outline with the line style (the deferred
  // entry).
  void DrawPipe(RenderContext& context);

  float GetLength() const { return length_; }
  const ViewMaterial::LineStyle& GetLineStyle() const { return lineStyle_; }

  static PropRecordList& ClassPropList();
  // The line's style.
  static const PropTable<SprinklerLine>& Props();

 private:
  std::unique_ptr<Shape> shape_;
  BoundingBox bounds_;
  float length_ = 0.0f;
  ViewMaterial::LineStyle lineStyle_;
};

using CreatorSprinklerLine = ListedClassCreator<SprinklerLine>;

ControlCreator* GetCreatorSprinklerLine();
