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

  // An empty outline that may hold holes, height 12, no taper, caps and
  // smoothing on; never listed in the materials list.
  Extrusion(int id, uint32_t serial);
  ~Extrusion() override;

  int GetClassId() const override { return kClassId; }

  // Saved keys: "Height", "Taper", "AddCaps", "Smooth", the outline, then
  // the primitive's keys. Each value missing from a file keeps what is
  // held.

  // The add tool's set-up: height, caps and smoothing from the extrusion's
  // default list (taper stays), one curve through the points, then placed
  // at the origin with the list's texture.
  void InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                      bool closed, const PropRecordList* defaults = nullptr);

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
  bool HasCaps() const { return addCaps_; }
  bool IsSmooth() const { return smooth_; }

  // The extrusion's default-property list (title "Add Extrusion", the
  // primitive's records without the elevation, then the extrusion's
  // options); built on first use.
  static PropRecordList& ClassPropList();
  // The extrusion's own properties.
  static const PropTable<Extrusion>& Props();

 protected:
  // Height, taper, caps and smoothing, then the closed flag.
  void AddSolidRecords(PropRecordList& list) override;

 private:
  static const RecordIds kRecordIds;

  float height_ = kDefaultHeight;
  float taper_ = 0.0f;
  bool addCaps_ = true;
  bool smooth_ = true;
};

class CreatorExtrusion final : public ClassCreator<Extrusion> {
 public:
  // Registers the extrusion's default properties.
  void BuildPropList() override;
};

ControlCreator* GetCreatorExtrusion();
