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
// through T::Props() before the profile's own, and builds T's default list
// from T's name, record ids and table.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/creator.h"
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
  bool HasCaps() const { return addCaps_; }
  bool IsSmooth() const { return smooth_; }

  // Registers a class's default list (at every start-up pass, so that a
  // store cleared in between gets it again).
  static void RegisterClassList(int classId, PropRecordList& list);

 protected:
  // The label of the smoothing check box.
  static constexpr int kSmoothLabelId = 6719;

  // Every point is finite.
  static bool AllFinite(const std::vector<Point3>& points);
  // How the solids' panels read numbers and integers.
  static PropParsers Parsers();

  void AddTitleRecord(PropRecordList& list) override;
  // The class's own panel records (and the closed flag among them).
  virtual void AddSolidRecords(PropRecordList& list) = 0;
  void AddClosedRecord(PropRecordList& list) const;
  // The add tool's set-up of the class's own options from its default
  // list.
  virtual void TakeOptions(const PropRecordList& defaults) = 0;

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

  // Caps at the ends and smoothing on.
  bool addCaps_ = true;
  bool smooth_ = true;

 private:
  std::unique_ptr<Shape> profile_;
  const char* name_;
  const RecordIds& ids_;
};

// The class's property table before the profile's own handling. T names
// kClassId, kName (its part and title name) and kRecordIds.
template <class T>
class ProfileSolidOf : public ProfileSolid {
 public:
  ProfileSolidOf(int id, uint32_t serial)
      : ProfileSolid(id, serial, T::kClassId, T::kName, T::kRecordIds) {}

  // The add tool's set-up: the class's options from the default list (the
  // class's own without one), one curve through the points, then placed
  // at the origin with the list's texture.
  void InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                      bool closed, const PropRecordList* defaults = nullptr) {
    const PropRecordList& list = defaults ? *defaults : ClassPropList();
    TakeOptions(list);
    InitProfile(points, kinds, closed, list);
  }

  // The class's default-property list (title "Add <name>", the primitive's
  // records without the elevation, the class's own records, then the
  // profile's editing rows); built on first use.
  static PropRecordList& ClassPropList() {
    static PropRecordList list;
    if (list.IsEmpty()) {
      AddClassListHead(list, T::kName, T::kRecordIds);
      T::Props().AddDefaultRecords(list);
      AddClassListTail(list, T::kRecordIds);
    }
    return list;
  }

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

 protected:
  // The rows of the smoothing and caps switches ("Smooth", "AddCaps"),
  // on by default; a change builds the mesh again.
  static PropRow<T> SmoothRow(int id) {
    return PropRow<T>::Field(id, "Smooth", static_cast<bool T::*>(&ProfileSolidOf::smooth_), 1.0)
        .Panel(PropPanel::Check(kSmoothLabelId))
        .Changed(RebuildMesh);
  }
  static PropRow<T> CapsRow(int id) {
    return PropRow<T>::Field(id, "AddCaps", static_cast<bool T::*>(&ProfileSolidOf::addCaps_),
                             1.0)
        .Panel(PropPanel::Check("Add caps"))
        .Changed(RebuildMesh);
  }
  static void RebuildMesh(T& solid) { solid.BuildMesh(); }

 private:
  T& Self() { return static_cast<T&>(*this); }
};

// The creator of a profile solid: registers the class's default list.
template <class T>
class ProfileSolidCreator : public ClassCreator<T> {
 public:
  void BuildPropList() override {
    ProfileSolid::RegisterClassList(T::kClassId, T::ClassPropList());
  }
};
