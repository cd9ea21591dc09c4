#pragma once
// Questions that object types, tools and wizards ask of the scene, and
// small jobs on objects: the nearest object along a ray, the height of the
// ground or of a walkable surface under a plan position, a file of objects
// read into a list, the bounds of a list of objects, a value filled into a
// label template, the points where a per-point flag changes along a
// polyline, and the next free priority of a priority group.
//
// Scene units are inches with y up; a plan position is (x, z). Every
// output argument may be null. Without a scene nothing is hit.

#include <QString>
#include <cstdint>
#include <vector>

#include "geometry/box.h"
#include "geometry/pickcontext.h"
#include "geometry/point.h"
#include "geometry/polyline.h"

class Object;
class SceneObjectList;
class SurfaceHeightSource;

using PickFilter = PickContext::FilterCallback;

// The view kind most callers pick for.
inline constexpr int kDefaultPickViewKind = 2;

// The vertical probe of the surface heights: from 3600 inches (300 feet)
// above to 3600 below the zero level.
inline constexpr float kSurfaceProbeTop = 3600.0f;
inline constexpr float kSurfaceProbeBottom = -3600.0f;

// ---- Picks through the scene.
//
// A pick from start to end through the scene's objects. The flags are the
// pick's fixed flags (PickScene 0x90000: the ground and any object the
// filter accepts; PickScenePaving 0x30000: the ground and paving;
// PickSceneWalkable 0x70000: the ground, paving and walkable surfaces),
// plus 0x2 when a normal is asked for, plus the added flags, less the
// removed flags (removal comes last). On a hit the outputs get the hit's
// position, normal, object and distance and the answer is true; otherwise
// they get normal (0, 1, 0), no object, distance 0 and position (0, 0, 0).

bool PickScene(const Point3& start, const Point3& end, Point3* position = nullptr,
               Point3* normal = nullptr, Object** object = nullptr, Object* excluded = nullptr,
               float* distance = nullptr, uint32_t addedFlags = 0, uint32_t removedFlags = 0,
               int viewKind = kDefaultPickViewKind, const PickFilter& filter = {});
bool PickScenePaving(const Point3& start, const Point3& end, Point3* position = nullptr,
                     Point3* normal = nullptr, Object** object = nullptr,
                     Object* excluded = nullptr, float* distance = nullptr,
                     uint32_t addedFlags = 0, uint32_t removedFlags = 0,
                     int viewKind = kDefaultPickViewKind, const PickFilter& filter = {});
bool PickSceneWalkable(const Point3& start, const Point3& end, Point3* position = nullptr,
                       Point3* normal = nullptr, Object** object = nullptr,
                       Object* excluded = nullptr, float* distance = nullptr,
                       uint32_t addedFlags = 0, uint32_t removedFlags = 0,
                       int viewKind = kDefaultPickViewKind, const PickFilter& filter = {});

// ---- Surface heights.

// What GetSurfaceHeight hits.
enum SurfaceMode : int {
  kSurfaceOwnHeight = 0,  // nothing: the point's own height
  kSurfaceTerrain = 1,    // the terrain alone
  kSurfacePaving = 2,     // PickScenePaving
  kSurfaceWalkable = 3,   // PickSceneWalkable
  kSurfaceAny = 4,        // PickScene: any object the filter accepts
  kSurfaceZero = 5,       // nothing: height 0
};

// The height under p's plan position, probed vertically as the mode says.
// The hit flag is cleared first. Mode 0 answers p.y (normal up, no object,
// distance 0); mode 1 asks the terrain alone (flags: the added ones with
// 0x10000, and 0x2 for a normal; removed flags and the excluded object are
// not used); modes 2 to 4 pick with every argument; mode 5 answers 0 with
// the no-hit outputs. Without a hit the answer is 0. Any other mode answers
// p.y and leaves the outputs alone.
float GetSurfaceHeight(const Point3& p, bool* hit, Point3* normal, Object** object,
                       Object* excluded, int mode, float* distance = nullptr,
                       uint32_t addedFlags = 0, uint32_t removedFlags = 0,
                       const PickFilter& filter = {}, int viewKind = kDefaultPickViewKind);
// The common call: no outputs, no flags, view kind 2.
float GetSurfaceHeight(const Point3& p, int mode);

// GetSurfaceHeight as the geometry's flattening asks it, for registration
// with SetSurfaceHeightSource at start-up.
const SurfaceHeightSource* GetSceneSurfaceHeightSource();

// ---- Objects.

// Reads a file of objects ("FileVersion", then a "[SceneObjects]" block,
// each object made by its class name) into the list. When the file cannot
// be opened, "Error opening %s" is shown with the path and the answer is
// false. Objects read before a damaged block stay in the list.
bool LoadObjectFile(const QString& path, SceneObjectList& list, void* parent = nullptr);

// The union of the objects' bounds; the empty box (minimum 9999999,
// maximum -9999999) for an empty list. Null entries are passed over.
BoundingBox GetObjectsBounds(const std::vector<Object*>& objects);

// Which of an object's two priorities a priority query reads.
enum class PriorityKind { kRender, kUpdate };

// The next free priority of the block's group (its top byte) among the
// current scene's objects: one more than the highest priority of that kind
// in the group, or the group's start plus one when the group is empty. A
// full group keeps its last value rather than run into the next group. The
// skipped object, when given, is not counted (an object placing itself
// again on top). Without a scene the answer is the group's start plus one.
uint32_t NextScenePriority(uint32_t block, PriorityKind kind, const Object* skipped = nullptr);

// ---- Texts and polylines.

// The template with every "<>" replaced by the value (inches): with
// formatted set, the length text in the current units without decimals;
// otherwise the whole number of metres (metric) or feet, rounded half away
// from zero. A lone '<' or '>' is copied.
QString ExpandValueTemplate(const QString& text, float value, bool formatted);

// MarkFlagTransitions, the marking of flag changes along a polyline, lives
// with the other polyline routines in geometry/polyline.h.
