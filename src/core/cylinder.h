#pragma once
// Cylinder: the cylinder and cone primitive, a surface of revolution about
// its own vertical axis standing on its base point. A bottom radius, a top
// radius (0 makes a cone), a height, a number of sides and smooth or
// faceted shading; caps close each end whose radius is not 0.

#include "core/creator.h"
#include "core/geomobj.h"

template <class T>
class PropTable;

class Cylinder : public GeomObj {
 public:
  static constexpr int kClassId = kClassCylinder;

  // Property ids of the cylinder's own records.
  static constexpr int kPropCylinderTitle = 16;
  // The add tool's options: the way the two clicks are meant.
  static constexpr int kPropCreationGroup = 17;
  static constexpr int kPropCenterCorner = 18;
  static constexpr int kPropTwoCorners = 19;
  static constexpr int kPropHeight = 20;
  static constexpr int kPropRadius1 = 21;  // bottom
  static constexpr int kPropRadius2 = 22;  // top
  static constexpr int kPropSides = 23;
  static constexpr int kPropSmooth = 24;
  static constexpr int kPropInfoGroup = 25;
  static constexpr int kPropArea = 26;
  static constexpr int kPropVolume = 27;

  // A resize keeps the sizes inside these limits.
  static constexpr float kMinSize = 1.0f;
  static constexpr float kMaxRadius = 1200.0f;
  static constexpr float kMaxHeight = 1800.0f;

  // Height 48, radii 24 and 0, 24 sides, smooth; never listed in the
  // materials list; the texture picker carries the cylinder's class.
  Cylinder(int id, uint32_t serial);
  ~Cylinder() override;

  int GetClassId() const override { return kClassId; }
  // "Height", "Radius1", "Radius2", "Sides", "Smooth" (each 0 or off when
  // missing), then the primitive's keys.
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // The cylinder panel over the selection.
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override;
  // (radius 1, height, radius 2).
  void GetScale(Point3& out) const override;
  // A uniform resize by 1 + delta.x: the plan position scaled about the
  // pivot, radius 1 and the height kept from 1 inch up, radius 2 from 0,
  // the radii up to 1200 and the height up to 1800 inches; then BuildMesh.
  void Scale(const Matrix4& start, const Point3& pivot, const Point3& startPosition,
             const Point3& startSize, const Point3& delta) override;
  // 20 height, 21 and 22 the radii, 23 sides, 24 smooth (each rebuilds);
  // others: the primitive's.
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;

  // The side quads and the caps in the part "Cylinder" (one texture repeat
  // per 36 inches), then Rebuild, which re-files the object.
  void BuildMesh() override;

  // The add tool's cylinder: both radii the given one, the height twice
  // it, then GeomObj::InitAt at the position with the cylinder type's
  // default list. Sides and shading stay as they are.
  void SetupAt(const Point3& position, float radius);

  float GetHeight() const { return height_; }
  float GetRadius1() const { return radius1_; }
  float GetRadius2() const { return radius2_; }
  int GetSides() const { return sides_; }
  bool IsSmooth() const { return smooth_; }
  // The whole surface (side and both caps) and the volume of the frustum.
  float GetArea() const;
  float GetVolume() const;

  // The cylinder type's default-property list: title 16 "Add Cylinder",
  // the creation options 17 to 19, then the primitive's list without its
  // title; built on first use.
  static PropRecordList& ClassPropList();
  // The cylinder's own properties.
  static const PropTable<Cylinder>& Props();

 protected:
  void AddTitleRecord(PropRecordList& list) override;

 private:
  float height_ = 48.0f;
  float radius1_ = 24.0f;
  float radius2_ = 0.0f;
  int sides_ = 24;
  bool smooth_ = true;
};

using CreatorCylinder = ListedClassCreator<Cylinder>;

ControlCreator* GetCreatorCylinder();
