/*
 * Computes the boolean once, in the constructor, after which Do and Undo only swap the operands
 * and the finished results in the scene. objects_ holds both sides and the applied flag that turns
 * a repeated Do or Undo into a no-op. Objects attached to the operands are remembered by reference
 * with their attachment value, and after each swap Reattach looks for a host for them and moves
 * them in or out of the scene accordingly.
 */
#include "core/booleancmd.h"

#include <utility>

#include "core/controltable.h"
#include "core/designfile.h"
#include "core/object.h"
#include "core/sceneobjectlist.h"
#include "geometry/matrix4.h"
#include "geometry/polygonboolean.h"
#include "geometry/shape.h"
#include "util/appservices.h"

namespace {

// Update flags of a result object taking its outline.
constexpr int kOutlineUpdateFlags = 5;
// SetTool's class id for the move tool.
constexpr int kMoveTool = 0;
// The farthest an attached object looks for its own operand on undo.
constexpr float kUndoReattachDistance = 9999999.0f;

// The main window's wait cursor for the life of the object.
class WaitCursor {
 public:
  WaitCursor() { GetDesignFileHooks()->BeginWait(); }
  ~WaitCursor() { GetDesignFileHooks()->EndWait(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// Null is accepted for either argument, so Do and Undo still keep their own state when there is no
// current scene.
void Detach(CmdScene* scene, Object* object) {
  if (scene && object) scene->DetachObject(*object, false);
}

void Add(CmdScene* scene, Object* object) {
  if (scene && object) scene->AddObject(*object, false);
}

void Flush(CmdScene* scene) {
  if (scene) scene->FlushPendingObjects();
}

}  // namespace

BooleanCmd::BooleanCmd(Object& first, Object& second, int operation, int nameId)
    : Cmd(nameId), first_(&first), second_(&second) {
  for (auto [operand, list] :
       {std::pair{first_, &firstAttached_}, std::pair{second_, &secondAttached_}}) {
    std::vector<Object*> attached;
    operand->TransferAttached(attached, -1);
    for (Object* object : attached) {
      // An operand attached to the other one is swapped by Do and Undo themselves; recording it
      // here as well would let Reattach move it a second time.
      if (!object || object == first_ || object == second_) continue;
      list->push_back({object->GetRef(), object->GetAttachPoint(), true});
    }
  }
  valid_ = Compute(operation);
}

BooleanCmd::~BooleanCmd() {
  if (!valid_) return;
  // The operands or the results go with objects_; attached objects that
  // are out of the scene belong to the command too.
  ControlTable* table = ControlTable::Current();
  if (!table) return;
  for (const std::vector<Attachment>* list : {&firstAttached_, &secondAttached_}) {
    for (const Attachment& record : *list) {
      // Objects still in the scene are not the command's to delete.
      if (record.inScene) continue;
      if (Object* object = record.object.GetObject()) table->QueueControlDeletion(object);
    }
  }
}

bool BooleanCmd::Compute(int operation) {
  WaitCursor wait;
  const Shape* a = first_->GetShape();
  const Shape* b = second_->GetShape();
  std::vector<CurveGroup> groups;
  PolygonBoolean engine;
  if (!a || !b || !engine.Run(groups, a->curves, b->curves, operation, a->xform, b->xform)) {
    AppLog("Boolean failed");
    GetDesignFileHooks()->ErrorMessage(kBooleanFailedMessageId, QString());
    return false;
  }
  // When the engine succeeds with no groups, nothing is copied and the command is still valid: Do
  // then just removes the operands, and attached objects find no host.
  for (CurveGroup& group : groups) {
    // The copy also brings the first operand's transform and outline. Both are replaced below; a
    // kept transform would be applied to the result curves a second time.
    Object* result = CloneObject(*first_);
    Shape* shape = result ? result->GetShape() : nullptr;
    if (!shape) {
      AppLog("Boolean failed: cannot copy an object of class %s",
             first_->GetClassName().toUtf8().constData());
      // Even a copy without a shape is handed over, so that it is freed with the others.
      if (result) objects_.AddAdded(result);
      // The copies made so far go with the command, which is never done.
      GetDesignFileHooks()->ErrorMessage(kBooleanFailedMessageId, QString());
      return false;
    }
    // The result curves already lie in the common frame.
    shape->xform.SetIdentity();
    shape->SetCurves(group.curves);
    result->BeginUpdate(kOutlineUpdateFlags);
    result->EndUpdate();
    objects_.AddAdded(result);
  }
  // The operands are recorded only once every copy has succeeded, so a failed command never lists
  // them as its own.
  objects_.AddRemoved(first_);
  objects_.AddRemoved(second_);
  return true;
}

void BooleanCmd::Reattach(std::vector<Attachment>& list, const std::vector<Object*>& hosts,
                          float distance) {
  CmdScene* scene = GetCmdScene();
  for (Attachment& record : list) {
    Object* object = record.object.GetObject();
    if (!object) continue;
    // The recorded value is passed on each pass, not the object's current one, so repeated undo
    // and redo start from the same placement.
    object->AttachTo(record.value, 0, distance, &hosts);
    if (object->IsAttached()) {
      // inScene guards against adding an object twice or detaching one that is already out; the
      // destructor relies on it too.
      if (!record.inScene) Add(scene, object);
      record.inScene = true;
    } else {
      if (record.inScene) Detach(scene, object);
      record.inScene = false;
    }
  }
  Flush(scene);
}

void BooleanCmd::Do() {
  if (!valid_ || objects_.IsApplied()) return;
  CmdScene* scene = GetCmdScene();
  Detach(scene, first_);
  Detach(scene, second_);
  for (Object* result : objects_.Added()) Add(scene, result);
  Flush(scene);
  objects_.SetApplied(true);
  // Both lists are offered all the results, since a result may contain parts of either operand's
  // outline.
  Reattach(firstAttached_, objects_.Added(), kBooleanReattachDistance);
  Reattach(secondAttached_, objects_.Added(), kBooleanReattachDistance);
  if (scene) {
    scene->DeselectAll();
    scene->SelectObjects(objects_.Added());
  }
}

void BooleanCmd::Undo() {
  if (!valid_ || !objects_.IsApplied()) return;
  CmdScene* scene = GetCmdScene();
  for (Object* result : objects_.Added()) Detach(scene, result);
  Add(scene, first_);
  Add(scene, second_);
  Flush(scene);
  objects_.SetApplied(false);
  // Each list gets only its own operand as host, so with the unlimited distance a door of the
  // first wall cannot end up on the second.
  Reattach(firstAttached_, {first_}, kUndoReattachDistance);
  Reattach(secondAttached_, {second_}, kUndoReattachDistance);
  if (scene) {
    scene->SetTool(kMoveTool);
    scene->DeselectAll();
    scene->SelectObjects({first_, second_});
  }
}

std::unique_ptr<Cmd> MakeBooleanCmd(Object& first, Object& second, int operation, int nameId) {
  auto cmd = std::make_unique<BooleanCmd>(first, second, operation, nameId);
  // Dropping the command here also drops the copies that Compute had already handed to objects_.
  if (!cmd->IsValid()) return nullptr;
  return cmd;
}
