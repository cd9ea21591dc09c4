#pragma once
// Extrusion: a drawn outline raised to a height. Walls stand along the
// outline (leaning in towards its centre with a taper), and a closed
// outline can be capped at the bottom and the top. The outline may hold
// holes (further curves); no wall runs across the jump from one curve to
// the next.
//
// The outline's transform carries the extrusion's turn and scale: the
// primitive's own angles stay zero, and its position is the plan centre of
// the outline's bounds. Its points are edited like any outline's.

#include <cstdint>
#include <vector>

#include "core/creator.h"
#include "objects/general/profilesolid.h"

class Extrusion : public ProfileSolidOf<Extrusion> {
 public:
  static constexpr int kClassId = kClassExtrusion;

  // Property ids of the extrusion's own records.
  static constexpr int kPropExtrusionTitle = 16;
  static constexpr int kPropHeight = 17;
  static constexpr int kPropTaper = 18;
  static constexpr int kPropAddCaps = 19;
  static constexpr int kPropSmooth = 20;
  static constexpr int kPropClosed = 21;
  static constexpr int kPropEditPoints = 22;
  static constexpr int kPropShapeOptions = 23;
  static constexpr int kPropCurveType = 24;
  static constexpr int kPropInfoGroup = 25;
  static constexpr int kPropTriangles = 26;

  static constexpr float kDefaultHeight = 12.0f;

  static constexpr const char* kName = "Extrusion";
  static constexpr RecordIds kRecordIds = {
      kPropExtrusionTitle, kPropClosed,    kPropEditPoints, kPropShapeOptions,
      kPropCurveType,      kPropInfoGroup, kPropTriangles};

  // An empty outline that may hold holes, height 12, no taper, caps and
  // smoothing on; never listed in the materials list.
  Extrusion(int id, uint32_t serial);
  ~Extrusion() override;

  int GetClassId() const override { return kClassId; }

  // Saved keys: "Height", "Taper", "AddCaps", "Smooth", the outline, then
  // the primitive's keys. Each value missing from a file keeps what is
  // held.

  // The extrusion has no heading of its own.
  float GetAngle() const override { return 0.0f; }
  // The outline turned about the centre's vertical line.
  void Rotate(const Matrix4& start, const Point3& centre, const Point3& startPosition,
              float startAngle, float angle) override;
  // The outline takes the matrix; then a build.
  void BakeTransform(const Matrix4& matrix) override;

  // Walls (and caps) along the outline about the centre of its bounds in
  // the part "Extrusion", then placed.
  void BuildMesh() override;
  // Placed, then the outline set at the height of the placed walls.
  void Rebuild() override;

  float GetHeight() const { return height_; }
  float GetTaper() const { return taper_; }

  // The extrusion's own properties.
  static const PropTable<Extrusion>& Props();

 protected:
  // Height, taper, caps and smoothing, then the closed flag.
  void AddSolidRecords(PropRecordList& list) override;
  // Height, caps and smoothing from the default list (taper stays).
  void TakeOptions(const PropRecordList& defaults) override;

 private:
  float height_ = kDefaultHeight;
  float taper_ = 0.0f;
};

// Registers the extrusion's default properties.
class CreatorExtrusion final : public ProfileSolidCreator<Extrusion> {};

ControlCreator* GetCreatorExtrusion();
