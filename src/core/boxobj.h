#pragma once
// BoxObj: the rectangular box primitive. Its size is width (x), height (y)
// and length (z) in inches; the base point is the centre of the bottom
// face, so the box spans -width/2..width/2, 0..height and
// -length/2..length/2 in its own frame.

#include "core/creator.h"
#include "core/geomobj.h"

template <class T>
class PropTable;

class BoxObj : public GeomObj {
 public:
  static constexpr int kClassId = kClassBoxObj;

  // Property ids of the box's own records.
  static constexpr int kPropBoxTitle = 16;
  static constexpr int kPropWidth = 17;   // Size.x
  static constexpr int kPropLength = 18;  // Size.z
  static constexpr int kPropHeight = 19;  // Size.y
  static constexpr int kPropInfoGroup = 20;
  static constexpr int kPropArea = 21;
  static constexpr int kPropVolume = 22;

  // Sizes outside this range are brought into it by a resize.
  static constexpr float kMinSize = 1.0f;
  static constexpr float kMaxSize = 18000.0f;

  // Size (1, 1, 1); never listed in the materials list; the texture picker
  // carries the box's creator record.
  BoxObj(int id, uint32_t serial);
  ~BoxObj() override;

  int GetClassId() const override { return kClassId; }
  // "Size" ("%.6f,%.6f,%.6f"; (0, 0, 0) when missing), then the primitive's
  // keys.
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // The box panel over the selection (panel id 700).
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override;
  // The size.
  void GetScale(Point3& out) const override { out = size_; }
  // Resize by the factor (1, 1, 1) + delta: the plan position scaled about
  // the pivot, the size per axis clamped to 1..18000; then BuildMesh.
  void Scale(const Matrix4& start, const Point3& pivot, const Point3& startPosition,
             const Point3& startSize, const Point3& delta) override;
  // 17 width, 18 length, 19 height (each rebuilds); others: the primitive's.
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;

  // Six faces with planar texture coordinates (one repeat per 36 inches)
  // in the part "Box", then Rebuild and UpdateIndex.
  void BuildMesh() override;

  // The add tool's box over a drawn rectangle: Size (width, the larger of
  // width and length, length), then GeomObj::InitAt at the centre with the
  // box type's default properties.
  void InitAt(const Point3& centre, float width, float length);

  const Point3& GetSize() const { return size_; }
  // Surface area 2 (xy + yz + zx) and volume xyz of the size.
  float GetArea() const;
  float GetVolume() const;

  // The box type's default-property list: title 16 "Add Box", then the
  // primitive's list without its title; built on first use.
  static PropRecordList& ClassPropList();
  // The box's own properties.
  static const PropTable<BoxObj>& Props();

 protected:
  void AddTitleRecord(PropRecordList& list) override;

 private:
  Point3 size_{1.0f, 1.0f, 1.0f};
};

using CreatorBoxObj = ListedClassCreator<BoxObj>;

ControlCreator* GetCreatorBoxObj();
