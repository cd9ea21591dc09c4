#pragma once
// ProfileSolid: what the solids made from a drawn profile (the extrusion
// and the lathe) share. The profile is a shape that may hold holes; its
// transform carries the solid's turn and scale, so the primitive's own
// angles stay zero. The profile is moved, scaled, picked, saved and edited
// (closed flag, curve type, edit points) the same way for both; each solid
// builds its own mesh, turns in its own way and declares its own
// properties in a table.
//
// ProfileSolidOf<T> routes the property functions and the saved keys
// through T::Props() before the profile's own.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/geomobj.h"
#include "core/proptable.h"

class Shape;

class ProfileSolid : public GeomObj {
 public:
  // The ids of the records every profile solid shows; the class's own
  // records lie between the title and the closed flag.
  struct RecordIds {
    int title;
    int closed;
    int editPoints;
    int shapeOptions;
    int curveType;
    int infoGroup;
    int triangles;
  };

  // An empty profile that may hold holes; never listed in the materials
  // list, its material in the class's context.
  ProfileSolid(int id, uint32_t serial, int classId, const char* name, const RecordIds& ids);
  ~ProfileSolid() override;

  // A copy of the shape (holes kept) with the list's texture when a list is
  // given; the other values stay.
  void InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) override;

  Shape* GetShape() const override { return profile_.get(); }
  // The profile's transform.
  Matrix4 GetMatrix() const override;
  // Vertical moves raise the primitive; others move the profile.
  void Move(const Matrix4& start, const Point3& anchor, const Point3& offset, bool vertical,
            bool snap) override;
  // The profile scaled about the centre by startSize + added per axis.
  void Scale(const Matrix4& start, const Point3& centre, const Point3& startPosition,
             const Point3& startSize, const Point3& added) override;
  // The start matrix is the profile's transform, not a placement on the
  // ground: the profile takes it back and the solid follows.
  void ApplyTranslatorMatrix(TransformObj& record) override;
  // The profile within a few pixels (perspective and picture picks), then
  // the solid.
  void HitTest(PickContext& context) override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override;

  // The closed flag (with the whole profile in block 0 when it holds
  // holes, so that opening can be undone) and the curve type; the angles
  // are not taken (the turn lives in the profile); others: the
  // primitive's.
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  // The title, the primitive's records without the rotation rows, the
  // class's own records, then the profile's editing rows and the
  // information group.
  void GetProps(PropRecordList& list) override;

  // The profile, then the primitive's keys. A damaged profile (counts
  // beyond what ids can name, a transform that is no number) is not taken:
  // the profile stays as it was.
  void Save(PersistStream& stream) override;
  void Load(PersistStream& stream) override;

  bool IsClosed() const;
  int GetTriangleCount() const;

 protected:
  void AddTitleRecord(PropRecordList& list) override;
  // The class's own panel records (and the closed flag among them).
  virtual void AddSolidRecords(PropRecordList& list) = 0;
  void AddClosedRecord(PropRecordList& list) const;

  // The add tool's set-up: one curve through the points, then placed at
  // the origin with the list's texture.
  void InitProfile(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                   bool closed, const PropRecordList& defaults);
  // The start of a build: any of the primitive's angles that is not zero
  // goes back to zero, and the profile's outline is traced at height 0.
  Shape& StartBuild();
  // The title of a class's default list, then the primitive's records
  // without the title and the elevation.
  static void AddClassListHead(PropRecordList& list, const char* name, const RecordIds& ids);
  // The profile's editing rows of a class's default list.
  static void AddClassListTail(PropRecordList& list, const RecordIds& ids);

  Shape& Profile() const { return *profile_; }
  QString Name() const { return QString::fromLatin1(name_); }

 private:
  std::unique_ptr<Shape> profile_;
  const char* name_;
  const RecordIds& ids_;
};

// The class's property table before the profile's own handling.
template <class T>
class ProfileSolidOf : public ProfileSolid {
 public:
  using ProfileSolid::ProfileSolid;

  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override {
    if (!T::Props().Set(Self(), propertyId, text))
      ProfileSolid::SetProp(propertyId, text, blocks);
  }
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override {
    if (!T::Props().Get(static_cast<const T&>(*this), propertyId, out))
      ProfileSolid::GetProp(propertyId, out, blocks);
  }
  // The class's own keys come first.
  void Save(PersistStream& stream) override {
    T::Props().Save(Self(), stream);
    ProfileSolid::Save(stream);
  }
  void Load(PersistStream& stream) override {
    T::Props().Load(Self(), stream);
    ProfileSolid::Load(stream);
  }

 private:
  T& Self() { return static_cast<T&>(*this); }
};
