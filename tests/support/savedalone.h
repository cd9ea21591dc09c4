#pragma once
// An object saved alone, as a design's object list saves it, and read back
// as an opened design's objects are read (their builds left to the open's
// update pass) or as any other read reads them (built as they are read).

#include <gtest/gtest.h>

#include <initializer_list>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/datastream.h"
#include "core/persist.h"
#include "core/sceneobjectlist.h"
#include "geometry/curve.h"

// Writes the object alone into the memory as an object list writes it; the
// object stays the caller's.
inline void SaveAlone(Object* object, DynMemStream& memory) {
  SceneObjectList holder;
  holder.Insert(object);
  PersistStream writer(&memory, false, false);
  holder.Save(writer);
  holder.Remove(object);
}

// The two reads, with the builds each does while it reads.
struct ReadCase {
  const char* name;
  bool opening;
  int buildsWhenRead;
};
inline constexpr ReadCase kReadCases[] = {{"opened design", true, 0},
                                          {"any other read", false, 1}};

// The one object read back from the start of the memory into the list;
// null when the read fails or finds another number of objects.
inline Object* ReadAlone(DynMemStream& memory, SceneObjectList& loaded, bool opening) {
  memory.Rewind();
  PersistStream reader(&memory, true, false);
  if (!loaded.Load(reader, opening) || loaded.Count() != 1) return nullptr;
  return loaded.UpdateOrder()[0];
}

// A control table that makes the given classes by name, current while it
// lives: for reading objects back where the fixture keeps no table.
class ScopedReadTable {
 public:
  explicit ScopedReadTable(std::initializer_list<ControlCreator*> creators) : table_(registry_) {
    for (ControlCreator* creator : creators) registry_.Register(creator);
    previous_ = ControlTable::SetCurrent(&table_);
  }
  ~ScopedReadTable() { ControlTable::SetCurrent(previous_); }
  ScopedReadTable(const ScopedReadTable&) = delete;
  ScopedReadTable& operator=(const ScopedReadTable&) = delete;

 private:
  CreatorRegistry registry_;
  ControlTable table_;
  ControlTable* previous_ = nullptr;
};

// Level ground at a height the test moves, for every kind of surface (a
// point asked for its own height keeps it).
class LevelGround : public SurfaceHeightSource {
 public:
  explicit LevelGround(float at) : height(at), previous_(GetSurfaceHeightSource()) {
    SetSurfaceHeightSource(this);
  }
  ~LevelGround() override { SetSurfaceHeightSource(previous_); }
  LevelGround(const LevelGround&) = delete;
  LevelGround& operator=(const LevelGround&) = delete;
  float SurfaceHeight(const Point3& p, int mode) const override {
    return mode == 0 ? p.y : height;
  }
  float height;

 private:
  const SurfaceHeightSource* previous_;
};

// The reads of an object whose build stands on the ground: read while the
// ground is at one height, perhaps edited there, and updated after the
// ground moved. The build the open leaves to its update pass is made on the
// moved ground; an edit before the pass builds it (the pass then leaves
// it); any other read builds it as it is read.
struct GroundReadCase {
  const char* name;
  bool opening;
  bool editBeforeThePass;
  bool builtOnTheMovedGround;
};
inline constexpr GroundReadCase kGroundReadCases[] = {
    {"opened design", true, false, true},
    {"opened design, edited before the pass", true, true, false},
    {"any other read", false, false, false}};

// The read of the case with the ground at `from`, the edit where the case
// makes one, then the ground moved to `to` and the update pass: the object
// as the pass left it (the mark of a build left to the open checked before
// and after), or null when the read failed.
template <class T, class Edit>
T* ReadOverMovingGround(const GroundReadCase& c, DynMemStream& memory, SceneObjectList& loaded,
                        LevelGround& ground, float from, float to, Edit edit) {
  ground.height = from;
  auto* object = static_cast<T*>(ReadAlone(memory, loaded, c.opening));
  if (!object) return nullptr;
  EXPECT_EQ(object->BuildLeftToOpen(), c.opening) << c.name;
  if (c.editBeforeThePass) edit(*object);
  ground.height = to;
  loaded.UpdateAll();
  EXPECT_FALSE(object->BuildLeftToOpen()) << c.name;
  return object;
}
