#pragma once
// The water of one fountain stream as a translucent grid mesh: columns all
// around the stream's centre, each following a profile of the stream's
// kind (a bell falling outward, a trumpet rising first, a curtain running
// out over the surfaces below), rows down the water's path. The colour
// stream's alpha says where the water shows: a column that meets something
// (or, for a curtain, would run uphill) turns transparent from there on,
// and the alpha is softened afterwards.
//
// While the walkthrough runs the builder also puts spray where the water
// meets a surface and starts ripples on water it falls into, through the
// walkthrough environment's accessory effects (none registered: no spray)
// and the accessory water surfaces hit. One builder makes one stream; its
// lists of spray and ripple places keep that stream's effects apart.

#include <functional>
#include <vector>

#include "geometry/box.h"
#include "geometry/point.h"

class Accessory;
class Mesh;
class Object;
class Part;
class RenderMaterial;

class FountainCurtainBuilder {
 public:
  enum Kind : int { kBell = 0, kTrumpet = 1, kCurtain = 2 };

  // The grid's sides are kept within these many vertices.
  static constexpr int kMinGrid = 32;
  static constexpr int kMaxGrid = 64;
  static constexpr int kProfileSamples = 32;
  static constexpr int kBlurPasses = 16;

  // One hit of a pick along a segment.
  struct Hit {
    Point3 point;
    Object* object = nullptr;
    int kind = 0;  // 5: a water surface
  };
  // A pick from one point to another with extra pick flags; true on a hit.
  // By default the scene's objects are picked (view kind 2).
  using Picker = std::function<bool(const Point3& from, const Point3& to, uint32_t extraFlags,
                                    bool wantNormal, Hit& hit)>;

  FountainCurtainBuilder();
  ~FountainCurtainBuilder();

  // Replaces the scene pick (tests).
  void SetPicker(Picker picker) { picker_ = std::move(picker); }

  // Adds a new mesh with the material to the part and fills it: the
  // stream's water around the centre, sized from the box (in the same
  // space as the centre). sprayDensity is a fraction (0..1 for 0..100 %),
  // flow scales the ripples. The part draws without light map or shadows,
  // its meshes always through the sorted transparent list. Returns the
  // mesh (owned by the part).
  Mesh* Build(int kind, Accessory* owner, Part& part, const RenderMaterial& material,
              const Point3& centre, const BoundingBox& box, float sprayScale,
              float sprayDensity, float flow, bool effectsOn);

  // The grid side for a length in steps: rounded half away from zero, then
  // kept within 32..64.
  static int GridSide(float steps);
  // The radius of the stream's rim for the box.
  static float RimRadius(int kind, const BoundingBox& box);

  // The path of one column from the centre towards its rim point.
  void ColumnProfile(const Point3& centre, const Point3& rim, const BoundingBox& box,
                     std::vector<Point3>& out) const;

  // One column of the grid: vertex column `column` of a grid `columns`
  // wide, `rows` rows along the profile; writes the positions, u, v and
  // the colours' alpha.
  void FillColumn(const std::vector<Point3>& profile, int column, int columns, int rows, float u,
                  Mesh& mesh);

  // A spray effect at the point; variant 0..2. False when none was made.
  bool EmitSpray(const Point3& point, int variant);
  // Ripples on the water object at the point. False when none were started.
  bool EmitRipple(const Point3& point, Object* water);

  const std::vector<Point3>& SprayPoints() const { return sprayPoints_; }
  const std::vector<Point3>& RipplePoints() const { return ripplePoints_; }
  float SpraySpacing() const { return spraySpacing_; }

 private:
  bool Pick(const Point3& from, const Point3& to, uint32_t extraFlags, bool wantNormal,
            Hit& hit) const;

  int kind_ = kBell;
  bool effectsOn_ = true;
  float step_ = 2.0f;
  float sprayScale_ = 1.0f;
  float spraySpacing_ = 6.0f;
  float flow_ = 1.0f;
  Accessory* owner_ = nullptr;
  std::vector<Point3> sprayPoints_;
  std::vector<Point3> ripplePoints_;
  Picker picker_;
};
