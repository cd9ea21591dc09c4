/*
 * Records one property's old value on a set of objects when constructed, then swaps between the
 * new value and those old ones. Do and Undo walk the same entries and both run inside
 * InRecordedMode, which sets the scene's sub-object flag around them. Objects are held through
 * ControlRef and looked up on every run, so one that has gone is skipped.
 */
#include "core/setpropcmd.h"

#include "core/object.h"
#include "core/propidnumbering.h"
#include "core/scene.h"

SetPropCmd::SetPropCmd(const std::vector<Object*>& selection, int32_t propertyId, int nameId)
    : Cmd(nameId), propertyId_(propertyId) {
  if (const Scene* scene = GetScene()) subObjectMode_ = scene->IsSubObjectMode();
  entries_.reserve(selection.size());
  for (Object* object : selection) {
    if (!object) continue;
    // The class comes from the first non-null object, so leading nulls do not matter; with no
    // objects it stays 0.
    if (entries_.empty()) classId_ = object->GetClassId();
    Entry entry{ControlRef(object), QString(), BlobList()};
    object->GetProp(propertyId_, entry.oldValue, &entry.oldBlocks);
    entries_.push_back(std::move(entry));
  }
}

SetPropCmd::~SetPropCmd() = default;

int32_t SetPropCmd::GetEditionPropertyId() const {
  return PropIdNumbering::ToEdition(classId_, propertyId_);
}

template <class Body>
void SetPropCmd::InRecordedMode(Body body) {
  Scene* scene = GetScene();
  if (!scene) {
    body();
    return;
  }
  const bool mode = scene->IsSubObjectMode();
  // Leaving the mode for a moment clears the scene's sub-selection flag;
  // it is given back with the mode.
  const bool subSelected = scene->Flags().IsSubObjectSelected();
  scene->Flags().SetSubObjectMode(subObjectMode_);
  body();
  scene->Flags().SetSubObjectMode(mode);
  if (subSelected) scene->Flags().SetSubObjectSelected(true);
}

void SetPropCmd::Do() {
  InRecordedMode([this] {
    // A new value carries no blocks.
    for (const Entry& entry : entries_) {
      if (Object* object = entry.object.GetObject()) object->SetProp(propertyId_, value_);
    }
  });
}

void SetPropCmd::Undo() {
  InRecordedMode([this] {
    for (const Entry& entry : entries_) {
      Object* object = entry.object.GetObject();
      if (!object) continue;
      // A null pointer, not an empty list, stands for a value that had no blocks.
      const BlobList* blocks = entry.oldBlocks.Count() > 0 ? &entry.oldBlocks : nullptr;
      object->SetProp(propertyId_, entry.oldValue, blocks);
    }
  });
}
