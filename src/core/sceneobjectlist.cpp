/*
 * Keeps a scene's objects in two sorted orders, by update and by render priority, with a member
 * set for lookup and lists by kind built on demand. Insert and Remove change them together, and
 * the passes walk one order and call a method on the objects that qualify. Save writes user
 * objects as text blocks; Load creates and reads them, remaps references, drops invalid objects
 * and then runs PostLoad. Blocks of classes it cannot create are kept as raw lines and saved
 * again. ObjectCopier clones through the same text, and default-property lists and byte blocks
 * have their own storage here.
 */
#include "core/sceneobjectlist.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/classes.h"
#include "core/controltable.h"
#include "core/datastream.h"
#include "core/object.h"
#include "core/objectiterator.h"
#include "core/persist.h"
#include "core/propidnumbering.h"
#include "geometry/pickcontext.h"
#include "platform/cformat.h"
#include "util/appservices.h"
#include "util/edition.h"

namespace {

// Not owned. It may be null, so each use tests it and falls back to this list or to a default.
SceneObjectListHost* gHost = nullptr;

// Room for the longest line a writer makes, with its version tag.
constexpr int kRawLineCapacity = PersistStream::kMaxLineLength + 32;

QByteArray Utf8(const QString& text) { return text.toUtf8(); }

// Works on raw text lines, because KeepUnreadBlock reads past the key reader in order to keep each
// line as it stands.
bool IsClassLine(QStringView line) {
  return line.startsWith(QLatin1StringView("[Class]="), Qt::CaseInsensitive);
}

// Where a kept block stops when no further "[Class]" line follows (a file
// without "END_OBJECTS"): at the next section header or the type filter.
bool EndsDamagedBlock(QStringView line) {
  return line.startsWith(u'[') ||
         line.startsWith(QLatin1StringView("FilterCount="), Qt::CaseInsensitive);
}

// The class id of the class table that answers the name, or 0.
int FindClassIdByName(QStringView name) {
  for (const ClassInfo& info : ClassTable()) {
    if (ClassNamesEqual(name, info.name)) return info.id;
  }
  return 0;
}

// In front of the first object whose key is greater than or equal, or, with
// afterEqual, greater.
void InsertSorted(std::vector<Object*>& order, Object* object, uint32_t (Object::*key)() const) {
  // Both orders are kept sorted by key and ordinal (the priority commands
  // resort after changing keys), so the place is found by bisection: loading
  // a design inserts every object, and a linear search made that quadratic.
  auto before = [key](const Object* a, const Object* b) {
    // The ordinal settles equal priorities. With ordinals -2, -1 and 1 at one priority, a new
    // object with ordinal -3 goes first and one with ordinal 2 goes last.
    const uint32_t ka = a ? (a->*key)() : 0u;
    const uint32_t kb = b ? (b->*key)() : 0u;
    if (ka != kb) return ka < kb;
    return (a ? a->GetListOrdinal() : 0) < (b ? b->GetListOrdinal() : 0);
  };
  order.insert(std::upper_bound(order.begin(), order.end(), object, before), object);
}

// Searches by pointer and not by key, so an object is found even after its priority has changed
// and the order is no longer sorted for it.
void EraseFrom(std::vector<Object*>& order, const Object* object) {
  auto at = std::find(order.begin(), order.end(), object);
  if (at != order.end()) order.erase(at);
}

// The pick has its hit and asked to stop at the first.
bool PickIsDone(const PickContext& context) {
  return context.hasHit && (context.flags & PickContext::kFirstHit) != 0;
}

// The object scene answers when there is one; the application services are asked only without it.
bool WalkthroughRunning() {
  if (ObjectScene* scene = GetObjectScene()) return scene->IsWalkthroughRunning();
  return GetAppServices()->IsWalkthroughRunning();
}

bool InSubObjectMode() {
  ObjectScene* scene = GetObjectScene();
  return scene && scene->IsSubObjectMode();
}

// Shared edges count as inside: a box from 10 to 20 lies within a rectangle from 10 to 30, but one
// from 9 to 20 does not.
bool Inside(const ScreenRect& inner, const ScreenRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

Object* NextOfKind(SceneObjectIterator& iterator, int classId) {
  while (Object* object = iterator.Next()) {
    if (object->IsKindOf(classId)) return object;
  }
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Host

SceneObjectListHost::~SceneObjectListHost() = default;

SceneObjectListHost* GetSceneObjectListHost() { return gHost; }

// Returns the host it replaces, so a caller can put that one back when its own host goes away.
SceneObjectListHost* SetSceneObjectListHost(SceneObjectListHost* host) {
  SceneObjectListHost* previous = gHost;
  gHost = host;
  return previous;
}

// ---------------------------------------------------------------------------
// Type filter

namespace {

// A filter entry packs the class id and the hidden and frozen bits into one number, so the id is
// compared after masking the bits off.
int FindClassEntry(const TypeFilter& filter, int classId) {
  for (size_t i = 0; i < filter.size(); ++i) {
    if (static_cast<int>(filter[i] & kTypeFilterClassMask) == classId) return static_cast<int>(i);
  }
  return -1;
}

bool FindWithBits(const TypeFilter& filter, int classId, uint32_t bits, int* index) {
  const int at = FindClassEntry(filter, classId);
  // An entry may exist for the other bit alone, so finding the class is not enough: a type that is
  // only frozen is not reported as hidden.
  if (at < 0 || (filter[at] & bits) == 0) return false;
  if (index) *index = at;
  return true;
}

void SetTypeBit(TypeFilter& filter, int classId, uint32_t bit) {
  const int at = FindClassEntry(filter, classId);
  if (at >= 0) {
    // The bit is added to the existing entry, so a type that is both hidden and frozen has one
    // entry and not two.
    filter[at] |= bit;
  } else {
    filter.push_back((static_cast<uint32_t>(classId) & kTypeFilterClassMask) | bit);
  }
}

}  // namespace

bool FindHiddenType(const TypeFilter& filter, int classId, int* index) {
  return FindWithBits(filter, classId, kTypeFilterHidden, index);
}

bool FindFrozenType(const TypeFilter& filter, int classId, int* index) {
  return FindWithBits(filter, classId, kTypeFilterFrozen, index);
}

bool FindTypeFilter(const TypeFilter& filter, int classId, int* index) {
  return FindWithBits(filter, classId, kTypeFilterHidden | kTypeFilterFrozen, index);
}

void HideType(TypeFilter& filter, int classId) { SetTypeBit(filter, classId, kTypeFilterHidden); }

void FreezeType(TypeFilter& filter, int classId) { SetTypeBit(filter, classId, kTypeFilterFrozen); }

void UnhideType(TypeFilter& filter, int classId) {
  const int at = FindClassEntry(filter, classId);
  if (at < 0) return;
  filter[at] &= ~kTypeFilterHidden;
  // The entry goes once neither bit is left. A type that is also frozen keeps its entry and stays
  // frozen.
  if ((filter[at] & (kTypeFilterHidden | kTypeFilterFrozen)) == 0)
    filter.erase(filter.begin() + at);
}

// Drops the whole entry, so hidden and frozen end together, unlike UnhideType.
void RemoveTypeFilter(TypeFilter& filter, int classId) {
  const int at = FindClassEntry(filter, classId);
  if (at >= 0) filter.erase(filter.begin() + at);
}

// ---------------------------------------------------------------------------
// Priorities

bool CompareUpdatePriority(const Object* a, const Object* b) {
  return a->GetUpdatePriority() < b->GetUpdatePriority();
}

bool CompareRenderPriority(const Object* a, const Object* b) {
  return a->GetRenderPriority() < b->GetRenderPriority();
}

// The sort is stable: objects of equal render priority keep the order in which the caller passed
// them.
void SortByRenderPriority(std::vector<Object*>& objects) {
  std::stable_sort(objects.begin(), objects.end(), CompareRenderPriority);
}

// ---------------------------------------------------------------------------
// Insertion and removal

SceneObjectList::SceneObjectList() = default;
SceneObjectList::~SceneObjectList() = default;

bool SceneObjectList::Contains(const Object* object) const {
  return object && members_.count(object) != 0;
}

// The first question about a kind scans the update order and stores the result, so later ones are
// answered from the cache. An empty result is stored too. Copy the returned list before inserting
// or removing objects, since both change the cache behind the reference.
const std::vector<Object*>& SceneObjectList::OfKind(int classId) const {
  for (const auto& [id, objects] : ofKind_) {
    if (id == classId) return objects;
  }
  std::vector<Object*> found;
  for (Object* object : updateOrder_) {
    if (object && object->IsKindOf(classId)) found.push_back(object);
  }
  ofKind_.emplace_back(classId, std::move(found));
  return ofKind_.back().second;
}

// An insertion drops each cached list the object belongs to, because its place there depends on
// the update order; the next OfKind builds it anew. A removal just takes the object out, which
// leaves the rest in order. IsKindOf is called on the object, so it must still be alive here.
void SceneObjectList::KindsChanged(const Object& object, bool inserted) {
  std::erase_if(ofKind_, [&](std::pair<int, std::vector<Object*>>& entry) {
    if (!object.IsKindOf(entry.first)) return false;
    if (inserted) return true;
    EraseFrom(entry.second, &object);
    return false;
  });
}

Object* SceneObjectList::FirstOfKind(int classId) const {
  const std::vector<Object*>& objects = OfKind(classId);
  return objects.empty() ? nullptr : objects.front();
}

void SceneObjectList::Insert(Object* object) { InsertImpl(object, false); }

void SceneObjectList::InsertImpl(Object* object, bool afterEqual) {
  // A second insertion would make the list destroy the object twice.
  if (!object || Contains(object)) return;
  // Ordinal 0 means none was given yet. A plain insertion takes a new lowest ordinal and lands in
  // front of its equals, while loading takes a new highest one and lands behind them. An object
  // that already has an ordinal keeps it and returns to its old place among its equals.
  if (object->GetListOrdinal() == 0)
    object->SetListOrdinal(afterEqual ? ++highOrdinal_ : --lowOrdinal_);
  InsertSorted(updateOrder_, object, &Object::GetUpdatePriority);
  InsertSorted(renderOrder_, object, &Object::GetRenderPriority);
  members_.insert(object);
  KindsChanged(*object, true);
}

void SceneObjectList::Remove(Object* object) {
  // Erasing from the member set doubles as the membership test, so removing an object that is not
  // held does nothing.
  if (!object || members_.erase(object) == 0) return;
  EraseFrom(updateOrder_, object);
  EraseFrom(renderOrder_, object);
  KindsChanged(*object, false);
}

void SceneObjectList::Reorder(Object* object) {
  if (!Contains(object)) return;
  Remove(object);
  // Clearing the ordinal makes Insert give a new lowest one, so the object moves to the front of
  // its priority. With the old ordinal it would go back where it was.
  object->SetListOrdinal(0);
  Insert(object);
}

void SceneObjectList::Resort(const std::vector<Object*>& order) {
  for (Object* object : order) Remove(object);
  // Walked backwards because each insertion goes in front of its equals: for A, B, C of one
  // priority, C is inserted first, then B, then A, which gives A, B, C. Objects that were not held
  // before are inserted as well.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if (!*it) continue;
    (*it)->SetListOrdinal(0);
    Insert(*it);
  }
}

void SceneObjectList::DeleteAll() {
  {
    Lock lock(*this);
    ControlTable* table = ControlTable::Current();
    for (Object* object : updateOrder_) {
      // The control table does the destroying. When there is no current table the objects are
      // merely forgotten by the clears below.
      if (object && table) table->DestroyControl(object);
    }
  }
  // All containers are emptied together, the kept unread blocks included, so none of them is left
  // with a pointer to a destroyed object or a block of the old design.
  updateOrder_.clear();
  renderOrder_.clear();
  members_.clear();
  ofKind_.clear();
  unread_.clear();
}

// ---------------------------------------------------------------------------
// Passes

template <class Call>
void SceneObjectList::ForEach(const std::vector<Object*>& order, bool visibleOnly, Call call) {
  // The size is read at every step: the arrays do not change under the
  // lock, and should they shrink the walk ends instead of reading past them.
  for (size_t i = 0; i < order.size(); ++i) {
    Object* object = order[i];
    if (!object || (visibleOnly && object->IsHidden())) continue;
    call(*object);
  }
}

void SceneObjectList::UpdateAll() {
  Lock lock(*this);
  // Visibility is brought up to date before any object updates. That call takes the lock again
  // while it is held here, so the lock has to allow nesting.
  UpdateVisibilityAll();
  ForEach(updateOrder_, false, [](Object& o) { o.Update(); });
}

void SceneObjectList::UpdateVisibilityAll() {
  Lock lock(*this);
  bool changed = false;
  // The call stands on the left of the "or" on purpose: the other way round, the first change
  // would keep the remaining objects from being updated.
  ForEach(renderOrder_, false, [&](Object& o) { changed = o.UpdateVisibility() || changed; });
  if (changed && gHost) gHost->RequestRedraw();
}

void SceneObjectList::ClearTransientFlags() {
  Lock lock(*this);
  ForEach(updateOrder_, false, [](Object& o) { o.ClearTransientFlags(); });
}

void SceneObjectList::ClearLightmapsAll() {
  Lock lock(*this);
  ForEach(renderOrder_, false, [](Object& o) { o.ClearLightmaps(); });
}

void SceneObjectList::CreateEffectsAll() {
  Lock lock(*this);
  ForEach(updateOrder_, true, [](Object& o) { o.CreateEffects(); });
}

void SceneObjectList::LivewalkStartAll() {
  Lock lock(*this);
  ForEach(updateOrder_, true, [](Object& o) { o.OnLivewalkStart(); });
}

void SceneObjectList::LivewalkReadyAll() {
  Lock lock(*this);
  ForEach(updateOrder_, true, [](Object& o) { o.OnLivewalkReady(); });
}

void SceneObjectList::LivewalkEndAll() {
  Lock lock(*this);
  ForEach(updateOrder_, true, [](Object& o) { o.OnLivewalkEnd(); });
}

void SceneObjectList::BeginPrintAll() {
  ForEach(updateOrder_, false, [](Object& o) { o.BeginPrint(); });
}

void SceneObjectList::EndPrintAll() {
  ForEach(updateOrder_, false, [](Object& o) { o.EndPrint(); });
}

void SceneObjectList::DeselectAll() {
  ForEach(updateOrder_, false, [](Object& o) { o.Select(false); });
}

void SceneObjectList::DrawAll(RenderContext* context) {
  if (!context) return;
  Lock lock(*this);
  const bool walkthrough = WalkthroughRunning();
  // The photo edition's water passes (1 unmirrored, 2 mirrored) show only
  // the placed 3-D designs.
  const int passKind = gHost ? gHost->GetPassKind(*context) : 0;
  const bool designsOnly = (passKind == 1 || passKind == 2) && IsPhotoEdition();
  ForEach(renderOrder_, false, [&](Object& o) {
    // Visibility is refreshed just before the hidden test so that the test sees the current state.
    // The result is ignored, and drawing does not ask for another redraw.
    o.UpdateVisibility();
    if (o.IsHidden() || (walkthrough && o.HasFlags(kObjectNoWalkthroughDraw))) return;
    if (designsOnly && !o.IsKindOf(kClassPhotoDesign)) return;
    const bool dimmed = o.IsOnDisabledLayer();
    // The dimming is set for each object and put back after its Draw, so one object on a disabled
    // layer does not dim those drawn after it.
    const bool previous = gHost ? gHost->SetDrawDimmed(*context, dimmed) : false;
    o.Draw(context);
    if (gHost) gHost->SetDrawDimmed(*context, previous);
  });
}

void SceneObjectList::CollectAllResources(LWScene& record) {
  ForEach(updateOrder_, false, [&](Object& o) {
    if (o.HasFlags(kObjectUser)) o.CollectAllResources(record);
  });
}

void SceneObjectList::CollectSnapPoints(SnapQuery& query) {
  Lock lock(*this);
  // Without an object scene the options stay 0, and objects that are being updated are then left
  // out.
  uint32_t options = 0;
  if (ObjectScene* scene = GetObjectScene()) {
    Point3 cursor;
    const Shape* excluded = nullptr;
    scene->ReadSnapQuery(query, cursor, excluded, options);
  }
  const bool includeUpdating = (options & 0x20) != 0;
  ForEach(updateOrder_, true, [&](Object& o) {
    if (!includeUpdating && o.IsUpdating()) return;
    o.CollectSnapPoints(query);
  });
}

void SceneObjectList::FilletAll(float value, bool relative, bool bevel, int radiusIndex,
                                bool selectedOnly) {
  Lock lock(*this);
  ForEach(updateOrder_, true, [&](Object& o) {
    if (o.IsFrozen() || (selectedOnly && !o.IsSelected()) || !o.IsShownInView()) return;
    o.FilletCorners(value, relative, bevel, radiusIndex);
  });
}

void SceneObjectList::PickPointsSelected(PickContext& context) {
  Lock lock(*this);
  // The three selected-object picks have loops of their own because ForEach cannot stop early: the
  // context is tested before each object, so a first-hit pick ends with the object that gave the
  // hit.
  for (size_t i = 0; i < updateOrder_.size() && !PickIsDone(context); ++i) {
    Object* o = updateOrder_[i];
    if (o && o->IsSelected() && !o->IsHidden() && !o->IsFrozen()) o->PickPoints(context);
  }
}

void SceneObjectList::PickShapesSelected(PickContext& context) {
  Lock lock(*this);
  for (size_t i = 0; i < updateOrder_.size() && !PickIsDone(context); ++i) {
    Object* o = updateOrder_[i];
    if (o && o->IsSelected() && !o->IsHidden() && !o->IsFrozen()) o->PickShape(context);
  }
}

void SceneObjectList::PickSegmentsSelected(PickContext& context) {
  Lock lock(*this);
  for (size_t i = 0; i < updateOrder_.size() && !PickIsDone(context); ++i) {
    Object* o = updateOrder_[i];
    if (o && o->IsSelected() && !o->IsHidden() && !o->IsFrozen()) o->PickSegments(context);
  }
}

void SceneObjectList::ClearAllSubSelections() {
  Lock lock(*this);
  std::vector<int32_t> ids;
  ForEach(updateOrder_, true, [&](Object& o) {
    if (!o.IsSelected() || o.IsFrozen()) return;
    // The id buffer is shared between objects to save allocations, so it is emptied before each
    // one; otherwise ids of the previous object would be applied to this one.
    ids.clear();
    o.ListSubObjects(ids);
    for (int32_t id : ids) o.SelectSubObject(id, false);
  });
}

// ---------------------------------------------------------------------------
// Queries

void SceneObjectList::CollectSubSelection(std::vector<SubObjectRef>& out) {
  Lock lock(*this);
  std::vector<int32_t> ids;
  ForEach(updateOrder_, true, [&](Object& o) {
    if (!o.IsSelected() || o.IsFrozen()) return;
    ids.clear();
    o.ListSubObjects(ids);
    for (int32_t id : ids) {
      // The results are appended: the caller's vector is not emptied first, and neither is it in
      // the two rectangle queries below.
      if (o.IsSubObjectSelected(id)) out.emplace_back(&o, id);
    }
  });
}

void SceneObjectList::CollectInRect(const ScreenRect& rect, std::vector<Object*>& out, int flag) {
  Lock lock(*this);
  ForEach(updateOrder_, true, [&](Object& o) {
    if (o.IsFrozen() || !o.IsShownInView() || o.GetLinkedObject()) return;
    ScreenRect own;
    // The object's screen box must lie wholly within the rectangle; crossing its edge is not
    // enough.
    if (o.GetScreenRect(own, flag) && Inside(own, rect)) out.push_back(&o);
  });
}

void SceneObjectList::CollectSubObjectsInRect(const ScreenRect& rect,
                                              std::vector<SubObjectRef>& out,
                                              const ProjectionContext* view) {
  Lock lock(*this);
  std::vector<int32_t> ids;
  ForEach(updateOrder_, true, [&](Object& o) {
    if (!o.IsSelected() || o.IsFrozen() || !o.IsShownInView()) return;
    ids.clear();
    o.ListSubObjects(ids);
    for (int32_t id : ids) {
      ScreenRect own;
      // The object itself may reach outside the rectangle, since each sub-object is tested by its
      // own box.
      if (o.GetSubObjectScreenRect(id, own, view) && Inside(own, rect)) out.emplace_back(&o, id);
    }
  });
}

bool SceneObjectList::AllSelectedCanFillet(const std::vector<Object*>& objects) {
  // The empty test is needed because all_of is true for an empty range, which would allow the
  // command with nothing selected. Filleting and chamfering need sub-object mode.
  return InSubObjectMode() && !objects.empty() &&
         std::all_of(objects.begin(), objects.end(),
                     [](const Object* o) { return o && o->CanFillet(); });
}

bool SceneObjectList::AllSelectedCanChamfer(const std::vector<Object*>& objects) {
  return InSubObjectMode() && !objects.empty() &&
         std::all_of(objects.begin(), objects.end(),
                     [](const Object* o) { return o && o->CanChamfer(); });
}

bool SceneObjectList::AllSelectedCanOffset(const std::vector<Object*>& objects) {
  // Offsetting works on whole objects, so sub-object mode rules it out.
  return !InSubObjectMode() && !objects.empty() &&
         std::all_of(objects.begin(), objects.end(),
                     [](const Object* o) { return o && o->CanOffset(); });
}

void SceneObjectList::MoveAll(const Point3& offset) {
  ForEach(updateOrder_, false, [&](Object& o) {
    // Moving it here as well would shift it twice. An attached object whose host is not in this
    // list is moved like any other.
    if (o.IsAttached() && Contains(o.GetHost())) return;  // follows its host
    Point3 centre;
    o.GetCenter(centre);
    o.Move(o.GetMatrix(), centre, offset, false, false);
  });
}

void SceneObjectList::CollectSelected(std::vector<Object*>& out, bool includeSystem) const {
  // Unlike the rectangle queries this one starts from an empty result, and it includes hidden and
  // frozen objects as long as they are selected.
  out.clear();
  for (Object* object : updateOrder_) {
    if (!object || !object->IsSelected()) continue;
    if (!includeSystem && object->HasFlags(kObjectSystem)) continue;
    out.push_back(object);
  }
}

// Applies the same tests as CollectSelected, so the count matches the size of its result; the two
// must be changed together.
int SceneObjectList::CountSelected(bool includeSystem) const {
  int count = 0;
  for (Object* object : updateOrder_) {
    if (!object || !object->IsSelected()) continue;
    if (!includeSystem && object->HasFlags(kObjectSystem)) continue;
    ++count;
  }
  return count;
}

BoundingBox SceneObjectList::GetBounds(bool includeSystem, bool includeTerrain) {
  Lock lock(*this);
  BoundingBox result;
  ForEach(updateOrder_, true, [&](Object& o) {
    if (!includeTerrain && o.IsKindOf(kClassTerrain)) return;
    // Leaving system objects out also leaves out objects without the user flag, while
    // includeSystem lets in both.
    const bool user = o.HasFlags(kObjectUser) && !o.HasFlags(kObjectSystem);
    if (!includeSystem && !user) return;
    const BoundingBox box = o.GetBounds();
    const Point3 size = box.Size();
    // Skipped only when the box is tiny in all three directions, so a flat object of 2 by 3 with
    // no height still counts. An object without extent would otherwise stretch the result to
    // wherever its point lies.
    if (size.x < 0.00001f && size.y < 0.00001f && size.z < 0.00001f) return;
    result.Extend(box.min);
    result.Extend(box.max);
  });
  return result;
}

bool SceneObjectList::AnyFlag(uint32_t mask) const {
  return std::any_of(updateOrder_.begin(), updateOrder_.end(),
                     [mask](const Object* o) { return o && o->HasFlags(mask); });
}

Object* SceneObjectList::NextActor(SceneObjectIterator& iterator) {
  return NextOfKind(iterator, kClassActor);
}

Object* SceneObjectList::NextPlant(SceneObjectIterator& iterator) {
  return NextOfKind(iterator, kClassPlant);
}

Object* SceneObjectList::NextAccessory(SceneObjectIterator& iterator) {
  return NextOfKind(iterator, kClassAccessory);
}

// ---------------------------------------------------------------------------
// Writing "[SceneObjects]"

void SceneObjectList::Save(PersistStream& stream) const {
  stream.WriteInt("[SceneObjects]", 0);
  // Marks the kept blocks already written, so the last call, which takes whatever remains, does
  // not write one twice.
  std::vector<bool> written(unread_.size(), false);
  auto writeBlocksAfter = [&](const ControlRef* anchor) {
    for (size_t i = 0; i < unread_.size(); ++i) {
      // A block goes right behind the object it followed in the file. With unknown blocks X and Y
      // between A and B, both hold A as their neighbour, and the index order gives A, X, Y, B
      // again.
      if (written[i] || (anchor && unread_[i].after != *anchor)) continue;
      if (DataStream* data = stream.Stream()) {
        for (const QString& line : unread_[i].lines) data->WriteLine(line);
      }
      written[i] = true;
    }
  };
  // A block met before any object was loaded holds a default reference, so these are written ahead
  // of the first object.
  const ControlRef front;
  writeBlocksAfter(&front);
  for (Object* object : updateOrder_) {
    if (!object) continue;
    if (object->HasFlags(kObjectUser)) {
      stream.WriteString("[Class]", object->GetClassName());
      object->GetRef().Write(stream);
      object->Save(stream);
    }
    // Done for objects without the user flag too: they are not written themselves, but a kept
    // block may have them as its neighbour.
    const ControlRef ref = object->GetRef();
    writeBlocksAfter(&ref);
  }
  // Blocks whose neighbour is gone go last.
  writeBlocksAfter(nullptr);
  stream.WriteString("[Class]", QStringLiteral("END_OBJECTS"));
  stream.WriteInt("FilterCount", static_cast<int32_t>(filter_.size()));
  for (size_t i = 0; i < filter_.size(); ++i) {
    // Each entry is keyed by its index, so two of them give the keys 0 and 1, which is how
    // LoadImpl asks for them.
    stream.WriteInt(QString::number(i), static_cast<int32_t>(filter_[i]));
  }
}

// ---------------------------------------------------------------------------
// Reading "[SceneObjects]"

namespace {
bool gReadingOpenedObjects = false;
// The object whose own block is being read.
const Object* gObjectBeingRead = nullptr;
}  // namespace

bool IsReadingOpenedObjects() { return gReadingOpenedObjects; }

bool IsReadingOpenedObject(const Object& object) {
  return gReadingOpenedObjects && gObjectBeingRead == &object;
}

bool SceneObjectList::Load(PersistStream& stream, bool opening) {
  return LoadImpl(stream, true, opening);
}

// Asks the scene through the host when there is one, because the list that is loading may be the
// temporary one of ObjectCopier, which holds nothing yet.
bool SceneObjectList::HoldsKind(int classId) const {
  if (gHost) return gHost->HoldsObjectOfKind(classId);
  return FirstOfKind(classId) != nullptr;
}

// Goes back to the block's start and takes its lines as raw text up to the next "[Class]" line,
// leaving the stream on that line. The lines go into unread_ together with the object they
// followed, for Save to write back.
void SceneObjectList::KeepUnreadBlock(PersistStream& stream, uint32_t start,
                                      const ControlRef& after) {
  DataStream* data = stream.Stream();
  data->Seek(start);
  auto buffer = std::make_unique<char16_t[]>(kRawLineCapacity);
  UnreadBlock block;
  block.after = after;
  std::vector<uint32_t> positions;
  int classLines = 0;
  bool foundNext = false;
  for (;;) {
    const uint32_t at = data->Tell();
    const int n = data->ReadLine(buffer.get(), kRawLineCapacity);
    // A read that does not move the position marks the end. The line length cannot tell, as an
    // empty line is also possible within a block.
    if (data->Tell() == at) break;  // the end of the stream
    const QStringView line(buffer.get(), n);
    // The first "[Class]" line is the block's own, so the second ends it. The "END_OBJECTS" line
    // has the same key and ends the last block in the same way.
    if (IsClassLine(line) && ++classLines == 2) {
      data->Seek(at);
      foundNext = true;
      break;
    }
    block.lines.emplace_back(line.toString());
    positions.push_back(at);
  }
  if (!foundNext) {
    // A damaged file without "END_OBJECTS": the block ends before the next
    // section, which the design reader still has to find.
    for (size_t i = 1; i < block.lines.size(); ++i) {
      // The search starts at the second line, because the block's own "[Class]" line also begins
      // with a bracket and would end it at once.
      if (EndsDamagedBlock(block.lines[i])) {
        // Moves the stream back to the line that ended the block and cuts the block there, so that
        // line is read by its proper reader and is not saved twice.
        data->Seek(positions[i]);
        block.lines.resize(i);
        break;
      }
    }
  }
  unread_.push_back(std::move(block));
}

bool SceneObjectList::LoadImpl(PersistStream& stream, bool legacyRenames, bool opening) {
  // A copy made while an open reads is read (and built) as any other.
  struct ReadingScope {
    explicit ReadingScope(bool on) : was(gReadingOpenedObjects), wasRead(gObjectBeingRead) {
      gReadingOpenedObjects = on;
    }
    ~ReadingScope() {
      // Restores the outer values instead of clearing them: an object's Load may copy another
      // object, which runs this function again inside the outer one, and the outer read must then
      // go on with its own object.
      gReadingOpenedObjects = was;
      gObjectBeingRead = wasRead;
    }
    bool was;
    const Object* wasRead;
  } reading(opening);
  DataStream* data = stream.Stream();
  if (!data || !stream.SkipToKey("[SceneObjects]")) return false;
  int32_t unused = 0;
  // The number itself is not used; reading it takes the stream past the section's header line.
  stream.ReadInt("[SceneObjects]", unused, 0);

  ControlTable* table = ControlTable::Current();
  const uint32_t version = gHost ? gHost->GetFileVersion() : stream.FileVersion();
  struct Loaded {
    Object* object;
    ControlRef stored;
  };
  std::vector<Loaded> loaded;
  ControlRef lastLoaded;  // the place of a kept block

  // The position behind the last thing read. Looking for another "[Class]" may run far ahead in a
  // file without "END_OBJECTS", and the loop then returns here so that what follows the objects
  // can still be found.
  uint32_t resume = data->Tell();
  stream.SkipToKey("[Class]");
  for (;;) {
    const uint32_t blockStart = data->Tell();
    QString name;
    if (!stream.ReadString("[Class]", name, QString())) {
      data->Seek(resume);
      break;
    }
    if (ClassNamesEqual(name, "END_OBJECTS")) break;
    ControlRef stored;
    // Save writes the reference directly behind the class name, so it is read here before the
    // class is judged.
    stored.Read(stream);

    Object* object = nullptr;
    bool keep = false;
    // A second terrain or sky box is neither created nor kept: its block is passed over by the
    // search for the next "[Class]" line.
    const bool duplicateSingleton =
        (ClassNamesEqual(name, "Terrain") &&
         (gHost ? gHost->HasTerrain() : HoldsKind(kClassTerrain))) ||
        (ClassNamesEqual(name, "Skybox") && (gHost ? gHost->HasSkybox() : HoldsKind(kClassSkybox)));
    if (!duplicateSingleton) {
      if (ClassNamesEqual(name, "Tree")) name = QStringLiteral("Plant");
      // Just the last two digits of the version count: 107 gives 7 and is renamed, 108 gives 8 and
      // is not.
      if (legacyRenames && version % 100 <= 7 && ClassNamesEqual(name, "PathGrader")) {
        name = QStringLiteral("LegacyPathGrader");
      }
      if (!ClassNamesEqual(name, "CadULegend")) {
        const int classId = FindClassIdByName(name);
        if (classId == 0) {
          AppLog("Keeping the object block of unknown class %s unread", Utf8(name).constData());
          // The block is kept as text, so a design with objects of a class this program does not
          // know does not lose them when saved.
          keep = true;
        } else if (!IsClassDerivedFrom(classId, kClassObject)) {
          // Only scene objects are made from a design: a class name of any
          // other kind in "[SceneObjects]" belongs to a damaged file.
          AppLog("Skipping the block of class %s: not a scene object", Utf8(name).constData());
        } else {
          CreateStatus status = CreateStatus::kUnknownClass;
          Control* control = table ? table->CreateControlByName(name, &status) : nullptr;
          if (!control) {
            AppLog("Keeping the object block of class %s unread", Utf8(name).constData());
            keep = true;
          } else if (!control->IsObject()) {
            AppLog("Skipping the block of class %s: not a scene object", Utf8(name).constData());
            table->DestroyControl(control);
          } else {
            object = static_cast<Object*>(control);
          }
        }
      }
    }

    if (keep) {
      // Leaves the stream on the next "[Class]" line, or on what follows a damaged block. The loop
      // therefore continues without another search, which the other branches do need.
      KeepUnreadBlock(stream, blockStart, lastLoaded);
      resume = data->Tell();
      continue;
    }
    if (object) {
      // Pairs the reference stored in the file with the new object. References are remapped after
      // all blocks are read, so an object may refer to one that comes later in the file.
      stream.RegisterLoadedControl(stored, object);
      gObjectBeingRead = object;
      object->Load(stream);
      gObjectBeingRead = nullptr;
      if (object->HasFlags(kObjectUnique)) {
        // The new object is not in the list yet, so it cannot find itself here; a hit means that
        // another of its class is held already.
        if (HoldsKind(object->GetClassId())) {
          // Nothing may find the destroyed object through the stream.
          stream.RegisterLoadedControl(stored, nullptr);
          table->DestroyControl(object);
          // Cleared so that the destroyed object is neither inserted below nor taken as the
          // neighbour of a kept block.
          object = nullptr;
        } else {
          object->AddToIndex();
        }
      }
    }
    if (object) {
      // Objects of equal priority keep their order in the file, so that
      // saving what was opened writes the same order again.
      InsertImpl(object, true);
      loaded.push_back({object, stored});
      // A kept block that follows will hold this reference as its place in the order.
      lastLoaded = object->GetRef();
      if (gHost) gHost->KeepResponsive();
    }
    // Keys of the block beyond what its type reads are passed over.
    resume = data->Tell();
    stream.SkipToKey("[Class]");
  }

  std::vector<Loaded> valid;
  for (const Loaded& item : loaded) {
    // Each object's references are remapped before it is asked whether it is valid, so the answer
    // can depend on what they lead to.
    item.object->RemapRefs(stream);
    if (item.object->IsValid()) {
      valid.push_back(item);
      continue;
    }
    // Taken out of the list before it is destroyed, since Remove still calls the object to update
    // the kind lists. A kept block that had it as neighbour is then saved last.
    Remove(item.object);
    stream.RegisterLoadedControl(item.stored, nullptr);
    table->DestroyControl(item.object);
  }
  // A separate loop, so PostLoad runs when all surviving objects are remapped and the invalid ones
  // are gone.
  for (const Loaded& item : valid) item.object->PostLoad();

  int32_t count = 0;
  stream.ReadInt("FilterCount", count, 0);
  // Every entry takes a line of at least three bytes ("0=0"): a count beyond
  // what the stream still holds is damage, not a size to allocate.
  const uint32_t size = data->GetSize();
  const uint32_t position = std::min(data->Tell(), size);
  // With a size of 1000 and a position of 970 there is room for 30 / 3 = 10 entries: a count of 50
  // is cut to 10, and a negative one becomes 0.
  const int64_t most = (static_cast<int64_t>(size) - position) / 3;
  if (count < 0 || count > most) {
    AppLog("Ignoring a damaged type filter count %d", count);
    count = static_cast<int32_t>(std::clamp<int64_t>(count, 0, most));
  }
  filter_.assign(static_cast<size_t>(count), 0);
  for (int32_t i = 0; i < count; ++i) {
    int32_t entry = 0;
    // A missing entry reads as 0, which has neither the hidden nor the frozen bit, so the find
    // functions do not report it.
    stream.ReadInt(QString::number(i), entry, 0);
    filter_[i] = static_cast<uint32_t>(entry);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Copying one object

Object* CloneObject(const Object& object) { return ObjectCopier(object).MakeCopy(); }

ObjectCopier::ObjectCopier(const Object& object) {
  PersistStream writer(&text_, false, false);
  SceneObjectList source;
  // The object is put straight into the update order, the one container Save walks. Insert would
  // give it a new ordinal if it had none, and copying must not change the original. The order is
  // emptied again afterwards, as the list does not own it.
  source.updateOrder_.push_back(const_cast<Object*>(&object));
  source.Save(writer);
  source.updateOrder_.clear();
}

Object* ObjectCopier::MakeCopy() {
  // Reading starts from the beginning each time, so one copier can make several copies from the
  // text it wrote once.
  text_.Rewind();
  PersistStream reader(&text_, true, false);
  SceneObjectList copy;
  // The text was written by this program: the renames of old designs do
  // not apply to it.
  copy.LoadImpl(reader, false, false);
  // Null when nothing was built, for example when the object lacks the user flag and was not
  // written, or when it is unique and the scene already holds one of its class.
  Object* result = copy.updateOrder_.empty() ? nullptr : copy.updateOrder_.front();
  // The temporary list lets go of the copy, which from here on belongs to the caller.
  copy.updateOrder_.clear();
  copy.renderOrder_.clear();
  copy.members_.clear();
  return result;
}

// ---------------------------------------------------------------------------
// Default-property lists

PropValueList::~PropValueList() = default;

void SavePropValues(const PropValueList& list, PersistStream& stream, int classId) {
  const int count = list.GetRecordCount();
  stream.WriteInt("Count", count);
  for (int i = 0; i < count; ++i) {
    // The key uses the edition's number for the property and not the record's own id.
    // LoadPropValues converts in the same way, so the two must stay in step.
    const int id = PropIdNumbering::ToEdition(classId, list.GetRecordId(i));
    stream.WriteText(platform::CFormat("ID%d", id), list.GetValueText(i));
  }
}

bool LoadPropValues(PropValueList& list, PersistStream& stream, int classId) {
  int32_t count = 0;
  // The record count must match exactly. A mismatch returns before any value is touched.
  if (!stream.ReadInt("Count", count, 0) || count != list.GetRecordCount()) return false;
  for (int i = 0; i < count; ++i) {
    QString value;
    const int id = PropIdNumbering::ToEdition(classId, list.GetRecordId(i));
    if (!stream.ReadText(platform::CFormat("ID%d", id), value, QString())) {
      // Values read before the missing one stay set; LoadDefaultProps answers this by resetting
      // the lists.
      return false;
    }
    list.SetValueText(i, value);
  }
  return true;
}

namespace {

struct DefaultPropsEntry {
  // Takes a copy of the current values as the built-in ones, so a list must be registered while it
  // still holds its defaults and before LoadDefaultProps runs.
  DefaultPropsEntry(int id, PropValueList* values) : classId(id), list(values) {
    const int count = values->GetRecordCount();
    // The lower bound keeps a negative count from turning into a huge unsigned size.
    builtIn.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) builtIn.push_back(values->GetValueText(i));
  }
  int classId;
  // Not owned: the list must live until ClearDefaultProps, because saving, loading and resetting
  // all go through this pointer.
  PropValueList* list;
  std::vector<QString> builtIn;
};

std::vector<DefaultPropsEntry>& DefaultPropsStore() {
  // Built on first use, so lists can be registered during the static initialization of other
  // source files.
  static std::vector<DefaultPropsEntry> store;
  return store;
}

}  // namespace

void RegisterDefaultProps(int classId, PropValueList* list) {
  if (list) DefaultPropsStore().emplace_back(classId, list);
}

int DefaultPropsCount() { return static_cast<int>(DefaultPropsStore().size()); }

void SaveDefaultProps(PersistStream& stream) {
  const auto& store = DefaultPropsStore();
  stream.WriteInt("[DefaultProps]", static_cast<int32_t>(store.size()));
  stream.WriteUInt("Version", kDefaultPropsVersion);
  for (const DefaultPropsEntry& entry : store) {
    // The lists are written in registration order without naming their class. Loading pairs them
    // by position, so a different order of registration needs a new version number.
    SavePropValues(*entry.list, stream, entry.classId);
  }
}

bool LoadDefaultProps(PersistStream& stream) {
  if (!stream.SkipToKey("[DefaultProps]")) return false;
  const auto& store = DefaultPropsStore();
  int32_t count = 0;
  stream.ReadInt("[DefaultProps]", count, 0);
  // Both this check and the version check return before any list is changed, so the current values
  // stay in force.
  if (count != static_cast<int32_t>(store.size())) {
    AppLog("Ignoring invalid default properties");
    return false;
  }
  int32_t version = 0;
  stream.ReadInt("Version", version, 0);
  if (version != static_cast<int32_t>(kDefaultPropsVersion)) {
    AppLog("Ignoring invalid default properties: version=%d, expected=%d", version,
           static_cast<int>(kDefaultPropsVersion));
    return false;
  }
  for (const DefaultPropsEntry& entry : store) {
    if (!LoadPropValues(*entry.list, stream, entry.classId)) {
      AppLog("Ignoring invalid default properties");
      // A failure may come after several lists were already read. Resetting all of them avoids a
      // mix of loaded and built-in values.
      ResetDefaultProps();
      return false;
    }
  }
  return true;
}

void ResetDefaultProps() {
  for (const DefaultPropsEntry& entry : DefaultPropsStore()) {
    const int count =
        std::min<int>(entry.list->GetRecordCount(), static_cast<int>(entry.builtIn.size()));
    for (int i = 0; i < count; ++i) entry.list->SetValueText(i, entry.builtIn[i]);
  }
}

// Drops the entries with their built-in texts and leaves the registered lists themselves alone.
// Until something registers again, saving writes a count of 0.
void ClearDefaultProps() {
  std::vector<DefaultPropsEntry>& store = DefaultPropsStore();
  store.clear();
  store.shrink_to_fit();
}

// ---------------------------------------------------------------------------
// Byte blocks

void BlobList::Set(const void* bytes, uint32_t size, int index) {
  if (index < 0) return;
  // The list grows to reach the index, and the blocks in between are empty: setting index 3 in an
  // empty list makes four blocks, of which 0 to 2 hold nothing.
  if (blocks_.size() < static_cast<size_t>(index) + 1)
    blocks_.resize(static_cast<size_t>(index) + 1);
  std::vector<uint8_t>& block = blocks_[index];
  // Emptied before the input is tested, so null bytes or a size of 0 clear an earlier block
  // instead of leaving it.
  block.clear();
  if (!bytes || size == 0) return;
  const auto* first = static_cast<const uint8_t*>(bytes);
  block.assign(first, first + size);
}

void BlobList::SetString(QStringView text, int index) {
  std::vector<char16_t> units(text.utf16(), text.utf16() + text.size());
  // The terminating zero is stored with the text, so "abc" takes 4 units, or 8 bytes. GetString
  // uses it to find the end.
  units.push_back(0);
  Set(units.data(), static_cast<uint32_t>(units.size() * sizeof(char16_t)), index);
}

const uint8_t* BlobList::Get(int index, uint32_t* size) const {
  // The size is set to 0 first, so a caller reads a defined value even when null is returned. A
  // missing block and an empty one give the same answer.
  if (size) *size = 0;
  if (index < 0 || static_cast<size_t>(index) >= blocks_.size() || blocks_[index].empty()) {
    return nullptr;
  }
  if (size) *size = static_cast<uint32_t>(blocks_[index].size());
  // Points into the list's own storage, so it must not be used after the block is set again; Copy
  // gives bytes that stay.
  return blocks_[index].data();
}

bool BlobList::Copy(int index, std::vector<uint8_t>& out) const {
  uint32_t size = 0;
  const uint8_t* bytes = Get(index, &size);
  // The output is left as it was when there is no block, so a caller has to test the result.
  if (!bytes) return false;
  out.assign(bytes, bytes + size);
  return true;
}

uint32_t BlobList::GetSize(int index) const {
  uint32_t size = 0;
  Get(index, &size);
  return size;
}

QString BlobList::GetString(int index) const {
  uint32_t size = 0;
  const uint8_t* bytes = Get(index, &size);
  if (!bytes) return QString();
  // Whole units only: a block of 7 bytes gives 3 units and the odd byte is dropped.
  std::vector<char16_t> units(size / sizeof(char16_t));
  // Copied into a buffer of 16-bit units, since the stored bytes carry no promise of alignment for
  // that type.
  std::memcpy(units.data(), bytes, units.size() * sizeof(char16_t));
  size_t length = 0;
  while (length < units.size() && units[length] != 0) ++length;
  // The text ends at the first zero unit, or at the end of the block when there is none, so a
  // block without a terminator is not read past its end.
  return QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(length));
}
