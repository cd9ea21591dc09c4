#pragma once
// The perches of the walkthrough's birds: places on the tops of scene
// objects (the "fx_bird" parts of accessories and sprinkler heads) from
// which at least one of four headings is open for a bird to fly in and out.
// The walkthrough start makes the list empty, the objects add their
// perches while they prepare, and the birds reserve and release them.

#include <cstddef>
#include <vector>

#include "geometry/matrix4.h"
#include "geometry/point.h"

class Bird;
class Object;
class Part;

struct Perch {
  Point3 position;       // on the topmost surface under the perch point
  float baseHeading = 0.0f;  // radians
  // Open headings: bit 1 the base heading, 2 a quarter turn on, 4 a half
  // turn, 8 three quarters.
  unsigned openDirections = 0;
  Bird* occupant = nullptr;
};

class PlacementList {
 public:
  // A perch point further than this above or below the surface under it
  // is no perch.
  static constexpr float kMaxSurfaceGap = 12.0f;
  // The clear flight line a heading needs, and where it starts.
  static constexpr float kClearDistance = 1200.0f;
  static constexpr float kClearStart = 2.0f;
  // Two reserved perches lie at least this far apart (squared: 2304).
  static constexpr float kMinSpacing = 48.0f;
  static constexpr int kReserveTries = 50;

  // A perch at the point when a surface lies near under it and a heading
  // is open; the owner is the object the perch stands on.
  void AddNearGround(Object* owner, const Point3& point);
  // A perch at the centre of the first mesh of the part (its children's
  // meshes included) placed by the part's matrix and then `world`.
  void AddFromPartMeshes(Object* owner, Part& part, const Matrix4& world);

  // A free perch no other bird's perch lies near, marked as the bird's;
  // null after 50 tries without one.
  Perch* Reserve(Bird* bird);
  // Clears the perch's occupant.
  void Release(Bird* bird, Perch* perch);

  int Count() const { return static_cast<int>(perches_.size()); }
  Perch& At(int i) { return perches_[static_cast<size_t>(i)]; }
  // Whether the perch is one of this list's.
  bool Owns(const Perch* perch) const {
    return perch && !perches_.empty() && perch >= perches_.data() &&
           perch < perches_.data() + perches_.size();
  }
  // Appends a perch as it is (tests and copies).
  void Add(const Perch& perch) { perches_.push_back(perch); }

 private:
  std::vector<Perch> perches_;
};

// The heading (0 faces +z, a quarter turn +x) of each open direction bit k
// (0 to 3) of a perch.
float PerchHeading(const Perch& perch, int k);
