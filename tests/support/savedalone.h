#pragma once
// An object saved alone, as a design's object list saves it, and read back
// as an opened design's objects are read (their builds left to the open's
// update pass) or as any other read reads them (built as they are read).

#include "core/datastream.h"
#include "core/persist.h"
#include "core/sceneobjectlist.h"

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
