#pragma once
// Ramp: a solid wedge primitive. It is a box whose top slopes from one
// height at its front end (-z) to another at its back end (+z). Its size is
// width (x), height at the front (y) and length (z) in inches, and a second
// height at the back; the base point is the centre of the bottom face, so
// the ramp spans -width/2..width/2 and -length/2..length/2 in its own frame.

#include "core/creator.h"
#include "core/geomobj.h"

template <class T>
class PropTable;

class Ramp : public GeomObj {
 public:
  static constexpr int kClassId = kClassRamp;

  // Property ids of the ramp's own records.
  static constexpr int kPropRampTitle = 16;
  static constexpr int kPropWidth = 17;    // Size.x
  static constexpr int kPropLength = 18;   // Size.z
  static constexpr int kPropHeight1 = 19;  // Size.y, the front end
  static constexpr int kPropHeight2 = 20;  // the back end
  static constexpr int kPropInfoGroup = 21;
  static constexpr int kPropArea = 22;
  static constexpr int kPropVolume = 23;
  static constexpr int kPropAngle = 24;
  static constexpr int kPropGrade = 25;

  // The ramp panel: as the add tool's options and over selected ramps.
  static constexpr int kToolPanelId = 701;
  static constexpr int kSelectionPanelId = 702;

  // A resize brings the plan sizes into 1..18000 and the heights into
  // 1..1800.
  static constexpr float kMinSize = 1.0f;
  static constexpr float kMaxPlanSize = 18000.0f;
  static constexpr float kMaxHeight = 1800.0f;
  static constexpr float kDefaultHeight2 = 48.0f;

  // Size (1, 1, 1), Height2 48; never listed in the materials list.
  Ramp(int id, uint32_t serial);
  ~Ramp() override;

  int GetClassId() const override { return kClassId; }
  // "Size" ("%.6f,%.6f,%.6f"; (0, 0, 0) when missing) and "Height2" (0 when
  // missing), then the primitive's keys.
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // The ramp panel over the selection (panel id 702).
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override;
  // The base count, then Height2 kept as the base of a resize.
  void BeginUpdate(int flags) override;
  // Width, front height, length.
  void GetScale(Point3& out) const override { out = size_; }
  // Resize by the factor (1, 1, 1) + delta: the plan position scaled about
  // the pivot; width and length clamped to 1..18000; the front height from
  // its start value and the back height from the one kept at BeginUpdate,
  // both clamped to 1..1800; then BuildMesh.
  void Scale(const Matrix4& start, const Point3& pivot, const Point3& startPosition,
             const Point3& startSize, const Point3& delta) override;
  // 17 width, 18 length, 19 front height, 20 back height (each rebuilds);
  // others: the primitive's.
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;

  // Six quads (front, back, two sides, sloped top, bottom) with planar
  // texture coordinates (one repeat per 36 inches) in the part "Box", then
  // Rebuild, which re-files the object.
  void BuildMesh() override;

  // The add tool's ramp over a drawn rectangle: width and length as given,
  // the two heights from the ramp type's default list (0 where a record is
  // missing), then GeomObj::InitAt at the centre with that list.
  void SetupAt(const Point3& centre, float width, float length);

  const Point3& GetSize() const { return size_; }
  float GetHeight2() const { return height2_; }
  // The slope of the top in degrees (0 to 90) and as a grade in percent;
  // a ramp of no length has no grade (false).
  float GetSlopeAngle() const;
  bool GetGrade(float& percent) const;
  // The faces' total area (the sloped top counted as width x length) and
  // the solid's volume.
  float GetArea() const;
  float GetVolume() const;

  // The ramp type's default-property list: title 16 "Add Ramp", the
  // primitive's list without its title, "Height 1" 1 and "Height 2" 48;
  // built on first use.
  static PropRecordList& ClassPropList();
  // The ramp's own properties.
  static const PropTable<Ramp>& Props();

 protected:
  void AddTitleRecord(PropRecordList& list) override;

 private:
  Point3 size_{1.0f, 1.0f, 1.0f};
  float height2_ = kDefaultHeight2;
  // Height2 when the current update began: the base of a resize.
  float startHeight2_ = 1.0f;
};

using CreatorRamp = ListedClassCreator<Ramp>;

ControlCreator* GetCreatorRamp();
