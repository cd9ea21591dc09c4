// TransformTool: a drag on a selected object becomes a live transform of the
// whole selection and, at the release, one undoable command.

#include "tools/transformtool.h"

#include <algorithm>
#include <utility>

#include "core/commandhistory.h"
#include "core/designfile.h"
#include "core/groupcmds.h"
#include "core/object.h"
#include "core/scene.h"
#include "core/transformobj.h"
#include "render/rendercontext.h"
#include "tools/movetool.h"
#include "tools/rotatetool.h"
#include "util/edition.h"

namespace {

TransformEntryDialogs* gEntryDialogs = nullptr;

// The selection rectangle grows by this much on each side when it holds
// more than one selection root.
constexpr int kSelectionRectMargin = 6;

ScreenRect Union(const ScreenRect& a, const ScreenRect& b) {
  if (IsEmptyRect(a)) return b;
  return ScreenRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                    std::max(a.bottom, b.bottom));
}

}  // namespace

TransformEntryDialogs::~TransformEntryDialogs() = default;

bool TakesTypedEntry(const Control& tool) {
  if (!IsPhotoEdition()) return true;
  const int classId = tool.GetClassId();
  return classId != kClassMoveTool && classId != kClassSubMoveTool;
}

TransformEntryDialogs* GetTransformEntryDialogs() { return gEntryDialogs; }

TransformEntryDialogs* SetTransformEntryDialogs(TransformEntryDialogs* dialogs) {
  TransformEntryDialogs* previous = gEntryDialogs;
  gEntryDialogs = dialogs;
  return previous;
}

TransformTool::TransformTool(int id, uint32_t serial) : SelectTool(id, serial) {}

TransformTool::~TransformTool() { AbandonGesture(); }

Point3 TransformTool::GetPivot(Object& object) {
  Point3 centre;
  object.GetCenter(centre);
  return centre;
}

// ---- Records.

bool TransformTool::PrepareRecords() {
  DeleteRecords();
  Scene* scene = GetScene();
  if (!scene) return false;
  std::vector<Object*> selected;
  scene->CollectSelected(selected, true);

  BoundingBox box;
  box.Clear();
  for (Object* object : selected) {
    if (!object || !object->IsSelected()) continue;
    const BoundingBox bounds = object->GetBounds();
    box.Extend(bounds.min);
    box.Extend(bounds.max);
    std::unique_ptr<TransformObj> record = CreateTransformObj(*object);
    if (!record) continue;
    if (records_.empty()) pivot_ = GetPivot(*object);
    records_.push_back(std::move(record));
  }
  if (records_.empty()) return false;
  if (records_.size() > 1) pivot_ = box.Center();
  for (const auto& record : records_) record->SetReferencePoint(pivot_);
  return true;
}

void TransformTool::DeleteRecords() { records_.clear(); }

void TransformTool::CommitRecords() {
  if (records_.empty()) return;
  Records records = std::move(records_);
  records_.clear();
  ExecuteCmd(std::make_unique<TransformObjCmd>(std::move(records), GetCommandId()));
}

void TransformTool::AbandonGesture() {
  if (!transforming_) return;
  // Back to the start state while still in the update, then out of it: an
  // object that rebuilds when its update ends rebuilds as it was.
  for (const auto& record : records_) {
    record->Revert();
    if (Object* object = record->GetObject()) object->EndUpdate();
  }
  transforming_ = false;
  if (!modifiedBefore_) {
    if (Scene* scene = GetScene()) scene->ClearModified();
  }
}

// ---- Input.

bool TransformTool::OnLButtonDown(const QPoint& point) {
  if (captured_) return true;
  SelectTool::OnLButtonDown(point);
  DeleteRecords();
  // A press taken by the navigation (the wheel) is no selection gesture;
  // a Shift press only selects.
  if (!pressed_ || IsKeyDown(kKeyShift)) return true;

  std::vector<SelectHit> hits;
  PickObjectsAt(cursor_, hits);
  const SelectHit* grabbed = nullptr;
  for (const SelectHit& hit : hits) {
    if (hit.object && hit.object->IsSelected()) grabbed = &hit;
  }
  if (grabbed) {
    grabPoint_ = grabbed->position;
    PrepareRecords();
  }
  return true;
}

bool TransformTool::OnMouseMove(const QPoint& point) {
  const bool taken = SelectTool::OnMouseMove(point);
  if (navMode_ != NavigationMode::kNone) return taken;
  if (!dragging_ || records_.empty()) return true;

  // The gesture is no longer a click or a band.
  pressed_ = false;
  const int kind = GetUpdateKind();
  if (!transforming_) {
    // The frames of a drag mark the design modified; an abandoned drag puts
    // the mark back as it was.
    if (Scene* scene = GetScene()) modifiedBefore_ = scene->IsModified();
    OnDragBegin();
    // The first step works from the press point: a zero change that opens
    // the update of every object; the steps after it follow the cursor.
    cursor_ = press_;
    for (const auto& record : records_) {
      if (Object* object = record->GetObject()) object->BeginUpdate(kind);
    }
  }
  for (const auto& record : records_) {
    ComputeTransform(*record);
    Object* object = record->GetObject();
    if (object) object->BeginUpdate(kind);
    record->Apply();
    if (object) object->EndUpdate();
  }
  transforming_ = true;
  OnDragStep();
  return true;
}

bool TransformTool::OnLButtonUp(const QPoint& point) {
  if (captured_ && !records_.empty() && transforming_) {
    OnDragEnd();
    std::vector<ControlRef> objects;
    objects.reserve(records_.size());
    for (const auto& record : records_) objects.push_back(record->GetObjectRef());
    // The command applies the records once more and keeps them.
    CommitRecords();
    for (const ControlRef& ref : objects) {
      if (Object* object = ref.GetObject<Object>()) object->EndUpdate();
    }
    transforming_ = false;
  }
  DeleteRecords();
  return SelectTool::OnLButtonUp(point);
}

void TransformTool::Cancel() {
  if (captured_ && !records_.empty() && transforming_) {
    AbandonGesture();
    OnDragEnd();
  }
  DeleteRecords();
  SelectTool::Cancel();
}

bool TransformTool::OnKeyDown(int key) {
  if (SelectTool::OnKeyDown(key)) return true;
  if (key != kKeyReturn || !TakesTypedEntry(*this)) return false;
  if (!captured_ && !transforming_ && PrepareRecords()) {
    if (KeyboardEntry(records_)) CommitRecords();
    DeleteRecords();
  }
  return true;
}

// ---- Frame.

void TransformTool::Update() {
  SelectTool::Update();
  if (transforming_) {
    if (Scene* scene = GetScene()) scene->SetModified();
  }
}

void TransformTool::UpdateSelectionRect() {
  selectionRect_ = ScreenRect(0, 0, 0, 0);
  Scene* scene = GetScene();
  if (!scene) return;
  std::vector<Object*> selected;
  scene->CollectSelected(selected, true);
  int roots = 0;
  for (Object* object : selected) {
    ScreenRect rect;
    if (!object || !object->GetScreenRect(rect, 0)) continue;
    selectionRect_ = Union(selectionRect_, rect);
    if (object->ShowsSelectionOutline()) ++roots;
  }
  if (roots > 1 && !IsEmptyRect(selectionRect_)) {
    selectionRect_.left -= kSelectionRectMargin;
    selectionRect_.top -= kSelectionRectMargin;
    selectionRect_.right += kSelectionRectMargin;
    selectionRect_.bottom += kSelectionRectMargin;
  }
}

void TransformTool::Draw(RenderContext* context) {
  SelectTool::Draw(context);
  if (transforming_) return;
  UpdateSelectionRect();
  if (context && !IsEmptyRect(selectionRect_)) context->DrawRectOutline(selectionRect_, false);
}

void TransformTool::ShowReadout(const QString& text) {
  readout_ = text;
  if (DesignFileHooks* hooks = GetDesignFileHooks()) hooks->SetHelpText(text);
}

// ---- Creators.

void AppendTransformToolCreators(std::vector<ControlCreator*>& out) {
  static CreatorTransformTool transform;
  static CreatorMoveTool move;
  static CreatorOffsetTool offset;
  static CreatorRotateTool rotate;
  static CreatorScaleTool scale;
  out.push_back(&transform);
  out.push_back(&move);
  out.push_back(&offset);
  out.push_back(&rotate);
  out.push_back(&scale);
}
