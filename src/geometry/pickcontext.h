#pragma once
// The request and result of one ray pick: a segment from an origin to an
// end point, the pick flags that say which objects and surfaces take part,
// optional caller callbacks, and the nearest hit found so far.
//
// A caller initialises a context (Init) and hands it to each candidate
// object's hit test. An object asks Accepts first, tests its geometry
// against the segment and reports candidates through ReportHit, which keeps
// the nearest. The context lives on the caller's stack for one pick and
// owns nothing; callbacks and the excluded object are borrowed.
//
// The scene objects, model parts and meshes live in layers above geometry.
// The context refers to them by pointer only and asks what it needs of them
// through PickServices, which the application registers at start-up. The
// main view is reached through the registered MainViewSource (clipflags.h).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"

class Object;  // a scene object
class Part;    // a part of a model
class Mesh;    // a mesh with a CPU copy of its vertices and indices
class LockableBuffer;

struct PickContext;

// A viewport as TestScreenPoint reads it: the client rectangle and the view
// matrix in use.
struct PickViewport {
  ScreenRect client;
  Matrix4 view;
};

// A mesh's buffers as the height probe reads them: 32-byte vertices and
// 16-bit indices, three per triangle.
struct PickMeshBuffers {
  LockableBuffer* vertices = nullptr;
  size_t vertexCount = 0;
  LockableBuffer* indices = nullptr;
  size_t indexCount = 0;
};

// What a pick needs of the layers above geometry. The base class answers as
// a program without scene objects or meshes would.
class PickServices {
 public:
  virtual ~PickServices();

  // The object's flags word. Read here: 0x400 (a ground-level surface,
  // picked only by the surface picks), 0x800 (paving: patios, pool decking,
  // sidewalks, roads), 0x1000 (walkable: decks, stairs, pools, ponds,
  // streams, roads).
  virtual uint32_t ObjectFlags(const Object& object) const;

  // True for ponds, streams and pools (accepted by water picks).
  virtual bool IsWaterObject(const Object& object) const;

  // Picks a mesh with a world matrix, without an owning part or accessory:
  // the mesh records its nearest hit in the context (see PickContext).
  virtual void PickMesh(Mesh& mesh, const Matrix4& world, PickContext& context);

  // The mesh's vertex and index buffers with their counts.
  virtual PickMeshBuffers MeshBuffers(const Mesh& mesh) const;
};

// The registered services; never null.
PickServices* GetPickServices();

// Registers the services (null restores the default) and returns the
// previous registration.
PickServices* SetPickServices(PickServices* services);

struct PickContext {
  // Pick flags read here. Other bits belong to the callers and objects.
  static constexpr uint32_t kFirstHit = 0x1;     // stop at the first hit
  static constexpr uint32_t kWantNormal = 0x2;   // reporters supply the normal
  static constexpr uint32_t kWater = 0x8;        // ponds, streams, pools, water meshes
  static constexpr uint32_t kGround = 0x10000;   // ground-level surfaces
  static constexpr uint32_t kPaving = 0x20000;   // also paving surfaces
  static constexpr uint32_t kWalkable = 0x40000; // also walkable surfaces
  static constexpr uint32_t kFiltered = 0x80000; // any object the filter accepts
  static constexpr uint32_t kSurfaceFlags = kGround | kPaving | kWalkable;
  static constexpr uint32_t kEverything = 0xFFFF0000;

  // Object flags read here.
  static constexpr uint32_t kObjectGroundSurface = 0x400;
  static constexpr uint32_t kObjectPaving = 0x800;
  static constexpr uint32_t kObjectWalkable = 0x1000;

  // Mesh and hit kind of a water surface.
  static constexpr int kWaterKind = 5;

  using FilterCallback = std::function<bool(const PickContext&, Object*)>;
  using HitCallback = std::function<void(PickContext&)>;

  // Starts a pick along the segment origin -> end. Clears every result:
  // no hit, best distance and second range 9999999.
  PickContext& Init(const Point3& origin, const Point3& end, uint32_t flags, FilterCallback filter,
                    HitCallback onHit, Object* excluded, int viewKind);

  // Whether the object's hit test should run: never for the excluded
  // object or once a first-hit-only pick has its hit; objects flagged 0x400
  // exactly when one of the surface flags 0x70000 is set; paving and
  // walkable surfaces by their flags; ponds, streams and pools under 0x8;
  // others only under 0x80000 and when the filter callback (if any) agrees.
  bool Accepts(Object* object) const;

  // Whether a hit at the distance would be recorded: 0 <= distance, below
  // the best distance and the range; at or beyond the second range, only
  // for an object (when given) that is neither paving nor flagged 0x400.
  bool IsCloser(float distance, const Object* object = nullptr) const;

  // Records a hit when IsCloser(distance, object) holds: point, normal,
  // distance, kind, object and sub-object; clears the part; runs the hit
  // callback. Of several hits at the same distance the first stays.
  void ReportHit(Object* object, const Point3& point, const Point3& normal, float distance,
                 int subObject, int kind);

  // Re-tags the current hit with the object and runs the hit callback;
  // point and distance stay. Objects call it after their models recorded a
  // nearer hit.
  void ReportObject(Object* object);

  // Lowers the second range to the distance. A recorded hit on a paving or
  // 0x400 object that now lies beyond it is dropped.
  void LimitSecondRange(float distance);

  // True for the plan-view kinds 2, 7 and 8.
  bool IsPlanKind() const;

  // Picks by screen rectangle: when the origin, projected through the main
  // view's matrices into the viewport's client rectangle, falls inside rect,
  // the pick line is cut with the plane through p parallel to the screen of
  // the viewport's view matrix; a point nearer than the best distance
  // becomes the hit (normal up, kind 0, no part; object and hit callback
  // only when an object is given). The viewport defaults to the main
  // view's; without a main view nothing happens.
  void TestScreenPoint(const Point3& p, const ScreenRect& rect, Object* object,
                       const PickViewport* viewport = nullptr);

  Point3 origin;
  Point3 end;
  Point3 direction;  // normalise(end - origin)
  float range = 0.0f;  // |end - origin|; hits at or beyond it are refused
  Point3 hitPoint{kFarValue, kFarValue, kFarValue};
  Point3 hitNormal{0.0f, 1.0f, 0.0f};
  float bestDistance = kFarValue;
  int32_t hitKind = 0;  // 0, 5 for water, a mesh's kind for mesh hits
  uint32_t flags = 0;
  Object* hitObject = nullptr;
  int32_t hitSubObject = -1;
  Part* hitPart = nullptr;
  FilterCallback filterCallback;  // consulted by Accepts under 0x80000
  HitCallback hitCallback;        // called after every recorded hit
  Object* excludedObject = nullptr;
  BoundingBox segmentBox;  // bounds of origin and end
  int32_t viewKind = 0;    // 2, 7, 8 plan views; 1 the perspective view
  bool hasHit = false;
  float secondRange = kFarValue;  // paving and 0x400 objects are not hit beyond
};

// The height of the meshes under (or nearest to) the plan point p, picked
// from 1800 above to 1800 below it; normal receives the surface normal.
// Without a hit, the height and normal are interpolated along the mesh edge
// nearest to the vertical line through p. No mesh or no edge gives 0.
float MeshHeightAt(const std::vector<Mesh*>& meshes, const Point3& p, Point3& normal);
