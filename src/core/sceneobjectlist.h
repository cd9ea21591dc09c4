#pragma once
// The scene's object list: every scene object in two orders (the update
// order, sorted by Object::GetUpdatePriority, and the render order, sorted
// by Object::GetRenderPriority), the type filter through which whole classes
// are hidden or frozen, and the iteration lock. It runs the passes over the
// objects, writes and reads the "[SceneObjects]" block of designs and copies
// single objects through that same text.
//
// Also here: the process-wide store of default-property lists written as
// "[DefaultProps]", and BlobList, the byte blocks of property values and
// sub-object undo data.
//
// Blocks of "[SceneObjects]" whose class this program cannot make yet (a
// class registered without its code, or a name that no class answers) are
// kept as their text lines and written back unchanged at their place, so
// that opening and saving a design never loses them.

#include <QString>
#include <QStringView>
#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/control.h"
#include "core/datastream.h"
#include "geometry/box.h"

class LWScene;
class Object;
class PersistStream;
class RenderContext;
class SceneObjectIterator;
class SnapQuery;
struct PickContext;
struct Point3;
struct ProjectionContext;

// A sub-object of an object: the object and the sub-object's id.
using SubObjectRef = std::pair<Object*, int32_t>;

// ---- What the list needs of its scene.

// The scene registers one (SetSceneObjectListHost); without one the list
// answers the questions from its own objects and the stream.
class SceneObjectListHost {
 public:
  virtual ~SceneObjectListHost();

  // The scene already holds a terrain, a sky box.
  virtual bool HasTerrain() const = 0;
  virtual bool HasSkybox() const = 0;
  // The version of the design being read (edition x 100 + revision).
  virtual uint32_t GetFileVersion() const = 0;
  // Some object of the scene answers IsKindOf for the class.
  virtual bool HoldsObjectOfKind(int classId) const = 0;
  // A hidden state changed: the view redraws.
  virtual void RequestRedraw() {}
  // Called after each object of a long load, so that the user interface can
  // see its pending messages.
  virtual void KeepResponsive() {}
  // Sets the device's dimming flag for what is drawn next; returns the
  // previous state.
  virtual bool SetDrawDimmed(RenderContext& context, bool dimmed) { return false; }
  // The render context's pass kind: 0 a view or picture, 1 the unmirrored
  // and 2 the mirrored water pass, 3 a shadow-map pass.
  virtual int GetPassKind(RenderContext& context) const { return 0; }
};

SceneObjectListHost* GetSceneObjectListHost();
// Returns the previous registration; null: no scene.
SceneObjectListHost* SetSceneObjectListHost(SceneObjectListHost* host);

// ---- The type filter: entries of a class id (low 16 bits) with 0x10000
// when the class is hidden and 0x20000 when it is frozen; at most one entry
// per class.

inline constexpr uint32_t kTypeFilterHidden = 0x10000;
inline constexpr uint32_t kTypeFilterFrozen = 0x20000;
inline constexpr uint32_t kTypeFilterClassMask = 0xFFFF;

using TypeFilter = std::vector<uint32_t>;

// The first entry of the class: true with its index when that entry has
// 0x10000 (FindHiddenType), 0x20000 (FindFrozenType), or either.
bool FindHiddenType(const TypeFilter& filter, int classId, int* index = nullptr);
bool FindFrozenType(const TypeFilter& filter, int classId, int* index = nullptr);
bool FindTypeFilter(const TypeFilter& filter, int classId, int* index = nullptr);
// Sets the bit in the class's entry, appending an entry when it has none.
void HideType(TypeFilter& filter, int classId);
void FreezeType(TypeFilter& filter, int classId);
// Clears 0x10000; an entry left with neither bit is removed.
void UnhideType(TypeFilter& filter, int classId);
// Removes the class's entry.
void RemoveTypeFilter(TypeFilter& filter, int classId);

// ---- Priorities.

// True when the first object's priority is below the second's (unsigned).
bool CompareUpdatePriority(const Object* a, const Object* b);
bool CompareRenderPriority(const Object* a, const Object* b);
// A stable sort, ascending by render priority.
void SortByRenderPriority(std::vector<Object*>& objects);

// ---- The list.

class SceneObjectList {
 public:
  SceneObjectList();
  // Owns nothing at destruction: the scene empties it with DeleteAll, and
  // temporary lists hand their objects on.
  ~SceneObjectList();
  SceneObjectList(const SceneObjectList&) = delete;
  SceneObjectList& operator=(const SceneObjectList&) = delete;

  // Inserts into both orders by key. Among equal keys the objects keep the
  // order of their list ordinals: an object new to the list gets the lowest
  // (the newest comes first); one that was taken out keeps its own and goes
  // back to its old place. Nothing for null or an object already in the
  // list.
  void Insert(Object* object);
  // Takes the object out of both orders, if present; nothing else.
  void Remove(Object* object);
  // Under the lock, destroys every object at once, then empties both orders
  // and forgets the kept unread blocks. The type filter stays.
  void DeleteAll();
  // Takes the object out and puts it back, after its priorities changed:
  // it goes in front of the objects of its new keys.
  void Reorder(Object* object);
  // Puts the objects back in the order given: every one is taken out and,
  // last first, put back in front of its equal keys, so the update order
  // comes out as given wherever the keys allow and the render order by key
  // with equal keys in that order.
  void Resort(const std::vector<Object*>& order);

  const std::vector<Object*>& UpdateOrder() const { return updateOrder_; }
  const std::vector<Object*>& RenderOrder() const { return renderOrder_; }
  int Count() const { return static_cast<int>(updateOrder_.size()); }
  bool Contains(const Object* object) const;
  // The objects that answer IsKindOf for the class, in update order, and
  // the first of them (null when there is none). The answers are kept until
  // the list next changes, so that the scene's single objects (the terrain,
  // the plant symbols' renderer) and the few objects of a kind are found
  // without a walk through a large design.
  std::vector<Object*> ObjectsOfKind(int classId) const { return OfKind(classId); }
  Object* FirstOfKind(int classId) const;

  TypeFilter& Filter() { return filter_; }
  const TypeFilter& Filter() const { return filter_; }

  // The iteration lock: while it is held the scene applies no queued
  // additions or removals.
  bool IsLocked() const { return lockCount_ > 0; }
  int LockCount() const { return lockCount_; }
  class Lock {
   public:
    explicit Lock(SceneObjectList& list) : list_(list) { ++list_.lockCount_; }
    ~Lock() { --list_.lockCount_; }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    SceneObjectList& list_;
  };

  // ---- Passes (locked; null entries are skipped).

  // UpdateVisibilityAll, then Control::Update on each in update order.
  void UpdateAll();
  // Object::UpdateVisibility over the render order; asks the host to redraw
  // when a hidden state changed.
  void UpdateVisibilityAll();
  void ClearTransientFlags();
  void ClearLightmapsAll();
  // The walkthrough broadcasts, to objects that are not hidden.
  void CreateEffectsAll();
  void LivewalkStartAll();
  void LivewalkReadyAll();
  void LivewalkEndAll();
  void BeginPrintAll();
  void EndPrintAll();
  void DeselectAll();
  // The render order: each object after Object::UpdateVisibility, skipping
  // hidden ones and, while the walkthrough runs, those flagged 0x80000;
  // objects on a disabled layer are drawn dimmed.
  void DrawAll(RenderContext* context);
  // User objects (0x10): their resources for the walkthrough-scene export.
  void CollectAllResources(LWScene& record);
  // Objects that are not hidden, and not updating unless the query's option
  // 0x20 is set.
  void CollectSnapPoints(SnapQuery& query);
  // Rounds (or bevels) the selected corners of the objects that are not
  // hidden or frozen and are shown in the current view (only selected ones
  // when asked).
  void FilletAll(float value, bool relative, bool bevel, int radiusIndex, bool selectedOnly);
  // The selected objects that are not hidden or frozen, until the pick is
  // done (a hit, and the pick asked to stop at the first).
  void PickPointsSelected(PickContext& context);
  void PickShapesSelected(PickContext& context);
  void PickSegmentsSelected(PickContext& context);
  // Deselects every sub-object of the selected objects that are not hidden
  // or frozen.
  void ClearAllSubSelections();

  // ---- Queries.

  // Empties the list, then appends the selected objects in update order;
  // system objects (0x8) only when asked.
  void CollectSelected(std::vector<Object*>& out, bool includeSystem) const;
  int CountSelected(bool includeSystem) const;
  // The union of the bounds of the objects that are not hidden, without the
  // terrain and non-user objects (0x8 set or 0x10 clear) unless asked;
  // boxes smaller than 0.00001 on every axis are left out.
  BoundingBox GetBounds(bool includeSystem, bool includeTerrain);
  // Some object has one of the mask's flag bits.
  bool AnyFlag(uint32_t mask) const;
  // The selected sub-objects of the selected objects that are not hidden or
  // frozen.
  void CollectSubSelection(std::vector<SubObjectRef>& out);
  // Appends the objects that are not hidden or frozen, are shown in the
  // current view, have no owner, and whose screen rectangle lies inside the
  // rectangle.
  void CollectInRect(const ScreenRect& rect, std::vector<Object*>& out, int flag);
  // Appends the sub-objects of the selected objects (system objects too)
  // that are not hidden or frozen and are shown in the current view, whose
  // screen rectangle lies inside the rectangle.
  void CollectSubObjectsInRect(const ScreenRect& rect, std::vector<SubObjectRef>& out,
                               const ProjectionContext* view);
  // In sub-object mode: the list is not empty and every object can fillet
  // (chamfer). Outside sub-object mode: every object can offset.
  static bool AllSelectedCanFillet(const std::vector<Object*>& objects);
  static bool AllSelectedCanChamfer(const std::vector<Object*>& objects);
  static bool AllSelectedCanOffset(const std::vector<Object*>& objects);

  // ---- Editing.

  // Moves every object by the offset, except attached objects whose host is
  // in the list too (they follow their host).
  void MoveAll(const Point3& offset);

  // Advance the iterator to the next actor, plant, accessory; null at the
  // end.
  static Object* NextActor(SceneObjectIterator& iterator);
  static Object* NextPlant(SceneObjectIterator& iterator);
  static Object* NextAccessory(SceneObjectIterator& iterator);

  // ---- Persistence.

  // Writes "[SceneObjects]": each user object (0x10) of the update order as
  // "[Class]", its own reference and its keys, the kept unread blocks at
  // their places, "[Class]=END_OBJECTS", then the type filter.
  void Save(PersistStream& stream) const;
  // Reads "[SceneObjects]" into the list. False when the stream has no such
  // block. Damaged blocks are skipped with a log line. Objects of equal
  // priority keep the order in which the file holds them. `opening`: the
  // objects are those of a design being opened, whose update passes build
  // them after all are read (see IsReadingOpenedObjects).
  bool Load(PersistStream& stream, bool opening = false);

  // The kept unread blocks: their lines as read, "[Class]" line first.
  struct UnreadBlock {
    std::vector<QString> lines;
    // The object read just before the block (none: at the front); the block
    // is written after it, or before "END_OBJECTS" when it is gone.
    ControlRef after;
  };
  const std::vector<UnreadBlock>& UnreadBlocks() const { return unread_; }

 private:
  friend class ObjectCopier;

  void InsertImpl(Object* object, bool afterEqual);
  bool LoadImpl(PersistStream& stream, bool legacyRenames, bool opening);
  // Reads the block that begins at `start` as lines into the kept blocks;
  // the stream stops at the next "[Class]" line (or where the block ends).
  void KeepUnreadBlock(PersistStream& stream, uint32_t start, const ControlRef& after);
  bool HoldsKind(int classId) const;
  const std::vector<Object*>& OfKind(int classId) const;
  // Keeps OfKind's answers right after the object went in or out: the
  // answers for its own kinds are dropped (after an insertion) or lose it
  // (after a removal); the others stand.
  void KindsChanged(const Object& object, bool inserted);
  template <class Call>
  void ForEach(const std::vector<Object*>& order, bool visibleOnly, Call call);

  std::vector<Object*> updateOrder_;
  std::vector<Object*> renderOrder_;
  // The objects of the orders, for Contains.
  std::unordered_set<const Object*> members_;
  // OfKind's answers since the list last changed: class id, objects.
  mutable std::vector<std::pair<int, std::vector<Object*>>> ofKind_;
  // The lowest and highest ordinals handed out.
  int64_t lowOrdinal_ = 0;
  int64_t highOrdinal_ = 0;
  TypeFilter filter_;
  int32_t lockCount_ = 0;
  std::vector<UnreadBlock> unread_;
};

// True while SceneObjectList::Load reads the objects of a design being
// opened. The open's first update pass builds every object once all are
// read and filed, so an object whose reading ends in a costly build of its
// model may leave that build to the pass, keeping its rebuild request: the
// build then runs once, with everything it stands on in place.
bool IsReadingOpenedObjects();
// True while that read reads the object's own block: an object that leaves
// its build to the pass asks this, so that the objects another object
// reads as its parts (templates, which no update pass reaches) still build
// as they are read.
bool IsReadingOpenedObject(const Object& object);

// A copy of the object through the "[SceneObjects]" text: a new control with
// its own id and serial, in no scene. Its link is none unless the owner was
// copied with it. Null when the copy cannot be made.
Object* CloneObject(const Object& object);

// The "[SceneObjects]" text of one object, written once, from which any
// number of copies are read as CloneObject reads its one: for placing many
// copies of an object that does not change meanwhile.
class ObjectCopier {
 public:
  explicit ObjectCopier(const Object& object);
  ObjectCopier(const ObjectCopier&) = delete;
  ObjectCopier& operator=(const ObjectCopier&) = delete;
  // A new copy of the object as it was when the text was written (see
  // CloneObject); null when it cannot be made.
  Object* MakeCopy();

 private:
  DynMemStream text_;
};

// ---- Default-property lists.

// What the store needs of a class's property list: its records' ids and
// value texts. The property lists of the classes implement it.
class PropValueList {
 public:
  virtual ~PropValueList();
  virtual int GetRecordCount() const = 0;
  virtual int GetRecordId(int index) const = 0;
  virtual QString GetValueText(int index) const = 0;
  virtual void SetValueText(int index, const QString& text) = 0;
};

// "Count", then each record's value as multi-line text under "ID%d" of its
// id as the running edition numbers the class's properties
// (PropIdNumbering::ToEdition; kClassNone keeps the ids).
void SavePropValues(const PropValueList& list, PersistStream& stream, int classId = 0);
// Reads them back: false when "Count" differs from the list's record count
// or an "ID%d" key is missing (values read so far stay).
bool LoadPropValues(PropValueList& list, PersistStream& stream, int classId = 0);

// The store: one entry per registered list, in registration order, with a
// copy of the value texts at registration (the built-in defaults). The
// lists are owned by their classes.
void RegisterDefaultProps(int classId, PropValueList* list);
int DefaultPropsCount();
// "[DefaultProps]" with the number of entries, "Version" 272, then each
// list's values.
void SaveDefaultProps(PersistStream& stream);
// Reads them back by position. False, and logged, when the block is missing
// (nothing logged), its count or version differ (nothing changed), or a list
// fails to read (every list back to its built-in values).
bool LoadDefaultProps(PersistStream& stream);
// Every list back to its built-in values.
void ResetDefaultProps();
// Forgets every entry.
void ClearDefaultProps();

inline constexpr uint32_t kDefaultPropsVersion = 272;

// ---- Byte blocks.

class BlobList {
 public:
  // Grows the list to index + 1 when needed and stores a copy of the bytes
  // (an empty block for null or size 0). Negative indexes are ignored.
  void Set(const void* bytes, uint32_t size, int index);
  // Stores the text as UTF-16 with its terminator.
  void SetString(QStringView text, int index);
  // The block's bytes and size; null and 0 out of range or when empty.
  const uint8_t* Get(int index, uint32_t* size) const;
  // A copy of the block into `out`; false (out untouched) out of range or
  // when empty.
  bool Copy(int index, std::vector<uint8_t>& out) const;
  uint32_t GetSize(int index) const;
  // The block as text (up to its terminator); empty out of range.
  QString GetString(int index) const;
  int Count() const { return static_cast<int>(blocks_.size()); }
  void Clear() { blocks_.clear(); }

 private:
  std::vector<std::vector<uint8_t>> blocks_;
};
