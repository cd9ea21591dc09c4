/*
 * Makes, destroys and places the preview object that an add tool moves with the cursor. Creation
 * and destruction both go through the current control table. Placing takes two steps: a pick along
 * the ray finds what lies under the cursor, then the preview's own attach search starts from that
 * hit point.
 */
#include "tools/placement.h"

#include <vector>

#include "core/controltable.h"
#include "core/object.h"
#include "core/scene.h"
#include "geometry/pickcontext.h"
#include "util/appservices.h"

Object* CreatePreviewObject(int classId) {
  ControlTable* table = ControlTable::Current();
  if (table == nullptr) return nullptr;
  Control* control = table->CreateControl(classId);
  if (control == nullptr) return nullptr;
  if (!control->IsKindOf(kClassObject)) {
    table->DestroyControl(control);
    return nullptr;
  }
  return static_cast<Object*>(control);
}

Object* PreviewToDestroy(Object* preview, const ControlRef& ref) {
  const AppServices* app = GetAppServices();
  if (app && app->IsShuttingDown()) return nullptr;
  // The pointer is only compared, not dereferenced, because the control table may have destroyed
  // the object already; the reference tells whether it still exists.
  if (preview == nullptr || ref.Get() != preview) return nullptr;
  return preview;
}

void DestroyPreviewObject(Object& preview) {
  preview.EndUpdate();
  if (ControlTable* table = ControlTable::Current()) table->DestroyControl(&preview);
}

void DiscardNewObject(Object* object) {
  if (object == nullptr) return;
  if (ControlTable* table = ControlTable::Current()) table->DestroyControl(object);
}

HostHit PickHostAlong(Scene& scene, const Point3& start, const Point3& end, int hostClassId,
                      int pickKind) {
  PickContext context;
  auto isHost = [hostClassId](const PickContext&, Object* object) {
    return object != nullptr && object->IsKindOf(hostClassId);
  };
  context.Init(start, end, kHostPickFlags, isHost, nullptr, nullptr, pickKind);
  scene.Picking().PickObjects(context);
  HostHit result;
  if (!context.hasHit) return result;
  result.hit = true;
  result.point = context.hitPoint;
  result.object = context.hitObject;
  // A hit alone does not prove a host, since the flags admit surfaces too: a ray that meets
  // terrain gives hit true and onHost false.
  result.onHost = context.hitObject != nullptr && context.hitObject->IsKindOf(hostClassId);
  return result;
}

HostHit AttachAlong(Scene& scene, Object& preview, const Point3& start, const Point3& end,
                    int hostClassId, int pickKind) {
  const HostHit hit = PickHostAlong(scene, start, end, hostClassId, pickKind);
  if (!hit.hit) return hit;
  if (hit.onHost) {
    // The one-entry list ties the search to the host under the cursor, so a nearer position on a
    // neighbouring host cannot win.
    const std::vector<Object*> hosts{hit.object};
    preview.AttachTo(hit.point, kHostSnapKinds, kHostSearchLimit, &hosts);
  } else {
    preview.AttachTo(hit.point, kHostSnapKinds, kHostSearchLimit, nullptr);
  }
  return hit;
}
