#pragma once
// Lathe: a profile drawn in the plan turned about a horizontal axis that
// lies in the ground plane beside it. A full turn gives a solid of
// revolution lying along the axis; a partial sweep builds that part of it.
//
// The axis runs along the profile's length at the axis offset beyond the
// profile's side (the other side when mirrored). The profile's transform
// and the axis angle carry the lathe's turn: the primitive's own angles
// stay zero. The profile's points are edited like any outline's.

#include <cstdint>
#include <vector>

#include "core/creator.h"
#include "objects/general/profilesolid.h"

class Lathe : public ProfileSolidOf<Lathe> {
 public:
  static constexpr int kClassId = kClassLathe;

  // Property ids of the lathe's own records.
  static constexpr int kPropLatheTitle = 16;
  static constexpr int kPropSides = 17;
  static constexpr int kPropSweep = 18;
  static constexpr int kPropAxisOffset = 19;
  static constexpr int kPropAddCaps = 20;
  static constexpr int kPropSmooth = 21;
  static constexpr int kPropClosed = 22;
  static constexpr int kPropEditPoints = 23;
  static constexpr int kPropShapeOptions = 24;
  static constexpr int kPropCurveType = 25;
  static constexpr int kPropInfoGroup = 26;
  static constexpr int kPropTriangles = 27;

  static constexpr int kDefaultSides = 24;
  static constexpr float kDefaultSweep = 360.0f;
  static constexpr float kDefaultAxisOffset = 12.0f;

  static constexpr const char* kName = "Lathe";
  static constexpr RecordIds kRecordIds = {
      kPropLatheTitle, kPropClosed,    kPropEditPoints, kPropShapeOptions,
      kPropCurveType,  kPropInfoGroup, kPropTriangles};

  // An empty profile that may hold holes, 24 sides, a full turn, the axis
  // 12 inches beside the profile, caps and smoothing on, not mirrored;
  // never listed in the materials list.
  Lathe(int id, uint32_t serial);
  ~Lathe() override;

  int GetClassId() const override { return kClassId; }

  // Saved keys: "NumSides", "SweepAngle", "AxisOffset", "AxisAngle",
  // "AddCaps", "Smooth", "Mirror" (the lathe's own), the profile, then the
  // primitive's keys. Each value missing from a file keeps what is held,
  // but for "Mirror", which reads as off.

  // The angle is the axis angle.
  float GetAngle() const override { return axisAngle_; }
  // The profile turned about the centre's vertical line; the axis turns
  // with it.
  void Rotate(const Matrix4& start, const Point3& centre, const Point3& startPosition,
              float startAngle, float angle) override;
  // Mirroring the design: the profile and the axis take the matrix, and
  // the sweep goes the other way.
  void BakeTransform(const Matrix4& matrix) override;
  // The axis of a selected lathe, then the profile.
  void DrawPlanOutline(RenderContext& context) override;

  // The profile turned about the axis in the part "Lathe", the axis line
  // found, then placed at the middle of the axis.
  void BuildMesh() override;

  int GetSides() const { return sides_; }
  float GetSweep() const { return sweep_; }
  float GetAxisOffset() const { return axisOffset_; }
  float GetAxisAngle() const { return axisAngle_; }
  bool IsLatheMirrored() const { return latheMirror_; }
  // The two ends of the axis in plan, 18 inches beyond the profile, each
  // at the height of the ground under it.
  const std::vector<Point3>& GetAxisLine() const { return axisLine_; }

  // The lathe's own properties.
  static const PropTable<Lathe>& Props();

 protected:
  // Sides, sweep and axis offset, the closed flag, then smoothing and
  // caps.
  void AddSolidRecords(PropRecordList& list) override;
  // Sides, sweep, axis offset, caps and smoothing from the default list.
  void TakeOptions(const PropRecordList& defaults) override;

 private:

  int sides_ = kDefaultSides;
  float sweep_ = kDefaultSweep;
  float axisOffset_ = kDefaultAxisOffset;
  float axisAngle_ = 0.0f;
  bool latheMirror_ = false;
  std::vector<Point3> axisLine_;
};

// Registers the lathe's default properties.
class CreatorLathe final : public ProfileSolidCreator<Lathe> {};

ControlCreator* GetCreatorLathe();
