// SubTransformTool: a drag on selected outline points becomes a live
// transform of the whole sub-selection and, at the release, one undoable
// command.

#include "tools/subtransformtool.h"

#include <algorithm>
#include <utility>

#include "core/commandhistory.h"
#include "core/designfile.h"
#include "core/object.h"
#include "core/scene.h"
#include "core/subobjectcmds.h"
#include "geometry/box.h"
#include "tools/transformtool.h"

namespace {

// Farther than any pick distance.
constexpr float kNoDistance = 9999999.0f;

}  // namespace

SubTransformTool::SubTransformTool(int id, uint32_t serial) : SubSelectTool(id, serial) {
  CheckAllowed();
}

SubTransformTool::~SubTransformTool() { AbandonDrag(); }

void SubTransformTool::CheckAllowed() {
  allowed_ = true;
  Scene* scene = GetScene();
  if (!scene) return;
  std::vector<Object*> selected;
  scene->CollectSelected(selected, true);
  for (Object* object : selected) {
    if (object && !object->CanTransformSubObjects() && !object->HasSubObjectHeights()) {
      allowed_ = false;
    }
  }
}

void SubTransformTool::OnSelectionChanged() { CheckAllowed(); }

// ---- Entries.

Point3 SubTransformTool::CentreOf(const Entries& entries) {
  BoundingBox box;
  box.Clear();
  for (const auto& entry : entries) {
    Object* object = entry ? entry->LiveObject() : nullptr;
    if (!object) continue;
    Point3 position;
    object->GetSubObjectPosition(position, entry->id);
    box.Extend(position);
  }
  return entries.empty() ? Point3() : box.Center();
}

Matrix4 SubTransformTool::AboutCentre(const Point3& centre, const Matrix4& change) {
  Matrix4 matrix;
  matrix.SetIdentity();
  matrix.AddTranslation(Point3(-centre.x, -centre.y, -centre.z));
  matrix = matrix * change;
  matrix.AddTranslation(centre);
  return matrix;
}

void SubTransformTool::ComputeResults(Entries& entries, const Matrix4& matrix) {
  for (const auto& entry : entries) {
    Object* object = entry ? entry->LiveObject() : nullptr;
    if (!object || !entry->IsValid()) continue;
    object->TransformSubObject(*entry->initial, matrix, *entry->result, entry->handlesOnly);
    object->SetSubObjectInfo(*entry->initial);
  }
}

void SubTransformTool::PrepareEntries(const std::vector<SubObjectHit>& hits) {
  Scene* scene = GetScene();
  if (!scene) return;
  // The selected sub-object nearest along the ray is the one grabbed.
  const SubObjectHit* grabbed = nullptr;
  float nearest = kNoDistance;
  for (const SubObjectHit& hit : hits) {
    if (hit.object && hit.object->IsSubObjectSelected(hit.id) && hit.distance < nearest) {
      grabbed = &hit;
      nearest = hit.distance;
    }
  }
  if (!grabbed) return;
  grabPoint_ = grabbed->position;

  // A grabbed tangent handle: the move tool drags that handle alone; the
  // rotate and scale tools turn or resize the handles of every selected
  // point about their points.
  const bool handle = grabbed->id < 0;
  const bool handlesOnly =
      handle && (IsKindOf(kClassSubRotateTool) || IsKindOf(kClassSubScaleTool));
  std::vector<SubObjectRef> targets;
  if (handle && !handlesOnly) {
    targets.emplace_back(grabbed->object, grabbed->id);
  } else {
    scene->Selection().CollectSubSelection(targets);
  }
  for (const SubObjectRef& target : targets) {
    auto entry = std::make_unique<SubTransformEntry>(target.first, target.second, handlesOnly);
    if (entry->IsValid()) entries_.push_back(std::move(entry));
  }
  if (entries_.empty()) return;
  pivot_ = CentreOf(entries_);
  if (entries_.size() == 1) {
    const SubTransformEntry& lone = *entries_.front();
    if (Object* object = lone.LiveObject()) object->GetSubObjectPosition(grabPoint_, lone.id);
  }
}

void SubTransformTool::CloseUpdates() {
  for (const ControlRef& ref : updated_) {
    if (Object* object = ref.GetObject<Object>()) object->EndUpdate();
  }
  updated_.clear();
}

void SubTransformTool::AbandonDrag() {
  if (!transforming_) return;
  // Back to the start records while still inside the update, then out of
  // it: an object that rebuilds when its update ends rebuilds as it was.
  for (const auto& entry : entries_) {
    Object* object = entry ? entry->LiveObject() : nullptr;
    if (object && entry->initial) object->SetSubObjectInfo(*entry->initial);
  }
  CloseUpdates();
  transforming_ = false;
  if (!modifiedBefore_) {
    if (Scene* scene = GetScene()) scene->ClearModified();
  }
}

void SubTransformTool::CommitEntries() {
  if (entries_.empty()) return;
  Entries entries = std::move(entries_);
  entries_.clear();
  ExecuteCmd(std::make_unique<TransformSubObjCmd>(std::move(entries), GetCommandId()));
}

void SubTransformTool::ShowReadout(const QString& text) {
  readout_ = text;
  if (DesignFileHooks* hooks = GetDesignFileHooks()) hooks->SetHelpText(text);
}

// ---- Input.

bool SubTransformTool::OnLButtonDown(const QPoint& point) {
  if (captured_) return true;
  SubSelectTool::OnLButtonDown(point);
  Scene* scene = GetScene();
  // A press taken by the navigation is no gesture of the tool.
  if (!scene || !captured_ || !pressed_ || navMode_ != NavigationMode::kNone) return true;
  if (!scene->IsSubObjectMode()) return true;

  entries_.clear();
  const bool shift = IsKeyDown(kKeyShift);
  const bool ctrl = IsKeyDown(kKeyControl) || scene->Flags().IsInsertPointsMode();
  std::vector<SubObjectHit> hits;
  int selected = 0;
  int unselected = 0;
  bool segment = false;
  // With Shift the press can only become a band.
  if (!shift) PickSubObjects(cursor_, hits, &selected, &unselected, &segment, !ctrl);

  // A press on an unselected point (a segment not fully selected) makes it
  // the sub-selection at once, as one selection step; the release then
  // selects nothing more.
  if (allowed_ && !shift && unselected > 0 && (segment ? selected < 2 : selected == 0)) {
    std::vector<SubObjectRef> before;
    scene->Selection().CollectSubSelection(before);
    scene->Selection().DeselectSubObjects(nullptr);
    const size_t take = std::min<size_t>(segment ? 2 : 1, hits.size());
    for (size_t i = 0; i < take; ++i) {
      if (hits[i].object) hits[i].object->SelectSubObject(hits[i].id, true);
    }
    selected = 0;
    for (const SubObjectHit& hit : hits) {
      if (hit.object && hit.object->IsSubObjectSelected(hit.id)) ++selected;
    }
    scene->Selection().SubSelectObjects(before);
    pressed_ = false;
  }

  if (selected > 0 && allowed_) PrepareEntries(hits);
  return true;
}

bool SubTransformTool::OnMouseMove(const QPoint& point) {
  const bool taken = SubSelectTool::OnMouseMove(point);
  if (navMode_ != NavigationMode::kNone) return taken;
  if (!captured_ || !dragging_ || entries_.empty()) return taken;

  // The gesture is no longer a click or a band.
  SetCursorOverSelected();
  pressed_ = false;
  band_.Reset();

  const bool first = !transforming_;
  if (first) {
    // The first step works from the press point: it fixes the drag
    // reference and moves nothing; the steps after it follow the cursor.
    cursor_ = press_;
    if (Scene* scene = GetScene()) modifiedBefore_ = scene->IsModified();
    OnDragBegin();
  }
  ++step_;
  std::vector<Object*> touched;
  const int kind = GetUpdateKind();
  for (const auto& entry : entries_) {
    Object* object = entry->LiveObject();
    if (!object || !entry->IsValid()) continue;
    if (std::find(touched.begin(), touched.end(), object) == touched.end()) {
      touched.push_back(object);
      if (first) {
        object->BeginUpdate(kind);
        updated_.emplace_back(object);
      }
    }
    Matrix4 matrix;
    ComputeTransform(*object, matrix);
    object->TransformSubObject(*entry->initial, matrix, *entry->result, entry->handlesOnly);
  }
  transforming_ = true;
  OnDragStep();
  for (Object* object : touched) {
    object->BeginUpdate(kUpdateKindData);
    object->EndUpdate();
  }
  return true;
}

bool SubTransformTool::OnLButtonUp(const QPoint& point) {
  if (captured_ && !entries_.empty() && transforming_) {
    OnDragEnd();
    // The command writes the records once more (no change: the objects
    // already show them) and keeps them for undo and redo.
    CommitEntries();
    CloseUpdates();
    transforming_ = false;
  }
  entries_.clear();
  return SubSelectTool::OnLButtonUp(point);
}

void SubTransformTool::Cancel() {
  if (captured_ && !entries_.empty() && transforming_) {
    AbandonDrag();
    OnDragEnd();
  }
  entries_.clear();
  SubSelectTool::Cancel();
}

bool SubTransformTool::OnKeyDown(int key) {
  if (SubSelectTool::OnKeyDown(key)) return true;
  if (key != kKeyReturn || !TakesTypedEntry(*this)) return false;
  Scene* scene = GetScene();
  // Objects that allow no point transform take no typed values either.
  if (scene && allowed_ && !captured_ && !transforming_) {
    std::vector<SubObjectRef> selection;
    scene->Selection().CollectSubSelection(selection);
    if (!selection.empty()) {
      entries_.clear();
      for (const SubObjectRef& item : selection) {
        auto entry = std::make_unique<SubTransformEntry>(item.first, item.second, false);
        if (entry->IsValid()) entries_.push_back(std::move(entry));
      }
      if (!entries_.empty() && KeyboardEntry(entries_)) CommitEntries();
      entries_.clear();
    }
  }
  return true;
}

// ---- Frame.

void SubTransformTool::Update() {
  SubSelectTool::Update();
  if (transforming_) {
    if (Scene* scene = GetScene()) scene->SetModified();
  }
}

// ---- Creators.

void AppendSubTransformToolCreators(std::vector<ControlCreator*>& out) {
  static CreatorSubTransformTool base;
  static CreatorSubMoveTool move;
  static CreatorSubRotateTool rotate;
  static CreatorSubScaleTool scale;
  out.push_back(&base);
  out.push_back(&move);
  out.push_back(&rotate);
  out.push_back(&scale);
}
