#pragma once
// CadShape: the plan shape, a flat outline of straight, spline and Bezier
// segments stroked with a line style and, when closed, filled with a
// textured material at a chosen transparency.
//
// Every plan shape is a CadShape. The eight kinds CadLine, CadCurve, CadArc,
// CadPie, CadCircle, CadEllipse, CadRect and CadRoundRect exist as classes
// only so that each add tool has a class name, a title and a default-property
// list of its own; their creators make a bare annotation with the kind's
// class identity (what a design file holding such an object loads into:
// it keeps the annotation's keys and draws nothing).
//
// The object flag 0x40000 is set exactly while the outline is closed; each
// change of it asks the scene for its deferred rebuild.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/creator.h"
#include "core/objectmaterial.h"
#include "objects/plan/cadobject.h"
#include "objects/plan/planrender.h"

class BlobList;
class Curve;
class PersistStream;
class PlanFill;
class PropRecordList;
class Shape;
template <class T>
class PropTable;

class CadShape : public CadObject {
 public:
  static constexpr int kClassId = kClassCadShape;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropOptionsGroup = 3;
  static constexpr int kPropMaterial = 4;  // the material's seven records, 4 to 10
  static constexpr int kPropTransparency = 11;
  static constexpr int kPropLineStyle = 12;
  static constexpr int kPropShapeGroup = 13;
  static constexpr int kPropClosed = 14;
  static constexpr int kPropEditPoints = 15;
  static constexpr int kPropShapeOptions = 16;
  static constexpr int kPropCurveType = 17;
  static constexpr int kPropInfoGroup = 18;
  static constexpr int kPropArea = 19;
  static constexpr int kPropPerimeter = 20;
  // The creation options of the kinds' default lists.
  static constexpr int kPropCreationGroup = 22;
  static constexpr int kPropCreationFirst = 23;
  static constexpr int kPropCreationSecond = 24;
  static constexpr int kPropCreationThird = 25;

  // The flag that marks a closed outline.
  static constexpr uint32_t kClosedFlag = kObjectTypeCapability;
  // The fill is left out of the object-id buffer from this transparency on.
  static constexpr float kIdBufferTransparencyLimit = 30.0f;

  static constexpr const char* kDefaultTexture = "data\\retwall\\brick5.jpg";
  static constexpr const char* kMaterialFolders =
      "#material,data\\region\\,data\\retwall\\,data\\rock\\,data\\deck_fence\\board\\,"
      "data\\building\\wall,data\\washes\\,data\\hatch\\";

  // An empty outline that may hold several curves, transparency 0, the
  // default line style, the material with its default texture.
  CadShape(int id, uint32_t serial);
  ~CadShape() override;

  int GetClassId() const override { return kClassId; }
  // DrawPlan at the outline's own height, fully opaque.
  void Draw(RenderContext* context) override;
  // The annotation's keys, the material's keys, "Version" 100,
  // "Transparency", "LineStyle", then the outline; loading ends with
  // Rebuild.
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // In the plan and top-down views only: the outline within 8 pixels of
  // the ray, then the visible fill of a closed, textured outline.
  void HitTest(PickContext& context) override;
  // The outline's screen rectangle; false in the perspective view.
  bool GetScreenRect(ScreenRect& out, int flag) override;
  // Copies the outline (several curves allowed), applies the defaults as
  // InitFromPoints does when given, then Rebuild.
  void InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) override;
  void GetAssetName(QString& out) const override;
  Matrix4 GetMatrix() const override;
  // Takes the matrix as the outline's transform, then Rebuild.
  void SetMatrix(const Matrix4& matrix) override;
  Shape* GetShape() const override { return shape_.get(); }
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;
  // The panel of its own kind.
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override {
    return PanelRequest::ForSelection(kClassId, selection);
  }

  // Fill textured at (1 - transparency / 100) x opacity unless fully
  // transparent, stroke with the alpha at opacity unless the line type is 0.
  void DrawPlan(RenderContext& context, float elevation, float opacity) override;
  // The fill into the id buffer while the transparency is below 30.
  void AddFillToBatch(IdBuffer& buffer, float elevation) override;
  // The closed flag (0x40000), the outline, the fill, the bounds (the
  // outline's grown by the line width in x and z), then re-filing.
  void Rebuild() override;

  // A new shape from drawn points: the top render priority, the material,
  // line style (record 12) and transparency (record 11) of the defaults
  // (the CadShape list when null), one curve through the points with the
  // per-point curve kinds; then Rebuild.
  void InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                      bool closed, const PropRecordList* defaults);
  // The same from a finished curve (arcs, circles, ellipses, pies, rounded
  // rectangles).
  void InitFromCurve(const Curve& curve, bool closed, const PropRecordList* defaults);

  ObjectMaterial& Material() { return material_; }
  const ObjectMaterial& Material() const { return material_; }
  float GetTransparency() const { return transparency_; }
  const PlanLineStyle& GetLineStyle() const { return lineStyle_; }
  // The first curve is closed.
  bool IsClosed() const;
  // The fill built by the last Rebuild (null before the first).
  const PlanFill* GetFill() const { return fill_.get(); }

  // The default-property list of kCadShape or one of the eight kinds, built
  // on first use; the creators register the same list. Any other class id
  // gives the CadShape list.
  static PropRecordList& KindPropList(int classId);
  // The transparency and the line style, after the version key.
  static const PropTable<CadShape>& Props();

 private:
  // Material, line style and transparency from a default list.
  void ApplyDefaults(const PropRecordList& defaults);

  ObjectMaterial material_;
  std::unique_ptr<Shape> shape_;
  float transparency_ = 0.0f;
  PlanLineStyle lineStyle_;
  std::unique_ptr<PlanFill> fill_;
};

// A bare annotation with the class identity of a shape kind: what the kinds'
// creators make. It has the annotation's state only and draws nothing.
class BareCadObject final : public CadObject {
 public:
  BareCadObject(int id, uint32_t serial, int classId);
  ~BareCadObject() override;

  int GetClassId() const override { return classId_; }
  Matrix4 GetMatrix() const override { return kIdentityMatrix; }
  void SetMatrix(const Matrix4&) override {}

 private:
  int classId_;
};

// The creator of CadShape: registers the CadShape default list.
class CreatorCadShape final : public ClassCreator<CadShape> {
 public:
  void BuildPropList() override;
};

// The creator of a shape kind: a BareCadObject of the kind; registers the
// kind's default list.
class CreatorCadShapeKind final : public ControlCreator {
 public:
  explicit CreatorCadShapeKind(int classId) : classId_(classId) {}
  Control* Create(int id, uint32_t serial) const override;
  int GetClassId() const override { return classId_; }
  QString GetClassName() const override { return ClassNameOf(classId_); }
  void BuildPropList() override;

 private:
  int classId_;
};

ControlCreator* GetCreatorCadShape();
ControlCreator* GetCreatorCadLine();
ControlCreator* GetCreatorCadCurve();
ControlCreator* GetCreatorCadArc();
ControlCreator* GetCreatorCadPie();
ControlCreator* GetCreatorCadCircle();
ControlCreator* GetCreatorCadEllipse();
ControlCreator* GetCreatorCadRect();
ControlCreator* GetCreatorCadRoundRect();
// The nine above, CadShape first, then the kinds in class-id order.
std::vector<ControlCreator*> CadShapeCreators();
