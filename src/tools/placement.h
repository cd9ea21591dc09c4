#pragma once
// What the placement add tools share: the preview object's making and
// ending, and where the host-attached tools put their preview.
//
// The host search: a ray through the cursor is picked against every
// surface class and the objects of the host class; the preview then asks
// for the nearest position on what was met.
//  - on an object of the host class: the nearest position on that host;
//  - on anything else (the terrain, paving, another surface): the nearest
//    position on any host of the preview's kind;
//  - on nothing (the sky): the preview keeps its last position and host.
// The preview's own attach operation (Object::AttachTo) finds and takes the
// position, so the object keeps its link and follows its host afterwards.

#include "core/control.h"
#include "geometry/point.h"

class Object;
class Scene;

// A new object of the class, made through the control table, as a preview;
// null when nothing can be made or what was made is not a scene object
// (that is destroyed again).
Object* CreatePreviewObject(int classId);
// The preview a tool that ends must still destroy: null while the
// application shuts down, for no preview, and for one that went with the
// control table already (its reference no longer resolves).
Object* PreviewToDestroy(Object* preview, const ControlRef& ref);
// Ends the preview's update and destroys it.
void DestroyPreviewObject(Object& preview);
// Destroys an object made by CreatePreviewObject that was never added nor
// put in an update; nothing for null.
void DiscardNewObject(Object* object);
// CreatePreviewObject as the class's own type; null (and nothing left
// behind) when nothing can be made or what was made is not a T.
template <class T>
T* CreateObjectOf(int classId) {
  Object* object = CreatePreviewObject(classId);
  T* typed = dynamic_cast<T*>(object);
  if (typed == nullptr) DiscardNewObject(object);
  return typed;
}

// The pick flags of the host search: every surface class, and through the
// filter the objects of the host class.
inline constexpr uint32_t kHostPickFlags = 0xFFFF0000u;
// Every snap kind but the arc centre.
inline constexpr int kHostSnapKinds = -65;
// The distance limit of a host search: any host of the kind qualifies.
inline constexpr float kHostSearchLimit = 9999999.0f;

// What the ray met.
struct HostHit {
  bool hit = false;         // something was met
  bool onHost = false;      // it is an object of the host class
  Point3 point;             // the nearest hit
  Object* object = nullptr; // the object hit (null for a hit without object)
};

// Picks along start -> end with the host flags and a filter that takes the
// objects of hostClassId; pickKind 1 leaves hidden objects out.
HostHit PickHostAlong(Scene& scene, const Point3& start, const Point3& end, int hostClassId,
                      int pickKind);

// Picks as PickHostAlong and attaches the preview to what it met (above).
// Returns the hit.
HostHit AttachAlong(Scene& scene, Object& preview, const Point3& start, const Point3& end,
                    int hostClassId, int pickKind);
